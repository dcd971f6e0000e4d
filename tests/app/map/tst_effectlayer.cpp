/*
 * Sends drag, drop and mouse events to a shown map and watches the effect layer's state machine,
 * its painting and the effects of the show. dragEnter, dragMove and drop build their events around
 * the one payload in m_data, and outlinePixels reduces the painting to a count. The tests enter
 * before they drop, which takes the state from active to dragNDrop and back. Where a test needs a
 * special effect or a failure, it replaces the function with which Show creates effects.
 */
#include "support/mapevents.h"
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/signallog.h"
#include "support/testmain.h"

#include "map/effectlayer.h"
#include "map/effectlayersm.h"
#include "shell/preferences.h"
#include "shows/showgroup.h"
#include "undo/command.h"

#include <QApplication>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>

namespace {

// An effect that takes every press on the map and counts it.
class PressTaker : public TestEffect
{
public:
    using TestEffect::TestEffect;
    // Returning true claims the press, so the layer does not offer it to the next effect.
    bool handleMousePress(QMouseEvent*) override
    {
        ++presses;
        return true;
    }
    int presses = 0;
};

// The payload is the type as a 32-bit number in QDataStream's big-endian form: type 3 becomes the
// bytes 00 00 00 03.
QByteArray effectType(qint32 type)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << type;
    return bytes;
}

} // namespace

// The effect page on a shown map: effect types dropped on groups, the dashed
// outline of the group under a drag, presses handed to the editable effect,
// and the page's behaviour while a show plays.
class TestEffectLayer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dropOnGroupAddsToItsRow();
    void failedAddShowsTheError();
    void withoutActiveShowNothingHappens();
    void simulatingPressReachesFirstEditableEffect();

private:
    bool dragEnter(QPoint at);
    void dragMove(QPoint at);
    bool drop(QPoint at);
    // Pixels of the drag outline's colour in the layer's painting.
    int outlinePixels();
    EffectLayer* layer() const { return m_bed->map.effectLayer(); }

    ShowTestBed* m_bed = nullptr;
    QScrollArea* m_area = nullptr;
    // A member, because the events keep just a pointer to the data, which has to outlive them.
    QMimeData m_data;
    Group* m_group = nullptr;
};

void TestEffectLayer::init()
{
    // With this size both (200, 200), inside the group, and (600, 600), outside it, lie on the
    // map.
    Preferences::Instance()->setMapWidth(1000);
    Preferences::Instance()->setMapHeight(800);
    m_bed = new ShowTestBed;
    ShowModel::Instance()->setActiveShow(m_bed->show());
    m_area = MapEvents::show(&m_bed->map);
    QVERIFY(QTest::qWaitForWindowExposed(m_area));
    m_group = m_bed->group("G", 100, 100, 200, 200);
    m_bed->map.setActiveLayer(EffectLayerType);
    // Type 3 comes back as the added effect's typeId and in the text of the error message.
    m_data.setData("data/x-effect-type", effectType(3));
}

void TestEffectLayer::cleanup()
{
    // The layer is left while the map and the show still exist.
    m_bed->map.setActiveLayer(NoLayer);
    m_area->takeWidget(); // the bed owns the map
    delete m_area;
    m_area = nullptr;
    delete m_bed;
    m_bed = nullptr;
}

bool TestEffectLayer::dragEnter(QPoint at)
{
    QDragEnterEvent e(at, Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
    // Starts out refused, so an accepted event can only be the map's doing. drop does the same.
    e.ignore();
    QApplication::sendEvent(&m_bed->map, &e);
    return e.isAccepted();
}

void TestEffectLayer::dragMove(QPoint at)
{
    QDragMoveEvent e(at, Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_bed->map, &e);
}

bool TestEffectLayer::drop(QPoint at)
{
    QDropEvent e(QPointF(at), Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
    e.ignore();
    // event is protected in QWidget but public in QObject, hence the cast. The call is virtual and
    // still runs the map's own handler, without passing through QApplication.
    static_cast<QObject*>(&m_bed->map)->event(&e);
    return e.isAccepted();
}

int TestEffectLayer::outlinePixels()
{
    // This format keeps every pixel opaque, so a pixel can be compared directly with the value
    // from QColor::rgb.
    QImage image(m_bed->map.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Only the layer paints here, on plain white, so nothing else on the map can add to the count.
    layer()->paintLayer(painter);
    painter.end();
    // Just exact matches count, not blended edge pixels, so the tests ask for none or some and not
    // for a number.
    const QRgb outline = QColor(Qt::green).darker(135).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += line[x] == outline;
    }
    return count;
}

void TestEffectLayer::dropOnGroupAddsToItsRow()
{
    Show* show = m_bed->show();
    // Away from the group: taken, but no outline and nothing added.
    QVERIFY(dragEnter({600, 600}));
    QCOMPARE(layer()->stateMachine()->stateName(), QString("dragNDrop"));
    QCOMPARE(outlinePixels(), 0);
    dragMove({200, 200});
    QVERIFY(outlinePixels() > 0);
    dragMove({600, 600});
    QCOMPARE(outlinePixels(), 0);
    drop({600, 600});
    QCOMPARE(layer()->stateMachine()->stateName(), QString("active"));
    QVERIFY(show->listEffects().isEmpty());

    QVERIFY(dragEnter({200, 200}));
    QVERIFY(drop({200, 200}));
    QCOMPARE(show->listEffects().size(), 1);
    Effect* added = show->listEffects().first();
    QCOMPARE(added->duration(), qint64(200));
    // Nobody gave the group a row in the show beforehand; the drop has made one.
    QCOMPARE(show->showGroupAtRow(added->row())->groupUid(), m_group->uid());
    QCOMPARE(added->property("typeId").toInt(), 3);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Add Effect"));

    // Other drag data is refused at the door.
    QMimeData other;
    // The payload is built the same way, so it is the format name that gets the drag refused.
    other.setData("data/x-group-type", effectType(0));
    QDragEnterEvent refused(QPoint(200, 200), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    refused.ignore();
    QApplication::sendEvent(&m_bed->map, &refused);
    QVERIFY(!refused.isAccepted());
    QCOMPARE(layer()->stateMachine()->stateName(), QString("active"));
}

void TestEffectLayer::failedAddShowsTheError()
{
    ScriptedPrompts prompts;
    // A creator that returns nothing makes the add fail. The drop is still accepted, and the error
    // goes to the user.
    Show::setEffectCreator([](QObject*, IPanAndScale*, int, bool) -> Effect* { return nullptr; });
    QVERIFY(dragEnter({200, 200}));
    QVERIFY(drop({200, 200}));
    QCOMPARE(prompts.calls.size(), 1);
    QCOMPARE(prompts.lastCall().title, QString("Add Effect Error"));
    QCOMPARE(prompts.lastCall().text, QString("Failed to add effect\nFailed to create effect (type = 3)"));
    QCOMPARE(prompts.lastCall().request.icon, QMessageBox::Warning);
    QVERIFY(m_bed->show()->listEffects().isEmpty());
}

void TestEffectLayer::withoutActiveShowNothingHappens()
{
    ScriptedPrompts prompts;
    // The drag is still accepted without an active show; the drop and the press then pass without
    // a message, an effect or an undo step.
    ShowModel::Instance()->setActiveShow(nullptr);
    UndoManager::Instance()->clear();
    QVERIFY(dragEnter({200, 200}));
    drop({200, 200});
    MapEvents::press(&m_bed->map, {200, 200});
    MapEvents::release(&m_bed->map, {200, 200});
    QVERIFY(prompts.calls.isEmpty());
    QVERIFY(m_bed->show()->listEffects().isEmpty());
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestEffectLayer::simulatingPressReachesFirstEditableEffect()
{
    // The casts to PressTaker below rely on this creator making every effect of the test.
    Show::setEffectCreator([](QObject* parent, IPanAndScale* pan, int, bool) -> Effect* {
        auto* e = new PressTaker(parent, pan);
        e->setEffectTypeName(QStringLiteral("Fixed Color Effect"));
        return e;
    });
    Show* show = m_bed->show();
    QVERIFY(show->prependShowGroup(m_group->uid()));
    auto* first = static_cast<PressTaker*>(ShowTestBed::place(show, 0, 0, 100));
    // Starts at 200, after the 100 frames of the first, so the two do not overlap on row 0.
    auto* second = static_cast<PressTaker*>(ShowTestBed::place(show, 0, 200, 100));
    first->setEditable(true);
    second->setEditable(true);
    // The order of this list settles which of the two editable effects counts as the first.
    QCOMPARE(show->listEffects(), QList<Effect*>({first, second}));

    layer()->setSimulating(true);
    QCOMPARE(layer()->stateMachine()->stateName(), QString("simulating"));
    MapEvents::press(&m_bed->map, {150, 150});
    QCOMPARE(first->presses, 1);
    QCOMPARE(second->presses, 0);

    // Leaving the page while simulating goes straight to inactive.
    SignalLog log(layer()->stateMachine());
    m_bed->map.setActiveLayer(GroupLayerType);
    QCOMPARE(layer()->stateMachine()->stateName(), QString("inactive"));
    // The log was attached after simulating began, so it holds just the signals of leaving: a
    // single one, with no stop at active in between.
    QCOMPARE(log.names, QStringList({"deactivateLayer"}));
}

LP_TEST_MAIN(TestEffectLayer)
#include "tst_effectlayer.moc"
