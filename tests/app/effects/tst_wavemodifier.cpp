/*
 * Checks how a wave modifier scales one component of the colour beneath it, first as numbers and
 * then as pictures. Each test builds its own EffectScene, adds a modifier with a start frame and a
 * duration, sets properties and reads the outcome through colorAtPoint(), waveValue() or the
 * painting calls. A test with a _data partner runs once per row of that partner. In the painting
 * tests order matters: the sine image is read after a paint has built it.
 */
#include "support/modifierscene.h"
#include "support/testmain.h"

#include "effects/wavemodifier.h"

#include <QPainter>

// The wave modifier: a periodic factor on one component of the colour beneath.
class TestWaveModifier : public QObject
{
    Q_OBJECT
private slots:
    void waveCountFollowsTheDuration();
    void limitsKeepTheirOrder_data();
    void limitsKeepTheirOrder();
    void defaultSineOverWhite_data();
    void defaultSineOverWhite();
    void squareWaveCountsFromShowFrameZero();
    void sawtoothRisesDropsAndRises();
    void minimumLightsUpBlack();
    void componentsAndColourKinds();
    void sawtoothPathIsCachedUntilAChange();
    void sineImageHasOneDotPerColumn();
    void squareShowsWhiteThenBlackHalves();
    void lessThanOneWaveDrawsNothing();
    void mapPreviewFollowsTheWaveAndKeepsTheClip();
};

namespace {
// White has a brightness of 1, so with the default colour the result is the wave factor after
// limiting. This holds while the modifier works on brightness, its default component.
double brightnessAt(WaveModifier* e, qint64 frame, const ZqColor& under = ZqColor(Qt::white))
{
    return e->colorAtPoint(frame, 0, QPointF(), under).valueF();
}
} // namespace

void TestWaveModifier::waveCountFollowsTheDuration()
{
    EffectScene scene;
    auto* e = addModifier<WaveModifier>(scene, 22, 0, 30);
    QCOMPARE(e->effectTypeName(), QStringLiteral("Wave Modifier Effect"));
    // The wave count is capped at half the duration: 100 becomes 30 / 2 = 15. Shortening the
    // effect to 10 frames applies the cap again and leaves 5.
    e->setRepeatWave(100);
    QCOMPARE(e->repeatWave(), 15.0f);
    e->setDuration(10);
    QCOMPARE(e->repeatWave(), 5.0f);
    // The floor is kept as a float, so the exact reading is the widened 0.1f, not the double 0.1.
    e->setRepeatWave(0);
    QCOMPARE(e->repeatWaveExact(), double(0.1f));
    e->setRepeatWave(2.5f);
    QCOMPARE(e->repeatWaveExact(), 2.5);
}

void TestWaveModifier::limitsKeepTheirOrder_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<double>("preMin");
    QTest::addColumn<double>("preMax");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");

    QTest::newRow("min above max") << "min" << 0.0 << 0.5 << 0.9 << 0.5;
    QTest::newRow("max below min") << "max" << 0.3 << 1.0 << 0.1 << 0.3;
    QTest::newRow("min below 0") << "min" << 0.0 << 1.0 << -2.0 << 0.0;
    QTest::newRow("max above 1") << "max" << 0.0 << 1.0 << 7.0 << 1.0;
    QTest::newRow("offset below -1") << "zeroOffset" << 0.0 << 1.0 << -3.0 << -1.0;
    QTest::newRow("negative amplitude") << "amplitude" << 0.0 << 1.0 << -0.5 << 0.0;
}

void TestWaveModifier::limitsKeepTheirOrder()
{
    QFETCH(QString, property);
    QFETCH(double, preMin);
    QFETCH(double, preMax);
    QFETCH(double, value);
    QFETCH(double, stored);
    EffectScene scene;
    auto* e = addModifier<WaveModifier>(scene, 22, 0, 100);
    // max goes first because each limit is held against the other; min would otherwise meet the
    // default max instead of the row's.
    e->setMax(preMax);
    e->setMin(preMin);
    // A name that is no declared property would be stored as a dynamic one and come back
    // unlimited. Every row expects a value other than the one it sets, so such a slip fails.
    e->setProperty(property.toLatin1(), value);
    QCOMPARE(e->property(property.toLatin1()).toDouble(), stored);
}

void TestWaveModifier::defaultSineOverWhite_data()
{
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<double>("brightness");
    QTest::newRow("start") << qint64(40) << 0.5;
    QTest::newRow("quarter") << qint64(65) << 1.0;
    QTest::newRow("half") << qint64(90) << 0.5;
    QTest::newRow("three quarters") << qint64(115) << 0.0;
}

void TestWaveModifier::defaultSineOverWhite()
{
    QFETCH(qint64, frame);
    QFETCH(double, brightness);
    EffectScene scene;
    // The sine counts from the effect's start at 40: frame 65 is a quarter wave in, so 0.5 + 0.5 *
    // 1 = 1, and frame 115 gives 0.5 - 0.5 = 0.
    auto* e = addModifier<WaveModifier>(scene, 22, 40, 100);
    QVERIFY(qAbs(brightnessAt(e, frame) - brightness) < 1e-4);
}

void TestWaveModifier::squareWaveCountsFromShowFrameZero()
{
    EffectScene scene;
    auto* e = addModifier<WaveModifier>(scene, 22, 0, 100);
    e->setMode(WaveModifier::Square);
    // Two waves in 100 frames make a period of 50. Positions 0 to 25 are high, both ends included,
    // so a wave has 26 full frames and 24 dark ones.
    e->setRepeatWave(2);
    for (qint64 f = 0; f < 100; ++f) {
        const bool full = f % 50 <= 25;
        QCOMPARE(brightnessAt(e, f), full ? 1.0 : 0.0);
    }
    // Moved along the show, the same effect keeps the phase of show frame 0.
    e->setStartFrame(30);
    // 30 % 50 is past 25, hence dark. Counted from the effect's own start, this frame would be
    // position 0 and full.
    QCOMPARE(brightnessAt(e, 30), 0.0);
    QCOMPARE(brightnessAt(e, 50), 1.0);
    QCOMPARE(brightnessAt(e, 75), 1.0);
    QCOMPARE(brightnessAt(e, 76), 0.0);
}

void TestWaveModifier::sawtoothRisesDropsAndRises()
{
    EffectScene scene;
    auto* e = addModifier<WaveModifier>(scene, 22, 0, 100);
    e->setMode(WaveModifier::Sawtooth);
    e->setMax(1.0);
    // The first half climbs from zeroOffset: 0.5 + 2 * 0.5 * 0.25 = 0.75 at frame 25. Frame 50
    // still belongs to that climb; the drop comes right after it, and the second half climbs back
    // towards 0.5.
    QCOMPARE(e->waveValue(0), 0.5);
    QCOMPARE(e->waveValue(25), 0.75);
    QCOMPARE(e->waveValue(50), 1.0);
    QCOMPARE(e->waveValue(51), 0.0 + 2 * 0.5 * 0.01);
    QCOMPARE(e->waveValue(99), 0.5 - 0.01);
    e->setMode(5); // an unknown shape from a file: factor 1, only limited
    e->setMax(0.8);
    QCOMPARE(brightnessAt(e, 10), 0.8);
}

void TestWaveModifier::minimumLightsUpBlack()
{
    EffectScene scene;
    auto* e = addModifier<WaveModifier>(scene, 22, 0, 100);
    // The limits apply to the product, not to the factor. Black times a factor stays 0, so only a
    // minimum applied last gives 0.2 at all three frames.
    e->setMin(0.2);
    for (qint64 f : {0, 25, 75})
        QVERIFY(qAbs(brightnessAt(e, f, ZqColor(Qt::black)) - 0.2) < 1e-4);
}

void TestWaveModifier::componentsAndColourKinds()
{
    EffectScene scene;
    auto* e = addModifier<WaveModifier>(scene, 22, 0, 100);
    e->setMode(WaveModifier::Square);
    e->setAmplitude(0.0); // a factor of exactly zeroOffset, 0.5
    // The mode picks the component: 0 hue, 1 saturation, 2 brightness, 3 alpha. Red must come out
    // at hue 0.5 although QColor puts it at 0, so a plain product would not pass.
    e->setHSVMode(0);
    ZqColor c = e->colorAtPoint(3, 0, QPointF(), ZqColor(Qt::red));
    QCOMPARE(c.spec(), ZqColor::Hsv);
    QVERIFY(qAbs(c.hueF() - 0.5) < 1e-4);

    e->setHSVMode(3);
    c = e->colorAtPoint(3, 0, QPointF(), ZqColor(Qt::red));
    QVERIFY(qAbs(c.alphaF() - 0.5) < 1e-4);

    e->setHSVMode(1);
    c = e->colorAtPoint(3, 0, QPointF(), ZqColor(Qt::red));
    QVERIFY(qAbs(c.saturationF() - 0.5) < 1e-4);

    // A measured white keeps its chromaticity when only its brightness moves.
    e->setHSVMode(2);
    const ZqColor xy(0.3127, 0.329);
    c = e->colorAtPoint(3, 0, QPointF(), xy);
    QCOMPARE(c.spec(), ZqColor::Yxy);
    QVERIFY(qAbs(c.getx() - 0.3127) < 1e-9);
    QVERIFY(qAbs(c.getY() - 0.5 * xy.getY()) < 1e-6);
}

void TestWaveModifier::sawtoothPathIsCachedUntilAChange()
{
    EffectScene scene;
    auto* e = addModifier<WaveModifier>(scene, 22, 0, 200);
    e->setMode(WaveModifier::Sawtooth);
    e->setRepeatWave(4);
    QImage image(400, 50, QImage::Format_ARGB32);
    QPainter painter(&image);
    const QRectF r(10, 1, 199, 24);
    // Each wave is 199 / 4 = 49.75 wide, so the first peak lies half a wave in, at 10 + 24.875.
    const QPainterPath first = e->sawtoothTimeline(painter, r, 4, r.width() / 4);
    QCOMPARE(first.elementCount(), 16); // four points per wave
    QCOMPARE(first.elementAt(1).x, 10 + r.width() / 8);
    QCOMPARE(first.elementAt(1).y, 1.0); // the peak reaches the top
    QCOMPARE(first.elementAt(2).y, 25.0); // and drops to the bottom

    // A property change must drop the stored path. The peak level is now 0.5 + 0.25 = 0.75, a
    // quarter of the height below the top: y = 7.
    e->setAmplitude(0.25);
    QPainterPath again = e->sawtoothTimeline(painter, r, 4, r.width() / 4);
    QCOMPARE(again.elementAt(1).y, 1 + 0.25 * 24);
    // Without a change the stored picture comes back even for other numbers.
    again = e->sawtoothTimeline(painter, r, 2, r.width() / 2);
    QCOMPARE(again.elementCount(), 16);
    // Another block width makes a new one.
    again = e->sawtoothTimeline(painter, QRectF(10, 1, 99, 24), 2, 49.5);
    QCOMPARE(again.elementCount(), 8);
}

void TestWaveModifier::sineImageHasOneDotPerColumn()
{
    EffectScene scene;
    auto* e = addModifier<WaveModifier>(scene, 22, 0, 200);
    e->setRepeatWave(2);
    const QImage image = paintedTimeline(e);
    const QImage& sine = e->sineImage();
    QCOMPARE(sine.format(), QImage::Format_Mono);
    QCOMPARE(sine.width(), 99);
    QCOMPARE(sine.height(), 24);
    for (int x = 0; x < sine.width(); ++x) {
        int dots = 0;
        for (int y = 0; y < sine.height(); ++y)
            dots += sine.pixelIndex(x, y) == 0;
        QCOMPARE(dots, 1);
    }
    // Column 0 is on the centre line; a quarter wave in the dot is at the top.
    QCOMPARE(sine.pixelIndex(0, int(0.5 * 23)), 0);
    // Level 1 is row 0 and level 0 is row 23. Column 25 of 99 is just past the quarter wave, where
    // the sine is still above 0.999, so the row cuts down to 0.
    QCOMPARE(sine.pixelIndex(25, 0), 0);
    // Both waves are drawn side by side in the block.
    QCOMPARE(image.pixel(10 + 25, 1), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(10 + 99 + 25, 1), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(10 + 25, 20), qRgb(255, 255, 255));
}

void TestWaveModifier::squareShowsWhiteThenBlackHalves()
{
    EffectScene scene;
    auto* e = addModifier<WaveModifier>(scene, 22, 0, 201);
    e->setMode(WaveModifier::Square);
    e->setRepeatWave(2);
    const QImage image = paintedTimeline(e);
    // The block begins at x = 10 and a half wave is about 50 pixels wide, so the four probes sit
    // well inside their halves. x = 250 lies past the end and keeps the ground colour.
    QCOMPARE(image.pixel(20, 12), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(70, 12), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(120, 12), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(170, 12), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(250, 12), QColor(Qt::blue).rgb());
}

void TestWaveModifier::lessThanOneWaveDrawsNothing()
{
    EffectScene scene;
    // One frame allows half a wave at most, less than the whole wave that painting needs. The
    // paint call must then set no clip and build no sine image.
    auto* e = addModifier<WaveModifier>(scene, 22, 0, 1);
    QVERIFY(e->repeatWave() < 1.0f);
    QImage image(400, 50, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    PainterInfo info = timelineWindow();
    e->paintTimeline(painter, info, true);
    QVERIFY(!painter.hasClipping());
    QVERIFY(e->sineImage().isNull());
}

void TestWaveModifier::mapPreviewFollowsTheWaveAndKeepsTheClip()
{
    EffectScene scene;
    auto* e = addModifier<WaveModifier>(scene, 22, 0, 100);
    e->setMode(WaveModifier::Square);
    e->setRepeatWave(2);
    e->setZeroOffset(0.6);
    e->setAmplitude(0.4);
    QPainterPath outline;
    outline.addRect(0, 0, 20, 10);
    QImage target(40, 20, QImage::Format_RGB32);
    target.fill(Qt::red);
    QPainter painter(&target);
    // The offset moves the outline to x 10 to 30 and y 5 to 15. The region spans the whole target,
    // so the outline alone decides which pixels turn white.
    QPointF offset(10, 5);
    QRegion region(0, 0, 40, 20);
    // The preview frame follows the clock: at its start the square wave is high.
    e->paintMapActiveEffect(outline, &region, &offset, &painter);
    QCOMPARE(e->previewLevel(), 1.0f);
    // The clip stays for the caller, who restores the painter.
    QVERIFY(painter.hasClipping());
    painter.end();
    QCOMPARE(target.pixel(15, 8), qRgb(255, 255, 255));
    QCOMPARE(target.pixel(5, 2), qRgb(255, 0, 0));
}

LP_TEST_MAIN(TestWaveModifier)
#include "tst_wavemodifier.moc"
