/*
 * Tests the trigger and alarm slot lists through real list views, with the project's slots on the
 * left-hand models and the player's on the right-hand ones. Mouse, key and drag events go in at a
 * view. The results are read back from the shared triggers() and alarms() models and from the undo
 * stack. Those singletons outlive a test, so init() resets them and cleanup() empties them again.
 * Row looks are checked by comparing painted pixels, and moves by comparing slot contents before
 * and after.
 */
#include "support/fakeclock.h"
#include "support/namedcontroller.h"
#include "support/savedproject.h"
#include "support/slotmodels.h"
#include "support/testmain.h"

#include "config/alarmitemeditwidget.h"
#include "config/configitemeditwidget.h"
#include "config/controlleralarmsview.h"
#include "config/controllertriggersview.h"
#include "config/defaulttriggereditwidget.h"
#include "config/projectalarmsview.h"
#include "config/projecttriggersview.h"
#include "controllers/abstractconfigaction.h"
#include "controllers/alarmitem.h"
#include "controllers/alarmlistviewmodels.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configitem.h"
#include "controllers/configtrigger.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/enginealarm.h"
#include "controllers/triggerlistviewmodels.h"
#include "map/mapwidget.h"
#include "project/project.h"
#include "shows/showmodel.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcommon/apppaths.h"
#include "zqcommon/timer.h"

#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>


#include <memory>

namespace {
UndoManager* undo()
{
    return UndoManager::Instance();
}

// The lists pass a change of their slots to the views a moment later, as one
// reset; one still pending when a row's dialog opens would close it.
void settleLists()
{
    // The timers are direct children of each model, so they are found by type without access to
    // the model's internals. QTRY_VERIFY runs the event loop while it waits, which lets them fire.
    // On a timeout it records a failure and returns from this helper only, not from the test that
    // called it.
    for (QObject* model : {static_cast<QObject*>(triggers()), static_cast<QObject*>(alarms())}) {
        const auto timers = model->findChildren<ZqCommonUtils::Timer*>(Qt::FindDirectChildrenOnly);
        for (ZqCommonUtils::Timer* timer : timers)
            QTRY_VERIFY(!timer->isActive());
    }
}

// Blank means that nothing was painted. Unknown means that something was painted which matches no
// look of the item, or for which there is no item to compare with.
enum Look { Blank, Normal, Question, Difference, Unknown };

// What a delegate painted into a row, told apart by painting the row's slot
// in each look into an image of the same size.
template <typename Item>
Look lookOf(QAbstractItemDelegate* delegate, const QModelIndex& index, const Item* item)
{
    // The reference images are only comparable if they use the same size as the row, because the
    // looks are told apart by exact pixel equality.
    const QSize size(600, 40);
    auto painted = [&](auto paint) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size));
        // Painting has to be finished before the image is handed back, since the painter still
        // works on it until then.
        painter.end();
        return image;
    };
    // The style option carries nothing but the rectangle, so the row is painted without a selected
    // or focused state.
    const QImage row = painted([&](QPainter* painter, const QRect& rect) {
        QStyleOptionViewItem option;
        option.rect = rect;
        delegate->paint(painter, option, index);
    });
    // The comparisons run in a fixed order and the first match wins. A look that paints the same
    // pixels as an earlier one is reported as the earlier one: an alarm whose question look equals
    // its normal look comes back as Normal.
    if (row == painted([](QPainter*, const QRect&) {}))
        return Blank;
    // Callers pass null for a player row that has no item behind it. Such a row is expected to be
    // Blank, so pixels found here cannot be named.
    if (!item)
        return Unknown;
    if (row == painted([&](QPainter* painter, const QRect& rect) { item->paintNormal(painter, rect, false); }))
        return Normal;
    if (row == painted([&](QPainter* painter, const QRect& rect) { item->paintQuestion(painter, rect, false); }))
        return Question;
    if (row == painted([&](QPainter* painter, const QRect& rect) { item->paintDifference(painter, rect, false); }))
        return Difference;
    return Unknown;
}

// The drag data a list view makes of rows: the standard item-model format,
// built by the model the rows come from.
QMimeData* dragOf(QAbstractItemModel* model, const QList<int>& rows)
{
    QModelIndexList indexes;
    for (int row : rows)
        indexes << model->index(row, 0);
    // The caller takes ownership of the returned data.
    return model->mimeData(indexes);
}

// Drags the data over a row of the view, in its middle or at its top edge,
// and drops it there: the events a drag delivers, in their order. Returns
// whether the move was allowed there and whether the drop was taken.
QPair<bool, bool> dropOnView(QAbstractItemView& view, QMimeData* data, int row, bool between = false)
{
    const QModelIndex target = view.model()->index(row, 0);
    // A rectangle is only useful for a drop if it lies inside the viewport. Row 255 starts far
    // below the visible part of a 300 pixel high view, so it is scrolled in before its position is
    // read.
    view.scrollTo(target);
    const QRect rect = view.visualRect(target);
    // Qt's item views take a point on the edge of a row as a drop above it, and the centre as a
    // drop on the row itself.
    const QPoint at = between ? QPoint(rect.center().x(), rect.top()) : rect.center();
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    // The events go to the viewport, from where the scroll area passes them to the view's drag
    // handlers. All three carry the same data and position, so the move and the drop are judged on
    // the same terms.
    QApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    return {move.isAccepted(), drop.isAccepted()};
}

// What each project slot holds besides its number.
QList<const QObject*> triggerContents()
{
    // Two pointers are stored per slot: the trigger of slot n is at 2 * n and its action at 2 * n
    // + 1. Comparing pointers shows that the objects themselves moved, which a comparison of
    // equal-looking values would not.
    QList<const QObject*> contents;
    for (const ConfigItem* item : triggers()->itemList())
        contents << item->trigger() << item->action();
    return contents;
}

// Alarms are compared by the bytes of their engine record, one entry per slot, so here two slots
// with equal settings count as the same contents.
QList<QByteArray> alarmContents()
{
    QList<QByteArray> contents;
    for (const AlarmItem* item : alarms()->itemList()) {
        engine_alarmEx record;
        item->fillEngineAlarm(record);
        contents << record.toByteArray();
    }
    return contents;
}

// Gives each alarm slot a record of its own, so moves can be followed.
void markAlarms()
{
    for (AlarmItem* item : alarms()->itemList()) {
        engine_alarmEx record;
        record.days = 2;
        // The minute field alone keeps the records apart, because the hour repeats after 24 slots.
        // Slot 6 gets hour 6 and minute 6, slot 30 gets hour 30 % 24 = 6 and minute 30.
        record.timeHr = quint8(item->num() % 24);
        record.timeMin = quint8(item->num());
        item->setEngineAlarm(record);
    }
}

void flushDeletes()
{
    // processEvents() leaves objects passed to deleteLater() alive when no event loop is running
    // around it, so their deletion is delivered explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// Qt Test calls init() and cleanup() around each test function and around each row of its data, so
// no row sees the slots, player items or undo steps of the one before.
class TestTriggerAlarmLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No preset colours beside the program.
        ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
    }

    // The undo stack is cleared last, after the slots are reset, because the tests compare its
    // count with exactly 0 or 1.
    void init()
    {
        m_controller = std::make_unique<NamedController>(QStringLiteral("Ostrel3 Controller"));
        triggers()->resetItems();
        alarms()->resetItems();
        undo()->clear();
    }

    void cleanup()
    {
        // The order matters. The player lists are emptied before the items they point to are
        // deleted, and the undo stack and pending deletions go before the controller does. Waiting
        // for the lists at the end keeps a delayed reset from reaching the next test.
        triggers()->setControllerConnected(true);
        triggers()->clearControllerItemList();
        triggers()->setControllerConnected(false);
        alarms()->setControllerConnected(true);
        alarms()->clearControllerItemList();
        alarms()->setControllerConnected(false);
        qDeleteAll(m_playerSlots);
        m_playerSlots.clear();
        m_playerAlarms.clear();
        undo()->clear();
        flushDeletes();
        m_controller.reset();
        settleLists();
    }

    void rowsAndFlags()
    {
        // The player lists have their full row count even with no player items added: rows without
        // an item are still there and are painted blank.
        QCOMPARE(triggers()->lhs()->rowCount(), 256);
        QCOMPARE(triggers()->rhs()->rowCount(), 256);
        QCOMPARE(alarms()->rhs()->rowCount(), 64);
        // 0x2f is selectable, editable, drag enabled, drop enabled and enabled (1 + 2 + 4 + 8 +
        // 32).
        QCOMPARE(int(triggers()->lhs()->flags(triggers()->lhs()->index(3))), 0x2f);
        QCOMPARE(int(alarms()->lhs()->flags(alarms()->lhs()->index(3))), 0x2f);
        // 0x27 is the same set without drop enabled (8), so player rows can be dragged but nothing
        // can be dropped on them.
        QCOMPARE(int(triggers()->rhs()->flags(triggers()->rhs()->index(3))), 0x27);
        QCOMPARE(int(alarms()->rhs()->flags(alarms()->rhs()->index(60))), 0x27);
        // The invalid index stands for the parent of the rows. Qt's item views ask it when a drop
        // falls between two rows, and without the drop flag such a drop is refused.
        QCOMPARE(int(triggers()->lhs()->flags(QModelIndex())), int(Qt::ItemIsEnabled));
        QCOMPARE(triggers()->lhs()->supportedDropActions(), Qt::MoveAction);
        QCOMPARE(alarms()->lhs()->supportedDragActions(), Qt::MoveAction);
        // The models offer no display text and take no value through setData(): the delegate
        // paints the slots, and edits reach them through its dialogs.
        QVERIFY(!triggers()->lhs()->data(triggers()->lhs()->index(3), Qt::DisplayRole).isValid());
        QVERIFY(!triggers()->lhs()->setData(triggers()->lhs()->index(3), "x"));
    }

    // Unconnected every row looks normal; connected, project rows compare
    // with the player's slot of their number, player rows with the project
    // row beside them.
    void triggerLooks()
    {
        // Player rows follow the order of adding, not the trigger numbers: rows 0, 1 and 2 hold
        // triggers 0, 5 and 9. The first two equal the untouched project slots.
        for (int number : {0, 5, 9}) // the player's 9 plays another action
            addPlayerTrigger(number, number == 9 ? AbstractConfigAction::Fixed : AbstractConfigAction::NoShow);
        QAbstractItemDelegate* project = triggers()->lhsItemDelegate();
        QAbstractItemDelegate* player = triggers()->rhsItemDelegate();
        auto projectLook = [&](int row) {
            return lookOf(project, triggers()->lhs()->index(row), triggers()->itemList().at(row));
        };
        // value() gives null for a row past the last player item where at() would assert. Project
        // rows are in range by construction, so projectLook can use at().
        auto playerLook = [&](int row) {
            return lookOf(player, triggers()->rhs()->index(row), triggers()->controllerItems().value(row));
        };

        // Only player rows 0 to 2 have an item, so the project rows 0, 5, 9 and 12 are paired with
        // player rows 0, 2, 2 and 2.
        for (int row : {0, 5, 9, 12}) {
            QCOMPARE(projectLook(row), Normal);
            QCOMPARE(playerLook(qMin(row, 2)), Normal);
        }

        triggers()->setControllerConnected(true);
        // The player has no trigger 12, so there is nothing to compare the project's slot with.
        QCOMPARE(projectLook(12), Question);
        QCOMPARE(projectLook(5), Normal); // the player's trigger 5, equal
        QCOMPARE(projectLook(9), Difference);
        QCOMPARE(triggers()->controllerItems().at(1)->trigNum(), 5);
        QCOMPARE(playerLook(0), Normal);
        // The trigger is unchanged since it matched project row 5 above. It differs here because
        // the player's side compares by row, and project row 1 holds trigger 1.
        QCOMPARE(playerLook(1), Difference); // trigger 5 beside project row 1
        // Three items were added, so row 3 is the first without one.
        QCOMPARE(playerLook(3), Blank);
        QCOMPARE(playerLook(255), Blank);
        QCOMPARE(triggers()->rhs()->rowCount(), 256);
    }

    void alarmLooksAndHeights()
    {
        // This alarm has number 2 but sits in player row 0, which separates comparing by number
        // (the project side) from comparing by row (the player side).
        AlarmItem* player = addPlayerAlarm(2);
        QAbstractItemDelegate* project = alarms()->lhsItemDelegate();
        QAbstractItemDelegate* playerDelegate = alarms()->rhsItemDelegate();
        QCOMPARE(lookOf(project, alarms()->lhs()->index(2), alarms()->itemList().at(2)), Normal);
        alarms()->setControllerConnected(true);
        QCOMPARE(lookOf(project, alarms()->lhs()->index(2), alarms()->itemList().at(2)), Normal);
        // An alarm's question look is its normal look.
        QCOMPARE(lookOf(project, alarms()->lhs()->index(3), alarms()->itemList().at(3)), Normal);
        // The null pointer is cast so that the template can deduce its item type.
        QCOMPARE(lookOf(playerDelegate, alarms()->rhs()->index(1), static_cast<AlarmItem*>(nullptr)), Blank);
        engine_alarmEx record;
        record.days = 2;
        // The item is changed after it was added to the list, and the looks below have to follow
        // without it being added again.
        player->setEngineAlarm(record);
        QCOMPARE(lookOf(project, alarms()->lhs()->index(2), alarms()->itemList().at(2)), Difference);
        // The player's only alarm sits in its row 0, beside project alarm 0.
        QCOMPARE(lookOf(playerDelegate, alarms()->rhs()->index(0), player), Difference);
    }

    void threeLineAlarmSetsItsCounterpartsHeight()
    {
        const QFont appFont = QGuiApplication::font();
        AlarmItem* player = addPlayerAlarm(0);
        engine_alarmEx record;
        record.days = 1;
        record.type = 1;
        record.sunrise = 1;
        record.offsetHr = 10;
        record.startYear = 8;
        record.endYear = 40;
        player->setEngineAlarm(record);
        // A font large enough that the player's alarm wraps to three lines
        // at the lists' width of 993 pixels, while the project's "Off" does not.
        QFont font = appFont;
        int lines = 0;
        // The size at which the text wraps to three lines depends on the fonts installed, so it is
        // searched for in steps of 2 pixels. The search stops at the first size that gives three
        // lines, or at 400.
        for (int pixels = 10; pixels < 400 && lines != 3; pixels += 2) {
            font.setPixelSize(pixels);
            QGuiApplication::setFont(font);
            QFont bold = font;
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            // The wrapped height divided by the line spacing gives the number of lines: 90 pixels
            // at a spacing of 30 make 3.
            lines = metrics.boundingRect(QRect(0, 0, 993, -1), Qt::TextWordWrap, player->renderText()).height() /
                    metrics.lineSpacing();
        }
        QCOMPARE(lines, 3);
        // Both measured afresh in this font.
        player->setEngineAlarm(record);
        AlarmItem* projectAlarm = alarms()->itemList().at(0);
        projectAlarm->setNum(0);
        const QSize tall = player->sizeHint(993);
        // Without this difference the checks below would pass even if each row used only its own
        // height.
        QVERIFY(projectAlarm->sizeHint(993).height() < tall.height());
        QStyleOptionViewItem option;
        // Both delegates have to report the taller of the two alarms, so that the rows stay level
        // across the two lists.
        QCOMPARE(alarms()->lhsItemDelegate()->sizeHint(option, alarms()->lhs()->index(0)).height(), tall.height());
        QCOMPARE(alarms()->rhsItemDelegate()->sizeHint(option, alarms()->rhs()->index(0)).height(), tall.height());
        // A player row without an alarm is as high as the project's beside it.
        QCOMPARE(alarms()->rhsItemDelegate()->sizeHint(option, alarms()->rhs()->index(5)),
                 alarms()->itemList().at(5)->sizeHint(993));
        // The font belongs to the whole application, so the tests that run later need the former
        // one back.
        QGuiApplication::setFont(appFont);
    }

    // The accepted column applies to the drag move and to the drop alike. A landing list pairs
    // with rows by position, so rows {0, 1} with landing {254, 255} means that slot 0's contents
    // end in 254 and slot 1's in 255.
    void reorderThroughTheView_data()
    {
        QTest::addColumn<bool>("alarmList");
        QTest::addColumn<QString>("from"); // "project", "player" or "outside"
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("dropRow");
        QTest::addColumn<bool>("between");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("undoText");   // empty: no undo step
        QTest::addColumn<QList<int>>("landing"); // where each dragged slot's contents end
        QTest::newRow("triggers 0 1 onto the last") << false << "project" << QList<int>{0, 1} << 255 << false << true
                                                    << "Move Project Triggers" << QList<int>{254, 255};
        // Differs from the row above only in the third dragged slot, which is enough for the same
        // target to be refused.
        QTest::newRow("triggers 0 1 2 onto the last")
            << false << "project" << QList<int>{0, 1, 2} << 255 << false << false << "" << QList<int>{};
        QTest::newRow("one trigger up") << false << "project" << QList<int>{7} << 2 << false << true
                                        << "Move Project Trigger" << QList<int>{2};
        QTest::newRow("alarms 0 1 onto the last") << true << "project" << QList<int>{0, 1} << 63 << false << true
                                                  << "Move Project Alarms" << QList<int>{62, 63};
        // The drop is taken, but nothing moves, so no undo step may appear.
        QTest::newRow("a row onto itself")
            << false << "project" << QList<int>{4} << 4 << false << true << "" << QList<int>{4};
        QTest::newRow("between rows") << false << "project" << QList<int>{4} << 8 << true << false << ""
                                      << QList<int>{};
        // Row 1 is not dragged itself but lies between the dragged rows 0 and 3. The alarm row
        // after this one drops on row 2, which is among the dragged ones.
        QTest::newRow("inside the dragged span")
            << false << "project" << QList<int>{0, 2, 3} << 1 << false << false << "" << QList<int>{};
        QTest::newRow("alarms inside the dragged span")
            << true << "project" << QList<int>{0, 2, 3} << 2 << false << false << "" << QList<int>{};
        // The data has the same standard format as a project drag but was built by the player's
        // model, so the project list has to tell the two sources apart.
        QTest::newRow("player trigger rows")
            << false << "player" << QList<int>{0, 1} << 10 << false << false << "" << QList<int>{};
        QTest::newRow("player alarm rows")
            << true << "player" << QList<int>{3} << 10 << false << false << "" << QList<int>{};
        QTest::newRow("rows from outside")
            << false << "outside" << QList<int>{0} << 10 << false << false << "" << QList<int>{};
    }

    // Drops the drag data through the shown project view; undoing an
    // accepted move puts every slot back.
    void reorderThroughTheView()
    {
        QFETCH(bool, alarmList);
        QFETCH(QString, from);
        QFETCH(QList<int>, rows);
        QFETCH(int, dropRow);
        QFETCH(bool, between);
        QFETCH(bool, accepted);
        QFETCH(QString, undoText);
        QFETCH(QList<int>, landing);
        // Alarms are compared by value, so a move would go unnoticed among equal records. Triggers
        // need no marks, since their contents are compared by pointer.
        markAlarms();
        std::unique_ptr<QListView> view;
        if (alarmList)
            view = std::make_unique<ProjectAlarmsView>(nullptr);
        else
            view = std::make_unique<ProjectTriggersView>(nullptr);
        // The cast gives both branches of the conditional a common type, as the alarm and trigger
        // models are different classes.
        SlotListViewModel* project = alarmList ? static_cast<SlotListViewModel*>(alarms()->lhs()) : triggers()->lhs();
        SlotListViewModel* player = alarmList ? static_cast<SlotListViewModel*>(alarms()->rhs()) : triggers()->rhs();
        view->setModel(project);
        view->setItemDelegate(alarmList ? alarms()->lhsItemDelegate() : triggers()->lhsItemDelegate());
        view->resize(400, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));

        std::unique_ptr<QMimeData> data;
        if (from == "outside") {
            // The standard format alone, as another program would offer it.
            QByteArray encoded;
            // The format is a sequence of row, column and role map for each item.
            QDataStream stream(&encoded, QIODevice::WriteOnly);
            for (int row : rows)
                stream << row << 0 << QMap<int, QVariant>();
            data = std::make_unique<QMimeData>();
            data->setData("application/x-qabstractitemmodeldatalist", encoded);
        } else {
            data.reset(dragOf(from == "player" ? player : project, rows));
        }
        // Makes sure that a refused drop is not refused merely for lacking the format.
        QVERIFY(data->hasFormat("application/x-qabstractitemmodeldatalist"));
        const QList<const QObject*> triggersBefore = triggerContents();
        const QList<QByteArray> alarmsBefore = alarmContents();
        // Remembers what each dragged slot held, as bytes for both lists. For triggers this is the
        // action's address, found at 2 * row + 1, so row 7 reads entry 15.
        const QList<QByteArray> dragged = [&] {
            QList<QByteArray> contents;
            for (int row : rows)
                contents << (alarmList ? alarmsBefore.at(row)
                                       : QByteArray::number(quintptr(triggersBefore.at(2 * row + 1))));
            return contents;
        }();

        const QPair<bool, bool> dropped = dropOnView(*view, data.get(), dropRow, between);
        QCOMPARE(dropped.first, accepted); // the drag shows where it may land
        QCOMPARE(dropped.second, accepted);
        QCOMPARE(undo()->undoCount(), undoText.isEmpty() ? 0 : 1);
        // Covers refused drops as well as the accepted drop of a row onto itself: both leave the
        // contents of both lists untouched.
        if (undoText.isEmpty()) {
            QCOMPARE(triggerContents(), triggersBefore);
            QCOMPARE(alarmContents(), alarmsBefore);
            return;
        }
        QCOMPARE(undo()->lastCommand()->description(), undoText);
        for (int i = 0; i < landing.size(); ++i) {
            const QByteArray now = alarmList
                                       ? alarmContents().at(landing.at(i))
                                       : QByteArray::number(quintptr(triggerContents().at(2 * landing.at(i) + 1)));
            QCOMPARE(now, dragged.at(i));
        }
        for (int number = 0; number < (alarmList ? 64 : 256); ++number) {
            const int slotNumber =
                alarmList ? alarms()->itemList().at(number)->num() : triggers()->itemList().at(number)->trigNum();
            QCOMPARE(slotNumber, number); // every slot keeps its number
        }
        // One undo has to restore the whole move, however many slots it shifted. For triggers the
        // same objects must return, as the lists compare pointers.
        undo()->undo();
        QCOMPARE(triggerContents(), triggersBefore);
        QCOMPARE(alarmContents(), alarmsBefore);
    }

    void editingThroughTheView_data()
    {
        QTest::addColumn<bool>("alarmList");
        QTest::addColumn<QString>("ending"); // "ok", "cancel", "close", "escape" or "return in a field"
        QTest::addColumn<bool>("changes");
        QTest::addColumn<bool>("stillOpen");
        for (bool alarmList : {false, true}) {
            const char* list = alarmList ? "alarm " : "trigger ";
            // newRow() copies the name, so the temporary byte array may end with the statement.
            QTest::newRow(QByteArray(list).append("ok")) << alarmList << "ok" << true << false;
            QTest::newRow(QByteArray(list).append("cancel")) << alarmList << "cancel" << false << false;
            QTest::newRow(QByteArray(list).append("close")) << alarmList << "close" << false << false;
            QTest::newRow(QByteArray(list).append("escape")) << alarmList << "escape" << false << false;
        }
        // The alarm dialog takes Return as Ok; the trigger dialog leaves it
        // to its fields, and the edit goes on.
        QTest::newRow("trigger return in a field") << false << "return in a field" << false << true;
        QTest::newRow("alarm return") << true << "return in a field" << true << false;
    }

    // A double click opens the slot's dialog; an accepted dialog is one undo
    // step that replaces the slot, anything else changes nothing.
    void editingThroughTheView()
    {
        QFETCH(bool, alarmList);
        QFETCH(QString, ending);
        QFETCH(bool, changes);
        QFETCH(bool, stillOpen);
        std::unique_ptr<QListView> view;
        if (alarmList)
            view = std::make_unique<ProjectAlarmsView>(nullptr);
        else
            view = std::make_unique<ProjectTriggersView>(nullptr);
        view->setModel(alarmList ? static_cast<QAbstractItemModel*>(alarms()->lhs()) : triggers()->lhs());
        view->setItemDelegate(alarmList ? alarms()->lhsItemDelegate() : triggers()->lhsItemDelegate());
        view->resize(400, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const int row = 3;
        // The uid tells a replaced slot from one edited in place, and the text shows whether the
        // visible settings changed.
        const QString uidBefore =
            alarmList ? alarms()->itemList().at(row)->uid() : triggers()->itemList().at(row)->uid();
        const QString textBefore =
            alarmList ? alarms()->itemList().at(row)->renderText() : triggers()->itemList().at(row)->renderText(false);

        settleLists();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        // The test library sends a double click alone: the click before it first.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        // The view registers its open editor as the row's index widget. The QPointer turns null
        // when the dialog is deleted, which is how the test later sees that the edit has ended.
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(view->indexWidget(view->model()->index(row, 0)));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // -1 marks a dialog that is still open, distinct from 0 for rejected and 1 for accepted.
        QCOMPARE(dialog->result(), -1);

        // An edit the user makes first: everyday for the alarm, a fade for the trigger.
        QWidget* field = nullptr;
        if (alarmList) {
            auto* alarmDialog = qobject_cast<AlarmItemEditWidget*>(dialog.data());
            QVERIFY(alarmDialog);
            QComboBox* type = alarmDialog->form().m_alarmType;
            type->setFocus();
            QTest::keyClick(type, Qt::Key_Down);
            QTest::keyClick(type, Qt::Key_Down);
            field = type;
        } else {
            auto* triggerDialog = qobject_cast<ConfigItemEditWidget*>(dialog.data());
            QVERIFY(triggerDialog);
            auto* trigger = qobject_cast<DefaultTriggerEditWidget*>(triggerDialog->triggerEditWidget());
            QVERIFY(trigger);
            trigger->transitionChooser()->setFocus();
            QTest::keyClick(trigger->transitionChooser(), Qt::Key_Down);
            // Escape and Return are sent to the number box, so they reach the dialog only if the
            // field lets them through.
            field = trigger->numberBox();
            field->setFocus();
        }

        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (ending == "ok")
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        else if (ending == "cancel")
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        else if (ending == "close")
            dialog->close();
        else if (ending == "escape")
            QTest::keyClick(field, Qt::Key_Escape);
        else
            QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents(); // queued work of the item view
        // The view disposes of a closed editor with a deferred deletion. Without this flush the
        // pointer would still be set and the dialog would look open.
        flushDeletes();

        QCOMPARE(!dialog.isNull(), stillOpen);
        const QString uidAfter =
            alarmList ? alarms()->itemList().at(row)->uid() : triggers()->itemList().at(row)->uid();
        const QString textAfter =
            alarmList ? alarms()->itemList().at(row)->renderText() : triggers()->itemList().at(row)->renderText(false);
        QCOMPARE(uidAfter != uidBefore, changes);
        QCOMPARE(textAfter != textBefore, changes);
        QCOMPARE(undo()->undoCount(), changes ? 1 : 0);
        if (changes) {
            QCOMPARE(undo()->lastCommand()->description(), QString("Update Controller Show"));
            // The replacement has a new uid but has to keep the number of the slot it takes over.
            QCOMPARE(alarmList ? alarms()->itemList().at(row)->num() : triggers()->itemList().at(row)->trigNum(), row);
            // Undo brings back the former slot with its own uid, not just equal settings.
            undo()->undo();
            QCOMPARE(alarmList ? alarms()->itemList().at(row)->uid() : triggers()->itemList().at(row)->uid(),
                     uidBefore);
        }
        if (stillOpen)
            dialog->reject();
    }

    // The commits and closes columns are the expected numbers of the delegate's signals. Result 1
    // commits and closes, 0 closes only, and -1 does neither, whichever of the three events
    // arrives.
    void focusLossAndDeactivationEndTheEdit_data()
    {
        QTest::addColumn<int>("eventType");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("commits");
        QTest::addColumn<int>("closes");
        QTest::newRow("focus out, accepted") << int(QEvent::FocusOut) << 1 << 1 << 1;
        QTest::newRow("deactivated, accepted") << int(QEvent::WindowDeactivate) << 1 << 1 << 1;
        QTest::newRow("focus out, rejected") << int(QEvent::FocusOut) << 0 << 0 << 1;
        QTest::newRow("deactivated, rejected") << int(QEvent::WindowDeactivate) << 0 << 0 << 1;
        QTest::newRow("focus out, open") << int(QEvent::FocusOut) << -1 << 0 << 0;
        QTest::newRow("deactivated, open") << int(QEvent::WindowDeactivate) << -1 << 0 << 0;
        // A dialog hides as it ends, whatever else the window system tells.
        QTest::newRow("hidden, accepted") << int(QEvent::Hide) << 1 << 1 << 1;
        QTest::newRow("hidden, rejected") << int(QEvent::Hide) << 0 << 0 << 1;
        QTest::newRow("hidden, open") << int(QEvent::Hide) << -1 << 0 << 0;
    }

    // The window system may not deliver these offscreen: the delegate's
    // filter is called directly, with the dialog open in the view.
    void focusLossAndDeactivationEndTheEdit()
    {
        QFETCH(int, eventType);
        QFETCH(int, result);
        QFETCH(int, commits);
        QFETCH(int, closes);
        ProjectTriggersView view(nullptr);
        view.setModel(triggers()->lhs());
        QAbstractItemDelegate* delegate = triggers()->lhsItemDelegate();
        view.setItemDelegate(delegate);
        view.show();
        const QModelIndex index = triggers()->lhs()->index(6);
        view.edit(index);
        auto* dialog = qobject_cast<ConfigItemEditWidget*>(view.indexWidget(index));
        QVERIFY(dialog);
        // These are the signals through which a delegate tells its view to store and to close an
        // editor. The view is connected too, so an accepted result really changes the slot.
        QSignalSpy committed(delegate, &QAbstractItemDelegate::commitData);
        QSignalSpy closed(delegate, &QAbstractItemDelegate::closeEditor);
        // setResult() stores the value without hiding the dialog, so the filter sees the chosen
        // state with no extra event of its own.
        dialog->setResult(result);
        QEvent event{QEvent::Type(eventType)};
        // A focus-out event has its own class in Qt, and code that receives one may cast to it, so
        // a plain QEvent of that type would not do. The other types are sent as plain events.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // The filter returns false, so the dialog still receives the event itself.
        QVERIFY(!delegate->eventFilter(dialog, eventType == QEvent::FocusOut ? static_cast<QEvent*>(&focusOut) : &event));
        QCOMPARE(committed.count(), commits);
        QCOMPARE(closed.count(), closes);
        QCOMPARE(undo()->undoCount(), commits);
        if (commits)
            QCOMPARE(undo()->lastCommand()->description(), QString("Update Controller Show"));

        // Activation hands the focus back to the dialog's first choice.
        if (!closes) {
            QEvent activate(QEvent::WindowActivate);
            QVERIFY(!delegate->eventFilter(dialog, &activate));
            // focusWidget() names the child that holds or would get the focus, so this works even
            // if the window is not active.
            QCOMPARE(dialog->focusWidget(), dialog->actionChooser());
        }
    }

    // A slot set in the dialog to play a rendered show is saved, opened and
    // saved again as the same file: its action keeps the dialog's name.
    void aRenderedShowSlotSavesAsItWasOpened()
    {
        ProjectTriggersView view(nullptr);
        view.setModel(triggers()->lhs());
        view.setItemDelegate(triggers()->lhsItemDelegate());
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int row = 5;
        settleLists();
        const QRect rect = view.visualRect(view.model()->index(row, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QPointer<ConfigItemEditWidget> dialog =
            qobject_cast<ConfigItemEditWidget*>(view.indexWidget(view.model()->index(row, 0)));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QComboBox* kinds = dialog->actionChooser();
        const int renderedShow = kinds->findText(QStringLiteral("Rendered Show..."));
        // The loop below ends only when this entry becomes current, so a missing entry has to stop
        // the test here.
        QVERIFY(renderedShow >= 0);
        kinds->setFocus();
        // Steps towards the entry from either side, one key at a time. Keys make the box emit its
        // user-driven signals, which setCurrentIndex() would not do for activated().
        while (kinds->currentIndex() != renderedShow)
            QTest::keyClick(kinds, kinds->currentIndex() < renderedShow ? Qt::Key_Down : Qt::Key_Up);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCoreApplication::processEvents();
        flushDeletes();
        QCOMPARE(triggers()->itemFromTrigger(row)->action()->type(), AbstractConfigAction::StoredShow);

        // The project saves and opens with its map, as in the window; the
        // date it is saved on stays the same.
        FakeClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0)));
        clock.install();
        MapWidget map;
        map.setActiveLayer(FixtureLayerType); // as a project opens
        ShowModel::setMapWidget(&map);
        Project::Instance()->setMapWidget(&map);
        // The guard also runs when a check returns early. It is declared after the map and so runs
        // before the map is destroyed: the project and its shows are cleared while the map is
        // still set, and then both pointers to it are dropped.
        const auto unhook = qScopeGuard([] {
            Project::Instance()->clear(false);
            ShowModel::Instance()->deleteUnusedShows();
            ShowModel::setMapWidget(nullptr);
            Project::Instance()->setMapWidget(nullptr);
        });
        const QByteArray first = savedProjectBytes();
        QVERIFY(!first.isEmpty());
        // Checks that the name is in the file at all. Otherwise two saves that both lack it would
        // still compare equal.
        QVERIFY2(first.contains(R"(name="Rendered Show")"), first.constData());
        QBuffer file;
        file.setData(first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        QVERIFY2(Project::Instance()->open(&file, error), qPrintable(error));
        QCOMPARE(triggers()->itemFromTrigger(row)->action()->name(), QStringLiteral("Rendered Show"));
        const QByteArray second = savedProjectBytes();
        // Line by line first, so that a difference shows where it is.
        QCOMPARE(QString::fromUtf8(second).split(QLatin1Char('\n')),
                 QString::fromUtf8(first).split(QLatin1Char('\n')));
        QCOMPARE(second, first);
    }

    void playerListsOpenNoEditor()
    {
        ControllerTriggersView view(nullptr);
        view.setModel(triggers()->rhs());
        view.setItemDelegate(triggers()->rhsItemDelegate());
        // The first row gets a trigger, so that a missing editor cannot be put down to an empty
        // row.
        addPlayerTrigger(0, AbstractConfigAction::NoShow);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QModelIndex first = triggers()->rhs()->index(0);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(first).center());
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(first).center());
        QVERIFY(!view.indexWidget(first));
        QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
        QStyleOptionViewItem option;
        // The row's flags include editable, so the refusal must not rest on the view's edit
        // triggers alone: the delegate makes no editor even when asked directly.
        QVERIFY(!triggers()->rhsItemDelegate()->createEditor(view.viewport(), option, first));
    }

private:
    // The item has no parent and the list is given a bare pointer, so m_playerSlots is what frees
    // it, in cleanup(). Successive calls fill player rows 0, 1, 2 and so on, whatever the numbers.
    ConfigItem* addPlayerTrigger(int number, AbstractConfigAction::ActionType type)
    {
        auto* item = new ConfigItem(nullptr, number, type);
        m_playerSlots << item;
        triggers()->addControllerItem(item);
        return item;
    }

    // The unique_ptr in m_playerAlarms owns the alarm, and the returned pointer is valid until
    // cleanup(). The number is set before the list sees the item.
    AlarmItem* addPlayerAlarm(int number)
    {
        auto* item = new AlarmItem(nullptr);
        item->setNum(number);
        m_playerAlarms.emplace_back(item);
        alarms()->addControllerItem(item);
        return item;
    }

    QTemporaryDir m_bundle;
    // Created afresh for each test in init() and released in cleanup() after the lists and the
    // undo stack have been emptied.
    std::unique_ptr<NamedController> m_controller;
    QList<ConfigItem*> m_playerSlots;
    std::vector<std::unique_ptr<AlarmItem>> m_playerAlarms;
};

LP_TEST_MAIN(TestTriggerAlarmLists)
#include "tst_triggeralarmlists.moc"
