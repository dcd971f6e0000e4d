/*
 * Checks what an image fade effect computes and paints: its rectangles and setter rules, the
 * colour it gives a point at a given frame, the blur, the handling of unreadable files, and the
 * pictures drawn on the map and timeline. Most tests get an effect from place(), feed it small PNG
 * files made by write() and sample it with colourAt(). Painting is checked through a
 * RecordingPaintDevice, which keeps the target rectangles of the images drawn. Scene and prompts
 * are new for each data row; the temporary folder and the Project instance are shared by the whole
 * run.
 */
#include "support/placeeffect.h"
#include "support/recordingpaintdevice.h"
#include "support/scriptedprompts.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "effects/effectfactory.h"
#include "effects/imagefadeeffect.h"
#include "groups/group.h"
#include "groups/path.h"
#include "groups/pathlibrary.h"
#include "project/project.h"
#include "shows/showgrouplist.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The image fade's values, pictures, blur and node colours, and its map and
// timeline pictures.
class TestImageFadeEffect : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newEffectCoversItsFirstGroupOnce();
    void storedRectanglesAreKept();
    void setterRules_data();
    void setterRules();
    void fadeToTransparentHalfway();
    void frameMovesInMapUnits_data();
    void frameMovesInMapUnits();
    void zeroStartSizeLeavesOnlyTheEndPicture();
    void blurStrength_data();
    void blurStrength();
    void blurOfSmallPictures_data();
    void blurOfSmallPictures();
    void blurKeepsAConstantPicture();
    void softnessBackToZeroReloadsTheFile();
    void badStartImage_data();
    void badStartImage();
    void badEndImage_data();
    void badEndImage();
    void imageFromTheProjectStore();
    void mapPictureMovesWithTheZoom();
    void timelineShowsTheStartImage();

private:
    // The default of 101 frames makes frame 0 the start, frame 50 exactly halfway and frame 100
    // the end, since progress runs over duration - 1.
    ImageFadeEffect* place(qint64 start = 0, qint64 duration = 101);
    // The group belongs to the test: m_groups keeps it until cleanup() deletes it.
    Group* groupOfSize(double width, double height);
    QString write(const QString& name, const QImage& picture);
    QString writeBytes(const QString& name, const QByteArray& bytes);
    // The files an image must survive: missing, cut short, not a picture,
    // and a header that claims 100,000 x 100,000 pixels.
    void badFiles();
    // The box's title and text, "title|text", for a file the message sends
    // to its path ("path"), its content ("content") or its size ("size").
    static QString badFileMessage(const QString& which, const QString& file, const QString& reason);
    static QRgb colourAt(Effect* e, qint64 frame, const QPointF& point);

    EffectScene* m_scene = nullptr;
    ScriptedPrompts* m_prompts = nullptr;
    QTemporaryDir m_dir; // kept for the whole run: the data tables write into it
    QList<Group*> m_groups;
};

namespace {
const QString kNotFound = QStringLiteral("Image Not Found/Invalid File");

QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Encodes in memory rather than to a file, so that tests can cut or alter the bytes before
// writeBytes() stores them.
QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// The CRC-32 that PNG chunks carry, worked bit by bit: start with all ones, shift right, and
// invert at the end. The term 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is mixed in only for a set bit. The cast to quint8 keeps bytes from
// 0x80 up from being sign-extended into the upper bits.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG whose header is rewritten to claim another size.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray bytes = pngBytes(filled(4, 4, qRgb(1, 2, 3)));
    // Signature (8), length (4), "IHDR" (4), then width and height.
    auto put = [&bytes](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put(16, width);
    put(20, height);
    // The checksum covers the chunk's type and its 13 data bytes, 17 bytes from offset 12, and
    // follows them at 29. It has to be computed after both sizes are in place; with a stale one
    // the file would count as damaged, not as too large.
    put(29, crc32(bytes.mid(12, 17)));
    return bytes;
}
} // namespace

void TestImageFadeEffect::init()
{
    m_scene = new EffectScene;
    m_prompts = new ScriptedPrompts;
}

void TestImageFadeEffect::cleanup()
{
    delete m_scene;
    m_scene = nullptr;
    qDeleteAll(m_groups);
    m_groups.clear();
    delete m_prompts;
    m_prompts = nullptr;
}

ImageFadeEffect* TestImageFadeEffect::place(qint64 start, qint64 duration)
{
    return placeEffect(*m_scene, new ImageFadeEffect(m_scene->show, &m_scene->map), start, duration);
}

Group* TestImageFadeEffect::groupOfSize(double width, double height)
{
    auto* g = new Group(nullptr, m_scene->map);
    Path* outline = PathLibrary::Instance()->createNewPath();
    outline->addPoint(0, 0);
    outline->addPoint(width, 0);
    outline->addPoint(width, height);
    outline->addPoint(0, height);
    g->addPath(outline);
    m_groups << g;
    return g;
}

QString TestImageFadeEffect::write(const QString& name, const QImage& picture)
{
    return writeBytes(name, pngBytes(picture));
}

// Stops the run with qFatal because QVERIFY returns without a value and so cannot be used in a
// function that returns a path. Writing a name again replaces the earlier file, as happens with
// red.png.
QString TestImageFadeEffect::writeBytes(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test picture");
    return path;
}

// Samples over black at pixel 0, so the result is the effect's own colour with its alpha.
QRgb TestImageFadeEffect::colourAt(Effect* e, qint64 frame, const QPointF& point)
{
    return e->colorAtPoint(frame, 0, point, ZqColor(Qt::black)).rgba();
}

void TestImageFadeEffect::newEffectCoversItsFirstGroupOnce()
{
    Group* wide = groupOfSize(400.7, 200);
    Group* small = groupOfSize(30, 30);
    auto* e = qobject_cast<ImageFadeEffect*>(EffectFactory::CreateEffect(m_scene->show, &m_scene->map, 10));
    QVERIFY(e);
    QCOMPARE(e->effectTypeName(), QStringLiteral("Image Fade Effect"));
    QVERIFY(!e->hasPaletteProperty());
    QCOMPARE(e->getStartImage(), ImageFadeEffect::kDefaultImage);
    // A size of -1 means not set yet; it is what lets the first group fill in the rectangles.
    QCOMPARE(e->getStartWidth(), -1);
    // The built-in picture, and the same picture at the end.
    QVERIFY(!e->startPicture().isNull());
    QCOMPARE(e->endPicture(), e->startPicture());

    e->setShowGroup(m_scene->show->showGroupList()->appendRow(wide));
    // The group's width of 400.7 is cut to 400, not rounded, and both rectangles start at the
    // group's corner.
    const QList<int> expected{0, 0, 400, 200, 0, 0, 400, 200};
    auto rectangles = [e]() {
        return QList<int>{e->getStartX(), e->getStartY(), e->getStartWidth(), e->getStartHeight(),
                          e->getEndX(),   e->getEndY(),   e->getEndWidth(),   e->getEndHeight()};
    };
    QCOMPARE(rectangles(), expected);
    // The clouds stretched over the whole group.
    e->setStartFrame(0);
    e->setDuration(101);
    const QImage& clouds = e->startPicture();
    QCOMPARE(colourAt(e, 0, QPointF(0, 0)), clouds.pixel(0, 0));
    // A point just short of the far corner must hit the picture's last pixel, which shows that the
    // picture is stretched over the full 400 x 200.
    QCOMPARE(colourAt(e, 0, QPointF(399.9, 199.9)), clouds.pixel(clouds.width() - 1, clouds.height() - 1));

    // Another row later changes nothing.
    e->setShowGroup(m_scene->show->showGroupList()->appendRow(small));
    QCOMPARE(rectangles(), expected);
}

// Once properties have been loaded, joining a group no longer fills in the rectangles, not even
// where a size was stored as -1 (startWidth) or left out (endHeight). The order matters: the
// properties are read before placeEffect() gives the effect its group.
void TestImageFadeEffect::storedRectanglesAreKept()
{
    auto* e = new ImageFadeEffect(m_scene->show, &m_scene->map);
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Effect><startX>7</startX><startWidth>-1</startWidth>"
                                  "<endWidth>33</endWidth></Effect>"));
    QDomElement element = doc.documentElement();
    e->setPropertiesFromElement(element);
    placeEffect(*m_scene, e, 0, 101);
    QCOMPARE(e->getStartX(), 7);
    QCOMPARE(e->getStartWidth(), -1);
    QCOMPARE(e->getEndWidth(), 33);
    QCOMPARE(e->getEndHeight(), -1);
}

// Each row sets one property on a new effect and counts the change signals. Positions have an
// upper limit only, 35000, and stay silent when nothing changes. Sizes below -1 are dropped
// without a signal, but a valid size is reported even if it equals the old one. Softness is held
// between 0 and 1, and reports also when it ends up at the 0 it had.
void TestImageFadeEffect::setterRules_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("changes");

    QTest::newRow("x held at the limit") << "startX" << QVariant(40000) << QVariant(35000) << 1;
    QTest::newRow("no lower limit") << "startX" << QVariant(-40000) << QVariant(-40000) << 1;
    QTest::newRow("unchanged position") << "endY" << QVariant(0) << QVariant(0) << 0;
    QTest::newRow("end y held") << "endY" << QVariant(40001) << QVariant(35000) << 1;
    QTest::newRow("height below -1 ignored") << "startHeight" << QVariant(-2) << QVariant(-1) << 0;
    QTest::newRow("width below -1 ignored") << "startWidth" << QVariant(-2) << QVariant(-1) << 0;
    QTest::newRow("unchanged size still reported") << "endWidth" << QVariant(-1) << QVariant(-1) << 1;
    QTest::newRow("softness above 1") << "softenRadius" << QVariant(5.0) << QVariant(1.0) << 1;
    QTest::newRow("softness below 0") << "softenRadius" << QVariant(-0.5) << QVariant(0.0) << 1;
}

void TestImageFadeEffect::setterRules()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QFETCH(int, changes);
    ImageFadeEffect e(nullptr, &m_scene->map);
    // propertiesChanged is overloaded; the empty qOverload picks the one without arguments.
    QSignalSpy spy(&e, qOverload<>(&Effect::propertiesChanged));
    // setProperty() returns true only for a declared property that accepts the value, so a
    // misspelt name in the table fails here instead of creating a dynamic property.
    QVERIFY(e.setProperty(property.toLatin1().constData(), value));
    QCOMPARE(e.property(property.toLatin1().constData()), stored);
    QCOMPARE(spy.size(), changes);
}

// Both rectangles are the same, so the frame stands still and only the weight changes. Halfway the
// colour and its alpha are both halved and cut to whole numbers: 255, 200, 100 with alpha 255
// become 127, 100, 50 with alpha 127.
void TestImageFadeEffect::fadeToTransparentHalfway()
{
    ImageFadeEffect* e = place();
    e->setStartImage(write("pixel.png", filled(4, 4, qRgba(255, 200, 100, 255))));
    e->setFadeToTransparent(true);
    e->setStartWidth(100);
    e->setStartHeight(100);
    e->setEndWidth(100);
    e->setEndHeight(100);
    QCOMPARE(colourAt(e, 0, QPointF(20, 20)), qRgba(255, 200, 100, 255));
    QCOMPARE(colourAt(e, 50, QPointF(20, 20)), qRgba(127, 100, 50, 127));
    QCOMPARE(colourAt(e, 100, QPointF(20, 20)), QRgb(0));
    // Outside the picture: transparent black at every progress.
    QCOMPARE(colourAt(e, 0, QPointF(120, 20)), QRgb(0));
    QCOMPARE(e->imagePaths(), QStringList{e->getStartImage()});
}

void TestImageFadeEffect::frameMovesInMapUnits_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("zoom 1") << 1.0;
    QTest::newRow("zoom 2.5") << 2.5;
}

void TestImageFadeEffect::frameMovesInMapUnits()
{
    QFETCH(double, zoom);
    m_scene->map.zoom = zoom;
    ImageFadeEffect* e = place();
    e->setStartImage(write("red.png", filled(10, 10, qRgb(255, 0, 0))));
    // The frame travels from x = 0 to x = 100 at a constant 100 x 100, so halfway it covers 50 ..
    // 150 by 0 .. 100. The left edge belongs to it and the right and bottom edges do not, hence
    // red at 50 and 149.9 but nothing at 150 or at y = 100.
    e->setEndX(100);
    for (const char* size : {"startWidth", "startHeight", "endWidth", "endHeight"})
        e->setProperty(size, 100);
    const QRgb red = qRgb(255, 0, 0);
    // Halfway the frame's left edge is 50 map units in, whatever the zoom.
    QCOMPARE(colourAt(e, 50, QPointF(50, 50)), red);
    QCOMPARE(colourAt(e, 50, QPointF(49.9, 50)), QRgb(0));
    QCOMPARE(colourAt(e, 50, QPointF(149.9, 99.9)), red);
    QCOMPARE(colourAt(e, 50, QPointF(150, 50)), QRgb(0));
    QCOMPARE(colourAt(e, 50, QPointF(60, 100)), QRgb(0));
}

// A start picture without width adds nothing at any time, yet the frame still grows from 0 to 50
// wide. The red start image would show up in the halfway colour if it were counted; instead there
// is only blue at half weight, 255 / 2 cut to 127.
void TestImageFadeEffect::zeroStartSizeLeavesOnlyTheEndPicture()
{
    ImageFadeEffect* e = place();
    e->setStartImage(write("red.png", filled(10, 10, qRgb(255, 0, 0))));
    e->setEndImage(write("blue.png", filled(10, 10, qRgb(0, 0, 255))));
    e->setStartWidth(0);
    e->setStartHeight(50);
    e->setEndWidth(50);
    e->setEndHeight(50);
    // Halfway the frame is 25 wide: only the end picture counts, at half weight.
    QCOMPARE(colourAt(e, 50, QPointF(10, 10)), qRgba(0, 0, 127, 127));
    // At the start the frame has no width: nothing at all.
    QCOMPARE(colourAt(e, 0, QPointF(0, 10)), QRgb(0));
}

// The values fit 1 - 4 ln(radius): a radius of 0.5 gives 1 + 4 x 0.693 = 3.77. A smaller radius
// thus gives a larger number, and 0.01, which would come to about 19.4, is held at 16.
void TestImageFadeEffect::blurStrength_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("strength");
    QTest::newRow("1") << 1.0 << 1.0;
    QTest::newRow("0.5") << 0.5 << 3.77;
    QTest::newRow("0.1") << 0.1 << 10.21;
    QTest::newRow("0.05") << 0.05 << 12.98;
    QTest::newRow("held at 16") << 0.01 << 16.0;
}

void TestImageFadeEffect::blurStrength()
{
    QFETCH(double, radius);
    QFETCH(double, strength);
    QVERIFY(qAbs(ImageFadeEffect::blurStrength(float(radius)) - strength) < 0.005);
    // Both sizes fit a tenth of the shorter side, but no less than 16: 800 / 10 = 80, while 100 /
    // 10 = 10 is raised to 16. Small pictures therefore work with 16, as in the table below.
    QCOMPARE(ImageFadeEffect::blurDivisor(QSize(1000, 800)), 80.0);
    QCOMPARE(ImageFadeEffect::blurDivisor(QSize(100, 3000)), 16.0);
}

void TestImageFadeEffect::blurOfSmallPictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("radius");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    // Worked by hand from the step A += (16 b - A) c / q, b = A / 16, with
    // q = 16: right then left along a row, down then up a column.
    QTest::newRow("row, softness 0.5") << QSize(3, 1) << 0.5 << QList<int>{0, 0, 255} << QList<int>{35, 45, 60};
    QTest::newRow("column, softness 0.5") << QSize(1, 3) << 0.5 << QList<int>{0, 0, 255}
                                          << QList<int>{35, 45, 60};
    QTest::newRow("row, softness 1") << QSize(2, 1) << 1.0 << QList<int>{0, 160} << QList<int>{8, 9};
    QTest::newRow("no softness") << QSize(2, 1) << 0.0 << QList<int>{0, 160} << QList<int>{0, 160};
}

void TestImageFadeEffect::blurOfSmallPictures()
{
    QFETCH(QSize, size);
    QFETCH(double, radius);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QImage picture(size, QImage::Format_ARGB32);
    for (int i = 0; i < before.size(); ++i)
        picture.setPixel(i % size.width(), i / size.width(), qRgba(before[i], 0, 0, before[i]));
    ImageFadeEffect::blur(picture, float(radius));
    for (int i = 0; i < after.size(); ++i) {
        const QRgb p = picture.pixel(i % size.width(), i / size.width());
        // Every byte alike, alpha included.
        QCOMPARE(qRed(p), after[i]);
        QCOMPARE(qAlpha(p), after[i]);
        QCOMPARE(qGreen(p), 0);
    }
}

// Each pass has to start from the border pixel's own value; starting from zero would darken the
// edges. The comparison is exact, so losing a single level to rounding anywhere would fail it.
void TestImageFadeEffect::blurKeepsAConstantPicture()
{
    const QImage constant = filled(170, 90, qRgba(10, 200, 30, 128));
    QImage picture = constant;
    ImageFadeEffect::blur(picture, 0.3f);
    QCOMPARE(picture, constant);
}

void TestImageFadeEffect::softnessBackToZeroReloadsTheFile()
{
    // Alternating black and white columns change under the slightest blur, so an unblurred picture
    // cannot be mistaken for a blurred one.
    QImage stripes(40, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    ImageFadeEffect* e = place();
    e->setStartImage(write("stripes.png", stripes));
    QCOMPARE(e->startPicture(), stripes);
    e->setSoftenRadius(0.5);
    QVERIFY(e->startPicture() != stripes);
    QCOMPARE(e->endPicture(), e->startPicture()); // softened once, shared
    // Blurring loses detail that cannot be computed back from the softened pixels, so matching the
    // stripes again means the picture was loaded anew.
    e->setSoftenRadius(0);
    QCOMPARE(e->startPicture(), stripes);
}

// Fills the table for both the start and the end image tests. Qt Test calls the data functions
// before init(), so m_dir may be used here but m_scene and m_prompts may not.
void TestImageFadeEffect::badFiles()
{
    QTest::addColumn<QString>("file");
    // Whether the message sends the user to the path (a file that is not
    // there), to the file's content (one that is) or to its size.
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << m_dir.filePath("missing.png") << "path";
    // A folder exists but is no file, and gets the same advice about the path as a missing file.
    QTest::newRow("a folder") << m_dir.path() << "path";
    const QByteArray png = pngBytes(filled(60, 60, qRgb(9, 9, 9)));
    QTest::newRow("cut short") << writeBytes("short.png", png.left(png.size() / 2)) << "content";
    QTest::newRow("text") << writeBytes("text.png", "this is not a picture\n") << "content";
    QTest::newRow("claims 100,000 x 100,000") << writeBytes("huge.png", pngClaiming(100000, 100000)) << "size";
}

// Repeats the program's messages word for word, so a change of wording there has to be made here
// too. The size text is fixed to the 100000 x 100000 file: 10,000,000,000 pixels are 10000
// megapixels, and 10000 x 10000 is the largest size of that shape within 100. In the path message
// the two arguments come in the opposite order. The two-argument arg() fills both places at once,
// so a percent sign in a file name is not taken for a place marker.
QString TestImageFadeEffect::badFileMessage(const QString& which, const QString& file, const QString& reason)
{
    if (reason == QLatin1String("size"))
        return QStringLiteral("Image Too Large|The picture '%1' is too large to be the %2 image. It is "
                              "100000 × 100000 pixels (10000 megapixels); the program takes pictures of up to 100 "
                              "megapixels, such as 10000 × 10000 pixels for this one. Please scale it down and try "
                              "again.")
            .arg(file, which);
    if (reason == QLatin1String("content"))
        return kNotFound
            + QStringLiteral("|The file '%1' is not a picture this program can read, so it cannot be the %2 image. "
                             "Please choose a picture file, such as a PNG or JPEG image, and try again.")
                  .arg(file, which);
    return kNotFound
        + QStringLiteral("|Unable to find or load %1 image '%2'. Please correct the path and try again.")
              .arg(which, file);
}

void TestImageFadeEffect::badStartImage_data()
{
    badFiles();
}

void TestImageFadeEffect::badStartImage()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    ImageFadeEffect* e = place();
    const QImage clouds = e->startPicture();
    // Drops what was recorded while the effect was set up, so that the count below covers the bad
    // file alone.
    m_prompts->calls.clear();
    e->setStartImage(file);
    QCOMPARE(m_prompts->calls.size(), 1);
    QCOMPARE(m_prompts->messageBoxes(), QStringList{badFileMessage(QStringLiteral("start"), file, reason)});
    QCOMPARE(m_prompts->calls.first().request.icon, QMessageBox::Critical);
    // A refused start image falls back to the built-in one, name and picture alike; the path that
    // failed is not kept.
    QCOMPARE(e->getStartImage(), ImageFadeEffect::kDefaultImage);
    QCOMPARE(e->startPicture(), clouds);
}

void TestImageFadeEffect::badEndImage_data()
{
    badFiles();
}

// Unlike the start image, a refused end image has no built-in picture to fall back on: its name
// becomes empty and the end shows the start picture, green here so that it differs from the
// default.
void TestImageFadeEffect::badEndImage()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    ImageFadeEffect* e = place();
    e->setStartImage(write("green.png", filled(8, 8, qRgb(0, 255, 0))));
    m_prompts->calls.clear();
    e->setEndImage(file);
    QCOMPARE(m_prompts->calls.size(), 1);
    QCOMPARE(m_prompts->messageBoxes(), QStringList{badFileMessage(QStringLiteral("end"), file, reason)});
    QCOMPARE(e->getEndImage(), QString());
    QCOMPARE(e->endPicture(), e->startPicture());
    // Fading to transparent then, the end picture is clear.
    e->setFadeToTransparent(true);
    QCOMPARE(e->endPicture().pixel(3, 3), QRgb(0));
    // Switching to transparent must not try the refused file again, which would bring up a second
    // message.
    QCOMPARE(m_prompts->calls.size(), 1);
}

// The file is deleted after it went into the project's cache, so the pictures can only come from
// there. No other test uses the name stored.png, which matters because the Project instance is
// shared and the entry is not taken out again. The path is listed once for each end, duplicates
// included.
void TestImageFadeEffect::imageFromTheProjectStore()
{
    const QString path = write("stored.png", filled(6, 6, qRgb(0, 0, 255)));
    Project::Instance()->addImageToCache(path);
    QVERIFY(QFile::remove(path));
    ImageFadeEffect* e = place();
    m_prompts->calls.clear();
    e->setStartImage(path);
    e->setEndImage(path);
    QVERIFY(m_prompts->calls.isEmpty());
    QCOMPARE(e->getStartImage(), path);
    QCOMPARE(e->startPicture().pixel(2, 2), qRgb(0, 0, 255));
    QCOMPARE(e->endPicture().pixel(2, 2), qRgb(0, 0, 255));
    QCOMPARE(e->imagePaths(), (QStringList{path, path}));
}

void TestImageFadeEffect::mapPictureMovesWithTheZoom()
{
    m_scene->map.zoom = 2.0;
    ImageFadeEffect* e = place();
    e->setStartImage(write("a.png", filled(5, 4, qRgb(255, 0, 0))));
    e->setStartX(10);
    e->setStartY(5);
    e->setStartWidth(50);
    e->setStartHeight(40);
    e->setEndX(30);
    e->setEndWidth(50);
    e->setEndHeight(40);
    RecordingPaintDevice device;
    QPainter painter(&device);
    QPointF offset(100, 200);
    const QPainterPath outline = m_scene->group->getPainterPath();
    e->paintMapImage(0, outline, nullptr, &offset, &painter);
    // No end image: one picture, moved by the zoomed offset, in screen pixels.
    QCOMPARE(device.images.size(), 2);
    // The offset plus the position at zoom 2: 100 + 10 x 2 = 120 and 200 + 5 x 2 = 210; the size
    // 50 x 40 becomes 100 x 80.
    QCOMPARE(device.images.first().target, QRectF(120, 210, 100, 80));
    QCOMPARE(device.images.last().target, QRectF(120, 210, 100, 80));
    device.images.clear();
    e->paintMapImage(50, outline, nullptr, &offset, &painter);
    // Halfway x is 20, giving 100 + 40 = 140. The end y was left at 0, so y is 2.5 and gives 200 +
    // 5 = 205: the position is not rounded to whole map units before the zoom.
    QCOMPARE(device.images.first().target, QRectF(140, 205, 100, 80));
}

void TestImageFadeEffect::timelineShowsTheStartImage()
{
    ImageFadeEffect* e = place(0, 101);
    PainterInfo info;
    info.pixelsPerFrame = 1.0;
    info.pixelsPerRow = 21.0;
    RecordingPaintDevice device;
    QPainter painter(&device);
    e->paintTimeline(painter, info, false);
    QList<RecordingPaintDevice::Image> thumbnails;
    // The thumbnail is recognised by its source size of 40 x 20, so other images painted for the
    // block do not count.
    for (const RecordingPaintDevice::Image& image : device.images) {
        if (image.size == QSize(40, 20))
            thumbnails << image;
    }
    QCOMPARE(thumbnails.size(), 1);
    // 101 frames at one pixel each span 100 pixels from the first to the last, and the row of 21
    // leaves 20 in height. The thumbnail is stretched to that width.
    QCOMPARE(thumbnails.first().target, QRectF(10, 1, 100, 20));
    device.images.clear();
    // With a single frame the span is (1 - 1) x 1 = 0 pixels, and no thumbnail may be drawn.
    e->setDuration(1); // a block no wider than nothing
    e->paintTimeline(painter, info, false);
    for (const RecordingPaintDevice::Image& image : device.images)
        QVERIFY(image.size != QSize(40, 20));
}

LP_TEST_MAIN(TestImageFadeEffect)
#include "tst_imagefadeeffect.moc"
