/*
 * Paints effect blocks into small images, or into a device that only records where pixmaps go, and
 * compares pixels and rectangles. window() builds the PainterInfo that fixes the scale, and
 * blank() gives a transparent canvas on which painted pixels show by their alpha. Whole blocks go
 * through paintTimeline; the narrower tests call one step of it, such as paintFade or
 * paintOutline, with a given block rectangle. The preview test also replaces the clock, since what
 * it paints depends on the time passed.
 */
#include "support/fakeclock.h"
#include "support/messagecatcher.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "effects/effectfactory.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <memory>

// How an effect paints its block on the timeline, painted into images.
class TestEffectTimeline : public QObject
{
    Q_OBJECT
private slots:
    void blockRectangleFollowsTheWindow();
    void repeatMarkersSitOnSegmentBoundaries_data();
    void repeatMarkersSitOnSegmentBoundaries();
    void invalidDragPaintsOnlyTheRedOverlay();
    void resizeHandlesNeedRoom_data();
    void resizeHandlesNeedRoom();
    void outlineColourTellsTheState_data();
    void outlineColourTellsTheState();
    void fadeOutShapeIsCutByTheFadeIn();
    void faintFadeColoursAreOutlined();
    void fadesPaintAsFilledInPlace_data();
    void fadesPaintAsFilledInPlace();
    void previewSweepOnlyWhileNotPlaying();
    void iconOnlyWhenTheBlockCentreIsOnScreen();
    void typeWithoutIconPaintsNoIconBox();
};

namespace {
// Records where pixmaps are drawn, so markers can be counted exactly.
class PixmapRecorder : public QPaintEngine
{
public:
    QList<QRectF> targets;
    // begin must return true, or QPainter stays inactive and draws nothing.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    // The one drawing call that is kept; polygons are dropped below, so the length of the list is
    // the number of pixmaps drawn.
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { targets << r; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return User; }
};

class RecordingDevice : public QPaintDevice
{
public:
    // mutable because paintEngine() is const yet hands out a pointer through which the painter
    // changes the engine.
    mutable PixmapRecorder engine;
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        // QPainter asks the device for its size and resolution. A pixel ratio of 1 keeps the
        // recorded rectangles in the same units the effect draws in.
        switch (m) {
        case PdmWidth:
            return 1000;
        case PdmHeight:
            return 100;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio multiplied by its fixed scale factor, which lets fractional
            // ratios pass through an int.
            return 1 * QPaintDevice::devicePixelRatioFScale();
        case PdmDepth:
            return 32;
        default:
            return 1000;
        }
    }
};

PainterInfo window(double pixelsPerFrame, int width = 400)
{
    PainterInfo info;
    info.pixelsPerFrame = pixelsPerFrame;
    // 40 frames make a second, so a scale of 2 pixels per frame is 80 pixels per second. Fields
    // not set here keep the defaults of PainterInfo.
    info.pixelsPerSecond = pixelsPerFrame * 40.0;
    info.viewportWidth = width;
    info.viewportHeight = 100;
    return info;
}

QImage blank(int w = 400, int h = 60)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the fill is needed before alpha can tell painted from
    // unpainted.
    image.fill(Qt::transparent);
    return image;
}

// The largest difference of any channel between two images of one size.
int maxDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = qMax(worst, qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                     qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q)))));
        }
    return worst;
}

// Meant for an image from blank(): on a white canvas every pixel would count as painted.
bool anyPainted(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}
} // namespace

void TestEffectTimeline::blockRectangleFollowsTheWindow()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(10, 30);
    PainterInfo info = window(2.0);
    // Frame 0 stands at x 10, so the block starts at 10 + 10 * 2 = 30. Its width is 30 * 2 - 1 =
    // 59, one pixel short of its 30 frames.
    QCOMPARE(e->effectRectangle(info), QRectF(30, 1, 59, 24));
    info.firstFrame = 5;
    info.firstRow = 0;
    info.firstRowY = -10;
    // 10 + (10 - 5) * 2 = 20, and the top moves from 1 to -10 + 1 = -9.
    QCOMPARE(e->effectRectangle(info), QRectF(20, -9, 59, 24));
    e->setDuration(1);
    QCOMPARE(e->effectRectangle(info).width(), 1.0);
    // Both handles are 10 pixels wide and lie inside the block, here at 0 to 10 and 40 to 50.
    QCOMPARE(e->leftResizeRect(info, QRectF(0, 0, 50, 24)), QRectF(0, 0, 10, 24));
    QCOMPARE(e->rightResizeRect(info, QRectF(0, 0, 50, 24)), QRectF(40, 0, 10, 24));
}

void TestEffectTimeline::repeatMarkersSitOnSegmentBoundaries_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("markers");
    QTest::addColumn<QList<int>>("firstXs");
    // 200 pixels in 4 parts give boundaries at 50, 100 and 150. A marker is 11 pixels wide and
    // starts 5 to the left of its boundary, hence 45, 95 and 145.
    QTest::newRow("repeat 4") << 4 << 3 << QList<int>{45, 95, 145};
    QTest::newRow("repeat 1") << 1 << 0 << QList<int>{};
    // 400 parts would put the boundaries half a pixel apart. Held to a spacing of 1 they fall at
    // 1, 2, 3 and so on up to 199, so 199 markers are drawn and the first starts at 1 - 5 = -4.
    QTest::newRow("one per pixel at most") << 400 << 199 << QList<int>{-4, -3, -2};
}

void TestEffectTimeline::repeatMarkersSitOnSegmentBoundaries()
{
    QFETCH(int, repeat);
    QFETCH(int, markers);
    QFETCH(QList<int>, firstXs);
    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setEffectRepeat(repeat);
    RecordingDevice device;
    PainterInfo info = window(1.0);
    {
        QPainter painter(&device);
        e.paintRepeatMarkers(painter, info, QRectF(30, 1, 200, 24));
    }
    QCOMPARE(device.engine.targets.size(), markers);
    for (int i = 0; i < firstXs.size(); ++i) {
        QCOMPARE(device.engine.targets.at(i).x(), 30.0 + firstXs.at(i)); // relative to the block
        QCOMPARE(device.engine.targets.at(i).y(), 1.0);
        QCOMPARE(device.engine.targets.at(i).width(), 11.0);
    }
}

void TestEffectTimeline::invalidDragPaintsOnlyTheRedOverlay()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(10, 50);
    // These flags would bring the selected outline and the handles into a normal paint, so the
    // test also shows that an invalid place suppresses them.
    e->setActive(true);
    e->setMayResize(true);
    e->setMayChangeFade(true);
    e->setDragging(true);
    e->setValidDragLocation(false);
    PainterInfo info = window(2.0);
    QImage image = blank();
    {
        QPainter painter(&image);
        e->paintTimeline(painter, info, false);
    }
    // 50 frames * 2 - 1 = 99 pixels. Over a transparent canvas the overlay keeps its own colour
    // and its alpha of 200, so another layer painted beneath it would show in the comparison.
    const QRect block(30, 1, 99, 24);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (block.contains(x, y))
                QCOMPARE(c, QColor(255, 0, 0, 200));
            else
                QCOMPARE(c.alpha(), 0);
        }
    }
    // A valid place paints the whole block again: body, icon and outline.
    e->setValidDragLocation(true);
    image = blank();
    {
        QPainter painter(&image);
        e->paintTimeline(painter, info, false);
    }
    QVERIFY(image.pixelColor(60, 12) != QColor(255, 0, 0, 200));
}

void TestEffectTimeline::resizeHandlesNeedRoom_data()
{
    // The block widths are 1, 19 and 20 pixels: two handles of 10 need 20, so 19 is still too
    // narrow.
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<double>("pixelsPerFrame");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("one frame, 2 px") << qint64(1) << 2.0 << false;
    QTest::newRow("20 frames, 1 px") << qint64(20) << 1.0 << false;
    QTest::newRow("21 frames, 1 px") << qint64(21) << 1.0 << true;
}

void TestEffectTimeline::resizeHandlesNeedRoom()
{
    QFETCH(qint64, duration);
    QFETCH(double, pixelsPerFrame);
    QFETCH(bool, drawn);
    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setDuration(duration);
    PainterInfo info = window(pixelsPerFrame);
    QImage image = blank();
    {
        QPainter painter(&image);
        e.paintResizeHandles(painter, info, e.effectRectangle(info));
    }
    QCOMPARE(anyPainted(image), drawn);
}

void TestEffectTimeline::outlineColourTellsTheState_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("idle");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("marquee");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("not selected") << false << false << false << false << QColor(Qt::gray);
    QTest::newRow("selected") << true << false << false << false << QColor(Qt::blue);
    // Idle beats editable: with both set the outline is green, not red.
    QTest::newRow("selected, idle") << true << true << true << false << QColor(Qt::green);
    QTest::newRow("selected, editable") << true << false << true << false << QColor(Qt::red);
    // Marquee selection gives blue although the effect is not active and is both idle and
    // editable.
    QTest::newRow("marquee-selected") << false << true << true << true << QColor(Qt::blue);
}

void TestEffectTimeline::outlineColourTellsTheState()
{
    QFETCH(bool, active);
    QFETCH(bool, idle);
    QFETCH(bool, editable);
    QFETCH(bool, marquee);
    QFETCH(QColor, colour);
    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setActive(active);
    e.setIdle(idle);
    e.setEditable(editable);
    if (marquee) {
        e.setMarqueeing(true);
        e.setMarqueeSelected(true);
    }
    PainterInfo info = window(2.0);
    QImage image = blank();
    {
        QPainter painter(&image);
        e.paintOutline(painter, info, QRectF(30, 1, 59, 24));
    }
    QCOMPARE(image.pixelColor(30, 12), colour); // left edge
    QCOMPARE(image.pixelColor(89, 12), colour); // right edge
    if (colour != QColor(Qt::gray)) {
        QCOMPARE(image.pixelColor(31, 12), colour); // two pixels wide
        QCOMPARE(image.pixelColor(32, 12), QColor(Qt::white)); // and a white inner line
        QCOMPARE(image.pixelColor(60, 1), colour); // top edge
    } else {
        QCOMPARE(image.pixelColor(60, 1).alpha(), 0); // only the two ends
    }
}

void TestEffectTimeline::fadeOutShapeIsCutByTheFadeIn()
{
    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setDuration(10);
    e.setFadeIn(6);
    e.setFadeOut(8);
    PainterInfo info = window(10.0);
    const QRectF r = e.effectRectangle(info); // x 10, width 99
    const QPainterPath out = e.fadeOutPath(info, r);
    // Four frames are left after the fade-in: the shape ends there with a vertical cut.
    QCOMPARE(out.boundingRect().left(), r.right() - 40.0);
    QCOMPARE(out.elementAt(2).x, r.right() - 40.0);
    // The fade-out is 80 pixels long and cut at 40, halfway, so the slanted edge stands there at
    // half of the half height: 1 + 0.5 * 12 = 7.
    QCOMPARE(out.elementAt(2).y, r.y() + 0.5 * r.height() / 2.0);
    const QPainterPath in = e.fadeInPath(info, r);
    QCOMPARE(in.boundingRect(), QRectF(r.x(), r.y(), 60, r.height()));

    e.setFadeIn(10); // the fade-in covers the effect: nothing of the fade-out remains
    QCOMPARE(e.fadeOutPath(info, r).boundingRect().width(), 0.0);
    e.setFadeIn(0);
    e.setFadeOut(3); // room enough: the mirror of a fade-in
    QCOMPARE(e.fadeOutPath(info, r).boundingRect(), QRectF(r.right() - 30.0, r.y(), 30, r.height()));
}

void TestEffectTimeline::faintFadeColoursAreOutlined()
{
    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setDuration(20);
    e.setFadeIn(10);
    PainterInfo info = window(4.0);
    const QRectF r(10, 1, 79, 24);

    // Qt reads eight hex digits as alpha, red, green, blue. With alpha 0 the fill cannot be seen,
    // and the outline is all that marks the fade.
    e.setFadeInColor(QStringLiteral("#00ff0000")); // red, fully transparent
    QImage image = blank();
    {
        QPainter painter(&image);
        e.paintFade(painter, info, r);
    }
    QCOMPARE(image.pixelColor(10, 12), QColor(Qt::darkGray)); // the outline on the left edge

    e.setFadeInColor(QStringLiteral("#ffff0000")); // opaque red: filled, no outline
    image = blank();
    {
        QPainter painter(&image);
        e.paintFade(painter, info, r);
    }
    QCOMPARE(image.pixelColor(11, 3), QColor(Qt::red));
    QVERIFY(image.pixelColor(10, 12) != QColor(Qt::darkGray));
}

void TestEffectTimeline::fadesPaintAsFilledInPlace_data()
{
    // At 4 pixels per frame the fractions in x put the shapes between pixels. A fade-in of 10
    // frames on a 5-frame block is 40 pixels against a width of 19, and with 16 of 20 frames taken
    // by the fade-in only 4 of the 8 fade-out frames fit.
    QTest::addColumn<double>("x");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("fadeIn");
    QTest::addColumn<qint64>("fadeOut");
    QTest::newRow("on the pixel grid") << 10.0 << qint64(20) << qint64(5) << qint64(3);
    QTest::newRow("a third of a pixel over") << 10.33 << qint64(20) << qint64(5) << qint64(3);
    QTest::newRow("most of a pixel over") << 47.77 << qint64(20) << qint64(2) << qint64(7);
    QTest::newRow("fade-in past the block") << 12.5 << qint64(5) << qint64(10) << qint64(3);
    QTest::newRow("fade-out cut by the fade-in") << 12.5 << qint64(20) << qint64(16) << qint64(8);
    QTest::newRow("longer than a copy is kept for") << 12.5 << qint64(20) << qint64(19) << qint64(0);
}

void TestEffectTimeline::fadesPaintAsFilledInPlace()
{
    // Fade shapes are copied from shapes filled once: the block must look as
    // if each were filled where it stands, clipped to the block.
    QFETCH(double, x);
    QFETCH(qint64, duration);
    QFETCH(qint64, fadeIn);
    QFETCH(qint64, fadeOut);
    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setDuration(duration);
    e.setFadeIn(fadeIn);
    e.setFadeOut(fadeOut);
    e.setFadeInColor(QStringLiteral("#ff3060c0"));
    e.setFadeOutColor(QStringLiteral("#c0ff8000"));
    PainterInfo info = window(4.0);
    const QRectF r(x, 1.25, duration * 4.0 - 1.0, 24);
    for (int pass = 0; pass < 2; ++pass) { // filled, then copied
        QImage painted = blank(200, 30);
        painted.fill(Qt::white);
        QImage reference = painted;
        {
            QPainter painter(&painted);
            painter.setRenderHint(QPainter::Antialiasing);
            e.paintFade(painter, info, r);
        }
        {
            QPainter painter(&reference);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipRect(r);
            // The same colours as in the strings above, with alpha moved from the front to the
            // last argument.
            painter.fillPath(e.fadeInPath(info, r), QColor(0x30, 0x60, 0xc0));
            painter.fillPath(e.fadeOutPath(info, r), QColor(0xff, 0x80, 0x00, 0xc0));
        }
        // A channel difference of 2 out of 255 leaves room for rounding when a stored shape is
        // blended instead of filled.
        QVERIFY2(maxDifference(painted, reference) <= 2, qPrintable(QString::number(maxDifference(painted, reference))));
    }
}

void TestEffectTimeline::previewSweepOnlyWhileNotPlaying()
{
    FakeClock clock;
    // Installed before the effect exists, so the preview is timed by the fake clock from its
    // start.
    clock.install();
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 100);
    e->setEditable(true);
    clock.advance(1000); // 40 frames at 40 fps
    PainterInfo info = window(2.0);
    auto paint = [&](bool simulating) {
        QImage image = blank();
        QPainter painter(&image);
        e->paintTimeline(painter, info, simulating);
        return image;
    };
    const QImage playing = paint(true);
    const QImage editing = paint(false);
    // Just left of the sweep's end (x = 10 + 2 * 40) the sweep darkens the body.
    QVERIFY(editing.pixelColor(85, 20).value() < playing.pixelColor(85, 20).value());
    // x 150 lies past the sweep's end at 90 but still inside the block, which reaches 10 + 100 * 2
    // - 1 = 209.
    QCOMPARE(editing.pixelColor(150, 20), playing.pixelColor(150, 20));
    QCOMPARE(e->mapFrameToPaint(), qint64(40));
    clock.advance(2000); // past the end: the preview starts again
    // 3000 ms in all are 120 frames, more than the 100 of the effect.
    QCOMPARE(e->mapFrameToPaint(), qint64(0));
}

void TestEffectTimeline::iconOnlyWhenTheBlockCentreIsOnScreen()
{
    FakePanAndScale map;
    Effect e(nullptr, &map);
    e.setEffectTypeName(QStringLiteral("Sweep Effect"));
    PainterInfo info = window(2.0, 100);
    auto paint = [&](const QRectF& r) {
        QImage image = blank(300, 30);
        QPainter painter(&image);
        e.paintEffectIcon(painter, info, r);
        return image;
    };
    const QImage shown = paint(QRectF(10, 1, 59, 24)); // centre 39.5
    // A 17-pixel box at o = int(29.5 - 8) = 21 and y 3 inside the block.
    QCOMPARE(shown.pixelColor(35, 4), QColor(Qt::gray)); // its top edge
    QCOMPARE(shown.pixelColor(32, 12), QColor(255, 255, 255, 192)); // white, left of the icon
    // Pixels 80 to 100 of this block are on screen, yet it gets no icon: the centre decides, not
    // the overlap.
    QVERIFY(!anyPainted(paint(QRectF(80, 1, 59, 24)))); // centre 109.5, past the viewport
    QVERIFY(!anyPainted(paint(QRectF(-80, 1, 59, 24)))); // centre left of 0
}

void TestEffectTimeline::typeWithoutIconPaintsNoIconBox()
{
    // The green-screen modifier has no row in the type table, so no icon.
    FakePanAndScale map;
    // The factory returns a raw pointer, which the test has to delete; map is declared first so
    // that it outlives the effect.
    std::unique_ptr<Effect> e(EffectFactory::CreateEffect(nullptr, &map, 25));
    QVERIFY(e);
    e->setDuration(30);
    PainterInfo info = window(2.0, 100);
    QImage image = blank(300, 30);
    {
        MessageCatcher catcher;
        QPainter painter(&image);
        e->paintTimeline(painter, info, false);
        // Ended by hand so that a warning from finishing the painting is caught before the list is
        // checked.
        painter.end();
        QVERIFY2(catcher.messages().isEmpty(), qPrintable(catcher.messages().join('\n')));
    }
    // Block (10, 1, 59, 24): where the 17-pixel box would stand (x 31..48,
    // y 4..21) the body shows, as it does beside it.
    const QColor body = image.pixelColor(20, 12);
    // An opaque sample proves that the body was painted; without this check the comparison below
    // would also hold on an empty image.
    QCOMPARE(body.alpha(), 255);
    for (int y = 4; y <= 21; ++y)
        for (int x = 31; x <= 48; ++x)
            QCOMPARE(image.pixelColor(x, y), body);
}

LP_TEST_MAIN(TestEffectTimeline)
#include "tst_effecttimeline.moc"
