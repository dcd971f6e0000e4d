/*
 * Checks the colours that the fixed, strobe and random colour effects give to nodes over time, and
 * how their colours are edited, saved and restored. Most tests place an effect in an EffectScene
 * through the helpers, ask for its colours at a frame through listAt() and compare them with
 * sameColor(). The pulse and fade tests take their expected frames from tables. The palette
 * library and the undo manager are shared singletons, so cleanup() empties both between tests, and
 * the checks on undo counts rely on that.
 */
#include "support/messagecatcher.h"
#include "support/placeeffect.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/effectfactory.h"
#include "effects/fixedcoloreffect.h"
#include "effects/randomcoloreffect.h"
#include "effects/strobeeffect.h"
#include "groups/group.h"
#include "undo/undomanager.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <cstdlib>

// Fixed colours, strobes and random colours.
class TestFixedColorEffects : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot of this name after every test function and every data row, even after a
    // failure.
    void cleanup();
    void fixedColourFillsEveryNode();
    void paletteCarriesTheBaseColourSilently();
    // Treats a picker session as a unit: previews leave no undo steps, accepting leaves one and
    // cancelling puts the old colour back.
    void acceptedPickerEditIsOneStep();
    void swatchPressesOnTheMap();
    void strobePulses_data();
    void strobePulses();
    void strobeOffsetStaysInsideTheDuration();
    // Equal settings and seed must give equal colours, also after a save and a load.
    void randomSeriesIsReproducible();
    void randomHuesKeepTheirDistance();
    void greyBaseGivesFullColours();
    void randomFadesBetweenRepeats_data();
    void randomFadesBetweenRepeats();
    // Covers a repeat number that runs past the end of the colour series.
    void moreRepeatsThanFramesShowMagenta();
};

namespace {
ZqColor lib(const QString& c) { return ZqColorLibrary::Instance()->get(c); }

// Compares all four channels, alpha included, with a small tolerance so that rounding in colour
// arithmetic does not count as a difference.
bool sameColor(const ZqColor& a, const ZqColor& b)
{
    double r1, g1, b1, a1, r2, g2, b2, a2;
    a.getRgbF(&r1, &g1, &b1, &a1);
    b.getRgbF(&r2, &g2, &b2, &a2);
    return qAbs(r1 - r2) < 1e-6 && qAbs(g1 - g2) < 1e-6 && qAbs(b1 - b2) < 1e-6 && qAbs(a1 - a2) < 1e-6;
}

// Asks for several nodes at the same point, starting from default colours, so differences in the
// result can only come from the frame or the effect.
QVector<ZqColor> listAt(Effect* e, qint64 frame, int points = 3)
{
    return e->colorAtPointList(frame, QVector<QPointF>(points, QPointF(1, 1)), QVector<ZqColor>(points), {});
}

// White on black makes a pulse easy to recognise. The duration is set on placing, before the
// offset, because an offset beyond the duration is not taken.
StrobeEffect* strobe(EffectScene& scene, qint64 duration, quint64 offset, quint64 onTime)
{
    auto* s = placeEffect(scene, new StrobeEffect(nullptr, &scene.map), 0, duration);
    s->setBaseColor(QStringLiteral("#ffffff"));
    s->setBackgroundColor(QStringLiteral("#000000"));
    s->setOffset(offset);
    s->setOnTime(onTime);
    return s;
}

// Starts from pure red. Duration and repeat count together decide how many colours the series has,
// and the seed decides which ones follow the base colour.
RandomColorEffect* random(EffectScene& scene, qint64 duration, int repeat, int seed)
{
    auto* r = placeEffect(scene, new RandomColorEffect(nullptr, &scene.map), 0, duration);
    r->setBaseColor(QStringLiteral("#ff0000"));
    r->setEffectRepeat(repeat);
    r->setSeed(seed);
    return r;
}

int hueOf(const ZqColor& c) { return c.hue16(); }
} // namespace

void TestFixedColorEffects::cleanup()
{
    UndoManager::Instance()->clear();
    PaletteLibrary::Instance()->clear();
}

void TestFixedColorEffects::fixedColourFillsEveryNode()
{
    EffectScene scene;
    auto* e = placeEffect(scene, new FixedColorEffect(nullptr, &scene.map), 0, 30);
    QVERIFY(!e->hasRepeat());
    QVERIFY(!e->shouldDisplayProperty(QStringLiteral("palette")));
    QVERIFY(e->shouldDisplayProperty(QStringLiteral("baseColor")));
    // The first, a middle and the last frame, as the colour must not depend on time.
    for (qint64 frame : {0, 17, 29}) {
        const QVector<ZqColor> list = listAt(e, frame);
        QCOMPARE(list.size(), 3);
        for (const ZqColor& c : list)
            QVERIFY(sameColor(c, lib(QStringLiteral("#ffff00"))));
    }
    // Fades lie over the list like over any effect.
    e->setFadeIn(10);
    e->setFadeInColor(QStringLiteral("#000000"));
    QVERIFY(sameColor(listAt(e, 0).first(), ZqColor(Qt::black)));

    FakePanAndScale map;
    // Without a parent the effect belongs to the test, hence the unique_ptr. Type 0 made by the
    // factory is green, while the same effect constructed directly above is yellow.
    std::unique_ptr<Effect> made(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, 0));
    QCOMPARE(made->property("baseColor").toString(), QStringLiteral("#00ff00"));
    QCOMPARE(made->maxColors(), 1);
    // Type 12 is the strobe. Its colours are read as Qt properties because the factory returns a
    // plain Effect pointer.
    std::unique_ptr<Effect> madeStrobe(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, 12));
    QCOMPARE(madeStrobe->property("baseColor").toString(), QStringLiteral("#ffffff"));
    QCOMPARE(madeStrobe->property("backgroundColor").toString(), QStringLiteral("#000000"));
    QCOMPARE(madeStrobe->effectRepeat(), 5);
    QVERIFY(madeStrobe->hasRepeat());
}

void TestFixedColorEffects::paletteCarriesTheBaseColourSilently()
{
    EffectScene scene;
    auto* e = placeEffect(scene, new FixedColorEffect(nullptr, &scene.map), 0, 30);
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    const QString uid = palettes->createPalette({QStringLiteral("#123456"), QStringLiteral("#abcdef")});
    QSignalSpy changed(e, qOverload<>(&Effect::propertiesChanged));
    // Setting a palette copies its first colour into the base colour without signalling, and
    // counts this effect as a user of the palette.
    e->setPalette(uid);
    QCOMPARE(e->getBaseColor(), QStringLiteral("#123456"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(palettes->numInstances(uid), 1);
    // Taking the palette away gives up that use but keeps the colour it brought.
    e->setPalette(QString());
    QCOMPARE(palettes->numInstances(uid), 0);
    QCOMPARE(e->getBaseColor(), QStringLiteral("#123456"));
    QCOMPARE(e->usedColors().last(), QStringLiteral("#123456"));

    // A stored palette of one colour gives a saved fixed colour its colour back.
    e->setBaseColor(QStringLiteral("#00ff00"));
    e->setPalette(palettes->createPalette({QStringLiteral("#00ff00")}));
    QDomDocument doc;
    bool ok = false;
    QDomElement element = e->createElement(doc, ok, QString(), false);
    QStringList order;
    // Visits the direct child elements only, to fix the order in which the palette and the base
    // colour are written.
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        order << c.tagName();
    QCOMPARE(order, QStringList({"palette", "baseColor"}));
    // A new fixed colour effect is yellow, so green can only have come from the loaded element.
    auto* loaded = placeEffect(scene, new FixedColorEffect(nullptr, &scene.map), 40, 30);
    QString error;
    QVERIFY(loaded->loadElement(element, error));
    QCOMPARE(loaded->getBaseColor(), QStringLiteral("#00ff00"));
}

void TestFixedColorEffects::acceptedPickerEditIsOneStep()
{
    EffectScene scene;
    auto* e = placeEffect(scene, new FixedColorEffect(nullptr, &scene.map), 0, 30);
    e->setBaseColor(QStringLiteral("#101010"));
    e->onSetColor(QStringLiteral("#202020")); // live preview
    // The accepted text lists two colours separated by a bar, and the first becomes the base
    // colour. The old colour is passed in, so undo returns to #101010 and not to the previewed
    // #202020.
    e->onEditAccepted(QStringLiteral("#101010"), QStringLiteral("#303030|#404040"));
    QCOMPARE(e->getBaseColor(), QStringLiteral("#303030"));
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(e->getBaseColor(), QStringLiteral("#101010"));

    e->onSetColor(QStringLiteral("#505050"));
    // Cancelling restores the colour passed in, which undoes the preview.
    e->onEditCanceled(QStringLiteral("#101010"));
    QCOMPARE(e->getBaseColor(), QStringLiteral("#101010"));

    auto* s = strobe(scene, 100, 0, 10);
    // The arguments are the old and the new colour, and the change can be undone like one of the
    // base colour.
    s->onBgColorChanged(QStringLiteral("#000000"), QStringLiteral("#0000ff"));
    QCOMPARE(s->getBackgroundColor(), QStringLiteral("#0000ff"));
    UndoManager::Instance()->undo();
    QCOMPARE(s->getBackgroundColor(), QStringLiteral("#000000"));
    QCOMPARE(s->displayNameForProperty(QStringLiteral("baseColor")), QStringLiteral("Strobe Color"));
}

void TestFixedColorEffects::swatchPressesOnTheMap()
{
    EffectScene scene;
    auto* e = placeEffect(scene, new StrobeEffect(nullptr, &scene.map), 0, 30);
    Group* g = scene.group;
    const QRectF box = g->getPainterPath().boundingRect();
    // Aims at the middle of a swatch 15 high that sits 2 in from the left and bottom edges of the
    // group's box. The box is relative to the group, so the group's apparent position is added.
    const QPointF swatch(g->xApparent() + box.x() + 2 + 7, g->yApparent() + box.y() + box.height() - 2 - 15 + 7);
    QCOMPARE(e->overSwatch(swatch), 0);
    // The point is 10 above the bottom edge; 9 higher makes 19, just above the swatch's top at 17.
    // A miss gives -1, and a hit gives the swatch's index.
    QCOMPARE(e->overSwatch(swatch - QPointF(0, 9)), -1);

    QMouseEvent right(QEvent::MouseButtonPress, swatch, swatch, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QVERIFY(e->handleMousePress(&right));
    const QPointF inside(g->xApparent() + 50, g->yApparent() + 10);
    QMouseEvent elsewhere(QEvent::MouseButtonPress, inside, inside, Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
    // A press that misses the swatch is still taken when it falls inside the group, but not when
    // it falls outside.
    QVERIFY(e->handleMousePress(&elsewhere)); // the background inside the group
    const QPointF outside(g->xApparent() - 20, g->yApparent() - 20);
    QMouseEvent away(QEvent::MouseButtonPress, outside, outside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!e->handleMousePress(&away));
    // The buttons argument is empty because Qt's button state on a release no longer includes the
    // button just let go.
    QMouseEvent release(QEvent::MouseButtonRelease, outside, outside, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QVERIFY(!e->handleMouseRelease(&release));
}

void TestFixedColorEffects::strobePulses_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<quint64>("offset");
    QTest::addColumn<quint64>("onTime");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QList<qint64>>("pulseFrames"); // first and last frame of each pulse

    // Pulses start every 200/5 = 40 frames. An on time of 10 lights 11 frames, as both ends count:
    // 0 to 10.
    QTest::newRow("200 frames, 5 pulses") << qint64(200) << quint64(0) << quint64(10) << 5
                                          << QList<qint64>{0, 10, 40, 50, 80, 90, 120, 130, 160, 170};
    // The offset comes off before dividing: (200 - 20)/5 = 36, so pulses start at 20, 56, 92, 128
    // and 164.
    QTest::newRow("offset 20") << qint64(200) << quint64(20) << quint64(10) << 5
                               << QList<qint64>{20, 30, 56, 66, 92, 102, 128, 138, 164, 174};
    // 203/5 is cut to 40, which leaves 3 frames over. A sixth pulse starts at 200 and ends with
    // the effect at 202.
    QTest::newRow("203 frames: a sixth pulse cut off")
        << qint64(203) << quint64(0) << quint64(10) << 5
        << QList<qint64>{0, 10, 40, 50, 80, 90, 120, 130, 160, 170, 200, 202};
    // Zero means no light at all, not the single frame that counting both ends would give.
    QTest::newRow("on time 0: no pulse") << qint64(200) << quint64(0) << quint64(0) << 5 << QList<qint64>{};
    // A spacing of 30/5 = 6 is shorter than the 11 lit frames, so each pulse runs into the next
    // and the strobe never goes dark.
    QTest::newRow("30 frames: pulses merge") << qint64(30) << quint64(0) << quint64(10) << 5
                                             << QList<qint64>{0, 29};
    // 3/5 is cut to a spacing of 0, which must not cause a division by zero; the whole effect is
    // lit.
    QTest::newRow("3 frames, repeat 5") << qint64(3) << quint64(0) << quint64(10) << 5 << QList<qint64>{0, 2};
}

void TestFixedColorEffects::strobePulses()
{
    QFETCH(qint64, duration);
    QFETCH(quint64, offset);
    QFETCH(quint64, onTime);
    QFETCH(int, repeat);
    QFETCH(QList<qint64>, pulseFrames);

    EffectScene scene;
    StrobeEffect* s = strobe(scene, duration, offset, onTime);
    s->setEffectRepeat(repeat);
    const ZqColor white = lib(QStringLiteral("#ffffff"));
    // Every frame is checked both ways: white inside a pulse and not white outside one.
    for (qint64 f = 0; f < duration; ++f) {
        bool inPulse = false;
        for (int i = 0; i + 1 < pulseFrames.size(); i += 2)
            inPulse = inPulse || (pulseFrames.at(i) <= f && f <= pulseFrames.at(i + 1));
        const ZqColor c = listAt(s, f, 1).first();
        QVERIFY2(sameColor(c, white) == inPulse, qPrintable(QStringLiteral("frame %1").arg(f)));
    }
}

void TestFixedColorEffects::strobeOffsetStaysInsideTheDuration()
{
    EffectScene scene;
    StrobeEffect* s = strobe(scene, 200, 0, 10);
    // 250 lies beyond the 200 frames, so the offset stays at 0 and is not cut to 200.
    s->setOffset(250);
    QCOMPARE(s->getOffset(), quint64(0));
    s->setOffset(150);
    // Shortening the effect does cut a stored offset, here from 150 to the new length of 100.
    s->setDuration(100);
    QCOMPARE(s->getOffset(), quint64(100));
    const QList<EffectPropertyEditWidget::Property> props = s->propertyList();
    QCOMPARE(props.size(), 2);
    QCOMPARE(props.at(0).name, QStringLiteral("onTime"));
    QCOMPARE(props.at(1).value.value<quint64>(), quint64(100));
}

void TestFixedColorEffects::randomSeriesIsReproducible()
{
    EffectScene scene;
    RandomColorEffect* a = random(scene, 100, 8, 1234);
    RandomColorEffect* b = random(scene, 100, 8, 1234);
    QCOMPARE(a->randomColors().size(), 8);
    for (int i = 0; i < 8; ++i)
        QVERIFY(sameColor(a->randomColors().at(i), b->randomColors().at(i)));
    QVERIFY(sameColor(a->randomColors().first(), lib(QStringLiteral("#ff0000"))));
    // A new seed draws a new series after the base colour.
    b->setSeed(99);
    QVERIFY(sameColor(b->randomColors().first(), a->randomColors().first()));
    bool differs = false;
    // Starts at 1 because the first colour is the base colour whatever the seed. One difference is
    // enough, since single draws might coincide.
    for (int i = 1; i < 8; ++i)
        differs = differs || !sameColor(a->randomColors().at(i), b->randomColors().at(i));
    QVERIFY(differs);
    // The seed survives a save and a load.
    QDomDocument doc;
    bool ok = false;
    QDomElement element = a->createElement(doc, ok, QString(), false);
    // Placed with 10 frames and without a seed, so the eight matching colours must come from the
    // loaded element.
    auto* loaded = placeEffect(scene, new RandomColorEffect(nullptr, &scene.map), 200, 10);
    QString error;
    QVERIFY(loaded->loadElement(element, error));
    QCOMPARE(loaded->getSeed(), 1234);
    for (int i = 0; i < 8; ++i)
        QVERIFY(sameColor(loaded->randomColors().at(i), a->randomColors().at(i)));
}

void TestFixedColorEffects::randomHuesKeepTheirDistance()
{
    EffectScene scene;
    // Includes zero, a negative seed and the largest int, where arithmetic on the seed could go
    // wrong.
    for (int seed : {0, 1, 7, 4242, 65535, 2147483647, -5}) {
        // 400 frames for 40 repeats leave enough room that the series is not shortened.
        RandomColorEffect* r = random(scene, 400, 40, seed);
        const QList<ZqColor> colors = r->randomColors();
        QCOMPARE(colors.size(), 40);
        for (int i = 1; i < colors.size(); ++i) {
            const int step = std::abs(hueOf(colors.at(i)) - hueOf(colors.at(i - 1)));
            // Hues lie on a circle of 360, so neighbours must be at least 50 apart either way
            // round: a difference of 310 is a distance of 50 across zero.
            QVERIFY2(step >= 50 && step <= 310, qPrintable(QStringLiteral("seed %1 step %2").arg(seed).arg(step)));
            QVERIFY(qAbs(colors.at(i).saturationF() - 1.0) < 1e-3 && qAbs(colors.at(i).valueF() - 1.0) < 1e-3);
        }
    }
}

void TestFixedColorEffects::greyBaseGivesFullColours()
{
    EffectScene scene;
    RandomColorEffect* r = random(scene, 100, 5, 3);
    // Grey has no saturation and only about half the full value. The later colours must not
    // inherit either, or the whole series would be grey.
    r->setBaseColor(QStringLiteral("#808080"));
    const QList<ZqColor> colors = r->randomColors();
    QCOMPARE(colors.size(), 5);
    for (int i = 1; i < colors.size(); ++i) {
        QVERIFY(qAbs(colors.at(i).saturationF() - 1.0) < 1e-3);
        QVERIFY(qAbs(colors.at(i).valueF() - 1.0) < 1e-3);
    }
}

void TestFixedColorEffects::randomFadesBetweenRepeats_data()
{
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("weight");

    // Duration 30, repeat 3, fade time 5: the fade begins at position 14 of 29.
    QTest::newRow("frame 0: the base colour") << qint64(0) << 0 << 0 << 0.0;
    QTest::newRow("frame 4: still the base colour") << qint64(4) << 0 << 0 << 0.0;
    // The fade takes 5 frames times 3 repeats = 15 of the 29 steps, so it begins at 29 - 15 = 14.
    // Frame 5 is 5/9 through its repeat, position 16 after cutting off the fraction, and (16 -
    // 14)/15 = 2/15. Frame 4 reaches only position 12, before the fade.
    QTest::newRow("frame 5: towards colour 1 at 2/15") << qint64(5) << 0 << 1 << 2.0 / 15.0;
    QTest::newRow("frame 9: colour 1 reached") << qint64(9) << 0 << 1 << 1.0;
    // Frame 12 is 2 frames into repeat 1, position 6, so it shows that repeat's own colour.
    QTest::newRow("frame 12: colour 1") << qint64(12) << 1 << 1 << 0.0;
    QTest::newRow("frame 22: colour 2") << qint64(22) << 2 << 2 << 0.0;
    // The last repeat has no colour after it and fades back to the first one.
    QTest::newRow("frame 29: back on the base colour") << qint64(29) << 2 << 0 << 1.0;
}

void TestFixedColorEffects::randomFadesBetweenRepeats()
{
    QFETCH(qint64, frame);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, weight);

    EffectScene scene;
    RandomColorEffect* r = random(scene, 30, 3, 77);
    r->setFadeTime(5);
    const QList<ZqColor> colors = r->randomColors();
    QCOMPARE(colors.size(), 3);
    const ZqColor& a = colors.at(from);
    const ZqColor& b = colors.at(to);
    ZqColor expected(Qt::black);
    // Mixes each channel in a straight line from one colour to the other, so weight 0 gives the
    // first and weight 1 the second.
    expected.setRgbF(a.redF() + (b.redF() - a.redF()) * weight, a.greenF() + (b.greenF() - a.greenF()) * weight,
                     a.blueF() + (b.blueF() - a.blueF()) * weight, 1.0);
    QVERIFY(sameColor(listAt(r, frame, 1).first(), expected));
}

void TestFixedColorEffects::moreRepeatsThanFramesShowMagenta()
{
    EffectScene scene;
    RandomColorEffect* r = random(scene, 4, 10, 5);
    // The series has no more colours than the effect has frames, so 10 repeats over 4 frames get
    // 4.
    QCOMPARE(r->randomColors().size(), 4);
    // A repeat lasts 4/10 of a frame, so frame 3 falls in 3/0.4 = 7.5, cut to 7. The colours end
    // at index 3, and magenta is shown in place of one that does not exist.
    const qint64 frame = 3; // repeat number 7 of 10
    QCOMPARE(r->repeatNumber(frame), 7);
    QVERIFY(sameColor(listAt(r, frame, 1).first(), ZqColor(Qt::magenta)));
}

LP_TEST_MAIN(TestFixedColorEffects)
#include "tst_fixedcoloreffects.moc"
