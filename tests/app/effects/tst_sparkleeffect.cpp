#include "support/nodeline.h"
#include "support/scriptedrandom.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/sparkleeffect.h"

// Sparkles on a line of nodes: the draws of a pick in order, the share kept
// lit, the steps each path takes across a jump, a stored lifetime of 0, and
// a node picked twice going dark again.
class TestSparkleEffect : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void pickDrawsIndexColourDelayInOrder();
    void densityKeepsAShareLit();
    void jumpAdvancesEachPathByItsOwnRule();
    void storedLifetimeZeroShowsOnlyTheBackground();
    void nodePickedTwiceGoesDarkWhenItsLifeRunsOut();
    void presentation();
};

namespace {
// A sparkle effect of 2,000 frames on a line of nodes, scripted, red and
// green over black.
struct Sparkles
{
    explicit Sparkles(int nodes, const QList<int>& script = {}, int fallback = 0) : line(nodes)
    {
        effect = line.put(new SparkleEffect(nullptr, &line.rig.map), 0, 2000);
        effect->setPaletteColors({ZqColor(Qt::red), ZqColor(Qt::green)});
        effect->setBackgroundColor(QStringLiteral("#000000"));
        auto made = ScriptedRandom::make(script, fallback);
        effect->setRandomSource(std::move(made.first));
        random = made.second;
    }

    ZqColor node(qint64 frame, int ordinal) { return effect->colorAtPoint(frame, ordinal, QPointF(), ZqColor(Qt::black)); }
    void map(qint64 frame) { effect->paintMapImage(frame, line.group->getPainterPath(), nullptr, nullptr, nullptr); }

    NodeLine line;
    SparkleEffect* effect = nullptr;
    std::shared_ptr<ScriptedRandom::State> random;
};

// A lit sparkle's colour with `life` of `lifetime` steps to run.
ZqColor shade(const ZqColor& color, int life, int lifetime)
{
    return ZqColor::unpremultiply(ZqColor::blend(color, ZqColor(Qt::black), double(life) / lifetime));
}

QString describe(const ZqColor& c) { return c.getQColor().name(QColor::HexArgb); }
} // namespace

void TestSparkleEffect::cleanup()
{
    PaletteLibrary::Instance()->clear();
}

void TestSparkleEffect::pickDrawsIndexColourDelayInOrder()
{
    // Four nodes at a quarter: one pick. Node 4 × 0.75, colour 1 of 2, delay 0.5 × 15.
    Sparkles s(4, {750, 1, 500});
    QCOMPARE(describe(s.node(0, 3)), describe(ZqColor(Qt::black)));
    QCOMPARE(s.random->draws, 3);
    // Waiting out its delay of 7 steps it shows the background.
    for (qint64 frame = 1; frame <= 7; ++frame)
        QCOMPARE(describe(s.node(frame, 3)), describe(ZqColor(Qt::black)));
    QCOMPARE(describe(s.node(8, 3)), describe(shade(ZqColor(Qt::green), 14, 15)));
    for (int ordinal : {0, 1, 2})
        QCOMPARE(describe(s.node(8, ordinal)), describe(ZqColor(Qt::black)));
    QCOMPARE(describe(s.node(21, 3)), describe(shade(ZqColor(Qt::green), 1, 15))); // one step a frame
    QCOMPARE(s.random->draws, 3);
    // Out: dark again, and the next pick draws.
    QCOMPARE(describe(s.node(22, 3)), describe(ZqColor(Qt::black)));
    QCOMPARE(s.random->draws, 6);
}

void TestSparkleEffect::densityKeepsAShareLit()
{
    QList<int> script;
    auto generator = ZqCommonUtils::RandomSource::seeded(11);
    for (int i = 0; i < 40000; ++i)
        script << generator->next();
    Sparkles s(100, script);
    QCOMPARE(s.line.group->numberOfNodes(), 100);
    s.node(0, 0);
    QCOMPARE(s.random->draws, 25 * 3); // the first step picks 25 times
    for (qint64 frame = 0; frame <= 300; ++frame) {
        s.node(frame, 0);
        QVERIFY2(s.effect->activeCount() >= 25, qPrintable(QString::number(frame)));
    }
    QCOMPARE(s.random->overruns, 0);
}

void TestSparkleEffect::jumpAdvancesEachPathByItsOwnRule()
{
    // One node kept lit, every draw 0: a pick a lifetime, no delay.
    struct Model
    {
        int life = 0, draws = 0;
        bool lit = false;
        void step(int lifetime)
        {
            if (lit && life-- <= 1)
                lit = false;
            if (!lit) {
                draws += 3;
                life = lifetime;
                lit = true;
            }
        }
    };

    // Nodes: from frame 10 to 1000 of 2,000 at most two lifetimes.
    Sparkles nodes(1);
    nodes.effect->setDensity(1.0);
    nodes.node(10, 0); // from -1: 11 steps
    nodes.node(1000, 0);
    Model model;
    for (int i = 0; i < 11 + 30; ++i)
        model.step(15);
    QCOMPARE(nodes.random->draws, model.draws);
    QCOMPARE(describe(nodes.node(1000, 0)), describe(shade(ZqColor(Qt::red), model.life, 15)));

    // Map: the whole distance; backwards nothing. A lifetime of 1 makes every
    // step one pick.
    Sparkles map(1);
    map.effect->setDensity(1.0);
    map.effect->setFade(1);
    map.map(10); // the first picture only takes its frame
    QCOMPARE(map.random->draws, 0);
    map.map(1000);
    QCOMPARE(map.random->draws, 990 * 3);
    map.map(500);
    QCOMPARE(map.random->draws, 990 * 3);
}

void TestSparkleEffect::storedLifetimeZeroShowsOnlyTheBackground()
{
    Sparkles s(4, {}, 300);
    s.effect->setBackgroundColor(QStringLiteral("#0000ff"));
    QVERIFY(s.effect->setProperty("fade", 0)); // as a file may hold
    for (qint64 frame = 0; frame <= 40; ++frame) {
        for (int ordinal = 0; ordinal < 4; ++ordinal)
            QCOMPARE(s.node(frame, ordinal).getQColor(), QColor(Qt::blue));
    }
    QCOMPARE(s.random->draws, 0);
}

void TestSparkleEffect::nodePickedTwiceGoesDarkWhenItsLifeRunsOut()
{
    // Two nodes, all lit: node 0 is picked twice, later picks take node 1.
    Sparkles s(2, {0, 0, 0, 0, 0, 0}, 500);
    s.effect->setDensity(1.0);
    s.node(0, 0);
    QCOMPARE(s.effect->activeCount(), 2);
    // Both entries count down: two steps of life a frame.
    QCOMPARE(describe(s.node(7, 0)), describe(shade(ZqColor(Qt::red), 1, 15)));
    for (qint64 frame = 8; frame <= 40; ++frame)
        QCOMPARE(describe(s.node(frame, 0)), describe(ZqColor(Qt::black)));
}

void TestSparkleEffect::presentation()
{
    NodeLine line(3);
    auto* e = line.put(new SparkleEffect(nullptr, &line.rig.map), 0, 100);
    QCOMPARE(e->effectTypeName(), QStringLiteral("Sparkle Effect"));
    QCOMPARE(e->getBackgroundColor(), QStringLiteral("#ffff00"));
    QVERIFY(!e->hasRepeat());
    QVERIFY(!e->supportsOptimizedRendering());
    QVERIFY(e->usesPaintFromColorList());
    QStringList names;
    for (const EffectPropertyEditWidget::Property& p : e->propertyList())
        names << p.name;
    QCOMPARE(names, (QStringList{"density", "fade", "transparentFg"}));
    QCOMPARE(e->displayNameForProperty("fade"), QStringLiteral("Lifetime"));
    QCOMPARE(e->widgetFactoryForProperty("fade"), Effect::EditPositiveInteger);
    QCOMPARE(e->toolTipForProperty("transparentFg"), e->Effect::toolTipForProperty("transparentFg"));
    // Without palette colours the nodes are black.
    QCOMPARE(e->colorAtPoint(5, 0, QPointF(), ZqColor(Qt::white)).getQColor(), QColor(Qt::black));
}

LP_TEST_MAIN(TestSparkleEffect)
#include "tst_sparkleeffect.moc"
