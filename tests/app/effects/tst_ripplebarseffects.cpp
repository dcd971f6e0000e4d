#include "support/fakepanandscale.h"
#include "support/recordingeffect.h"
#include "support/scriptedrandom.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "controllers/powersupplyport.h"
#include "effects/coloredbarseffect.h"
#include "effects/coloredbarseffect_p.h"
#include "effects/effectfactory.h"
#include "effects/rippleeffect.h"
#include "effects/rippleeffect_p.h"
#include "groups/group.h"
#include "groups/path.h"
#include "groups/pathlibrary.h"
#include "groups/vector2.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QImage>

#include <cmath>
#include <memory>

// The ripple and coloured bars effects: the random draws of every restart
// and new place, the ripples' growth, fade and restarts across frames and
// seeks, the bars' lives and stacking on the nodes and the map, and real
// show frames down to the port bytes.
class TestRippleBarsEffects : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void madeByTheFactory_data();
    void madeByTheFactory();
    void propertyTexts_data();
    void propertyTexts();
    void editWidgetEntries();

    void rippleRestartDraws_data();
    void rippleRestartDraws();
    void rippleEndingRestartsWithAShortDelay();
    void rippleTinyGroupHasNoDelayRange_data();
    void rippleTinyGroupHasNoDelayRange();
    void rippleZeroVelocityShowsBackground();
    void rippleStartFrameDrawsNothing();
    void rippleZoomRestartsAll();
    void rippleRingMixesOverWhatIsBeneath_data();
    void rippleRingMixesOverWhatIsBeneath();
    void rippleLongSeekCountsFromTheStart();
    void rippleSeekBackShrinksAndRelocates();
    void rippleDrawnAfterMapPreviewAdvanced();
    void rippleNodesFollowTheMapPicture();
    void rippleMapPictureShowsTheRing();
    void rippleListFollowsThePalette();

    void barPlacesDraws();
    void barUncoveredNodeShowsBackground();
    void barNarrowerWinsOnNodesAndMap();
    void barSameFrameMovesOnlyExpiredOnMap();
    void barStepBackCountsOne();
    void barLongSeekCountsFromTheStart();
    void barAppendedColourAddsABar();

    void equalSeedsGiveEqualFrames_data();
    void equalSeedsGiveEqualFrames();

    void showFrameBytes_data();
    void showFrameBytes();
    void ringOverRedLowerRow_data();
    void ringOverRedLowerRow();
};

namespace {
void setSource(Effect* e, std::unique_ptr<ZqCommonUtils::RandomSource> source)
{
    if (auto* r = qobject_cast<RippleEffect*>(e))
        r->setRandomSource(std::move(source));
    else if (auto* b = qobject_cast<ColoredBarsEffect*>(e))
        b->setRandomSource(std::move(source));
}

// A rectangular group of the given size at (30, 40) on a map without
// fixtures, bound to a show row for the effect.
struct Scene
{
    explicit Scene(double w = 240, double h = 120)
    {
        group = new Group(nullptr, map);
        Path* path = PathLibrary::Instance()->createNewPath();
        path->addPoint(0, 0);
        path->addPoint(w, 0);
        path->addPoint(w, h);
        path->addPoint(0, h);
        group->addPath(path);
        group->setX(30);
        group->setY(40);
    }
    ~Scene()
    {
        row.reset();
        effect.reset();
        delete group;
    }

    // The effect from start for duration frames with a scripted generator.
    template <typename E>
    E* put(E* e, qint64 start, qint64 duration, const QList<int>& script = {})
    {
        e->setStartFrame(start);
        e->setDuration(duration);
        auto [source, state] = ScriptedRandom::make(script);
        setSource(e, std::move(source));
        random = state;
        row.reset();
        effect.reset(e);
        row.reset(new EffectRow(group, e));
        return e;
    }

    QPainterPath outline() const { return *group->outline()->painterPath(map.scale(1.0)); }

    // One node's colour, as the group asks for it: the outline's box first.
    ZqColor ask(qint64 frame, const QPointF& point, const ZqColor& under = ZqColor(Qt::black))
    {
        effect->setRenderBounds(outline().boundingRect());
        return effect->colorAtPoint(frame, 0, point, under);
    }

    QImage& picture(qint64 frame) { return effect->paintMapImage(frame, outline(), nullptr, nullptr, nullptr); }

    FakePanAndScale map;
    Group* group = nullptr;
    std::unique_ptr<Effect> effect;
    std::unique_ptr<EffectRow> row;
    std::shared_ptr<ScriptedRandom::State> random;
};

RippleEffect* ripple(Scene& scene, const QList<ZqColor>& palette, const QList<int>& script = {},
                     qint64 start = 0, qint64 duration = 100)
{
    auto* e = scene.put(new RippleEffect(nullptr, &scene.map), start, duration, script);
    e->setPaletteColors(palette);
    return e;
}

ColoredBarsEffect* bars(Scene& scene, const QList<ZqColor>& palette, const QList<int>& script = {},
                        qint64 start = 0, qint64 duration = 100)
{
    auto* e = scene.put(new ColoredBarsEffect(nullptr, &scene.map), start, duration, script);
    e->setPaletteColors(palette);
    e->setBackgroundColor(QStringLiteral("#000000"));
    return e;
}

const RippleEffect::Impl::Ripple& rippleAt(const Effect* e, int i)
{
    return static_cast<const RippleEffect*>(e)->state().ripples.at(i);
}

QString rgb(const ZqColor& c) { return c.getQColor().name(QColor::HexRgb); }

// Equal in 8-bit channels, one step apart at most.
bool near(const ZqColor& a, const ZqColor& b)
{
    const QColor x = a.getQColor(), y = b.getQColor();
    return qAbs(x.red() - y.red()) <= 1 && qAbs(x.green() - y.green()) <= 1 && qAbs(x.blue() - y.blue()) <= 1
           && qAbs(x.alpha() - y.alpha()) <= 1;
}

// Eight patched 8-bit RGB nodes in two rows of four (centres 10, 30, 60 and
// 80 across, 15 and 45 down) covered by as many 100 x 60 groups as asked
// for, each with its row of the show.
struct PatchedRows
{
    explicit PatchedRows(int groups)
    {
        Show::setEffectCreator(nullptr); // the real effect classes
        ControllerModel::Instance()->createFakeController();
        for (int i = 0; i < 8; ++i)
            fixtures << bed.patchedFixture(5 + 20 * (i % 4) + 10 * ((i % 4) / 2), 10 + 30 * (i / 4));
        for (int g = 0; g < groups; ++g)
            bed.group(QStringLiteral("G%1").arg(g), 0, 0, 100, 60);
        show = bed.show();
        ShowModel::Instance()->setShowActive(show->uid());
    }

    // The port bytes of every node after the show rendered the frame.
    QList<QByteArray> frame(qint64 f)
    {
        show->paintSimulation(nullptr, f, false);
        QList<QByteArray> out;
        for (Fixture* fixture : std::as_const(fixtures)) {
            for (PowerSupplyPort* port : Fixture::projectSupplyPorts()) {
                if (port->uid() == fixture->portUid())
                    out << QByteArray(reinterpret_cast<const char*>(port->buffer()) + fixture->nodeAddress(0), 3);
            }
        }
        return out;
    }

    ShowTestBed bed;
    QList<Fixture*> fixtures;
    Show* show = nullptr;
};

QColor screen(Qt::GlobalColor c) { return ZqColorPickerLib::ZqColorPickerUtils::getScreenRepresentationColor(ZqColor(c)); }
} // namespace

void TestRippleBarsEffects::cleanup() { PaletteLibrary::Instance()->clear(); }

void TestRippleBarsEffects::madeByTheFactory_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("transparentFg");
    QTest::newRow("ripple") << 6 << "Ripple Effect" << "#000000" << false;
    QTest::newRow("coloured bars") << 5 << "Colored Bars Effect" << "#ffff00" << true;
}

void TestRippleBarsEffects::madeByTheFactory()
{
    QFETCH(int, id);
    QFETCH(QString, typeName);
    QFETCH(QString, background);
    QFETCH(bool, transparentFg);
    FakePanAndScale map;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, id));
    QVERIFY(e);
    QCOMPARE(e->effectTypeName(), typeName);
    QCOMPARE(EffectFactory::translateEffectTypeNameToInt(typeName), id);
    QVERIFY(!e->hasRepeat());
    QVERIFY(e->supportsOptimizedRendering());
    QCOMPARE(e->property("backgroundColor").toString(), background);
    QCOMPARE(e->property("transparentFg").toBool(), transparentFg);
    QStringList got;
    for (const QString& c : static_cast<ColorListEffect*>(e.get())->getColors())
        got << ZqColor(c).getQColor().name(QColor::HexRgb);
    QCOMPARE(got, (QStringList{"#0000ff", "#00ff00", "#ff0000", "#ffff00"}));
    // One ripple or bar per palette colour, in palette order.
    QList<int> indices;
    if (auto* r = qobject_cast<RippleEffect*>(e.get())) {
        QCOMPARE(r->getVelocity(), 1.0);
        QVERIFY(!r->getStaggerRippleCreation());
        for (const auto& ripple : r->state().ripples)
            indices << ripple.colorIndex;
    } else {
        for (const auto& bar : qobject_cast<ColoredBarsEffect*>(e.get())->state().bars)
            indices << bar.colorIndex;
    }
    QCOMPARE(indices, (QList<int>{0, 1, 2, 3}));

    // The stored values come back from the effect's element.
    e->setProperty("transparentFg", !transparentFg);
    if (id == 6) {
        e->setProperty("velocity", 2.5);
        e->setProperty("staggerRippleCreation", true);
    }
    QDomDocument doc;
    bool ok = false;
    QDomElement element = e->createElement(doc, ok, QString(), false);
    QVERIFY(ok);
    std::unique_ptr<Effect> back(EffectFactory::CreateEffect(nullptr, &map, id));
    back->setPropertiesFromElement(element);
    QCOMPARE(back->property("transparentFg").toBool(), !transparentFg);
    if (id == 6) {
        QCOMPARE(back->property("velocity").toDouble(), 2.5);
        QVERIFY(back->property("staggerRippleCreation").toBool());
    }
}

void TestRippleBarsEffects::propertyTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<int>("editor");
    const QString fgTip = QStringLiteral("When set to true, the foreground of the effect does not mix with the "
                                         "background color, \nbut it does mix with the color under the effect.");
    QTest::newRow("ripple transparentFg") << 6 << "transparentFg" << "FG Mixing Ignores BG" << fgTip << 0;
    QTest::newRow("ripple velocity") << 6 << "velocity" << "Velocity" << "Velocity multiplier for ripple movement."
                                     << 11;
    QTest::newRow("ripple stagger")
        << 6 << "staggerRippleCreation" << "Stagger Ripple Creation"
        << "If false, all ripples are initially created at the same time.  If true, initial ripple creation is "
           "staggered."
        << 0;
    QTest::newRow("ripple background") << 6 << "backgroundColor" << "Background Color"
                                       << "The background color across which the foreground of the effect appear "
                                          "to move."
                                       << 1;
    QTest::newRow("ripple palette") << 6 << "palette" << "Palette"
                                    << "The sequence of display colors. You add, change, reorder, \nand delete "
                                       "colors using the Palette Editor."
                                    << 2;
    QTest::newRow("bars transparentFg") << 5 << "transparentFg" << "FG Mixing Ignores BG" << fgTip << 0;
    QTest::newRow("bars background") << 5 << "backgroundColor" << "Background Color"
                                     << "The background color across which the foreground of the effect appear "
                                        "to move."
                                     << 1;
}

void TestRippleBarsEffects::propertyTexts()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, display);
    QFETCH(QString, tip);
    QFETCH(int, editor);
    FakePanAndScale map;
    std::unique_ptr<Effect> e(EffectFactory::CreateEffect(nullptr, &map, id));
    QCOMPARE(e->displayNameForProperty(name), display);
    QCOMPARE(e->toolTipForProperty(name), tip);
    QCOMPARE(int(e->widgetFactoryForProperty(name)), editor);
    QVERIFY(!e->minValueForProperty(name).isValid());
    QVERIFY(!e->maxValueForProperty(name).isValid());
}

void TestRippleBarsEffects::editWidgetEntries()
{
    FakePanAndScale map;
    RippleEffect r(nullptr, &map);
    r.setVelocity(1.75);
    r.setStaggerRippleCreation(true);
    const QList<EffectPropertyEditWidget::Property> list = r.propertyList();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).name, QStringLiteral("transparentFg"));
    QCOMPARE(list.at(0).kind, 12);
    QCOMPARE(list.at(0).iconOn, QStringLiteral(":/effectIcons/transparentForeground.svg"));
    QCOMPARE(list.at(0).iconOff, QStringLiteral(":/effectIcons/transparentBackground.svg"));
    QCOMPARE(list.at(0).value, QVariant(false));
    QCOMPARE(list.at(1).name, QStringLiteral("velocity"));
    QCOMPARE(list.at(1).kind, 5);
    QCOMPARE(list.at(1).icon, QStringLiteral(":/effectIcons/changeParticleVelocityIcon.svg"));
    QCOMPARE(list.at(1).label, QStringLiteral("Ripple Velocity"));
    QCOMPARE(list.at(1).value.toDouble(), 1.75);
    QCOMPARE(list.at(2).name, QStringLiteral("staggerRippleCreation"));
    QCOMPARE(list.at(2).kind, 12);
    QVERIFY(list.at(2).iconOn.isEmpty() && list.at(2).iconOff.isEmpty());
    QCOMPARE(list.at(2).label, QStringLiteral("Stagger Ripple Creation"));
    QCOMPARE(list.at(2).value, QVariant(true));

    ColoredBarsEffect b(nullptr, &map);
    const QList<EffectPropertyEditWidget::Property> one = b.propertyList();
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.at(0).name, QStringLiteral("transparentFg"));
    QCOMPARE(one.at(0).kind, 12);
    QCOMPARE(one.at(0).label, QStringLiteral("FG Mixing Ignores BG"));
    QCOMPARE(one.at(0).value, QVariant(true));
}

void TestRippleBarsEffects::rippleRestartDraws_data()
{
    QTest::addColumn<bool>("stagger");
    QTest::addColumn<QList<int>>("script");
    // per ripple: maximum size, delay, centre x, centre y
    QTest::addColumn<QList<double>>("expected");
    // b = 240: maximum (n mod 5) x 240 + 720; the centre in 4,096 steps of 240 x 120.
    QTest::newRow("all at once") << false << QList<int>{2, 1024, 2048, 9, 0, 4095}
                                 << QList<double>{1200, 0, 60, 60, 1680, 0, 0, 4095.0 / 4096 * 120};
    // Staggered: a delay below 1.5 x 240 between the size and the centre.
    QTest::newRow("staggered") << true << QList<int>{5, 400, 4096 + 1024, 4096 + 2048, 1, 359, 8191, 2048}
                               << QList<double>{720, 40, 60, 60, 960, 359, 4095.0 / 4096 * 240, 60};
}

void TestRippleBarsEffects::rippleRestartDraws()
{
    QFETCH(bool, stagger);
    QFETCH(QList<int>, script);
    QFETCH(QList<double>, expected);
    Scene scene;
    RippleEffect* r = ripple(scene, {ZqColor(Qt::red), ZqColor(Qt::green)}, script, 10, 100);
    r->setStaggerRippleCreation(stagger);
    scene.ask(10, QPointF(5, 5));
    QCOMPARE(scene.random->draws, script.size());
    QCOMPARE(scene.random->overruns, 0);
    for (int i = 0; i < 2; ++i) {
        const auto& got = rippleAt(r, i);
        QCOMPARE(got.size, 0.0);
        QCOMPARE(got.maximumSize, expected.at(4 * i));
        QCOMPARE(got.delay, expected.at(4 * i + 1));
        QCOMPARE(got.centerX, expected.at(4 * i + 2));
        QCOMPARE(got.centerY, expected.at(4 * i + 3));
        QCOMPARE(got.growth, 10.0); // a 24th of the larger side
    }
}

// A ripple that reaches its maximum size starts again at once with a delay
// below a quarter of the larger side, counted down by the growth.
void TestRippleBarsEffects::rippleEndingRestartsWithAShortDelay()
{
    Scene scene;
    // Growth 240 a frame, maximum 720: full after three frames.
    RippleEffect* r = ripple(scene, {ZqColor(Qt::red)}, {0, 0, 0, 1, 60 * 70 + 59, 2048, 1024}, 0, 100);
    r->setVelocity(24);
    for (qint64 f = 0; f <= 3; ++f)
        scene.ask(f, QPointF(1, 1));
    QCOMPARE(rippleAt(r, 0).size, 720.0);
    QCOMPARE(scene.random->draws, 3);
    scene.ask(4, QPointF(1, 1));
    QCOMPARE(scene.random->draws, 7);
    QCOMPARE(rippleAt(r, 0).maximumSize, 960.0);
    QCOMPARE(rippleAt(r, 0).delay, 59.0 - 240.0); // counted down at this frame already
    QCOMPARE(rippleAt(r, 0).size, 0.0);           // waiting, it does not grow
    QCOMPARE(rippleAt(r, 0).centerX, 120.0);
    QCOMPARE(rippleAt(r, 0).centerY, 30.0);
    scene.ask(5, QPointF(1, 1));
    QCOMPARE(rippleAt(r, 0).size, 240.0);
}

void TestRippleBarsEffects::rippleTinyGroupHasNoDelayRange_data()
{
    QTest::addColumn<double>("side");
    QTest::addColumn<bool>("stagger");
    QTest::newRow("3 units") << 3.0 << false;
    QTest::newRow("half a unit, staggered") << 0.5 << true;
}

// Below 4 units (staggered: 2/3 unit) the delay has no range: it is 0, and
// no draw is made for it.
void TestRippleBarsEffects::rippleTinyGroupHasNoDelayRange()
{
    QFETCH(double, side);
    QFETCH(bool, stagger);
    Scene scene(side, side / 2);
    RippleEffect* r = ripple(scene, {ZqColor(Qt::red)}, {}, 0, 200);
    r->setStaggerRippleCreation(stagger);
    r->setVelocity(6); // a quarter of the side a frame
    for (qint64 f = 0; f < 200; ++f)
        scene.ask(f, QPointF(side / 2, side / 4));
    QCOMPARE(rippleAt(r, 0).delay, 0.0);
    // Started at frame 0 (3 draws), full (3 x side) at frame 12, so started
    // again at 13 and, stepped in that same frame, every 12 frames after:
    // 3 draws each, none for the delay.
    QCOMPARE(scene.random->draws, 3 + 3 * 16);
}

void TestRippleBarsEffects::rippleZeroVelocityShowsBackground()
{
    Scene scene;
    RippleEffect* r = ripple(scene, {ZqColor(Qt::red), ZqColor(Qt::green)}, {}, 0, 100);
    r->setBackgroundColor(QStringLiteral("#0000ff"));
    r->setVelocity(0);
    for (qint64 f = 0; f < 100; f += 3) {
        for (double x = 0; x <= 240; x += 30)
            QCOMPARE(rgb(scene.ask(f, QPointF(x, 60))), QStringLiteral("#0000ff"));
    }
    QCOMPARE(rippleAt(r, 0).size, 0.0);
}

void TestRippleBarsEffects::rippleStartFrameDrawsNothing()
{
    Scene scene;
    RippleEffect* r = ripple(scene, {ZqColor(Qt::red), ZqColor(Qt::green)}, {}, 5, 100);
    for (double x = 0; x <= 240; x += 20)
        QCOMPARE(rgb(scene.ask(5, QPointF(x, 60))), QStringLiteral("#000000"));
    QCOMPARE(rippleAt(r, 0).size, 0.0);
    QCOMPARE(rippleAt(r, 1).size, 0.0);
    scene.ask(6, QPointF(0, 0));
    // From the next frame they grow (the first step after the start is
    // measured from frame 0).
    QCOMPARE(rippleAt(r, 0).size, 60.0);
    QCOMPARE(rippleAt(r, 1).size, 60.0);
}

void TestRippleBarsEffects::rippleZoomRestartsAll()
{
    Scene scene;
    RippleEffect* r = ripple(scene, {ZqColor(Qt::red), ZqColor(Qt::green)}, {}, 0, 100);
    for (qint64 f = 0; f <= 4; ++f)
        scene.ask(f, QPointF(0, 0));
    QCOMPARE(rippleAt(r, 1).size, 40.0);
    const int before = scene.random->draws;
    scene.map.zoom = 2.0;
    scene.ask(4, QPointF(0, 0)); // the same frame: no step, only the restart
    QCOMPARE(scene.random->draws, before + 6);
    QCOMPARE(rippleAt(r, 0).size, 0.0);
    QCOMPARE(rippleAt(r, 1).size, 0.0);
    QCOMPARE(rippleAt(r, 1).growth, 20.0);
    QCOMPARE(rippleAt(r, 1).maximumSize, 3 * 480.0);
    // A changed velocity restarts them as well.
    r->setVelocity(0.5);
    scene.ask(4, QPointF(0, 0));
    QCOMPARE(scene.random->draws, before + 12);
    QCOMPARE(rippleAt(r, 0).growth, 10.0);
}

void TestRippleBarsEffects::rippleRingMixesOverWhatIsBeneath_data()
{
    QTest::addColumn<bool>("transparentFg");
    QTest::newRow("over the background") << false;
    QTest::newRow("over the row below") << true;
}

void TestRippleBarsEffects::rippleRingMixesOverWhatIsBeneath()
{
    QFETCH(bool, transparentFg);
    Scene scene;
    // Maximum 720, centre (120, 60); growth 240 a frame.
    RippleEffect* r = ripple(scene, {ZqColor(Qt::green)}, {0, 2048, 2048}, 0, 100);
    r->setBackgroundColor(QStringLiteral("#0000ff"));
    r->setTransparentFg(transparentFg);
    r->setVelocity(24);
    const ZqColor red(Qt::red);
    scene.ask(0, QPointF(0, 0), red);
    scene.ask(1, QPointF(0, 0), red); // the first request of a frame steps the ripple
    QCOMPARE(rippleAt(r, 0).size, 240.0);
    // Ring R = 1/3, full at 2/3 of the radius (80 units out), none inside
    // the hole and beyond the rim.
    ZqColor green(Qt::green);
    green.setAlpha16(unsigned(std::trunc(65535.0 * (1.0 - std::sin(240.0 / 720.0 * Effect::PI_DIVIDED_BY_8)))));
    const ZqColor expected = ZqColor::mix(green, transparentFg ? red : ZqColor(Qt::blue));
    const ZqColor at = scene.ask(1, QPointF(200, 60), red);
    QVERIFY2(near(at, expected), qPrintable(rgb(at) + " / " + rgb(expected)));
    QCOMPARE(at.getQColor().red() > 0, transparentFg);
    QCOMPARE(at.getQColor().blue() > 0, !transparentFg);
    QCOMPARE(rgb(scene.ask(1, QPointF(120 + 30, 60), red)), QStringLiteral("#0000ff")); // in the hole
    QCOMPARE(rgb(scene.ask(1, QPointF(220, 160), red)), QStringLiteral("#0000ff")); // past the rim
    // Halfway up the band: half the ring over the background.
    const ZqColor half = scene.ask(1, QPointF(120 + 60, 60), red);
    QVERIFY(half.getQColor().green() > 20 && half.getQColor().green() < at.getQColor().green());
    // The same ring on every side.
    QVERIFY(near(scene.ask(1, QPointF(120, 60 - 80), red), at));
    QVERIFY(near(scene.ask(1, QPointF(40, 60), red), at));
}

void TestRippleBarsEffects::rippleLongSeekCountsFromTheStart()
{
    Scene scene;
    RippleEffect* r = ripple(scene, {ZqColor(Qt::red)}, {}, 300, 100);
    scene.ask(300, QPointF(0, 0));
    scene.ask(320, QPointF(0, 0)); // 320 - 0 is past the effect's length: 20 from the start
    QCOMPARE(rippleAt(r, 0).size, 200.0);

    // A seek of at least end - start frames from before the effect.
    Scene other;
    RippleEffect* s = ripple(other, {ZqColor(Qt::red)}, {}, 300, 100);
    other.ask(350, QPointF(0, 0));
    QCOMPARE(rippleAt(s, 0).size, 500.0);
}

void TestRippleBarsEffects::rippleSeekBackShrinksAndRelocates()
{
    Scene scene;
    RippleEffect* r = ripple(scene, {ZqColor(Qt::red)}, {0, 0, 0}, 300, 100);
    scene.ask(300, QPointF(0, 0));
    scene.ask(340, QPointF(0, 0));
    QCOMPARE(rippleAt(r, 0).size, 400.0);
    scene.ask(330, QPointF(0, 0)); // back by less than 3/4 of the duration
    QCOMPARE(rippleAt(r, 0).size, 300.0);
    QCOMPARE(scene.random->draws, 3);

    // Growth 240, maximum 720 (script 0): restarted at 304, then stepped
    // back past its start.
    Scene fast;
    RippleEffect* f = ripple(fast, {ZqColor(Qt::red)}, {0, 0, 0, 0, 0, 0, 0, 1024, 3072}, 300, 100);
    f->setVelocity(24);
    for (qint64 frame = 300; frame <= 304; ++frame)
        fast.ask(frame, QPointF(0, 0));
    QCOMPARE(rippleAt(f, 0).size, 240.0);
    QCOMPARE(fast.random->draws, 7);
    fast.ask(302, QPointF(0, 0));
    QCOMPARE(fast.random->draws, 9);
    QCOMPARE(rippleAt(f, 0).centerX, 60.0);
    QCOMPARE(rippleAt(f, 0).centerY, 90.0);
    QCOMPARE(rippleAt(f, 0).size, 240.0 * 302);

    // Back by more than 3/4 of the duration restarts them all (3 draws),
    // and the step back then sends the new ripple elsewhere (2 more).
    fast.ask(399, QPointF(0, 0));
    const int before = fast.random->draws;
    fast.ask(310, QPointF(0, 0));
    QCOMPARE(fast.random->draws, before + 5);
    QCOMPARE(rippleAt(f, 0).size, 240.0 * 310);
}

// The map preview may step the ripples of a new palette before any node
// asks; the node colours then still show the rings.
void TestRippleBarsEffects::rippleDrawnAfterMapPreviewAdvanced()
{
    Scene scene;
    RippleEffect* r = ripple(scene, {ZqColor(Qt::green)}, {0, 2048, 2048}, 0, 100);
    r->setVelocity(24);
    scene.picture(0);
    scene.picture(1);
    QCOMPARE(rippleAt(r, 0).size, 240.0);
    const ZqColor at = scene.ask(1, QPointF(200, 60));
    QVERIFY2(at.getQColor().green() > 200, qPrintable(rgb(at)));
    QCOMPARE(scene.random->overruns, 0);
}

// Nodes asked after the map picture grew the ripples at the same frame see
// the grown ring, not the one the earlier nodes saw.
void TestRippleBarsEffects::rippleNodesFollowTheMapPicture()
{
    Scene scene;
    RippleEffect* r = ripple(scene, {ZqColor(Qt::green)}, {0, 2048, 2048, 0, 2048, 2048}, 0, 100);
    r->setVelocity(24); // grows by the larger side (240) a frame, up to 720
    const QPointF first(0, 0), ringMiddle(200, 60); // 80 from the centre (120, 60)
    scene.ask(0, first);
    scene.ask(1, first); // moves the ripple on to 240: hole 40, rim 120
    QCOMPARE(rippleAt(r, 0).size, 240.0);
    QVERIFY2(scene.ask(1, ringMiddle).getQColor().green() > 200, qPrintable(rgb(scene.ask(1, ringMiddle))));
    scene.picture(2); // on to 480: hole 160, so the node lies in the hole
    QCOMPARE(rippleAt(r, 0).size, 480.0);
    QCOMPARE(rgb(scene.ask(2, ringMiddle)), QStringLiteral("#000000"));
    // A new velocity starts the ripple again from nothing.
    r->setVelocity(12);
    QCOMPARE(rgb(scene.ask(2, ringMiddle)), QStringLiteral("#000000"));
    QCOMPARE(rippleAt(r, 0).size, 0.0);
    QCOMPARE(scene.random->overruns, 0);
}

void TestRippleBarsEffects::rippleMapPictureShowsTheRing()
{
    Scene scene;
    RippleEffect* r = ripple(scene, {ZqColor(Qt::green)}, {0, 2048, 2048}, 0, 100);
    r->setBackgroundColor(QStringLiteral("#0000ff"));
    r->setVelocity(24);
    QImage image = scene.picture(0);
    QCOMPARE(image.size(), QSize(240, 120));
    QCOMPARE(image.pixelColor(200, 60), screen(Qt::blue)); // size 0: only the background
    // A paint draws the rings as they stand, then steps them.
    image = scene.picture(1);
    QCOMPARE(image.pixelColor(200, 60), screen(Qt::blue));
    QCOMPARE(rippleAt(r, 0).size, 240.0);
    image = scene.picture(1);
    QCOMPARE(image.pixelColor(150, 60), screen(Qt::blue));  // the hole
    QCOMPARE(image.pixelColor(5, 5), screen(Qt::blue));     // beyond the rim
    const QColor ring = image.pixelColor(200, 60);
    QVERIFY2(ring.green() > 150 && ring.blue() < 100, qPrintable(ring.name()));
    QCOMPARE(rippleAt(r, 0).size, 240.0); // painted again at the same frame: no step
}

void TestRippleBarsEffects::rippleListFollowsThePalette()
{
    Scene scene;
    RippleEffect* r = ripple(scene, {ZqColor(Qt::red), ZqColor(Qt::green)}, {}, 0, 100);
    scene.ask(0, QPointF(0, 0));
    r->appendColor(ZqColor(Qt::blue));
    QCOMPARE(r->state().ripples.size(), 3);
    QCOMPARE(r->state().ripples.at(2).colorIndex, 2);
    QCOMPARE(r->state().ripples.at(2).size, -1.0);
    // A new ripple starts at the next request, and empty palettes show the background.
    scene.ask(0, QPointF(0, 0));
    QCOMPARE(r->state().ripples.at(2).size, 0.0);
    r->setPaletteColors({});
    QVERIFY(r->state().ripples.isEmpty());
    r->setBackgroundColor(QStringLiteral("#00ff00"));
    QCOMPARE(rgb(scene.ask(3, QPointF(0, 0))), QStringLiteral("#00ff00"));
    const QImage image = scene.picture(3);
    QCOMPARE(image.pixelColor(10, 10).alpha(), 0);
}

void TestRippleBarsEffects::barPlacesDraws()
{
    Scene scene(200, 100);
    // Per bar: life (mod 30), then x1 and x2 in 4,096 steps of the width.
    ColoredBarsEffect* b = bars(scene, {ZqColor(Qt::red), ZqColor(Qt::green)},
                                {59, 4096 + 3072, 1024, 30, 2048, 2048 + 1});
    scene.ask(1, QPointF(0, 0));
    QCOMPARE(scene.random->draws, 6);
    const auto& list = b->state().bars;
    QCOMPARE(list.size(), 2);
    // Widest first.
    QCOMPARE(list.at(0).colorIndex, 0);
    QCOMPARE(list.at(0).life, 28); // 29 less the step of one frame
    QCOMPARE(list.at(0).rect, QRectF(50, 0, 100, 100));
    QCOMPARE(list.at(1).colorIndex, 1);
    QCOMPARE(list.at(1).life, -1); // 0 - 1: a new place at the next step
    QCOMPARE(list.at(1).rect, QRectF(100, 0, 200.0 / 4096, 100));
    scene.ask(2, QPointF(0, 0));
    QCOMPARE(scene.random->draws, 9);
}

void TestRippleBarsEffects::barUncoveredNodeShowsBackground()
{
    Scene scene(200, 100);
    ColoredBarsEffect* b = bars(scene, {ZqColor(Qt::red)}, {29, 0, 1024, 29, 0, 1024});
    b->setBackgroundColor(QStringLiteral("#0000ff"));
    QVERIFY(b->getTransparentFg());
    const ZqColor under(Qt::green);
    QCOMPARE(rgb(scene.ask(1, QPointF(150, 50), under)), QStringLiteral("#0000ff"));
    QCOMPARE(rgb(scene.ask(1, QPointF(10, 50), under)), QStringLiteral("#ff0000"));
    // A translucent bar lies over the row below, or over the background
    // when it does not ignore it.
    QColor halfRed(Qt::red);
    halfRed.setAlphaF(0.5);
    b->setPaletteColors({ZqColor(halfRed)});
    scene.ask(2, QPointF(0, 0)); // the bar takes its new place
    const QColor overGreen = scene.ask(2, QPointF(10, 50), under).getQColor();
    QVERIFY(overGreen.green() > 100 && overGreen.blue() == 0);
    b->setTransparentFg(false);
    const QColor overBlue = scene.ask(2, QPointF(10, 50), under).getQColor();
    QVERIFY(overBlue.blue() > 100 && overBlue.green() == 0);
}

void TestRippleBarsEffects::barNarrowerWinsOnNodesAndMap()
{
    Scene scene(200, 100);
    // Blue narrow (1024 .. 2048), red wide (0 .. 3072), over black.
    ColoredBarsEffect* b =
        bars(scene, {ZqColor(Qt::blue), ZqColor(Qt::red)}, {29, 1024, 2048, 29, 3072, 0});
    b->setTransparentFg(false);
    QCOMPARE(rgb(scene.ask(1, QPointF(75, 50))), QStringLiteral("#0000ff"));
    QCOMPARE(rgb(scene.ask(1, QPointF(25, 50))), QStringLiteral("#ff0000"));
    QCOMPARE(rgb(scene.ask(1, QPointF(149, 50))), QStringLiteral("#ff0000"));
    QCOMPARE(rgb(scene.ask(1, QPointF(150, 50))), QStringLiteral("#000000"));

    // The map picture of a fresh effect with the same places.
    Scene map(200, 100);
    ColoredBarsEffect* m = bars(map, {ZqColor(Qt::blue), ZqColor(Qt::red)}, {29, 1024, 2048, 29, 3072, 0});
    m->setTransparentFg(false);
    const QImage image = map.picture(1);
    QCOMPARE(image.pixelColor(75, 50), screen(Qt::blue));
    QCOMPARE(image.pixelColor(25, 50), screen(Qt::red));
    QCOMPARE(image.pixelColor(160, 50), screen(Qt::black));
}

void TestRippleBarsEffects::barSameFrameMovesOnlyExpiredOnMap()
{
    Scene scene(200, 100);
    // The first bar expires at once (life 0), the second lives 29 frames.
    ColoredBarsEffect* b =
        bars(scene, {ZqColor(Qt::blue), ZqColor(Qt::red)}, {0, 0, 2048, 29, 3072, 4095, 5, 2048, 4095});
    scene.ask(1, QPointF(0, 0));
    scene.ask(1, QPointF(100, 0));
    QCOMPARE(scene.random->draws, 6);
    auto placeOf = [&](int colorIndex) {
        for (const auto& bar : b->state().bars) {
            if (bar.colorIndex == colorIndex)
                return bar.rect;
        }
        return QRectF();
    };
    const QRectF red = placeOf(1);
    scene.picture(1);
    QCOMPARE(scene.random->draws, 9);
    QCOMPARE(placeOf(1), red);
    QCOMPARE(placeOf(0), QRectF(100, 0, 4095.0 / 4096 * 200 - 100, 100));
    // Widest first again.
    QCOMPARE(b->state().bars.at(0).colorIndex, 0);
}

void TestRippleBarsEffects::barStepBackCountsOne()
{
    Scene scene(200, 100);
    ColoredBarsEffect* b = bars(scene, {ZqColor(Qt::red)}, {29, 0, 1024});
    scene.ask(10, QPointF(0, 0));
    QCOMPARE(b->state().bars.at(0).life, 29 - 10);
    scene.ask(11, QPointF(0, 0));
    QCOMPARE(b->state().bars.at(0).life, 18);
    scene.ask(10, QPointF(0, 0));
    QCOMPARE(b->state().bars.at(0).life, 17);
    QCOMPARE(scene.random->draws, 3);
}

void TestRippleBarsEffects::barLongSeekCountsFromTheStart()
{
    Scene scene(200, 100);
    ColoredBarsEffect* b = bars(scene, {ZqColor(Qt::red)}, {29, 0, 1024}, 500, 100);
    scene.ask(510, QPointF(0, 0)); // 510 from 0: a whole length and more, so 10 from the start
    QCOMPARE(b->state().bars.at(0).life, 19);
}

void TestRippleBarsEffects::barAppendedColourAddsABar()
{
    Scene scene(200, 100);
    ColoredBarsEffect* b = bars(scene, {ZqColor(Qt::red)}, {29, 0, 1024, 29, 2048, 4095});
    scene.ask(1, QPointF(0, 0));
    b->appendColor(ZqColor(Qt::green));
    QCOMPARE(b->state().bars.size(), 2);
    QCOMPARE(b->state().bars.at(1).colorIndex, 1);
    QCOMPARE(b->state().bars.at(1).rect, QRectF());
    QCOMPARE(rgb(scene.ask(1, QPointF(150, 50))), QStringLiteral("#000000")); // placed at the next step
    QCOMPARE(rgb(scene.ask(2, QPointF(150, 50))), QStringLiteral("#00ff00"));
}

void TestRippleBarsEffects::equalSeedsGiveEqualFrames_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("ripple") << 6;
    QTest::newRow("coloured bars") << 5;
}

void TestRippleBarsEffects::equalSeedsGiveEqualFrames()
{
    QFETCH(int, id);
    QList<QStringList> runs;
    for (quint64 seed : {7u, 7u, 8u}) {
        Scene scene;
        Effect* e = scene.put(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &scene.map, id), 0, 200);
        setSource(e, ZqCommonUtils::RandomSource::seeded(seed));
        QStringList frames;
        for (qint64 f = 0; f < 120; f += 3) {
            QString frame;
            for (double x = 0; x < 240; x += 12)
                frame += rgb(scene.ask(f, QPointF(x, 60 + x / 8)));
            frames << frame;
        }
        runs << frames;
    }
    QCOMPARE(runs.at(0), runs.at(1));
    QVERIFY(runs.at(0) != runs.at(2));
}

void TestRippleBarsEffects::showFrameBytes_data()
{
    QTest::addColumn<int>("id");
    // "b" blue everywhere; "r" red on the nodes of the group's left half.
    QTest::addColumn<QString>("expected");
    QTest::newRow("ripple at velocity 0") << 6 << "bbbbbbbb";
    QTest::newRow("red band over the left half") << 5 << "rrbbrrbb";
}

void TestRippleBarsEffects::showFrameBytes()
{
    QFETCH(int, id);
    QFETCH(QString, expected);
    PatchedRows rig(1);
    Effect* e = rig.show->addEffect(id, 0, 100, 0, true, false);
    QVERIFY(e);
    e->setProperty("backgroundColor", QStringLiteral("#0000ff"));
    if (auto* r = qobject_cast<RippleEffect*>(e)) {
        r->setVelocity(0);
    } else {
        auto* b = qobject_cast<ColoredBarsEffect*>(e);
        b->setPaletteColors({ZqColor(Qt::red)});
        // Life 29, from 0 to half the width.
        b->setRandomSource(ScriptedRandom::make({29, 0, 2048}).first);
    }
    for (qint64 f : {1, 2, 7}) {
        QString got;
        for (const QByteArray& bytes : rig.frame(f))
            got += bytes == QByteArray("\x00\x00\xff", 3) ? 'b' : bytes == QByteArray("\xff\x00\x00", 3) ? 'r' : '?';
        QCOMPARE(got, expected);
    }
}

void TestRippleBarsEffects::ringOverRedLowerRow_data()
{
    QTest::addColumn<bool>("transparentFg");
    QTest::newRow("over the background") << false;
    QTest::newRow("over the red row") << true;
}

// A green ripple on the upper row over a red fixed colour on the lower one,
// both over the same nodes: the ring is green over red only when it ignores
// its blue background.
void TestRippleBarsEffects::ringOverRedLowerRow()
{
    QFETCH(bool, transparentFg);
    PatchedRows rig(2);
    Effect* fixed = rig.show->addEffect(0, 0, 100, 1, true, false);
    fixed->setProperty("baseColor", QStringLiteral("#ff0000"));
    auto* r = qobject_cast<RippleEffect*>(rig.show->addEffect(6, 0, 100, 0, true, false));
    QVERIFY(r);
    r->setPaletteColors({ZqColor(Qt::green)});
    r->setBackgroundColor(QStringLiteral("#0000ff"));
    r->setTransparentFg(transparentFg);
    r->setVelocity(24); // grows by the larger side a frame
    // Every draw 2048: maximum size 6 sides, centre in the middle.
    r->setRandomSource(ScriptedRandom::make({}, 2048).first);
    rig.frame(0);
    rig.frame(1); // the first node steps the ring
    int reddish = 0, greenish = 0;
    for (const QByteArray& bytes : rig.frame(1)) {
        reddish += quint8(bytes.at(0)) > 0;
        greenish += quint8(bytes.at(1)) > 0;
    }
    QVERIFY(greenish > 0);
    QCOMPARE(reddish > 0, transparentFg);
    QVERIFY(rippleAt(r, 0).growth > 0);
    QCOMPARE(rippleAt(r, 0).size, rippleAt(r, 0).growth);
}

LP_TEST_MAIN(TestRippleBarsEffects)
#include "tst_ripplebarseffects.moc"
