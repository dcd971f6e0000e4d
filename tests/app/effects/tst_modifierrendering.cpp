#include "support/maprig.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "effects/effectfactory.h"
#include "effects/intensitymodifiereffect.h"
#include "effects/perlinnoisemodifiereffect.h"
#include "effects/wavemodifier.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "undo/undomanager.h"

// Modifiers in rendered frames: they act on what the rows beneath produced.
class TestModifierRendering : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void translucentResultMixesWithTheRowBeneath_data();
    void translucentResultMixesWithTheRowBeneath();
    void opaqueResultReplacesTheRowBeneath();

private:
    // Row "top" holds the modifier, row "beneath" a fixed colour, both over one group.
    void build(Effect* modifier, const ZqColor& beneath);
    // The colour of both nodes after rendering a frame (they always agree here).
    ZqColor render(qint64 frame);

    MapRig* m_rig = nullptr;
    Show* m_show = nullptr;
    Group* m_group = nullptr;
    QList<Node*> m_nodes;
};

void TestModifierRendering::init()
{
    UndoManager::Instance()->clear();
    m_rig = new MapRig;
    m_nodes = {m_rig->place("A", 100, 100), m_rig->place("B", 130, 110)};
    m_group = new Group(&m_rig->map, m_rig->map);
    m_group->addDefaultPath();
    m_group->setX(90);
    m_group->setY(90);
    m_show = new Show(nullptr, m_rig->map);
}

void TestModifierRendering::cleanup()
{
    delete m_show;
    m_show = nullptr;
    GroupListModel::Instance()->clear();
    UndoManager::Instance()->clear();
    delete m_rig;
    m_rig = nullptr;
}

void TestModifierRendering::build(Effect* modifier, const ZqColor& beneath)
{
    ShowGroupList* rows = m_show->showGroupList();
    ShowGroup* top = rows->appendRow(m_group);
    ShowGroup* under = rows->appendRow(m_group);
    auto* fill = new TestEffect(m_show, &m_rig->map);
    fill->hookColor = beneath;
    for (Effect* e : {modifier, static_cast<Effect*>(fill)}) {
        e->setShowUid(m_show->uid());
        e->setStartFrame(0);
        e->setDuration(100);
    }
    top->addEffect(modifier);
    under->addEffect(fill);
}

ZqColor TestModifierRendering::render(qint64 frame)
{
    m_show->paintSimulation(nullptr, frame, true);
    const ZqColor a = m_nodes.at(0)->currentColor();
    const ZqColor b = m_nodes.at(1)->currentColor();
    [&] { QCOMPARE(a.getQColor(), b.getQColor()); }();
    return a;
}

void TestModifierRendering::translucentResultMixesWithTheRowBeneath_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<QString>("beneath");
    QTest::newRow("wave over red") << 22 << "#ff0000";
    QTest::newRow("wave over a dim blue") << 22 << "#203080";
    QTest::newRow("perlin over orange") << 17 << "#ff8000";
}

void TestModifierRendering::translucentResultMixesWithTheRowBeneath()
{
    QFETCH(int, typeId);
    QFETCH(QString, beneath);
    Effect* modifier = EffectFactory::CreateEffect(m_show, &m_rig->map, typeId);
    QVERIFY(modifier);
    if (auto* wave = qobject_cast<WaveModifier*>(modifier)) {
        // A flat factor of 0.3 on the alpha of what lies beneath.
        wave->setMode(WaveModifier::Square);
        wave->setAmplitude(0.0);
        wave->setZeroOffset(0.3);
        wave->setHSVMode(3);
    } else if (auto* perlin = qobject_cast<PerlinNoiseModifierEffect*>(modifier)) {
        perlin->setMode(3);
        perlin->setModeAction(PerlinNoiseModifierEffect::Offset);
        perlin->setScale(-0.5); // alpha 1 offset by a negative field: translucent
    }
    build(modifier, ZqColor(beneath));

    // The modifier alone hands back a translucent colour ...
    const ZqColor alone = modifier->colorAtPoint(40, 0, QPointF(15, 15), ZqColor(beneath));
    QVERIFY(alone.alphaF() < 0.99);
    // ... which the frame lays over the colour of the row beneath: it shows through, opaque.
    const ZqColor rendered = render(40);
    QCOMPARE(rendered.alpha8(), 255);
    QCOMPARE(rendered.getQColor(), QColor(beneath));
}

void TestModifierRendering::opaqueResultReplacesTheRowBeneath()
{
    auto* constant = qobject_cast<IntensityModifierEffect*>(EffectFactory::CreateEffect(m_show, &m_rig->map, 16));
    QVERIFY(constant);
    build(constant, ZqColor(Qt::white));
    QCOMPARE(render(10).getQColor(), QColor(128, 128, 128));

    // An opaque result takes the place of what lies beneath.
    constant->setVAction(IntensityModifierEffect::Replace);
    constant->setVValue(0.25f);
    QCOMPARE(render(10).getQColor(), QColor(64, 64, 64));
}

LP_TEST_MAIN(TestModifierRendering)
#include "tst_modifierrendering.moc"
