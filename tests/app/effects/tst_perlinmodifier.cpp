/*
 * Tests the noise modifier from its random table up to its painted pictures. A modifier of type 17
 * is added to an EffectScene, and its result is read as colours at points, as raw noise numbers or
 * as image pixels. The seed fixes the field, while speed and frequency decide how it moves and
 * varies; the mode picks the colour component and the action how noise changes it. The timeline
 * and map pictures exist only after a paint, so those tests paint first and then look at them.
 */
#include "support/modifierscene.h"
#include "support/testmain.h"

#include "effects/perlinnoisemodifiereffect.h"

#include <QPainter>
#include <QRegion>

// The Perlin noise modifier: a seeded, looping noise field over the group.
class TestPerlinModifier : public QObject
{
    Q_OBJECT
private slots:
    void tablesComeFromTheSeed();
    void equalSeedsGiveEqualFields();
    void speedZeroFreezesTheField();
    void theLoopCloses();
    void frequencyZeroIsFlat();
    void actions_data();
    void actions();
    void hugeValuesStayValidColours_data();
    void hugeValuesStayValidColours();
    void noneActionPassesAndPaintsFlatGrey();
    void timelinePictureIsRebuiltOnChange();
    void mapPreviewPaintsOnlyTheRegion();
};

namespace {
// Samples brightness on a grid of 12 by 8 points, 96 values in a fixed order, so two fields can be
// compared as whole vectors. White goes in, so differences come from the noise alone.
QVector<double> field(PerlinNoiseModifierEffect* e, qint64 frame)
{
    QVector<double> values;
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 100; x += 9)
            values << e->colorAtPoint(frame, 0, QPointF(x, y), ZqColor(Qt::white)).valueF();
    return values;
}
} // namespace

void TestPerlinModifier::tablesComeFromTheSeed()
{
    EffectScene scene;
    auto* e = addModifier<PerlinNoiseModifierEffect>(scene, 17, 0, 100);
    QCOMPARE(e->effectTypeName(), QStringLiteral("Perlin Noise Modifier Effect"));
    QCOMPARE(e->getSeed(), 3256);
    QSet<int> distinct;
    for (int i = 0; i < 256; ++i) {
        const int v = e->baseTableEntry(i);
        QVERIFY(v >= 1 && v <= 255);
        distinct << v;
    }
    // For scale, 256 even draws from 255 values would give about 160 different ones, so 100 leaves
    // ample room for an uneven seed.
    QVERIFY(distinct.size() > 100); // spread over the range, repeats allowed
}

void TestPerlinModifier::equalSeedsGiveEqualFields()
{
    EffectScene scene;
    auto* a = addModifier<PerlinNoiseModifierEffect>(scene, 17, 0, 100);
    auto* b = addModifier<PerlinNoiseModifierEffect>(scene, 17, 200, 100);
    // Added behind the first modifier and then moved to frame 0, so that frame 30 lies equally far
    // into both.
    b->setStartFrame(0);
    a->setSeed(77);
    b->setSeed(1234);
    // Different seeds must differ first; otherwise the equality below would also hold for a field
    // that ignores its seed.
    QVERIFY(field(a, 30) != field(b, 30));
    b->setSeed(77);
    QCOMPARE(field(a, 30), field(b, 30));
    // The field of a seed does not depend on what else drew numbers before.
    std::srand(5);
    (void)std::rand();
    b->setSeed(77);
    QCOMPARE(field(a, 30), field(b, 30));
}

void TestPerlinModifier::speedZeroFreezesTheField()
{
    EffectScene scene;
    auto* e = addModifier<PerlinNoiseModifierEffect>(scene, 17, 0, 100);
    // Shows that the field moves at the default speed, so that standing still afterwards is due to
    // speed 0.
    QVERIFY(field(e, 10) != field(e, 40));
    e->setSpeed(0);
    QCOMPARE(field(e, 10), field(e, 40));
    QCOMPARE(field(e, 10), field(e, 99));
}

void TestPerlinModifier::theLoopCloses()
{
    EffectScene scene;
    auto* e = addModifier<PerlinNoiseModifierEffect>(scene, 17, 0, 101); // 100 frames per loop
    for (double x : {0.13, 0.5, 0.77}) {
        QCOMPARE(e->modifiedNoise(x, 0.4, 100), e->modifiedNoise(x, 0.4, 0));
        // Frame 99 must already be close to frame 0, so the loop closes smoothly instead of
        // jumping on its last step.
        QVERIFY(qAbs(e->modifiedNoise(x, 0.4, 99) - e->modifiedNoise(x, 0.4, 0)) < 0.05);
    }
    // At speed 2 the loop runs twice in the same length, so its period is 100 / 2 = 50 frames.
    e->setSpeed(2);
    QCOMPARE(e->modifiedNoise(0.3, 0.3, 50), e->modifiedNoise(0.3, 0.3, 0));
}

void TestPerlinModifier::frequencyZeroIsFlat()
{
    EffectScene scene;
    auto* e = addModifier<PerlinNoiseModifierEffect>(scene, 17, 0, 100);
    e->setFrequency(0);
    for (double x : {0.0, 0.3, 0.9})
        QCOMPARE(e->modifiedNoise(x, x * 0.5, 0), 0.0);
    e->setModeAction(PerlinNoiseModifierEffect::Replace);
    for (const QPointF& p : {QPointF(0, 0), QPointF(50, 25), QPointF(99, 49)})
        QCOMPARE(e->colorAtPoint(0, 0, p, ZqColor(Qt::white)).valueF(), 0.0);
    // Gradient noise weighs each gradient by the distance to its lattice corner, so whole-number
    // coordinates give exactly 0.
    QCOMPARE(e->noise(3, 4, 5), 0.0); // lattice points are zero
}

void TestPerlinModifier::actions_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<double>("component");
    QTest::addColumn<double>("n");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("expected");

    // Scale multiplies by 1 + n: 0.8 * 1.5 = 1.2 is cut to 1, and 0.8 * 0.5 gives 0.4. Black stays
    // 0 whatever the noise.
    QTest::newRow("scale clamps") << 1 << 0.8 << 0.5 << 2 << 1.0;
    QTest::newRow("scale darkens") << 1 << 0.8 << -0.5 << 2 << 0.4;
    QTest::newRow("scale keeps black") << 1 << 0.0 << 0.5 << 2 << 0.0;
    QTest::newRow("replace negative") << 2 << 0.7 << -0.3 << 2 << 0.0;
    QTest::newRow("replace") << 2 << 0.7 << 0.3 << 1 << 0.3;
    QTest::newRow("offset over black") << 3 << 0.0 << 0.25 << 2 << 0.25;
    // Hue 0 would stay 0 under any factor, so red counts as 1 here: 1 * 1.25 = 1.25, which wraps
    // to 0.25.
    QTest::newRow("hue scale takes red as 1") << 1 << 0.0 << 0.25 << 0 << 0.25;
    // Hue wraps by whole turns only until it lies within 0 to 1, both ends included: 2 loses one
    // turn and stays at 1, where fmod would give 0.
    QTest::newRow("hue 2 wraps to 1") << 2 << 0.0 << 2.0 << 0 << 1.0;
    QTest::newRow("hue -1 wraps to 0") << 2 << 0.0 << -1.0 << 0 << 0.0;
    QTest::newRow("hue -0.25 wraps") << 2 << 0.0 << -0.25 << 0 << 0.75;
    QTest::newRow("none") << 0 << 0.6 << 0.9 << 2 << 0.6;
}

void TestPerlinModifier::actions()
{
    QFETCH(int, action);
    QFETCH(double, component);
    QFETCH(double, n);
    QFETCH(int, mode);
    QFETCH(double, expected);
    EffectScene scene;
    auto* e = addModifier<PerlinNoiseModifierEffect>(scene, 17, 0, 100);
    e->setModeAction(action);
    e->setMode(mode);
    // A fixed tolerance is used because QCOMPARE on doubles is relative and would reject the
    // smallest rounding error against an expected 0.
    QVERIFY(qAbs(e->updateValue(component, n) - expected) < 1e-12);
}

void TestPerlinModifier::hugeValuesStayValidColours_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("speed");
    // Each row pushes one setting, or the sign of all three, to an extreme. The value 1e15 is far
    // beyond a 32-bit int, and 1e300 is close to the largest double.
    QTest::newRow("huge scale") << 1e300 << 1.0 << 1.0;
    QTest::newRow("huge frequency") << 1.0 << 1e15 << 1.0;
    QTest::newRow("negative everything") << -40.0 << -3.5 << -2.0;
}

void TestPerlinModifier::hugeValuesStayValidColours()
{
    QFETCH(double, scale);
    QFETCH(double, frequency);
    QFETCH(double, speed);
    EffectScene scene;
    auto* e = addModifier<PerlinNoiseModifierEffect>(scene, 17, 0, 100);
    e->setScale(scale);
    e->setFrequency(frequency);
    e->setSpeed(speed);
    // All 16 pairs of mode and action are tried at three frames each, because clamping and
    // wrapping take different paths.
    for (int mode = 0; mode <= 3; ++mode) {
        e->setMode(mode);
        for (int action = 0; action <= 3; ++action) {
            e->setModeAction(action);
            for (qint64 f : {0, 33, 99})
                QVERIFY(e->colorAtPoint(f, 0, QPointF(f % 100, 17), ZqColor(Qt::red)).isValid());
        }
    }
}

void TestPerlinModifier::noneActionPassesAndPaintsFlatGrey()
{
    EffectScene scene;
    auto* e = addModifier<PerlinNoiseModifierEffect>(scene, 17, 0, 300);
    e->setModeAction(PerlinNoiseModifierEffect::None);
    const ZqColor c = e->colorAtPoint(12, 0, QPointF(30, 30), ZqColor(Qt::magenta));
    QCOMPARE(c.spec(), ZqColor::Hsv);
    QCOMPARE(c.getQColor(), QColor(Qt::magenta));
    // With no action the magenta above comes back in HSV, but a colour given as Yxy must keep its
    // own form.
    const ZqColor xy(0.3, 0.32);
    QCOMPARE(e->colorAtPoint(12, 0, QPointF(30, 30), xy).spec(), ZqColor::Yxy);

    const QImage image = paintedTimeline(e);
    // Valid only after the paint above, which builds the picture. It is one pixel narrower than
    // the duration: 300 frames give 299.
    const QImage& picture = e->noiseImage();
    QCOMPARE(picture.size(), QSize(299, 24));
    for (int y = 0; y < picture.height(); y += 5)
        for (int x = 0; x < picture.width(); x += 13)
            QCOMPARE(picture.pixel(x, y), QColor::fromHsvF(0, 0, 0.5, 1.0).rgba());
    QCOMPARE(image.pixel(40, 12), QColor::fromHsvF(0, 0, 0.5, 1.0).rgb());
}

void TestPerlinModifier::timelinePictureIsRebuiltOnChange()
{
    EffectScene scene;
    auto* e = addModifier<PerlinNoiseModifierEffect>(scene, 17, 0, 200);
    paintedTimeline(e);
    // A copy, not a reference, so the old pixels are still there to compare after the rebuild.
    const QImage first = e->noiseImage();
    QSet<QRgb> greys;
    for (int x = 0; x < first.width(); ++x)
        greys << first.pixel(x, 12);
    QVERIFY(greys.size() > 10);
    // The cache key changes when an image is replaced or altered, so an equal key after the second
    // paint shows that the picture was reused.
    const qint64 key = e->noiseImage().cacheKey();
    paintedTimeline(e);
    QCOMPARE(e->noiseImage().cacheKey(), key); // kept while nothing changed
    e->setSeed(99);
    paintedTimeline(e);
    QVERIFY(e->noiseImage() != first);
    e->setDuration(150);
    paintedTimeline(e);
    QCOMPARE(e->noiseImage().width(), 149);
}

void TestPerlinModifier::mapPreviewPaintsOnlyTheRegion()
{
    EffectScene scene;
    auto* e = addModifier<PerlinNoiseModifierEffect>(scene, 17, 0, 200);
    QPainterPath outline;
    outline.addRect(0, 0, 60, 40);
    QImage target(100, 60, QImage::Format_ARGB32);
    target.fill(Qt::red);
    QPainter painter(&target);
    QPointF offset(20, 10);
    // Covers x 30 to 39 and y 15 to 24. Of the pixels probed below, (35, 20) lies inside, while
    // (25, 12) and (35, 30) lie outside and must keep the red fill.
    QRegion region(30, 15, 10, 10);
    e->paintMapImage(0, outline, &region, &offset, &painter);
    // The clip to the region must not stay on the painter, or whatever the caller draws next would
    // be cut off.
    QVERIFY(!painter.hasClipping());
    painter.end();
    QCOMPARE(e->mapImage().size(), QSize(60, 1));
    // The target was filled with red, whose red and blue differ, so equal channels prove that this
    // pixel was painted over.
    const QRgb inside = target.pixel(35, 20);
    QCOMPARE(qRed(inside), qBlue(inside)); // a grey
    QVERIFY(qAlpha(inside) == 255);
    QCOMPARE(target.pixel(25, 12), QColor(Qt::red).rgba()); // outside the region
    QCOMPARE(target.pixel(35, 30), QColor(Qt::red).rgba());
}

LP_TEST_MAIN(TestPerlinModifier)
#include "tst_perlinmodifier.moc"
