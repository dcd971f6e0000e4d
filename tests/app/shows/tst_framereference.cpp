#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showmodel.h"
#include "undo/undomanager.h"

#include <QFile>
#include <QSaveFile>
#include <QTest>

// Two hundred frames of a show that uses every effect kind there is, over
// fixtures of every node layout, IO mode family and curve, rendered into the
// project's port buffers. The bytes, and the colour every node shows on the
// map, must stay exactly those of the stored reference: the frame path may be
// made faster, never different.
//
// To make the reference anew (only when the output is meant to change), run
// the test with LP_WRITE_FRAME_REFERENCE set to the file to write.
class TestFrameReference : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void framesMatchTheReference();

private:
    struct FixtureSpec
    {
        double x, y;
        int nodeType;
        ColorUtils::HuelockProfileID profile;
        ColorUtils::IOModeID ioMode;
        int huelock;
        int curve;
        int onBoardCurve;
        double rotation;
        bool patched;
    };
    void addFixture(const FixtureSpec& spec);
    Group* addGroup(const QString& name, double x, double y, double w, double h);
    Effect* addEffect(int row, int type, qint64 start, qint64 duration);
    QByteArray renderFrames();

    MapWidget* m_map = nullptr;
    QList<Fixture*> m_fixtures;
    Show* m_show = nullptr;
};

namespace {
constexpr int kFrames = 200;
constexpr int kNodesPerFixture = 8;

QString yxyColour(double x, double y, double Y)
{
    return ZqColor::fromxyY(x, y, Y).aName();
}

QString rgbwColour(int r, int g, int b, int w)
{
    return ZqColor::fromNChannel8({255, r, g, b, w}, ColorUtils::RGBW, ColorUtils::TESMOR_MV4_RGBW, false).aName();
}

void appendWord(QByteArray& out, quint32 w)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((w >> shift) & 0xFF));
}
} // namespace

void TestFrameReference::initTestCase()
{
    using C = ColorUtils;
    UndoManager::Instance()->clear();
    GroupListModel::Instance()->clear();
    ControllerModel::Instance()->createFakeController();
    m_map = new MapWidget;
    ShowModel::setMapWidget(m_map);
    ShowModel::Instance()->createDefaultConfiguration();
    Show::setEffectCreator(nullptr); // the real effect classes

    // Every node layout, pass-through and matched modes, the three curves and
    // the onboard pre-compensations, a turned fixture, a fixture without port
    // and one whose onboard curve is unknown (its matched bytes stay as they were).
    const FixtureSpec specs[] = {
        {20, 20, 0, C::GENERIC_RGB, C::IO_RGB, 1, 0, 1, 0, true},
        {200, 20, 0, C::GENERIC_RGB, C::IO_RGB, 1, 1, 1, 30, true},
        {380, 20, 1, C::GENERIC_RGB, C::IO_RGB, 0, 2, 1, 0, true},
        {20, 80, 9, C::TESMOR_MV4_RGBW, C::IO_RGBW, 0, 0, 1, 0, true},
        {200, 80, 2, C::FENROW_FLARE_ZRT, C::IO_RGBAW, 0, 1, 2, 0, true},
        {380, 80, 10, C::TESMOR_MV4_RGBA, C::IO_RGB_TO_RGBA, 1, 0, 1, 0, true},
        {20, 140, 5, C::SINGLE_CHANNEL, C::IO_SINGLE_CHANNEL, 0, 0, 1, 0, true},
        {200, 140, 8, C::SINGLE_CHANNEL, C::IO_SINGLE_CHANNEL, 0, 1, 1, 0, true},
        {380, 140, 7, C::SPECTRANE_CIRREL, C::IO_RGBWW, 0, 0, 1, 0, true},
        {20, 200, 4, C::TESMOR_MV4_RGBW, C::IO_RGB_TO_RGBW, 1, 2, 0, 0, true},
        {200, 200, 9, C::FLARE_SPECTRANE_GEN4, C::IO_SPECTRANE, 1, 0, 1, 0, true},
        {380, 200, 4, C::SPAN_4CH_RGBW, C::IO_SPAN_RGBW, 0, 0, 1, 0, true},
        {20, 260, 0, C::UMBRISK_RGB_CLASS, C::IO_RGB, 1, 0, -1, 0, true},
        {200, 260, 0, C::GENERIC_RGB, C::IO_RGB, 1, 0, 1, 0, false},
        {380, 260, 11, C::SPAN_4CH_RGBA, C::IO_SPAN_RGB_TO_RGBA, 0, 1, 2, 0, true},
        {560, 20, 1, C::TESMOR_MV4_RGBA, C::IO_RGB_TO_RGBA, 1, 1, 2, 90, true},
    };
    for (const FixtureSpec& spec : specs)
        addFixture(spec);

    // Rows are made on top of each other: the group made last has row 0.
    addGroup(QStringLiteral("All 2"), 0, 0, 700, 320);
    addGroup(QStringLiteral("Right"), 190, 0, 510, 320);
    addGroup(QStringLiteral("Left 2"), 0, 0, 180, 320);
    addGroup(QStringLiteral("Nothing"), 900, 900, 50, 50);
    addGroup(QStringLiteral("Left"), 0, 0, 180, 320);
    addGroup(QStringLiteral("Top"), 0, 0, 700, 60);
    addGroup(QStringLiteral("All"), 0, 0, 700, 320);
    addGroup(QStringLiteral("Band"), 0, 70, 700, 90);
    m_show = ShowModel::Instance()->listShows().value(0);
    QVERIFY(m_show);
    ShowModel::Instance()->setShowActive(m_show->uid());
    QCOMPARE(m_show->showGroupAtRow(0)->group()->name(), QStringLiteral("Band"));
    QCOMPARE(m_show->showGroupAtRow(7)->group()->name(), QStringLiteral("All 2"));

    PaletteLibrary* palettes = PaletteLibrary::Instance();

    // Row 0: the constant modifier, then the threshold ("green screen") modifier.
    addEffect(0, 16, 0, 100);
    Effect* threshold = addEffect(0, 25, 100, 100);
    threshold->setProperty("min", 0.2f);
    threshold->setProperty("max", 0.7f);
    // Row 1: the wave, then the fade in/out modifier.
    Effect* wave = addEffect(1, 22, 20, 100);
    wave->setProperty("repeatWave", 2.5f);
    addEffect(1, 24, 120, 80);
    // Row 2: Perlin noise on the brightness.
    Effect* perlin = addEffect(2, 17, 0, 200);
    perlin->setProperty("seed", 7);
    perlin->setProperty("mode", 2);
    // Row 3: the RGB range modifier.
    Effect* range = addEffect(3, 26, 50, 100);
    range->setProperty("minRed", 40u);
    range->setProperty("maxGreen", 200u);
    // Row 4: a fixed colour on a group that covers no node.
    addEffect(4, 0, 0, 200)->setProperty("baseColor", QStringLiteral("#ff00ff"));
    // Row 5: a colour wash through RGB, Yxy and n-channel colours, then a cross fade.
    Effect* wash = addEffect(5, 4, 0, 100);
    wash->setProperty("palette", palettes->createPalette({QStringLiteral("#ff0000"), yxyColour(0.3, 0.6, 0.8),
                                                          QStringLiteral("#0000ff"), rgbwColour(10, 200, 30, 90)}));
    wash->setFadeIn(20);
    wash->setFadeInColor(QStringLiteral("#000000"));
    wash->setFadeOut(15);
    wash->setFadeOutColor(QStringLiteral("#ffffff"));
    wash->setEffectRepeat(2);
    Effect* cross = addEffect(5, 1, 100, 100);
    cross->setProperty("palette", palettes->createPalette({QStringLiteral("#00ff80"), yxyColour(0.15, 0.06, 0.4)}));
    // Row 6: a white wash, then random colours.
    addEffect(6, 27, 0, 80);
    Effect* random = addEffect(6, 11, 80, 120);
    random->setProperty("seed", 1234);
    random->setProperty("fadeTime", quint64(10));
    random->setProperty("baseColor", QStringLiteral("#ff8000"));
    random->setEffectRepeat(5);
    // Row 7: a fixed colour inside fades, then a strobe.
    Effect* fixed = addEffect(7, 0, 0, 60);
    fixed->setProperty("baseColor", QStringLiteral("#336699"));
    fixed->setFadeIn(15);
    fixed->setFadeInColor(QStringLiteral("#ff0000"));
    fixed->setFadeOut(10);
    fixed->setFadeOutColor(QStringLiteral("#00ff00"));
    Effect* strobe = addEffect(7, 12, 60, 140);
    strobe->setProperty("baseColor", QStringLiteral("#ffffff"));
    strobe->setProperty("backgroundColor", QStringLiteral("#200040"));
    strobe->setProperty("onTime", quint64(3));
    strobe->setProperty("offset", quint64(5));
    strobe->setEffectRepeat(12);
}

void TestFrameReference::cleanupTestCase()
{
    UndoManager::Instance()->clear();
    ShowModel::Instance()->clear();
    ShowModel::Instance()->deleteUnusedShows();
    ShowModel::setMapWidget(nullptr);
    GroupListModel::Instance()->clear();
    m_map->fixtureLayer()->clear();
    delete m_map;
}

void TestFrameReference::addFixture(const FixtureSpec& spec)
{
    FixtureLayer* layer = m_map->fixtureLayer();
    auto* fixture = new Fixture(layer, *layer, -1, "RectangularFixture", spec.nodeType);
    fixture->setHuelockProfileID(spec.profile);
    QVERIFY(fixture->setIOModeID(spec.ioMode));
    fixture->setHueLockEnabled(spec.huelock);
    fixture->setCurveType(spec.curve);
    fixture->setOnBoardCurveType(spec.onBoardCurve);
    for (int n = 0; n < kNodesPerFixture; ++n)
        fixture->addNode(*new Node(*m_map, fixture, 0, n * 12.0, (n % 2) * 6.0, 10, 10, Node::Rectangle));
    fixture->setLocation(spec.x, spec.y);
    fixture->setRotation(spec.rotation);
    layer->addFixture(fixture);
    if (spec.patched)
        QVERIFY(ControllerModel::Instance()->insertFixture(fixture));
    m_fixtures.append(fixture);
}

Group* TestFrameReference::addGroup(const QString& name, double x, double y, double w, double h)
{
    Group* g = GroupListModel::Instance()->addNewGroup(*m_map, name);
    g->setX(x);
    g->setY(y);
    g->setWidth(w);
    g->setHeight(h);
    return g;
}

Effect* TestFrameReference::addEffect(int row, int type, qint64 start, qint64 duration)
{
    Effect* e = m_show->addEffect(type, start, duration, row, true, false);
    if (!e)
        qFatal("no effect of type %d", type);
    return e;
}

// Per frame: every project port's size and bytes in tree order, then the
// colour every node shows on the map, fixture by fixture.
QByteArray TestFrameReference::renderFrames()
{
    QByteArray out;
    for (qint64 frame = 0; frame < kFrames; ++frame) {
        m_show->paintSimulation(nullptr, frame, true);
        for (PowerSupplyPort* port : Fixture::projectSupplyPorts()) {
            appendWord(out, port->bufferSize());
            out.append(reinterpret_cast<const char*>(port->buffer()), int(port->bufferSize()));
        }
        for (Fixture* f : std::as_const(m_fixtures)) {
            for (Node* n : f->nodes())
                appendWord(out, n->displayColor().rgba());
        }
    }
    return out;
}

void TestFrameReference::framesMatchTheReference()
{
    const QByteArray frames = renderFrames();
    // Something must light up, or the comparison proves nothing.
    QVERIFY(frames.count(char(0)) < frames.size() * 3 / 4);

    const QString writeTo = qEnvironmentVariable("LP_WRITE_FRAME_REFERENCE");
    if (!writeTo.isEmpty()) {
        QSaveFile file(writeTo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(qCompress(frames, 9));
        QVERIFY(file.commit());
        QSKIP("reference written");
    }

    QFile file(QStringLiteral(LP_TEST_DATA_DIR "/framereference.bin"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray reference = qUncompress(file.readAll());
    QCOMPARE(frames.size(), reference.size());
    const int frameSize = reference.size() / kFrames;
    for (int i = 0; i < reference.size(); ++i) {
        if (frames.at(i) != reference.at(i)) {
            QFAIL(qPrintable(QStringLiteral("frame %1 differs at byte %2: %3, the reference has %4")
                                 .arg(i / frameSize)
                                 .arg(i % frameSize)
                                 .arg(uchar(frames.at(i)))
                                 .arg(uchar(reference.at(i)))));
        }
    }
}

LP_TEST_MAIN(TestFrameReference)
#include "tst_framereference.moc"
