/*
 * Tests the lists of numbered slots, 256 triggers and 64 alarms, that a project edits and compares
 * with the items held by a connected player. Each list is a shared instance, so init resets all
 * three before every test, while player items and the connected state are left for the tests to
 * undo. Most changes go through a model and are checked in its item list, its left and right views
 * and its signals. Layout changes are delayed by timers, which run on a fake clock that the tests
 * advance themselves.
 */
#include "support/faketimers.h"
#include "support/slotmodels.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "controllers/alarmitem.h"
#include "controllers/alarmlistviewmodels.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configitem.h"
#include "controllers/configtrigger.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/triggerlistviewmodels.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QSignalSpy>

namespace {
// Gives the numbers in list order, so a comparison with expectedNumbers finds missing, doubled and
// misplaced slots at once.
QList<int> trigNums(const QList<ConfigItem*>& items)
{
    QList<int> numbers;
    for (const ConfigItem* item : items)
        numbers.append(item->trigNum());
    return numbers;
}

QList<int> expectedNumbers(int count)
{
    QList<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(i);
    return numbers;
}

// A parent element holding a trigger list with the given numbers.
QString triggerListXml(const QString& modelName, const QList<int>& numbers)
{
    // The number goes into both places of %1, so 12 gives the uid {file-12} and num="12". A test
    // can then tell by the uid whether a slot was loaded. The numbers aren't checked, so
    // out-of-range ones can be written too.
    QString xml = "<Controller><" + modelName + ">";
    for (int number : numbers)
        xml += QString(R"(<ConfigItem uid="{file-%1}" name="From file"><ConfigTrigger num="%1"/></ConfigItem>)")
                   .arg(number);
    return xml + "</" + modelName + "></Controller>";
}
// The list's element as saved, without the uids a reset makes anew.
template <typename Model>
QString savedWithoutUids(Model* model)
{
    // Two lists compare equal here if they differ only in their uids. The pattern starts with a
    // space, so it removes just attributes named exactly uid.
    QDomDocument doc;
    bool ok = false;
    doc.appendChild(model->createElement(doc, ok));
    if (!ok)
        return QString();
    return doc.toString().remove(QRegularExpression(QStringLiteral(" uid=\"[^\"]*\"")));
}
} // namespace

class TestSlotLists : public QObject
{
    Q_OBJECT

    // The lists' layout timers run on time the tests move by hand.
    FakeTimers m_timers;

private slots:
    // Qt Test runs this once, before the first init, and init is what first touches the lists.
    void initTestCase()
    {
        // Before the first use makes the lists and their timers.
        m_timers.install();
    }

    // Resets the project's slots only. Player items survive a reset, so a test that adds some has
    // to take them out again itself.
    void init()
    {
        triggers()->resetItems();
        FenrowConfigurationListModel::Instance()->resetItems();
        alarms()->resetItems();
    }

    void listsStartWithEveryEmptySlot()
    {
        const QList<ConfigItem*> items = triggers()->itemList();
        QCOMPARE(triggers()->rowCount(), 256);
        QCOMPARE(trigNums(items), expectedNumbers(256));
        for (const ConfigItem* item : items) {
            QVERIFY(item->actionIsNoShow());
            QCOMPARE(item->parent(), triggers());
        }
        // The models give no display text, for themselves or for the view; what a row shows is up
        // to the delegate.
        QVERIFY(!triggers()->data(triggers()->index(3), Qt::DisplayRole).isValid());
        QVERIFY(!triggers()->lhs()->data(triggers()->lhs()->index(3), Qt::DisplayRole).isValid());
        QCOMPARE(triggers()->lhs()->rowCount(), 256);
        QVERIFY(triggers()->lhsItemDelegate());

        FenrowConfigurationListModel* fenrow = FenrowConfigurationListModel::Instance();
        // Both lists share a base class but are two instances with items of their own. They also
        // save under different element names, as checked below.
        QVERIFY(static_cast<ConfigurationListModel*>(fenrow) != triggers());
        QCOMPARE(trigNums(fenrow->itemList()), expectedNumbers(256));
        QVERIFY(fenrow->itemFromTrigger(0) != triggers()->itemFromTrigger(0));
        QDomDocument doc;
        bool ok = false;
        QCOMPARE(fenrow->createElement(doc, ok).tagName(), QString("FenrowConfigurationListModel"));
        QVERIFY(ok);
        QCOMPARE(triggers()->createElement(doc, ok).tagName(), QString("ConfigurationListModel"));

        // Alarm numbers match their rows from 0 to 63, as trigger numbers do from 0 to 255.
        QCOMPARE(alarms()->rowCount(), 64);
        for (int i = 0; i < 64; ++i)
            QCOMPARE(alarms()->itemList().at(i)->num(), i);
        QCOMPARE(alarms()->viewSize(), QSize(1000, 16));
    }

    void anItemGoesIntoTheRowOfItsNumber()
    {
        ConfigItem* old = triggers()->itemFromTrigger(7);
        QSignalSpy removed(triggers(), &ConfigurationListModel::itemRemoved);
        QSignalSpy added(triggers(), &ConfigurationListModel::itemAdded);
        // Removing hands the item back without destroying it. It stays a child of the model, and
        // its uid is still needed for the signal check below, so it is deleted only at the end.
        triggers()->removeItem(old);
        QCOMPARE(triggers()->rowCount(), 255);
        QCOMPARE(old->parent(), triggers()); // removed, not destroyed
        auto* fresh = new ConfigItem(triggers(), 7, AbstractConfigAction::NoShow);
        // The item finds its row by its number, 7, and isn't put at the end of the 255 others.
        QVERIFY(triggers()->addItem(fresh));
        QVERIFY(!triggers()->addItem(nullptr));
        QCOMPARE(triggers()->itemList().at(7), fresh);
        QCOMPARE(removed.value(0).value(0).toString(), old->uid());
        QCOMPARE(added.value(0).value(0).toString(), fresh->uid());
        QCOMPARE(triggers()->getItem(fresh->uid()), fresh);
        QCOMPARE(triggers()->index2uid(triggers()->index(7)), fresh->uid());
        // The result keeps one entry for each index, null for an invalid one, so positions still
        // match the input. Indexes of the left view are accepted as well as the model's own.
        QCOMPARE(triggers()->itemsFromIndexes({triggers()->lhs()->index(7), QModelIndex()}),
                 (QList<ConfigItem*>{fresh, nullptr}));
        delete old;

        // Alarms have no name: the text goes nowhere.
        AlarmItem* note = alarms()->addNewItem("ignored");
        // The list was full, so it now has one alarm more than its 64 slots. The extra one is
        // taken out and deleted again below.
        QCOMPARE(alarms()->itemList().first(), note);
        QVERIFY(!note->renderText().contains("ignored"));
        alarms()->removeItem(note);
        delete note;
    }

    void indexesOutsideTheListNameNothing()
    {
        QCOMPARE(triggers()->index2uid(QModelIndex()), QString());
        // Rows end at 255, so 256 is the first one outside.
        QCOMPARE(triggers()->index2uid(triggers()->lhs()->index(256)), QString());
        // An unknown uid gives no command at all, so callers have to check for null before they
        // use the result.
        QVERIFY(triggers()->createDeleteItemCommand(nullptr, "{nobody}") == nullptr);
        QVERIFY(alarms()->createDeleteItemCommand(nullptr, "{nobody}") == nullptr);

        alarms()->setControllerConnected(true);
        auto* first = new AlarmItem(this);
        first->setNum(1);
        auto* second = new AlarmItem(this);
        second->setNum(0);
        // The items are added as 1 and then 0, and the list comes out as 0 and then 1: player
        // items are kept in the order of their numbers. The third call adds nothing, because
        // number 0 is already there.
        alarms()->addControllerItem(first);
        alarms()->addControllerItem(second);
        alarms()->addControllerItem(second); // its number is taken
        QCOMPARE(alarms()->controllerItems(), (QList<AlarmItem*>{second, first}));
        QCOMPARE(alarms()->index2controllerItemUid(alarms()->rhs()->index(1)), first->uid());
        // Row 3 exists among the project's alarms, but the player list holds only two items, so
        // the answer is an empty string.
        QCOMPARE(alarms()->index2controllerItemUid(alarms()->index(3)), QString());
        QCOMPARE(alarms()->controllerItemFromNum(1), first);
        // Cleared while still connected; the trigger list, for one, ignores this call once the
        // connection is off.
        alarms()->clearControllerItemList();
        QVERIFY(alarms()->controllerItems().isEmpty());
        alarms()->setControllerConnected(false);
    }

    void controllerListIsKeptWhileNotConnected()
    {
        ConfigItem item(nullptr, 4, AbstractConfigAction::NoShow);
        triggers()->addControllerItem(&item);
        // Without a connection this call does nothing. Removing a single item still works, and it
        // is needed here because the item lives on the stack.
        triggers()->clearControllerItemList();
        QCOMPARE(triggers()->controllerItems(), QList<ConfigItem*>{&item});
        triggers()->removeControllerItem(&item);
        QVERIFY(triggers()->controllerItems().isEmpty());
    }

    void connectingTwiceGivesOneNotice()
    {
        QSignalSpy changed(triggers(), &QAbstractItemModel::dataChanged);
        QSignalSpy viewChanged(triggers()->rhs(), &QAbstractItemModel::dataChanged);
        triggers()->setControllerConnected(true);
        triggers()->setControllerConnected(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(viewChanged.count(), 1);
        // The second argument of dataChanged is the last changed index. Row 255 means the whole
        // list is repainted, since a change of connection can alter how each row looks.
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 255);
        triggers()->setControllerConnected(false);
        // Going back to not connected gives a notice of its own, the second in all.
        QCOMPARE(changed.count(), 2);
    }

    void burstsGiveOneLayoutChange()
    {
        m_timers.advance(1000); // let the refresh of init() pass
        QSignalSpy layout(triggers(), &QAbstractItemModel::layoutChanged);
        QSignalSpy viewLayout(triggers()->lhs(), &QAbstractItemModel::layoutChanged);
        // Ten requests at 0, 10, up to 90 ms, with the clock at 100 ms when the loop ends.
        for (int i = 0; i < 10; ++i) {
            triggers()->handle_request_layoutChanged_DPC();
            m_timers.advance(10);
        }
        QCOMPARE(layout.count(), 0);
        m_timers.advance(20); // 30 ms after the last request
        // At 120 ms on the test's clock there is still nothing. The test doesn't fix the exact
        // delay, only that it is longer than 30 ms after the last request and over within the next
        // second.
        QCOMPARE(layout.count(), 0);
        m_timers.advance(1000);
        QCOMPARE(layout.count(), 1);
        QCOMPARE(viewLayout.count(), 1);

        // Alarm edits merge the same way.
        QSignalSpy alarmLayout(alarms(), &QAbstractItemModel::layoutChanged);
        // Each alarm is given the number it already has. Even that asks for a new layout, but no
        // slot moves.
        for (int i = 0; i < 5; ++i)
            alarms()->itemFromNum(i)->setNum(i);
        QCOMPARE(alarmLayout.count(), 0);
        m_timers.advance(1000);
        QCOMPARE(alarmLayout.count(), 1);
    }

    void loadingReplacesOnlyTheSlotsInTheFile()
    {
        ConfigItem* keep = triggers()->itemFromTrigger(11);
        ConfigItem* replaced = triggers()->itemFromTrigger(12);
        QDomDocument doc;
        QDomElement parent = parseTestXml(doc, triggerListXml("ConfigurationListModel", {12}));
        QString error;
        // loadElement takes the parent and looks for the list's element inside it. Only slot 12 is
        // in the file, so slot 11 must stay the same object.
        QVERIFY(triggers()->loadElement(parent, error, 0.96));
        QCOMPARE(triggers()->rowCount(), 256);
        QCOMPARE(triggers()->itemFromTrigger(11), keep);
        QCOMPARE(triggers()->itemFromTrigger(12)->uid(), QString("{file-12}"));
        QCOMPARE(triggers()->itemList().at(12)->uid(), QString("{file-12}"));
        // The slot keeps its object and takes what the file holds.
        QCOMPARE(triggers()->itemFromTrigger(12), replaced);
        QCOMPARE(replaced->name(), QString("From file"));
        // The file's item names no action, and the slot still ends up as something other than an
        // empty one.
        QVERIFY(!replaced->actionIsNoShow());
        QCOMPARE(replaced->trigNum(), 12);
        // No item made while loading may stay behind as a child of the slot.
        QCOMPARE(replaced->findChildren<ConfigItem*>().size(), 0);

        QDomElement alarmParent = parseTestXml(
            doc, R"(<Controller><AlarmsModel><AlarmItem uid="{a5}" num="5" days="2"/></AlarmsModel></Controller>)");
        AlarmItem* alarm4 = alarms()->itemFromNum(4);
        AlarmItem* alarm5 = alarms()->itemFromNum(5);
        QVERIFY(alarms()->loadElement(alarmParent, error));
        QCOMPARE(alarms()->itemFromNum(4), alarm4);
        QCOMPARE(alarms()->itemFromNum(5), alarm5);
        QCOMPARE(alarms()->itemList().at(5)->uid(), QString("{a5}"));
        // days="2" is enough to switch the alarm on.
        QVERIFY(!alarms()->itemList().at(5)->isOff());
    }

    void missingTriggerListByVersion_data()
    {
        QTest::addColumn<double>("version");
        QTest::addColumn<bool>("loads");
        // The version decides whether a missing trigger list is accepted: 0.1 loads without it,
        // 0.2 and later test values fail with an error.
        QTest::newRow("0.1 may lack it") << 0.1 << true;
        QTest::newRow("0.2 must have it") << 0.2 << false;
        QTest::newRow("0.96 must have it") << 0.96 << false;
    }

    void missingTriggerListByVersion()
    {
        QFETCH(double, version);
        QFETCH(bool, loads);
        const QList<ConfigItem*> before = triggers()->itemList();
        QDomDocument doc;
        QDomElement parent = parseTestXml(doc, "<Controller><AlarmsModel/></Controller>");
        QString error;
        QCOMPARE(triggers()->loadElement(parent, error, version), loads);
        QCOMPARE(error, loads ? QString() : QString("Found NULL ConfigurationListModel element"));
        // A refused load must leave the list as it was, with the same objects in the same rows.
        QCOMPARE(triggers()->itemList(), before);
        // The light-string list names the base class too.
        error.clear();
        QCOMPARE(FenrowConfigurationListModel::Instance()->loadElement(parent, error, version), loads);

        // Alarms load without their element from any file.
        const QList<AlarmItem*> alarmsBefore = alarms()->itemList();
        QDomElement bare = parseTestXml(doc, "<Controller/>");
        QVERIFY(alarms()->loadElement(bare, error));
        QCOMPARE(alarms()->itemList(), alarmsBefore);
    }

    void numbersOutsideTheTableAreSkipped()
    {
        QDomDocument doc;
        // 255 is the last valid number and stands between bad ones, so skipping one entry must not
        // end the loading.
        QDomElement parent = parseTestXml(doc, triggerListXml("ConfigurationListModel", {300, -1, 255, 256}));
        QString error;
        // Qt Test also fails the test if an announced message doesn't come, so these lines check
        // that each bad number is reported.
        QTest::ignoreMessage(QtDebugMsg, "Skipping trigger outside the table: 300");
        QTest::ignoreMessage(QtDebugMsg, "Skipping trigger outside the table: -1");
        QTest::ignoreMessage(QtDebugMsg, "Skipping trigger outside the table: 256");
        // Bad numbers are skipped and the load as a whole still succeeds.
        QVERIFY(triggers()->loadElement(parent, error, 0.96));
        QCOMPARE(trigNums(triggers()->itemList()), expectedNumbers(256));
        QCOMPARE(triggers()->itemFromTrigger(255)->uid(), QString("{file-255}"));

        QDomElement alarmParent = parseTestXml(doc, R"(<Controller><AlarmsModel>
            <AlarmItem uid="{x}" num="64"/><AlarmItem uid="{y}" num="-1"/><AlarmItem uid="{z}" num="63"/>
            </AlarmsModel></Controller>)");
        QTest::ignoreMessage(QtDebugMsg, "Skipping alarm outside the table: 64");
        QTest::ignoreMessage(QtDebugMsg, "Skipping alarm outside the table: -1");
        QVERIFY(alarms()->loadElement(alarmParent, error));
        QCOMPARE(alarms()->rowCount(), 64);
        QCOMPARE(alarms()->itemFromNum(63)->uid(), QString("{z}"));
        // Asking for a number past the table gives null instead of an item.
        QCOMPARE(alarms()->itemFromNum(64), nullptr);
    }

    void delegatePaintsDifferencesWhileConnected()
    {
        QAbstractItemDelegate* delegate = alarms()->lhsItemDelegate();
        AlarmItem player(nullptr);
        // The number pairs this player alarm with row 2 of the project's list, the row that
        // redPixels paints.
        player.setNum(2);
        auto redPixels = [&] {
            QImage image(400, 20, QImage::Format_ARGB32);
            // A new QImage holds undefined pixels; without the fill, leftovers could count as red.
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = image.rect();
            delegate->paint(&painter, option, alarms()->lhs()->index(2));
            // Painting has to be finished before the pixels are read.
            painter.end();
            int red = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    red += image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80;
            return red;
        };
        alarms()->addControllerItem(&player);
        QCOMPARE(redPixels(), 0); // not connected: every slot paints plainly
        alarms()->setControllerConnected(true);
        QCOMPARE(redPixels(), 0); // same text on both sides
        engine_alarmEx record;
        record.days = 2;
        // Now the two sides differ, as the project's alarm 2 is still off, and the delegate marks
        // the difference in red.
        player.setEngineAlarm(record);
        QVERIFY(redPixels() > 0);
        QVERIFY(delegate->sizeHint(QStyleOptionViewItem(), alarms()->lhs()->index(2)).height() > 0);
        // player lives on the stack, so the list has to let go of it before the function returns.
        alarms()->clearControllerItemList();
        alarms()->setControllerConnected(false);
    }

    // A reset empties the slots in place: what it saves and shows is what
    // slots made afresh give, under new uids, and the views hear of it.
    void resetEmptiesTheSlotsInPlace()
    {
        // A list that is not whole is made afresh: the reference.
        ConfigItem* taken = triggers()->itemFromTrigger(0);
        // With one slot missing the list has 255 items, and the reset builds new ones instead of
        // emptying the old. What it saves then is the measure for the reset in place further down.
        triggers()->removeItem(taken);
        delete taken;
        triggers()->resetItems();
        QCOMPARE(trigNums(triggers()->itemList()), expectedNumbers(256));
        const QString afresh = savedWithoutUids(triggers());
        AlarmItem* takenAlarm = alarms()->itemFromNum(0);
        alarms()->removeItem(takenAlarm);
        delete takenAlarm;
        alarms()->resetItems();
        const QString alarmsAfresh = savedWithoutUids(alarms());

        // Slots filled from a file, edited and swapped.
        QDomDocument doc;
        QDomElement parent = parseTestXml(doc, triggerListXml("ConfigurationListModel", {3, 12}));
        QString error;
        QVERIFY(triggers()->loadElement(parent, error, 0.96));
        triggers()->itemFromTrigger(3)->trigger()->setTransitionType(ConfigTrigger::CrossFade);
        triggers()->itemFromTrigger(3)->trigger()->setName("Cue");
        // The item taken out stays a child of the model and is not deleted by the test. The
        // QPointer turns null once somebody destroys it, which the reset is expected to do.
        QPointer<ConfigItem> swappedOut = triggers()->itemFromTrigger(20);
        triggers()->removeItem(swappedOut);
        QVERIFY(triggers()->addItem(new ConfigItem(triggers(), 20, AbstractConfigAction::Fixed)));
        engine_alarmEx record;
        record.days = 2;
        alarms()->itemFromNum(5)->setEngineAlarm(record);
        // Makes sure the edits really show in the saved text; otherwise the later comparison with
        // afresh would prove nothing.
        QVERIFY(savedWithoutUids(triggers()) != afresh);

        // Taken after the swap, so row 20 holds the new item with the Fixed action. The reset has
        // to empty that same object, not bring back the old one.
        const QList<ConfigItem*> before = triggers()->itemList();
        QStringList uidsBefore;
        for (const ConfigItem* item : before)
            uidsBefore.append(item->uid());
        const QList<AlarmItem*> alarmsBefore = alarms()->itemList();
        const QString alarmUid = alarms()->itemFromNum(5)->uid();
        // Lets the layout request of the edits above run out, so that laidOut counts only what the
        // reset causes.
        m_timers.advance(1000);
        QSignalSpy cleared(triggers(), &ConfigurationListModel::cleared);
        QSignalSpy shown(triggers()->lhs(), &QAbstractItemModel::dataChanged);
        QSignalSpy laidOut(triggers()->lhs(), &QAbstractItemModel::layoutChanged);
        QSignalSpy alarmsShown(alarms()->lhs(), &QAbstractItemModel::dataChanged);
        triggers()->resetItems();
        alarms()->resetItems();

        QCOMPARE(triggers()->itemList(), before);
        QCOMPARE(alarms()->itemList(), alarmsBefore);
        QCOMPARE(savedWithoutUids(triggers()), afresh);
        QCOMPARE(savedWithoutUids(alarms()), alarmsAfresh);
        QSet<QString> uids;
        for (int row = 0; row < 256; ++row) {
            const QString uid = triggers()->itemList().at(row)->uid();
            QVERIFY(uid != uidsBefore.at(row));
            uids.insert(uid);
        }
        // 256 different values in the set: no two slots share a new uid.
        QCOMPARE(uids.size(), 256);
        QVERIFY(alarms()->itemFromNum(5)->uid() != alarmUid);
        QVERIFY(alarms()->itemFromNum(5)->isOff());
        // Only undo reached the item an edit took out; it went with the reset.
        QVERIFY(!swappedOut);
        // One child for each slot. A swapped-out item or a temporary one left behind would raise
        // the count.
        QCOMPARE(triggers()->findChildren<ConfigItem*>(Qt::FindDirectChildrenOnly).size(), 256);
        QCOMPARE(cleared.count(), 1);
        QVERIFY(shown.count() > 0);
        QVERIFY(alarmsShown.count() > 0);
        // The last notice runs from row 0 to row 255, so the view repaints every row, although no
        // object was replaced.
        QCOMPARE(shown.last().value(0).toModelIndex().row(), 0);
        QCOMPARE(shown.last().value(1).toModelIndex().row(), 255);
        m_timers.advance(1000);
        // The data notice comes at once, but the layout change waits for the timer, as after any
        // other edit.
        QCOMPARE(laidOut.count(), 1);
    }

    // Items the player tables hold beside the project's are not the
    // project's slots: a reset leaves them.
    void resetLeavesThePlayersItems()
    {
        // Has the same parent and the same number as a project slot, so neither tells the two
        // apart. What saves it from the reset is its place in the player's list; a removed item
        // without such a place is destroyed.
        auto* player = new ConfigItem(triggers(), 4, AbstractConfigAction::Fixed);
        triggers()->setControllerConnected(true);
        triggers()->addControllerItem(player);
        QPointer<ConfigItem> guard = player;
        triggers()->resetItems();
        // Checked first, because the lines below use the raw pointer.
        QVERIFY(guard);
        QCOMPARE(triggers()->controllerItemFromTrigger(4), player);
        QVERIFY(!player->actionIsNoShow());
        // The order matters: without a connection the call would leave the list as it is, and it
        // would keep a pointer to the item deleted below.
        triggers()->clearControllerItemList();
        triggers()->setControllerConnected(false);
        // Clearing the list only forgets the item, so the test still has to delete it.
        delete player;
    }
};

LP_TEST_MAIN(TestSlotLists)
#include "tst_slotlists.moc"
