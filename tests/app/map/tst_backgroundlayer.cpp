/*
 * Drives a real MapWidget and its background layer through Qt Test and compares what comes out
 * with worked numbers. A picture gets in through an XML element (the load helper), through
 * setImage or through the menu action; commands then change it, and the effect is read back from
 * Background, UndoManager, Project and the painted pixels. One 800 x 600 red PNG, written once
 * into a temporary folder, serves most tests, so most expected sizes are fractions or multiples of
 * 800 and 600. Undo manager, project, preferences and annotation model are shared instances that
 * outlive a test, which is why init and cleanup bracket every test and data row with a reset.
 */
#include "support/domdescribe.h"
#include "support/largepictures.h"
#include "support/orientedphotos.h"
#include "support/recordingpaintdevice.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "groups/background.h"
#include "map/backgroundlayer.h"
#include "map/mapwidget.h"
#include "project/project.h"
#include "selection/annotationselection.h"
#include "selection/propertytable.h"
#include "selection/selectionmanager.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

// The background layer: its image with placement, size and scale from the
// file and from the background commands, painting of the image and the dot
// grid, the context menu, the property table it shows and bad input.
class TestBackgroundLayer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these three by name: initTestCase runs once before everything, init and
    // cleanup around each test function and around each row of a test with data.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the ending. It
    // runs after initTestCase but outside the init and cleanup pair, so it may use m_dir and
    // m_image800 but not m_map or layer().
    void elementSizes_data();
    void elementSizes();
    void elementWritesAndReadsBack();
    void missingElementAndUnreadableFiles_data();
    void missingElementAndUnreadableFiles();
    void cachedImageStandsInForAMissingFile();
    void lockToggleIsNoUndoStep();
    void scaleCommands();
    void scaleUndoKeepsExactSizes();
    void offsetAndSizeCommands();
    void paintsAtTheDisplayedSizeTimesTheZoom();
    void hugeSizesPaintOnlyTheVisiblePart();
    void gridSpacingAndThresholds();
    void contextMenu();
    void refusedImageChangesNothing_data();
    void refusedImageChangesNothing();
    void aCameraPhotoIsTaken();
    void propertyTableAndSelectionFollowTheLayer();
    void printIncludesTheBackgroundAndAnnotations();
    void annotationClipboardSelectAllAndDelete();

private:
    QString writeImage(const QString& name, const QSize& size, const QColor& color);
    QString writeBytes(const QString& name, const QByteArray& bytes);
    bool load(const QString& attributes, QString* error = nullptr);

    // Holds every file the tests write and is removed with its contents when the test object goes.
    // Tests share it, so a file name used twice is overwritten.
    QTemporaryDir m_dir;
    // Path of the red 800 x 600 PNG, set in initTestCase and not changed afterwards.
    QString m_image800;
    // The bytes of the 800 x 600 test image.
    QByteArray imageBytes() const
    {
        // Failure ends the whole run through qFatal, because QVERIFY returns without a value and
        // so cannot be used in a function that returns one. The other file helpers do the same.
        QFile f(m_image800);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read the test image");
        return f.readAll();
    }
    // Created by init and deleted by cleanup, so it is valid only inside a running test. The
    // accessors below go through it and share that limit.
    MapWidget* m_map = nullptr;
    BackgroundLayer* layer() const { return m_map->backgroundLayer(); }
    Background* background() const { return layer()->background(); }
    UndoManager* undo() const { return UndoManager::Instance(); }
};

// The format follows from the suffix of the name, as QImage::save is given none. Returns the full
// path, which is also the key the project stores the image under.
QString TestBackgroundLayer::writeImage(const QString& name, const QSize& size, const QColor& color)
{
    // Format_RGB32 has no alpha, so a filled colour comes back as exactly that colour in pixel
    // comparisons.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = m_dir.filePath(name);
    if (!image.save(path))
        qFatal("cannot write the test image");
    return path;
}

QString TestBackgroundLayer::writeBytes(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // Opening with WriteOnly truncates, so a row can reuse a name from an earlier one. A short
    // write counts as failure too; an empty array writes 0 bytes, matches its size and leaves an
    // empty file. The file is closed when the function returns, before the caller uses the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return path;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table. The register starts as
// all ones and is inverted at the end, as the format demands; a header with a wrong sum would be
// turned down for that instead of for its size.
static quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char ch : bytes) {
        crc ^= quint8(ch);
        // 0 minus the low bit is either 0 or all ones, so the polynomial is mixed in only when the
        // bit shifted out was 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims a picture far larger than any allocation limit.
static QByteArray oversizedPng()
{
    // Builds one PNG chunk: 4 bytes of big-endian data length, 4 bytes of type, the data, 4 bytes
    // of sum. The sum covers type and data but not the length, so it is taken over body.
    auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out(4, 0);
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        const QByteArray body = type + data;
        QByteArray crc(4, 0);
        qToBigEndian<quint32>(crc32(body), crc.data());
        return out + body + crc;
    };
    // IHDR is 13 bytes: width at 0, height at 4, then five single bytes. The last three
    // (compression, filter, interlace) stay 0, the plain values.
    QByteArray header(13, 0);
    qToBigEndian<quint32>(100000, header.data());
    qToBigEndian<quint32>(100000, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    // The 16 zero bytes of IDAT are no picture of 100000 x 100000. The expected message can
    // therefore only come from the size in the header, without decoding pixels.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray(16, 0))
        + chunk("IEND", QByteArray());
}

void TestBackgroundLayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_image800 = writeImage("plan.png", QSize(800, 600), Qt::red);
}

void TestBackgroundLayer::init()
{
    // The shared objects are put back to a known start: no undo steps, no counted changes, a grid
    // of 30. Tests compare step and change counts from 0 and look for grid dots at multiples of
    // 30.
    undo()->clear();
    Project::Instance()->resetChangeCount();
    Preferences::Instance()->setGridSize(30);
    m_map = new MapWidget;
    m_map->resize(800, 600);
}

void TestBackgroundLayer::cleanup()
{
    // The undo steps go first, while the map and layer their commands were made for still exist.
    // The layer must be cleared before the delete, since layer() reads m_map.
    undo()->clear();
    layer()->clear();
    delete m_map;
}

// Wraps the attributes in a MapWidget element with one annotation and passes the outer element on:
// loadElement looks for the BackgroundLayer child itself. The annotation lets a test see that the
// rest of the element loads even when the image does not. Returns what loadElement returned; its
// text is copied out only if the caller asks.
bool TestBackgroundLayer::load(const QString& attributes, QString* error)
{
    QDomDocument doc;
    QDomElement map = parseTestXml(doc, QString("<MapWidget><BackgroundLayer %1><AnnotationModel>"
                                                "<Annotation uid=\"{a}\" text=\"Bar\"/></AnnotationModel>"
                                                "</BackgroundLayer></MapWidget>")
                                            .arg(attributes));
    QString text;
    const bool ok = layer()->loadElement(map, text);
    if (error)
        *error = text;
    return ok;
}

void TestBackgroundLayer::elementSizes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPointF>("offset");

    // A usable scale beats width and height: 800 x 0.5 = 400 and 600 x 0.5 = 300, while 123 and 7
    // are ignored.
    QTest::newRow("scale wins") << R"(backgroundImageScale="0.5" backgroundImageWidth="123" backgroundImageHeight="7")"
                                << QSize(400, 300) << QPointF(0, 0);
    // A scale below zero is passed over and the explicit sizes count.
    QTest::newRow("negative scale") << R"(backgroundImageScale="-2" backgroundImageWidth="500" backgroundImageHeight="100")"
                                    << QSize(500, 100) << QPointF(0, 0);
    // -1 stands for the natural size of that axis alone, so the width is 800 and the height stays
    // at the given 200.
    QTest::newRow("natural width") << R"(backgroundImageWidth="-1" backgroundImageHeight="200")" << QSize(800, 200)
                                   << QPointF(0, 0);
    QTest::newRow("no size") << QString() << QSize(800, 600) << QPointF(0, 0);
    QTest::newRow("offsets") << R"(backgroundImageX="12.5" backgroundImageY="-40")" << QSize(800, 600)
                             << QPointF(12.5, -40);
    // Text that is no number, or is empty, acts as if the attribute were absent; the load itself
    // still succeeds.
    QTest::newRow("not numbers") << R"(backgroundImageScale="half" backgroundImageWidth="w" backgroundImageHeight="" backgroundImageX="left")"
                                 << QSize(800, 600) << QPointF(0, 0);
    // "inf" and "nan" can parse as floating-point values, so they need a check of their own. Each
    // falls back separately: the scale is ignored, width 300 holds, the height is the natural 600
    // and both offsets are 0.
    QTest::newRow("not finite") << R"(backgroundImageScale="inf" backgroundImageWidth="300" backgroundImageX="nan" backgroundImageY="-inf")"
                                << QSize(300, 600) << QPointF(0, 0);
    // 99999999999 does not fit an int and gives the natural 800; 2000000000 is still below INT_MAX
    // (2147483647) and is kept.
    QTest::newRow("beyond int") << R"(backgroundImageWidth="99999999999" backgroundImageHeight="2000000000")"
                                << QSize(800, 2000000000) << QPointF(0, 0);
    // 800 x 1e30 is far past the int range. The result is held at INT_MAX instead of being
    // converted, which would be undefined for a double that large.
    QTest::newRow("huge scale") << R"(backgroundImageScale="1e30")" << QSize(INT_MAX, INT_MAX) << QPointF(0, 0);
    // The expected values pass through float, as the offsets do on their way in; 3e38 is just
    // inside the float range of about 3.4e38.
    QTest::newRow("huge offsets") << R"(backgroundImageX="3e38" backgroundImageY="-3e38")" << QSize(800, 600)
                                  << QPointF(double(3e38f), double(-3e38f));
}

void TestBackgroundLayer::elementSizes()
{
    QFETCH(QString, attributes);
    QFETCH(QSize, size);
    QFETCH(QPointF, offset);

    // Stands in for message boxes, menus and file dialogs as long as it lives: it records each
    // call and gives scripted answers. It is not handed to the layer, so it has to be constructed
    // before the code that may prompt.
    ScriptedPrompts prompts;
    QVERIFY(load(QString("backgroundImage=\"%1\" %2").arg(m_image800, attributes)));
    QVERIFY(layer()->hasImage());
    QCOMPARE(QSize(background()->getImageWidth(), background()->getImageHeight()), size);
    QCOMPARE(QPointF(background()->getImageXOffset(), background()->getImageYOffset()), offset);
    QCOMPARE(AnnotationModel::Instance()->rowCount(), 1); // the rest of the element still loads
    QCOMPARE(prompts.calls.size(), 0);

    // Whatever the size, painting stays within the visible area.
    QImage target(200, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    // Nothing is compared here. The row passes if painting comes to an end at sizes up to INT_MAX
    // and offsets up to 3e38.
    layer()->paintLayer(painter, 0, 0, 200, 100, false);
}

void TestBackgroundLayer::elementWritesAndReadsBack()
{
    ScriptedPrompts prompts;
    // 250 of 600 is no round scale and 10.25 is no whole number, so rounding on the way out or in
    // would show.
    QVERIFY(load(QString(R"(backgroundImage="%1" backgroundImageWidth="400" backgroundImageHeight="250" backgroundImageX="10.25" backgroundImageY="20")")
                     .arg(m_image800)));
    QDomDocument doc;
    bool ok = false;
    QDomElement written = layer()->createElement(doc, ok);
    QVERIFY(ok);
    QCOMPARE(written.attribute("backgroundImage"), m_image800);
    QCOMPARE(written.attribute("backgroundImageWidth"), QString("400"));
    QCOMPARE(written.attribute("backgroundImageHeight"), QString("250"));
    QCOMPARE(written.attribute("backgroundImageX"), QString("10.25"));
    QCOMPARE(written.firstChildElement().tagName(), QString("AnnotationModel"));
    // Only sizes are written. On reading, a scale would win over them, and the height of 250 would
    // have to come back through 0.41666...
    QVERIFY(!written.hasAttribute("backgroundImageScale"));

    layer()->clear();
    QVERIFY(!layer()->hasImage());
    // loadElement expects the parent, so the written element is put under a MapWidget as it would
    // be in a file.
    QDomElement holder = doc.createElement("MapWidget");
    holder.appendChild(written);
    QString error;
    QVERIFY(layer()->loadElement(holder, error));
    QCOMPARE(background()->getImageWidth(), 400);
    QCOMPARE(background()->getImageXOffset(), 10.25);
    QCOMPARE(AnnotationModel::Instance()->annotationList().first()->uid(), QString("{a}"));
}

void TestBackgroundLayer::missingElementAndUnreadableFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("box"); // %1: the path

    const QByteArray png = imageBytes();
    const QString invalid = QStringLiteral("Invalid background image file! (%1)");
    // Empty bytes mark the row whose file is never written; the test then only forms the path.
    QTest::newRow("missing") << "missing.png" << QByteArray() << invalid;
    // 60 bytes keep the 8-byte signature and the 25-byte IHDR chunk, so the file still looks like
    // a PNG and states its size, but the picture data is cut off.
    QTest::newRow("truncated") << "truncated.png" << png.left(60) << invalid;
    QTest::newRow("not an image") << "notes.png" << QByteArray("these are words, not pixels\n") << invalid;
    // 100000 x 100000 is 10000 megapixels, 100 times the limit, so each side shrinks by the square
    // root of 100 and 10000 x 10000 is suggested.
    QTest::newRow("oversized") << "huge.png" << oversizedPng()
                               << "%1 is too large to show on the map. It is 100000 × 100000 pixels (10000 "
                                  "megapixels); the program takes pictures of up to 100 megapixels, such as 10000 × "
                                  "10000 pixels for this one. Please scale it down and choose it again.";
}

void TestBackgroundLayer::missingElementAndUnreadableFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, box);

    ScriptedPrompts prompts;
    // No element: no image, no error, annotations untouched.
    QDomDocument doc;
    // An element without a BackgroundLayer child is valid: loadElement reports success and shows
    // no box.
    QDomElement bare = parseTestXml(doc, "<MapWidget/>");
    QString error;
    QVERIFY(layer()->loadElement(bare, error));
    QVERIFY(!layer()->hasImage());
    QCOMPARE(prompts.calls.size(), 0);

    const QString path = bytes.isEmpty() ? m_dir.filePath(file) : writeBytes(file, bytes);
    // An unreadable image does not fail the load. It costs one box, the path is dropped, and the
    // other attributes and the annotations are still taken in.
    QVERIFY(load(QString(R"(backgroundImage="%1" backgroundImageX="5")").arg(path)));
    QVERIFY(!layer()->hasImage());
    QVERIFY(layer()->getBackgroundImage().isEmpty());
    QCOMPARE(background()->getImageXOffset(), 5.0); // the offsets are still set
    QCOMPARE(prompts.calls.size(), 1);
    QCOMPARE(prompts.lastCall().request.text, box.arg(path));
    QCOMPARE(AnnotationModel::Instance()->rowCount(), 1);

    bool ok = false;
    QDomElement written = layer()->createElement(doc, ok);
    // The path that could not be read is not written back either.
    QVERIFY(written.attribute("backgroundImage").isEmpty());
}

void TestBackgroundLayer::cachedImageStandsInForAMissingFile()
{
    ScriptedPrompts prompts;
    const QString path = writeImage("cached.png", QSize(64, 32), Qt::blue);
    // Setting the image also stores it in the project under its path. That copy outlasts both the
    // removal of the file and layer()->clear(), and the load below finds it by the same path, so
    // no box appears.
    layer()->setImage(path, 0, 0);
    QVERIFY(Project::Instance()->image(path));
    QVERIFY(QFile::remove(path));
    layer()->clear();
    QVERIFY(load(QString(R"(backgroundImage="%1")").arg(path)));
    QVERIFY(layer()->hasImage());
    QCOMPARE(background()->getDefaultImageWidth(), 64);
    QCOMPARE(layer()->getBackgroundImage(), path);
    QCOMPARE(prompts.calls.size(), 0);
}

void TestBackgroundLayer::lockToggleIsNoUndoStep()
{
    QVERIFY(background()->isScaleLocked());
    Command* unlock = background()->createImageLockScaleCommand(nullptr, false);
    // The lock is a command in form only: execute succeeds and changes the flag, but adds no undo
    // step and does not mark the project as changed. Its parent is the background although nullptr
    // was passed.
    QVERIFY(unlock->execute());
    QVERIFY(!background()->isScaleLocked());
    QCOMPARE(undo()->undoCount(), 0);
    QCOMPARE(Project::Instance()->changeCount(), 0);
    QCOMPARE(unlock->parent(), background());
}

void TestBackgroundLayer::scaleCommands()
{
    ScriptedPrompts prompts;
    layer()->setImage(m_image800, 0, 0);
    background()->setImageHeight(300); // x scale 1.0, y scale 0.5

    // With the lock on, the other axis keeps its ratio: x goes from 1.0 to 2.0, so y goes from 0.5
    // to 1.0. Both changes form one undo step, and undoing it brings back 800 x 300.
    QVERIFY(background()->createImageScaleXCommand(nullptr, 2.0)->execute());
    QCOMPARE(undo()->undoCount(), 1);
    QCOMPARE(undo()->lastCommand()->description(), QString("Scale Background"));
    QCOMPARE(background()->getImageXScale(), 2.0);
    QCOMPARE(background()->getImageYScale(), 1.0);
    QCOMPARE(Project::Instance()->changeCount(), 1);
    undo()->undo();
    QCOMPARE(QSize(background()->getImageWidth(), background()->getImageHeight()), QSize(800, 300));

    background()->createImageLockScaleCommand(nullptr, false)->execute();
    // Unlocked, only the named axis moves: 600 x 0.25 = 150, with the width still 800.
    QVERIFY(background()->createImageScaleYCommand(nullptr, 0.25)->execute());
    QCOMPARE(QSize(background()->getImageWidth(), background()->getImageHeight()), QSize(800, 150));

    // Locked, with no x scale to divide by: the other axis stays as it is.
    background()->createImageLockScaleCommand(nullptr, true)->execute();
    background()->setImageWidth(0);
    // The old x scale is 0 / 800 = 0, so there is no factor for y. The width becomes 800 x 0.5 =
    // 400 and the height stays 150.
    QVERIFY(background()->createImageScaleXCommand(nullptr, 0.5)->execute());
    QCOMPARE(QSize(background()->getImageWidth(), background()->getImageHeight()), QSize(400, 150));
}

void TestBackgroundLayer::scaleUndoKeepsExactSizes()
{
    ScriptedPrompts prompts;
    layer()->setImage(m_image800, 0, 0);
    background()->setImageHeight(29); // 29 / 600 does not come back through a scale
    background()->setImageWidth(333);
    background()->createImageLockScaleCommand(nullptr, false)->execute();
    QVERIFY(background()->createImageScaleXCommand(nullptr, 0.5)->execute());
    QCOMPARE(background()->getImageWidth(), 400);
    QCOMPARE(background()->getImageHeight(), 29); // its scale did not change
    // Undo has to restore the recorded pixel sizes. Working them out again from a scale could lose
    // a pixel: 29 / 600 is 0.048333..., and multiplying back may land just under 29 and be cut to
    // 28.
    undo()->undo();
    QCOMPARE(background()->getImageWidth(), 333);
    QCOMPARE(background()->getImageHeight(), 29);
    undo()->redo();
    QCOMPARE(background()->getImageWidth(), 400);
    QCOMPARE(background()->getImageHeight(), 29);
}

void TestBackgroundLayer::offsetAndSizeCommands()
{
    ScriptedPrompts prompts;
    layer()->setImage(m_image800, 0, 0);
    background()->setImageXOffset(10);
    background()->setImageYOffset(20);
    QVERIFY(background()->createImageOffsetXCommand(nullptr, 70)->execute());
    QCOMPARE(undo()->lastCommand()->description(), QString("Scale Background Image"));
    // The command remembers both offsets although it changes only x. Undo therefore sets y back to
    // the 20 from before the command, not to this 99.
    background()->setImageYOffset(99); // changed outside the command
    undo()->undo();
    QCOMPARE(background()->getImageXOffset(), 10.0);
    QCOMPARE(background()->getImageYOffset(), 20.0);

    // Width with the lock on changes the width alone; -1 is the natural width.
    QVERIFY(background()->createImageWidthCommand(nullptr, 100)->execute());
    QCOMPARE(undo()->lastCommand()->description(), QString("Resize Background"));
    QCOMPARE(QSize(background()->getImageWidth(), background()->getImageHeight()), QSize(100, 600));
    // -1 is resolved to 800 at once, so getImageWidth never returns the -1; undo goes back to the
    // 100 set before.
    QVERIFY(background()->createImageWidthCommand(nullptr, -1)->execute());
    QCOMPARE(background()->getImageWidth(), 800);
    undo()->undo();
    QCOMPARE(background()->getImageWidth(), 100);
}

void TestBackgroundLayer::paintsAtTheDisplayedSizeTimesTheZoom()
{
    ScriptedPrompts prompts;
    const QString path = writeImage("wide.png", QSize(1000, 100), Qt::red);
    layer()->setImage(path, 10, 0);
    // The height is left at 100, so the picture is squeezed in x only and a mix-up of the axes
    // would show.
    background()->setImageWidth(500); // half its natural width
    for (double zoom : {1.0, 2.0}) {
        m_map->setScale(zoom);
        QImage target(1200, 300, QImage::Format_RGB32);
        target.fill(Qt::white);
        QPainter painter(&target);
        layer()->paintLayer(painter, 0, 0, 1200, 300, false);
        painter.end();
        // Offset and size are both multiplied by the zoom. At 1.0 the picture covers columns 10 to
        // 509 and rows 0 to 99, at 2.0 columns 20 to 1019 and rows 0 to 199. The checks look at
        // the last pixel inside and the first one outside, where an error of one pixel shows.
        const int left = int(10 * zoom);
        const int right = left + int(500 * zoom);
        QCOMPARE(QColor(target.pixel(left, 5)), QColor(Qt::red));
        QCOMPARE(QColor(target.pixel(right - 1, 5)), QColor(Qt::red));
        QCOMPARE(QColor(target.pixel(right, 5)), QColor(Qt::white));
        QCOMPARE(QColor(target.pixel(left - 1, 5)), QColor(Qt::white));
        QCOMPARE(QColor(target.pixel(left, int(100 * zoom) - 1)), QColor(Qt::red));
        QCOMPARE(QColor(target.pixel(left, int(100 * zoom))), QColor(Qt::white));
    }
}

void TestBackgroundLayer::hugeSizesPaintOnlyTheVisiblePart()
{
    ScriptedPrompts prompts;
    // Left half red, right half blue.
    QImage halves(100, 10, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 0; y < 10; ++y)
        for (int x = 50; x < 100; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    const QString path = m_dir.filePath("halves.png");
    QVERIFY(halves.save(path));
    layer()->setImage(path, 0, 0);
    background()->setImageWidth(INT_MAX);
    background()->setImageHeight(INT_MAX);
    m_map->setScale(3.0); // beyond the int range on screen

    RecordingPaintDevice device(QSize(640, 480));
    {
        QPainter painter(&device);
        // The visible rectangle starts at (100, 50). Exactly one image of 640 x 480 must reach the
        // device, placed at that corner, so the work depends on the view and not on the INT_MAX
        // size.
        layer()->paintLayer(painter, 100, 50, 640, 480, false);
    }
    QCOMPARE(device.images.size(), 1);
    QCOMPARE(device.images.first().size, QSize(640, 480));
    QCOMPARE(device.images.first().target.topLeft(), QPointF(100, 50));

    // A view scrolled across a 10000-pixel picture shows the part it covers.
    m_map->setScale(1.0);
    background()->setImageWidth(10000);
    background()->setImageHeight(1000);
    // Column 2000 of 10000 is column 20 of the 100-pixel source, in the red half; 7500 is column
    // 75, in the blue half. Drawing the source from its start each time would give red for both.
    for (int left : {2000, 7500}) {
        QImage target(64, 48, QImage::Format_RGB32);
        QPainter painter(&target);
        // Layer coordinates are shifted so that the column at left lands on column 0 of the
        // target. The target is not filled first, as the picture covers the whole 64 x 48 view.
        painter.translate(-left, 0);
        layer()->paintLayer(painter, left, 0, 64, 48, false);
        painter.end();
        QCOMPARE(QColor(target.pixel(10, 10)), QColor(left < 5000 ? Qt::red : Qt::blue));
    }
}

void TestBackgroundLayer::gridSpacingAndThresholds()
{
    layer()->setDrawGrid(true);
    auto paint = [this](int width, int height) {
        QImage target(width, height, QImage::Format_RGB32);
        target.fill(Qt::white);
        QPainter painter(&target);
        layer()->paintLayer(painter, 0, 0, width, height, false);
        return target;
    };
    const QImage grid = paint(100, 100);
    // Dots sit one pixel in from each multiple of 30: (1, 1) is the first, (31, 61) the one at 30
    // and 60. The middle of a cell stays white, and so does (5, 1) on the row of the first dot, so
    // these are small dots and not lines.
    QVERIFY(QColor(grid.pixel(1, 1)) != QColor(Qt::white));
    QVERIFY(QColor(grid.pixel(31, 61)) != QColor(Qt::white));
    QCOMPARE(QColor(grid.pixel(15, 15)), QColor(Qt::white));
    QCOMPARE(QColor(grid.pixel(5, 1)), QColor(Qt::white));

    // A grid size of 0 counts as one map unit: the paint ends.
    Preferences::Instance()->setGridSize(0);
    QCOMPARE(m_map->gridSize(), 1);
    paint(50, 50);
    Preferences::Instance()->setGridSize(30);

    // No grid once 3.5 map units are 0.3 pixels or less.
    auto blits = [this](double zoom) {
        m_map->setScale(zoom);
        RecordingPaintDevice device(QSize(400, 400));
        QPainter painter(&device);
        layer()->paintLayer(painter, 0, 0, 400, 400, false);
        return device.images.size();
    };
    QCOMPARE(blits(0.29 / 3.5), 0);
    // The limit itself belongs to the side without a grid: 3.5 x (0.3 / 3.5) = 0.3 draws nothing,
    // 0.31 draws.
    QCOMPARE(blits(0.3 / 3.5), 0);
    QVERIFY(blits(0.31 / 3.5) > 0);
    layer()->setDrawGrid(false);
    QCOMPARE(blits(1.0), 0);
}

void TestBackgroundLayer::contextMenu()
{
    ScriptedPrompts prompts;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    layer()->contextMenuEvent(&event);
    ScriptedPrompts::Call menu = prompts.lastCall();
    QCOMPARE(menu.kind, QString("menu"));
    // Entry 5 is a separator, shown as an empty text, which puts Choose Image... at 6 and Clear
    // Image at 7. The same positions are used for contextMenuActions() here and in other tests, so
    // a new entry above them shifts all of these.
    QCOMPARE(menu.items.mid(5), QStringList({QString(), "Choose Image...", "Clear Image"}));
    QCOMPARE(menu.enabled.at(0), false); // Cut
    QCOMPARE(menu.enabled.at(1), false); // Copy
    QCOMPARE(menu.enabled.at(7), false); // Clear Image

    // Choosing an image from the menu is one undo step.
    QAction* choose = layer()->contextMenuActions().at(6);
    // Two answers are needed for one event: the entry picked in the menu, then the path for the
    // file dialog that entry opens.
    prompts.answerMenuAction(choose);
    prompts.answerText(m_image800);
    layer()->contextMenuEvent(&event);
    QCOMPARE(layer()->getBackgroundImage(), m_image800);
    QCOMPARE(undo()->lastCommand()->description(), QString("Change Background Image"));
    layer()->contextMenuEvent(&event);
    QCOMPARE(prompts.lastCall().enabled.at(7), true);

    QAction* clear = layer()->contextMenuActions().at(7);
    prompts.answerMenuAction(clear);
    layer()->contextMenuEvent(&event);
    QVERIFY(!layer()->hasImage());
    QCOMPARE(undo()->lastCommand()->description(), QString("Clear Background Image"));
    // The first undo takes back the clearing, the second the choice of the image, which leaves the
    // layer as empty as it started.
    undo()->undo();
    QVERIFY(layer()->hasImage());
    undo()->undo();
    QVERIFY(!layer()->hasImage());
}

void TestBackgroundLayer::refusedImageChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says"); // how the box starts; %1: the path
    const QByteArray png = imageBytes();
    // The text stops at the bracket because only the start of the box is compared; the reason that
    // follows differs from file to file.
    const QString noImage = QStringLiteral("%1 is not an image that can be shown on the map (");
    QTest::newRow("text named .png") << "x.png" << QByteArray("these are words, not pixels\n") << noImage;
    // Unlike in the loading test, empty bytes here make a real file of 0 bytes.
    QTest::newRow("empty") << "empty.png" << QByteArray() << noImage;
    QTest::newRow("truncated") << "cut.png" << png.left(60) << noImage;
    // A picture too large is told so, with a size that would do.
    QTest::newRow("oversized") << "huge.png" << oversizedPng()
                               << "%1 is too large to show on the map. It is 100000 × 100000 pixels";
    const QString big = m_dir.filePath(QStringLiteral("12000x9000.png"));
    QVERIFY(LargePictures::writePng(big, QSize(12000, 9000)));
    QFile bigFile(big);
    QVERIFY(bigFile.open(QIODevice::ReadOnly));
    // 108 megapixels are brought under 100 with the shape kept: each side times the square root of
    // 100 / 108, about 0.96225, gives 11547 x 8660, or 99997020 pixels.
    QTest::newRow("a picture past 100 megapixels")
        << "past.png" << bigFile.readAll()
        << "%1 is too large to show on the map. It is 12000 × 9000 pixels (108 megapixels); the program takes "
           "pictures of up to 100 megapixels, such as 11547 × 8660 pixels for this one. Please scale it down and "
           "choose it again.";
    // Stored on its side with a quarter turn to make: told by its upright size.
    QTest::newRow("a photo past 100 megapixels taken upright")
        << "upright.jpg"
        << OrientedPhotos::withStatedSize(OrientedPhotos::photo(OrientedPhotos::upright(), 6), QSize(12000, 9000))
        << "%1 is too large to show on the map. It is 9000 × 12000 pixels (108 megapixels); the program takes "
           "pictures of up to 100 megapixels, such as 8660 × 11547 pixels for this one. Please scale it down and "
           "choose it again.";
}

void TestBackgroundLayer::refusedImageChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    ScriptedPrompts prompts;
    QAction* choose = layer()->contextMenuActions().at(6);
    QCOMPARE(choose->text(), QString("Choose Image..."));
    // A good image is set first, so there is something a refused one could damage. The counts are
    // taken after it and the recorded calls cleared, so the checks below see only the second
    // choice.
    prompts.answerText(m_image800);
    choose->trigger();
    QCOMPARE(layer()->getBackgroundImage(), m_image800);
    const int steps = undo()->undoCount();
    const int changes = Project::Instance()->changeCount();
    prompts.calls.clear();

    const QString path = writeBytes(file, bytes);
    prompts.answerText(path);
    choose->trigger();
    // The old image stays, no step, no change to the project.
    QCOMPARE(layer()->getBackgroundImage(), m_image800);
    QVERIFY(layer()->hasImage());
    QCOMPARE(background()->getDefaultImageWidth(), 800);
    QCOMPARE(undo()->undoCount(), steps);
    QCOMPARE(Project::Instance()->changeCount(), changes);
    // One error box, titled as every other, saying the file is no image.
    QCOMPARE(prompts.calls.size(), 2); // the file dialog, the box
    const PromptRequest box = prompts.lastCall().request;
    QCOMPARE(box.title, QString("Lumaplot 3 Error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The box shows the path with the separators of the platform, so the expected text is built
    // the same way.
    QVERIFY2(box.text.startsWith(says.arg(QDir::toNativeSeparators(path))), qPrintable(box.text));
}

// A photo of an ordinary phone camera, 48 megapixels, chosen from the menu.
void TestBackgroundLayer::aCameraPhotoIsTaken()
{
    ScriptedPrompts prompts;
    const QString photo = m_dir.filePath(QStringLiteral("venue.jpg"));
    // 8000 x 6000 is 48 megapixels, under the limit of 100, so it must go in at full size and
    // without a box.
    QVERIFY(LargePictures::writePhoto(photo));
    QAction* choose = layer()->contextMenuActions().at(6);
    prompts.answerText(photo);
    choose->trigger();
    QCOMPARE(prompts.messageBoxes(), QStringList());
    QCOMPARE(layer()->getBackgroundImage(), photo);
    QVERIFY(layer()->hasImage());
    QCOMPARE(background()->getDefaultImageWidth(), 8000);
    QCOMPARE(background()->getDefaultImageHeight(), 6000);
    QCOMPARE(undo()->lastCommand()->description(), QString("Change Background Image"));
    // The project keeps it for a machine where the file is missing.
    QVERIFY(Project::Instance()->image(photo));
    QCOMPARE(Project::Instance()->image(photo)->size(), QSize(8000, 6000));
}

void TestBackgroundLayer::propertyTableAndSelectionFollowTheLayer()
{
    ScriptedPrompts prompts;
    PropertyTable* table = PropertyTable::Instance();
    SelectionManager* sm = SelectionManager::Instance();
    layer()->setImage(m_image800, 0, 0);
    // With an image but no annotation selected, the property table shows the background itself.
    // Adding an annotation below makes it current, and the table switches to the selection.
    m_map->setActiveLayer(BackgroundLayerType);
    QCOMPARE(layer()->state(), BackgroundLayer::ActiveOnlyState);
    QCOMPARE(table->model(), background());
    QCOMPARE(sm->selection(), layer()->selection());

    Command* add = AnnotationModel::Instance()->createAddNewAnnotationCommand(nullptr, *m_map, 100, 100);
    QVERIFY(add->execute());
    Annotation* a = layer()->currentAnnotation();
    QCOMPARE(table->model(), layer()->selection());
    QVERIFY(sm->createSelectAllAction(nullptr)->isEnabled());

    // Leaving the page keeps the selection but not its look.
    m_map->setActiveLayer(FixtureLayerType);
    // Two things are kept apart: selectedAnnotations() still holds the annotation, while its
    // active flag, which follows the layer, goes off and comes back with it.
    QCOMPARE(layer()->state(), BackgroundLayer::InactiveState);
    QVERIFY(!a->active());
    QCOMPARE(layer()->selectedAnnotations(), QList<Annotation*>{a});
    QVERIFY(table->showingDefaultModel());
    m_map->setActiveLayer(BackgroundLayerType);
    QVERIFY(a->active());

    // No image and nothing selected: the default rows.
    layer()->clearAnnotationSelection();
    layer()->setImage(QString(), 0, 0);
    QVERIFY(table->showingDefaultModel());
}

void TestBackgroundLayer::printIncludesTheBackgroundAndAnnotations()
{
    ScriptedPrompts prompts;
    auto printedSize = [this](const QString& name) {
        QPdfWriter pdf(m_dir.filePath(name));
        m_map->print(pdf);
        return QFileInfo(m_dir.filePath(name)).size();
    };
    QVERIFY(AnnotationModel::Instance()->createAddNewAnnotationCommand(nullptr, *m_map, 59, 30)->execute());
    const qint64 annotationOnly = printedSize("annotation.pdf");
    QVERIFY(annotationOnly > 0);
    // A noisy picture does not compress away: the printed file grows by it.
    QImage noise(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x ^ y) % 256));
    const QString path = m_dir.filePath("noise.png");
    QVERIFY(noise.save(path));
    layer()->setImage(path, 0, 0);
    m_map->setScale(2.0);
    const qint64 withImage = printedSize("image.pdf");
    QVERIFY2(withImage > annotationOnly + 20000, qPrintable(QString::number(withImage)));
    // Printing must leave the zoom of the map as it was; 2.0 is used because a reset to 1.0 would
    // go unnoticed otherwise.
    QCOMPARE(m_map->currentScale(), 2.0);
}

void TestBackgroundLayer::annotationClipboardSelectAllAndDelete()
{
    AnnotationModel* model = AnnotationModel::Instance();
    AnnotationSelection* selection = layer()->selection();
    QVERIFY(model->createAddNewAnnotationCommand(nullptr, *m_map, 100, 100)->execute());
    Annotation* a = model->annotationList().first();
    // The annotation just added is already the selected one, so it is copied without selecting it
    // first.
    selection->handleCopy();
    const QMimeData* copied = SelectionManager::Instance()->getClipboardData();
    QVERIFY(selection->pasteSupports(copied));
    QDomDocument doc;
    // The copied text is parsed now and kept as a document of its own, to compare the clipboard
    // with after the duplicate below.
    QVERIFY(doc.setContent(copied->data("data/x-copied-annotations-type")));
    QCOMPARE(doc.doctype().name(), QString("CopiedAnnotations"));
    QCOMPARE(doc.documentElement().attribute("fileVersion"), QString("0.96"));

    selection->handlePaste();
    selection->handlePaste();
    QCOMPARE(undo()->lastCommand()->description(), QString("Paste Annotation"));
    // The shift grows with each paste of the same copy, 30 and then 60 from the original, so
    // copies do not cover each other. The last one pasted becomes current.
    QCOMPARE(model->annotationList().at(1)->x(), a->x() + 30);
    QCOMPARE(model->annotationList().at(2)->x(), a->x() + 60);
    QCOMPARE(layer()->currentAnnotation(), model->annotationList().at(2));

    // A duplicate puts the copy one step away and the clipboard back.
    layer()->prepare_SetCurrentAnnotation(a->uid());
    layer()->on_duplicateAction_triggered();
    QCOMPARE(undo()->lastCommand()->description(), QString("Duplicate annotation"));
    QCOMPARE(model->annotationList().last()->x(), a->x() + 30);
    // Attribute order of a written element is not fixed, so the two texts are
    // compared as element trees.
    QDomDocument restored;
    QVERIFY(restored.setContent(
        SelectionManager::Instance()->getClipboardData()->data("data/x-copied-annotations-type")));
    QCOMPARE(restored.doctype().name(), doc.doctype().name());
    QCOMPARE(describeDomElement(restored.documentElement()), describeDomElement(doc.documentElement()));

    layer()->prepare_SetCurrentAnnotation(a->uid());
    // Counted after the original has been made current, so that only Select All can add a step. It
    // keeps that annotation current and selects all 4: the original, two pastes and the duplicate.
    const int steps = undo()->undoCount();
    layer()->handleSelectAllAnnotations();
    QCOMPARE(undo()->undoCount(), steps + 1);
    QCOMPARE(undo()->lastCommand()->description(), QString("Select All"));
    QCOMPARE(layer()->currentAnnotation(), a);
    QCOMPARE(layer()->selectedAnnotations().size(), 4);

    layer()->handleDeleteSelectedAnnotations();
    QCOMPARE(undo()->lastCommand()->description(), QString("Delete Annotations"));
    QCOMPARE(model->rowCount(), 0);
    undo()->undo();
    QCOMPARE(model->rowCount(), 4);
    // Making one annotation current narrows the selection to it. The cut removes just that one of
    // the 4, and the step carries the singular text.
    layer()->prepare_SetCurrentAnnotation(a->uid());
    selection->handleCut();
    QCOMPARE(undo()->lastCommand()->description(), QString("Delete Annotation"));
    QCOMPARE(model->rowCount(), 3);
}

// Supplies the main function for this class. The include after it is needed because the Q_OBJECT
// class is declared in a .cpp file, so its generated code has to be compiled in here.
LP_TEST_MAIN(TestBackgroundLayer)
#include "tst_backgroundlayer.moc"
