#include "support/showtestbed.h"
#include "support/testmain.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "project/fixture.h"
#include "project/node.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QPainter>
#include <QTest>

// One frame of a show into node colours and the project's port buffers.
class TestShowRendering : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void upperRowWins();
    void translucentColourMixesWithBelow();
    void switchedOffRowSkippedUnlessForced();
    void buffersClearedEveryFrame();
    void nullPainterGivesSameBytes();
    void emptyShowAsksNoRepaint();
    void nodesComingAndGoingBetweenFrames();

private:
    // A fixture of one 8-bit RGB node whose top-left corner is at (x, y), patched.
    Node* place(double x, double y);
    QByteArray bytesOf(Node* node) const;

    ShowTestBed* m_bed = nullptr;
    QHash<Node*, Fixture*> m_fixtures;
    Show* m_show = nullptr;
    Node* m_shared = nullptr;
    Node* m_aOnly = nullptr;
    TestEffect* m_red = nullptr;
    TestEffect* m_blue = nullptr;
};

void TestShowRendering::init()
{
    m_bed = new ShowTestBed;
    ControllerModel::Instance()->createFakeController();
    m_shared = place(40, 40);
    m_aOnly = place(240, 40);
    m_bed->group("A", 0, 0, 300, 100); // both nodes
    m_bed->group("B", 0, 0, 100, 100); // the shared node
    m_show = m_bed->show();            // rows B, A, then five without group
    ShowModel::Instance()->setShowActive(m_show->uid());
    m_red = ShowTestBed::place(m_show, 0, 0, 100);
    m_red->hookColor = ZqColor(Qt::red);
    m_blue = ShowTestBed::place(m_show, 1, 0, 100);
    m_blue->hookColor = ZqColor(Qt::blue);
}

void TestShowRendering::cleanup()
{
    delete m_bed;
    m_bed = nullptr;
}

Node* TestShowRendering::place(double x, double y)
{
    Fixture* fixture = m_bed->patchedFixture(x, y);
    Node* node = fixture->node(0);
    m_fixtures.insert(node, fixture);
    return node;
}

QByteArray TestShowRendering::bytesOf(Node* node) const
{
    Fixture* fixture = m_fixtures.value(node);
    for (PowerSupplyPort* port : Fixture::projectSupplyPorts()) {
        if (port->uid() == fixture->portUid())
            return QByteArray(reinterpret_cast<const char*>(port->buffer()) + fixture->nodeAddress(0), 3);
    }
    return {};
}

void TestShowRendering::upperRowWins()
{
    m_show->paintSimulation(nullptr, 10, false);
    QCOMPARE(bytesOf(m_shared), QByteArray("\xff\x00\x00", 3));
    QCOMPARE(bytesOf(m_aOnly), QByteArray("\x00\x00\xff", 3));
    QCOMPARE(m_shared->currentColor().getQColor(), QColor(Qt::red));
}

void TestShowRendering::translucentColourMixesWithBelow()
{
    QColor halfGreen(0, 255, 0);
    halfGreen.setAlphaF(0.5);
    m_red->hookColor = ZqColor(halfGreen);
    m_show->paintSimulation(nullptr, 10, false);
    const QColor mixed = m_shared->currentColor().getQColor();
    QCOMPARE(mixed.alpha(), 255);
    // Both colours show: the upper one no longer replaces what lies beneath.
    QVERIFY(mixed.green() > 64 && mixed.green() < 255);
    QVERIFY(mixed.blue() > 32 && mixed.blue() < 255);
    QCOMPARE(mixed.red(), 0);
    const QByteArray bytes = bytesOf(m_shared);
    QVERIFY(bytes.at(1) != 0 && bytes.at(2) != 0 && bytes.at(0) == 0);
}

void TestShowRendering::switchedOffRowSkippedUnlessForced()
{
    m_show->showGroupAtRow(0)->toggleSimulate();
    m_show->setPlayheadLocation(10, -1);
    m_show->paintSimulationAtPlayhead(nullptr);
    QCOMPARE(bytesOf(m_shared), QByteArray("\x00\x00\xff", 3));
    m_show->paintSimulation(nullptr, 10, true);
    QCOMPARE(bytesOf(m_shared), QByteArray("\xff\x00\x00", 3));
}

void TestShowRendering::buffersClearedEveryFrame()
{
    m_show->paintSimulation(nullptr, 10, false);
    QVERIFY(bytesOf(m_aOnly) != QByteArray(3, '\0'));
    m_show->paintSimulation(nullptr, 500, false); // no effect there: a black frame
    QCOMPARE(bytesOf(m_shared), QByteArray(3, '\0'));
    QCOMPARE(bytesOf(m_aOnly), QByteArray(3, '\0'));
    QCOMPARE(m_shared->currentColor().getQColor(), QColor(Qt::black));
}

void TestShowRendering::nullPainterGivesSameBytes()
{
    m_show->paintSimulation(nullptr, 10, true);
    const QByteArray shared = bytesOf(m_shared), aOnly = bytesOf(m_aOnly);
    QImage image(400, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    m_show->paintSimulation(&painter, 10, true);
    QCOMPARE(bytesOf(m_shared), shared);
    QCOMPARE(bytesOf(m_aOnly), aOnly);
}

void TestShowRendering::emptyShowAsksNoRepaint()
{
    Show* other = ShowModel::Instance()->createNewShow();
    ShowTestBed::place(other, 3, 0, 10); // a row without group: length 0
    QCOMPARE(other->showLengthInFrames(true), qint64(0));
    other->simulateShowAtPlayhead(); // asks nothing of the map
    QCOMPARE(m_show->showLengthInFrames(true), qint64(100));
}

LP_TEST_MAIN(TestShowRendering)
// Every frame starts each node on the map from black, however the map
// changed since the last one; a node off the map keeps its colour.
void TestShowRendering::nodesComingAndGoingBetweenFrames()
{
    FixtureLayer* layer = m_bed->map.fixtureLayer();
    m_show->paintSimulation(nullptr, 10, false);
    QCOMPARE(bytesOf(m_aOnly), QByteArray("\x00\x00\xff", 3));

    // Placed after a frame, outside every group, holding a colour of its own.
    Node* added = place(500, 40);
    added->paint(nullptr, ZqColor(Qt::green));
    // Never on the map.
    auto* loose = new Fixture(layer, *layer, -1, "RectangularFixture", 0);
    auto* looseNode = new Node(m_bed->map, loose, 0, 0, 0, 10, 10, Node::Rectangle);
    loose->addNode(*looseNode);
    looseNode->paint(nullptr, ZqColor(Qt::green));
    // Taken off the map, then brought back.
    Fixture* aOnly = m_fixtures.value(m_aOnly);
    QVERIFY(layer->createDeleteFixtureCommand(nullptr, aOnly)->execute());

    m_show->paintSimulation(nullptr, 10, false);
    QCOMPARE(added->currentColor().getQColor(), QColor(Qt::black));
    QCOMPARE(added->displayColor(), QColor(Qt::black));
    QCOMPARE(bytesOf(added), QByteArray(3, '\0'));
    QCOMPARE(looseNode->currentColor().getQColor(), QColor(Qt::green));
    QCOMPARE(m_aOnly->currentColor().getQColor(), QColor(Qt::blue)); // as it left

    UndoManager::Instance()->undo();
    m_show->paintSimulation(nullptr, 500, false); // a black frame
    QCOMPARE(m_aOnly->currentColor().getQColor(), QColor(Qt::black));
    QCOMPARE(bytesOf(m_aOnly), QByteArray(3, '\0'));
    m_show->paintSimulation(nullptr, 10, false);
    QCOMPARE(bytesOf(m_aOnly), QByteArray("\x00\x00\xff", 3));
    QCOMPARE(bytesOf(m_shared), QByteArray("\xff\x00\x00", 3));
    QCOMPARE(looseNode->currentColor().getQColor(), QColor(Qt::green));
}

#include "tst_showrendering.moc"
