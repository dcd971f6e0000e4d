#include "support/showtestbed.h"
#include "support/testmain.h"
#include "support/testmovies.h"

#include "zqcommon/random.h"

#include "effectdefinitions.h"

#include "controllers/controller.h"
#include "controllers/powersupplyport.h"
#include "effects/chasingeffect.h"
#include "effects/coloredbarseffect.h"
#include "effects/particleeffect.h"
#include "effects/rippleeffect.h"
#include "effects/sparkleeffect.h"
#include "effects/imagefadeeffect.h"
#include "effects/texteffect.h"
#include "effects/videoeffect.h"
#include "groups/vector2.h"
#include "project/nodeframe.h"
#include "project/orderednode.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Every kind of effect that gives each node a colour of its own, played
// through show frames, lays on every node exactly the colour, and commits
// exactly the bytes, that asking the effect for one node after another
// gives: the group asks for a frame's colours all at once, and that must
// never show. The same scene is played twice from the same random seed,
// once each way, as effects that simulate step on with every frame asked.
// Asking the effect both ways cannot tell a wrong colour from a right one:
// the colours themselves are held against each kind's definition, worked
// out apart from the effect.
class TestNodeByNodeFrames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void framesMatchNodeByNode_data();
    void framesMatchNodeByNode();
    // A chase keeps its nodes' places in the palette from frame to frame;
    // each change that moves them shows in the next frame.
    void chaseFollowsChanges_data();
    void chaseFollowsChanges();
    // Every node of every frame shows the colour the kind's definition
    // gives, worked out plainly in EffectDefinitions rather than by asking
    // the effect in another way.
    void framesFollowTheDefinition_data();
    void framesFollowTheDefinition();

private:
    // The colour of every node and the bytes of every fixture, frame by
    // frame, of the kind's effect played through show frames or node by node.
    QList<QByteArray> play(int type, bool underWave, bool nodeByNode);
    // The scene with the kind's effect on its row; null if it could not be made.
    Effect* setUp(int type, bool underWave);
    // A frame as its rows were always laid, node by node.
    void paintNodeByNode(qint64 frame);
    void paintRowNodeByNode(Group* group, Effect* effect, qint64 frame);
    QByteArray shownFrame() const;

    QTemporaryDir m_dir;
    QString m_movie;
    ShowTestBed* m_bed = nullptr;
    QList<Fixture*> m_fixtures;
    Group* m_group = nullptr;
};

namespace {
constexpr qint64 kLength = 120;
constexpr qint64 kFade = 15;
constexpr int kWaveModifier = 22;

QPointF cornerOf(const Node* node)
{
    return QPointF(node->unRotatedX(), node->unRotatedY());
}

QPointF centreOf(const Node* node)
{
    return cornerOf(node) + QPointF(0.5 * node->width(), 0.5 * node->height());
}

void appendColour(QByteArray& out, const ZqColor& c)
{
    double r, g, b, a;
    c.getRgbF(&r, &g, &b, &a);
    out += QByteArray::number(r, 'g', 17) + ',' + QByteArray::number(g, 'g', 17) + ','
        + QByteArray::number(b, 'g', 17) + ',' + QByteArray::number(a, 'g', 17) + ','
        + QByteArray::number(int(c.spec())) + ',' + QByteArray::number(int(c.getHuelockProfileID())) + '|';
}
} // namespace

void TestNodeByNodeFrames::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_movie = m_dir.filePath("pattern.mov");
    TestMovies::Spec spec;
    spec.seconds = 4;
    spec.width = 64;
    spec.height = 48;
    spec.pattern = true;
    QString log;
    QVERIFY2(TestMovies::make(m_movie, spec, &log), qPrintable(log));
}

void TestNodeByNodeFrames::cleanup()
{
    delete m_bed;
    m_bed = nullptr;
}

void TestNodeByNodeFrames::paintRowNodeByNode(Group* group, Effect* effect, qint64 frame)
{
    MapWidget& map = m_bed->map;
    const QPainterPath& path = *group->outline()->painterPath(map.scale(1.0));
    const QList<OrderedNode*> nodes = group->coveredNodes();
    const QPointF origin(group->x(), group->y());
    auto paintBlended = [](NodeFrame* f, const ZqColor& color) {
        f->blend(color);
        f->paint(color);
    };
    if (effect->supportsOptimizedRendering()) {
        effect->setRenderBounds(path.boundingRect());
        QVector<QPointF> points;
        QVector<ZqColor> under;
        const QPointF apparentOrigin = map.toApparentCoords(origin);
        for (OrderedNode* on : nodes) {
            const Node* node = on->getNode();
            points << (effect->scalePointsWhenRendering() ? map.toApparentCoords(centreOf(node)) - apparentOrigin
                                                          : centreOf(node) - origin);
            under << node->frame()->colour();
        }
        // An effect without a list formula answers this node by node.
        const QVector<ZqColor> colours = effect->colorAtPointList(frame, points, under, nodes);
        for (int i = 0; i < nodes.size(); ++i)
            nodes.at(i)->getNode()->frame()->paint(colours.at(i));
        return;
    }
    if (effect->usesPaintFromColorList()) {
        for (int i = 0; i < nodes.size(); ++i) {
            const Node* node = nodes.at(i)->getNode();
            const QPointF corner = map.toApparentCoords(QPointF(node->x(), node->y()));
            paintBlended(node->frame(), effect->colorAtPoint(frame, i, corner, node->frame()->colour()));
        }
        return;
    }
    effect->paintMapImage(frame, path, nullptr, nullptr, nullptr);
    const QPointF apparentOrigin = map.toApparentCoords(origin);
    for (OrderedNode* on : nodes) {
        const Node* node = on->getNode();
        const QPointF centre = map.toApparentCoords(centreOf(node)) - apparentOrigin;
        paintBlended(node->frame(), effect->colorAtPoint(frame, 0, centre, node->frame()->colour()));
    }
}

void TestNodeByNodeFrames::paintNodeByNode(qint64 frame)
{
    Show* show = m_bed->show();
    FixtureLayer* layer = m_bed->map.fixtureLayer();
    ControllerModel::Instance()->fakeController()->clearPortBuffers();
    layer->allNodesToBlack();
    for (int n = show->showGroupList()->rows() - 1; n >= 0; --n) {
        Effect* effect = show->effectAtLocation(frame, n);
        ShowGroup* row = show->showGroupAtRow(n);
        if (effect && row && row->group())
            paintRowNodeByNode(row->group(), effect, frame);
    }
    layer->commitNodes(nullptr);
}

Effect* TestNodeByNodeFrames::setUp(int type, bool underWave)
{
    ZqCommonUtils::Random::global().seed(20251215);
    delete m_bed;
    m_bed = new ShowTestBed;
    Show::setEffectCreator(nullptr); // the real effect classes
    ControllerModel::Instance()->deleteFakeController();
    ControllerModel::Instance()->createFakeController();
    m_fixtures.clear();
    // 16 x 8 single-node fixtures, 20 map units apart.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 16; ++column)
            m_fixtures << m_bed->patchedFixture(10 + 20 * column, 10 + 20 * row);
    }
    m_group = m_bed->group("All", 0, 0, 340, 180);
    Show* show = m_bed->show();
    ShowModel::Instance()->setShowActive(show->uid());
    if (underWave && !show->prependShowGroup(m_group->uid()))
        return nullptr;
    Effect* effect = show->addEffect(type, 0, kLength, underWave ? 1 : 0, true, false);
    if (!effect)
        return nullptr;
    // Fades in and out, so the fades' own blending is compared too.
    effect->setFadeIn(kFade);
    effect->setFadeOut(kFade);
    if (auto* text = qobject_cast<TextEffect*>(effect))
        text->setText(QStringLiteral("Happy New Year"));
    if (auto* fade = qobject_cast<ImageFadeEffect*>(effect)) {
        fade->setStartWidth(340);
        fade->setStartHeight(180);
        fade->setEndWidth(200);
        fade->setEndHeight(100);
        // Softened, so the blur's colours are compared too.
        fade->setSoftenRadius(0.5);
    }
    if (auto* video = qobject_cast<VideoEffect*>(effect)) {
        video->setVideoPath(m_movie);
        video->setStartWidth(340);
        video->setStartHeight(180);
    }
    if (underWave && !show->addEffect(kWaveModifier, 0, kLength, 0, true, false))
        return nullptr;
    return effect;
}

QList<QByteArray> TestNodeByNodeFrames::play(int type, bool underWave, bool nodeByNode)
{
    if (!setUp(type, underWave))
        return {};
    Show* show = m_bed->show();
    QList<QByteArray> frames;
    for (qint64 frame = 0; frame < kLength; ++frame) {
        if (nodeByNode) {
            paintNodeByNode(frame);
        } else {
            show->paintSimulation(nullptr, frame, true);
            // Every row's nodes were painted one by one.
            if (show->frameStatistics().nodesOneByOne != qint64(m_fixtures.size()) * (underWave ? 2 : 1))
                return {};
        }
        frames << shownFrame();
    }
    return frames;
}

QByteArray TestNodeByNodeFrames::shownFrame() const
{
    QByteArray out;
    const QList<PowerSupplyPort*> ports = Fixture::projectSupplyPorts();
    for (Fixture* f : m_fixtures) {
        appendColour(out, f->node(0)->frame()->colour());
        for (PowerSupplyPort* port : ports) {
            if (port->uid() == f->portUid())
                out += QByteArray(reinterpret_cast<const char*>(port->buffer()) + f->nodeAddress(0), 3).toHex();
        }
        out += ';';
    }
    return out;
}

void TestNodeByNodeFrames::framesMatchNodeByNode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("underWave");
    const struct
    {
        const char* name;
        int type;
    } kinds[] = {
        {"chase", 3},     {"chasing node", 20}, {"sweep", 13},         {"sweep node", 23}, {"streak", 2},
        {"burst", 9},     {"spiral", 14},       {"ripple", 6},         {"coloured bars", 5}, {"particle", 7},
        {"sparkle", 8},   {"text", 15},         {"image fade", 10},    {"video", 18},
    };
    for (const auto& kind : kinds) {
        QTest::newRow(kind.name) << kind.type << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 under a wave").arg(QLatin1String(kind.name)))) << kind.type << true;
    }
}

void TestNodeByNodeFrames::framesMatchNodeByNode()
{
    QFETCH(int, type);
    QFETCH(bool, underWave);
    const QList<QByteArray> shown = play(type, underWave, false);
    const QList<QByteArray> expected = play(type, underWave, true);
    QCOMPARE(shown.size(), int(kLength));
    QCOMPARE(expected.size(), int(kLength));
    for (int frame = 0; frame < kLength; ++frame) {
        if (shown.at(frame) != expected.at(frame))
            QFAIL(qPrintable(QStringLiteral("frame %1 differs from the node-by-node frame").arg(frame)));
    }
    // The frames compared are not all one colour.
    int varied = 0;
    for (const QByteArray& frame : shown) {
        const QList<QByteArray> nodes = frame.split(';');
        // The empty piece after the last node is one of them.
        varied += QSet<QByteArray>(nodes.begin(), nodes.end()).size() > 2 ? 1 : 0;
    }
    QVERIFY(varied > 0);
}

void TestNodeByNodeFrames::chaseFollowsChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("angle") << QStringLiteral("angle");
    QTest::newRow("colour width") << QStringLiteral("width");
    QTest::newRow("fixture moved") << QStringLiteral("fixture");
    QTest::newRow("group resized") << QStringLiteral("group");
}

void TestNodeByNodeFrames::chaseFollowsChanges()
{
    QFETCH(QString, change);
    auto* chase = qobject_cast<ChasingEffect*>(setUp(3, false));
    QVERIFY(chase);
    // At an angle, so the group's height counts.
    chase->setAngle(35);
    Show* show = m_bed->show();
    for (qint64 frame = 20; frame < 23; ++frame)
        show->paintSimulation(nullptr, frame, true);
    const QByteArray before = shownFrame();
    if (change == QLatin1String("angle"))
        chase->setAngle(80);
    else if (change == QLatin1String("width"))
        chase->setRepeat(70);
    else if (change == QLatin1String("fixture"))
        m_fixtures.at(5)->setLocation(m_fixtures.at(5)->x() + 7, m_fixtures.at(5)->y());
    else
        m_group->setHeight(170);
    show->paintSimulation(nullptr, 22, true);
    const QByteArray shown = shownFrame();
    QVERIFY(shown != before);
    paintNodeByNode(22);
    QCOMPARE(shown, shownFrame());
}

void TestNodeByNodeFrames::framesFollowTheDefinition_data()
{
    QTest::addColumn<int>("type");
    // How far a channel may stray, in 8-bit steps: where the definition
    // leaves the rounding of a painted ramp to the painter.
    QTest::addColumn<double>("steps");
    QTest::newRow("chase") << 3 << 0.0;
    QTest::newRow("chasing node") << 20 << 0.0;
    QTest::newRow("sweep") << 13 << 0.0;
    QTest::newRow("sweep node") << 23 << 0.0;
    QTest::newRow("streak") << 2 << 0.0;
    QTest::newRow("burst") << 9 << 0.0;
    QTest::newRow("spiral") << 14 << 0.0;
    QTest::newRow("ripple") << 6 << 0.0;
    QTest::newRow("coloured bars") << 5 << 0.0;
    QTest::newRow("particle") << 7 << 0.0;
    QTest::newRow("sparkle") << 8 << 0.0;
    QTest::newRow("text") << 15 << 0.0;
    QTest::newRow("image fade") << 10 << 0.0;
    QTest::newRow("video") << 18 << 0.0;
}

void TestNodeByNodeFrames::framesFollowTheDefinition()
{
    QFETCH(int, type);
    QFETCH(double, steps);
    Effect* effect = setUp(type, false);
    QVERIFY(effect);
    // The effect draws its random numbers from a generator of this seed,
    // and the definition the same numbers from one of its own.
    constexpr quint64 kSeed = 20251216;
    if (auto* ripple = qobject_cast<RippleEffect*>(effect))
        ripple->setRandomSource(ZqCommonUtils::RandomSource::seeded(kSeed));
    if (auto* bars = qobject_cast<ColoredBarsEffect*>(effect))
        bars->setRandomSource(ZqCommonUtils::RandomSource::seeded(kSeed));
    if (auto* particles = qobject_cast<ParticleEffect*>(effect))
        particles->setRandomSource(ZqCommonUtils::RandomSource::seeded(kSeed));
    if (auto* sparkles = qobject_cast<SparkleEffect*>(effect))
        sparkles->setRandomSource(ZqCommonUtils::RandomSource::seeded(kSeed));
    std::unique_ptr<EffectDefinitions::Definition> definition =
        EffectDefinitions::make(type, *effect, *m_group, m_bed->map, kSeed);
    QVERIFY(definition);
    Show* show = m_bed->show();
    int varied = 0;
    for (qint64 frame = 0; frame < kLength; ++frame) {
        const QList<OrderedNode*> nodes = m_group->coveredNodes();
        const QVector<QVector<ZqColor>> expected = definition->frame(frame, nodes);
        show->paintSimulation(nullptr, frame, true);
        QCOMPARE(expected.size(), nodes.size());
        QSet<QRgb> seen;
        for (int i = 0; i < nodes.size(); ++i) {
            const ZqColor shown = nodes.at(i)->getNode()->frame()->colour();
            seen.insert(shown.rgba());
            QString why;
            const QVector<ZqColor>& choices = expected.at(i);
            const bool any = std::any_of(choices.begin(), choices.end(), [&](const ZqColor& c) {
                return EffectDefinitions::near(shown, c, steps, nullptr);
            });
            if (!any && !EffectDefinitions::near(shown, choices.first(), steps, &why))
                QFAIL(qPrintable(QStringLiteral("frame %1, node %2 at (%3, %4): %5")
                                     .arg(frame)
                                     .arg(i)
                                     .arg(nodes.at(i)->getNode()->x())
                                     .arg(nodes.at(i)->getNode()->y())
                                     .arg(why)));
        }
        varied += seen.size() > 1 ? 1 : 0;
    }
    // The frames compared are not all one colour.
    QVERIFY(varied > kLength / 4);
}

LP_TEST_MAIN(TestNodeByNodeFrames)
#include "tst_nodebynodeframes.moc"
