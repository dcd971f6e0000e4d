/*
 * Checks the particle and sparkle effects side by side, from their random source up to the bytes
 * in a port's buffer. Rendering a line of nodes with seeded sources shows that equal seeds repeat
 * frame by frame, and an altered XML element shows what loading does with a density out of range.
 * For real show frames ShowFrame builds a show with four patched fixtures; paintSimulation fills
 * the port buffers and bytesOf reads a node's three bytes back. A test sets density and random
 * source before it paints, as painting is what makes the effect draw.
 */
#include "support/nodeline.h"
#include "support/scriptedrandom.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "controllers/powersupplyport.h"
#include "effects/effectfactory.h"
#include "effects/particleeffect.h"
#include "effects/sparkleeffect.h"
#include "project/orderednode.h"

// What the particle and sparkle effects share: a run repeats from its seed,
// a stored density stays within 0..1, and real show frames carry their
// colours to the output bytes.
class TestParticleSparkle : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void equalSeedsGiveEqualFrames_data();
    void equalSeedsGiveEqualFrames();
    void densityFromAFileStaysWithinZeroAndOne_data();
    void densityFromAFileStaysWithinZeroAndOne();
    void showFrameAtDensityZeroIsTheBackground_data();
    void showFrameAtDensityZeroIsTheBackground();
    void scriptedSparklePickChangesOnlyThatNode();
};

namespace {
// Both classes have their own setRandomSource, so the effect is tried as one and then the other.
// The source is moved in just one branch, and the effect owns it from then on.
void setRandom(Effect* effect, std::unique_ptr<ZqCommonUtils::RandomSource> source)
{
    if (auto* particles = qobject_cast<ParticleEffect*>(effect))
        particles->setRandomSource(std::move(source));
    else if (auto* sparkles = qobject_cast<SparkleEffect*>(effect))
        sparkles->setRandomSource(std::move(source));
    else
        QFAIL("not a simulated effect");
}

// A show with one row bound to a group over four patched nodes in a row.
struct ShowFrame
{
    // The effect creator is reset before addEffect, which would otherwise not make the real
    // classes. The fixtures stand at x = 5, 25, 45 and 65, all within the group's 100 x 30. The
    // blue background gives each node a known colour where no particle or sparkle shows.
    explicit ShowFrame(int typeId)
    {
        Show::setEffectCreator(nullptr); // the real effect classes
        ControllerModel::Instance()->createFakeController();
        for (int i = 0; i < 4; ++i)
            fixtures << bed.patchedFixture(5 + 20 * i, 5);
        group = bed.group(QStringLiteral("G"), 0, 0, 100, 30);
        show = bed.show();
        ShowModel::Instance()->setShowActive(show->uid());
        effect = show->addEffect(typeId, 0, 100, 0, true, false);
        effect->setProperty("backgroundColor", QStringLiteral("#0000ff"));
    }

    // Goes from the node to its fixture, from there to the port with the fixture's uid, and copies
    // three bytes at the node's address. The copy stays as it is when a later frame changes the
    // buffer. The result is empty if nothing matches, which never equals a three byte colour.
    QByteArray bytesOf(Node* node) const
    {
        for (Fixture* fixture : fixtures) {
            if (fixture->node(0) != node)
                continue;
            for (PowerSupplyPort* port : Fixture::projectSupplyPorts()) {
                if (port->uid() == fixture->portUid())
                    return QByteArray(reinterpret_cast<const char*>(port->buffer()) + fixture->nodeAddress(0), 3);
            }
        }
        return {};
    }

    // Declared first, so it exists before the constructor's body uses it and is destroyed after
    // the other members.
    ShowTestBed bed;
    QList<Fixture*> fixtures;
    Group* group = nullptr;
    Show* show = nullptr;
    Effect* effect = nullptr;
};

// The length is given because the text starts with zero bytes, at which a plain C string would
// end.
const QByteArray kBlue("\x00\x00\xff", 3);
} // namespace

// The palette library is shared by all tests, so each one hands it on empty.
void TestParticleSparkle::cleanup()
{
    PaletteLibrary::Instance()->clear();
}

void TestParticleSparkle::equalSeedsGiveEqualFrames_data()
{
    QTest::addColumn<int>("typeId");
    QTest::newRow("particle") << 7;
    QTest::newRow("sparkle") << 8;
}

void TestParticleSparkle::equalSeedsGiveEqualFrames()
{
    QFETCH(int, typeId);
    // Three runs of the group's rendering: two from one seed, one from another.
    std::unique_ptr<NodeLine> lines[3];
    // The first two runs must agree in every frame. The third shows that the seed matters at all,
    // since effects that ignored their source would also agree.
    const quint64 seeds[3] = {7, 7, 8};
    for (int i = 0; i < 3; ++i) {
        lines[i].reset(new NodeLine(36, 6));
        Effect* e = lines[i]->put(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &lines[i]->rig.map, typeId),
                                  0, 400);
        QVERIFY(e);
        e->setProperty("density", 0.9);
        // Each run gets a source of its own; with a shared one the runs would take draws from each
        // other.
        setRandom(e, ZqCommonUtils::RandomSource::seeded(seeds[i]));
    }
    bool otherSeedDiffers = false;
    for (qint64 frame = 0; frame < 120; ++frame) {
        const QList<ZqColor> a = lines[0]->renderFromBlack(frame);
        const QList<ZqColor> b = lines[1]->renderFromBlack(frame);
        const QList<ZqColor> c = lines[2]->renderFromBlack(frame);
        QVERIFY2(a == b, qPrintable(QString::number(frame)));
        // One differing frame is enough, as two seeds may well give the same picture in some
        // frames.
        otherSeedDiffers = otherSeedDiffers || a != c;
    }
    QVERIFY(otherSeedDiffers);
}

void TestParticleSparkle::densityFromAFileStaysWithinZeroAndOne_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("density");
    // Values out of range are brought to the nearer end and the element still loads; 0.4 shows
    // that a value in range is kept.
    QTest::newRow("particle 3") << 7 << "3" << 1.0;
    QTest::newRow("particle 1e9") << 7 << "1e9" << 1.0;
    QTest::newRow("particle -1") << 7 << "-1" << 0.0;
    QTest::newRow("sparkle 3") << 8 << "3" << 1.0;
    QTest::newRow("sparkle -0.5") << 8 << "-0.5" << 0.0;
    QTest::newRow("sparkle 0.4") << 8 << "0.4" << 0.4;
}

void TestParticleSparkle::densityFromAFileStaysWithinZeroAndOne()
{
    QFETCH(int, typeId);
    QFETCH(QString, stored);
    QFETCH(double, density);
    FakePanAndScale map;
    std::unique_ptr<Effect> written(EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, typeId));
    QDomDocument doc;
    bool ok = false;
    QDomElement element = written->createElement(doc, ok, QString(), false);
    QVERIFY(ok);
    QDomElement child = element.firstChildElement(QStringLiteral("density"));
    QVERIFY(!child.isNull());
    // Only the text inside the density element is exchanged, so the rest is just what the effect
    // wrote itself.
    child.replaceChild(doc.createTextNode(stored), child.firstChild());

    // A second effect reads the element, so the density cannot be left over from the one that
    // wrote it.
    std::unique_ptr<Effect> read(EffectFactory::CreateEffect(nullptr, &map, typeId));
    QString error;
    QVERIFY(read->loadElement(element, error));
    QCOMPARE(read->property("density").toDouble(), density);
}

void TestParticleSparkle::showFrameAtDensityZeroIsTheBackground_data()
{
    QTest::addColumn<int>("typeId");
    QTest::newRow("particle") << 7;
    QTest::newRow("sparkle") << 8;
}

void TestParticleSparkle::showFrameAtDensityZeroIsTheBackground()
{
    QFETCH(int, typeId);
    ShowFrame s(typeId);
    QCOMPARE(s.group->numberOfNodes(), 4);
    s.effect->setProperty("density", 0.0);
    // Covers the first frame, a jump, the frame right after it and another jump, so that both
    // catching up and single steps are seen with nothing to draw.
    for (qint64 frame : {0, 10, 11, 60}) {
        s.show->paintSimulation(nullptr, frame, false);
        for (Fixture* fixture : s.fixtures)
            QCOMPARE(s.bytesOf(fixture->node(0)), kBlue);
    }
}

void TestParticleSparkle::scriptedSparklePickChangesOnlyThatNode()
{
    ShowFrame s(8);
    // Four nodes at a quarter: one pick, of the third node, without delay.
    auto made = ScriptedRandom::make({500, 0, 0}, 0);
    setRandom(s.effect, std::move(made.first));
    s.show->paintSimulation(nullptr, 10, false); // 11 steps: well into its life
    // Exactly one pick was made, and no further sparkle drew from the source while the steps were
    // caught up.
    QCOMPARE(made.second->draws, 3);
    // The pick is an index into the group's covered nodes, so the node is looked up there and not
    // by the order of the fixtures.
    Node* picked = s.group->coveredNodes().at(2)->getNode();
    for (Fixture* fixture : s.fixtures) {
        Node* node = fixture->node(0);
        if (node == picked)
            QVERIFY(s.bytesOf(node) != kBlue);
        else
            QCOMPARE(s.bytesOf(node), kBlue);
    }
}

LP_TEST_MAIN(TestParticleSparkle)
#include "tst_particlesparkle.moc"
