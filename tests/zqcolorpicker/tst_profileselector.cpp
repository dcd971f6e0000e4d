/*
 * Checks a combo box that offers colour profiles by name and holds their ids as item data. The
 * tests cover which items a list of ids produces, how the choice is set from code without a
 * report, and how a user's choice is reported through selectedProfile. Popup mode, where the list
 * opens by itself and the box hides once the choice changes, is tested in a real active window
 * through the Window helper. Clicks on list entries go by id, because the position of an item
 * follows from its name.
 */
#include "support/channelinput.h"
#include "support/testmain.h"

#include "zqcolorpicker/profileselector.h"

#include <QAbstractItemView>
#include <QSet>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

using ZqColorPickerLib::ProfileSelector;
using Ids = QList<ColorUtils::HuelockProfileID>;

namespace {

QList<int> itemIds(const ProfileSelector& box)
{
    QList<int> ids;
    for (int i = 0; i < box.count(); ++i)
        ids.append(box.itemData(i).toInt());
    return ids;
}

QStringList itemNames(const ProfileSelector& box)
{
    QStringList names;
    for (int i = 0; i < box.count(); ++i)
        names.append(box.itemText(i));
    return names;
}

Ids ids(std::initializer_list<int> values)
{
    Ids out;
    for (int v : values)
        out.append(ColorUtils::HuelockProfileID(v));
    return out;
}

// A window holding one box, shown and active, so keys and clicks reach it.
struct Window
{
    // An empty list still gives a filled box here, which userActivationReportsEachTime relies on;
    // passing an empty list to setupProfiles leaves the box without items instead. The box is a
    // child of top and is deleted with it.
    explicit Window(Ids list = Ids(), bool popupMode = false)
    {
        auto* layout = new QVBoxLayout(&top);
        box = new ProfileSelector(&top, list, popupMode);
        layout->addWidget(box);
        top.resize(320, 80);
        top.show();
        top.activateWindow();
    }
    // Returns false if the window does not become active in time, so callers wrap it in QVERIFY
    // before sending keys.
    bool ready() { return QTest::qWaitForWindowActive(&top); }
    QWidget top;
    ProfileSelector* box = nullptr;
};

// The row is looked up at the time of the click; findData gives -1 for an id that has no item.
bool clickListEntry(ProfileSelector* box, int id)
{
    return ChannelInput::clickListEntry(box, box->findData(id));
}

} // namespace

class TestProfileSelector : public QObject
{
    Q_OBJECT
private slots:
    void everyProfileOnceByName();
    void idLists_data();
    void idLists();
    void settingInCode();
    void userActivationReportsEachTime();
    void popupModeOpensItsListAfterShowing();
    void popupModeClosesWhenTheChoiceChanges();
};

void TestProfileSelector::everyProfileOnceByName()
{
    ProfileSelector box;
    QCOMPARE(box.count(), 31);
    // Sorting a copy with QString's own comparison and comparing it with the box proves the item
    // order; the set below drops duplicates, so a size of 31 proves the names differ.
    QStringList sorted = itemNames(box);
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(itemNames(box), sorted);
    QCOMPARE(QSet<QString>(sorted.begin(), sorted.end()).size(), 31);

    const int generic = box.findText(QStringLiteral("Generic RGB"));
    QVERIFY(generic >= 0);
    QCOMPARE(box.itemData(generic).toInt(), 0);
    const QList<int> listed = itemIds(box);
    // These ids are missing from the default list only: idLists shows that 4 and 25 do get an item
    // when asked for.
    for (int absent : {4, 25, 26, 27, 28, 29, 30})
        QVERIFY2(!listed.contains(absent), qPrintable(QString::number(absent)));
    // Plain code-unit order: a shorter name before the names it begins.
    QVERIFY(box.findText(QStringLiteral("Generic RGB")) < box.findText(QStringLiteral("Generic RGBA")));
    // The id is the user property an item editor reads and writes.
    QCOMPARE(QString::fromLatin1(box.metaObject()->userProperty().name()), QStringLiteral("profile"));
}

void TestProfileSelector::idLists_data()
{
    QTest::addColumn<Ids>("list");
    QTest::addColumn<QList<int>>("expectedIds"); // in item order

    // 25 comes first although 2 and 7 are smaller, because items are ordered by name and not by
    // id.
    QTest::newRow("25 without 0 names Generic RGB") << ids({25, 7, 2}) << QList<int>{25, 2, 7};
    // When ids share a name, the first one in the given list gets the item and the later ones are
    // dropped; the next row swaps the order to show it.
    QTest::newRow("0 before 25 keeps the name") << ids({0, 25, 26}) << QList<int>{0};
    QTest::newRow("25 before 0 keeps the name") << ids({25, 0}) << QList<int>{25};
    QTest::newRow("a repeated id gives one item") << ids({5, 5}) << QList<int>{5};
    QTest::newRow("the single-channel profile when asked") << ids({4, 3}) << QList<int>{3, 4};
}

void TestProfileSelector::idLists()
{
    QFETCH(Ids, list);
    QFETCH(QList<int>, expectedIds);
    ProfileSelector box(nullptr, list, false);
    QCOMPARE(itemIds(box), expectedIds);
    // Refilling starts from an empty box.
    box.setupProfiles(list);
    QCOMPARE(itemIds(box), expectedIds);
}

void TestProfileSelector::settingInCode()
{
    ProfileSelector box;
    QSignalSpy selected(&box, &ProfileSelector::selectedProfile);
    box.setProfile(ColorUtils::VESSRA_RGBA);
    QCOMPARE(box.currentProfile(), ColorUtils::VESSRA_RGBA);
    box.setProfileInt(2);
    QCOMPARE(box.currentProfileInt(), 2);
    // setProperty returns true only for a declared property that took the value. 13 differs from
    // the 2 set just before, so a write without effect would show.
    QVERIFY(box.setProperty("profile", 13));
    QCOMPARE(box.property("profile").toInt(), 13);
    // An id without an item leaves the choice as it was, here 13, instead of clearing it.
    for (int unlisted : {4, 25, 30, 99, -1}) {
        box.setProfileInt(unlisted);
        QCOMPARE(box.currentProfileInt(), 13);
    }
    QCOMPARE(selected.count(), 0);

    // With no items there is no current id to read, and the getters fall back to Generic RGB, id
    // 0.
    box.setupProfiles(Ids());
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.currentProfile(), ColorUtils::GENERIC_RGB);
    QCOMPARE(box.currentProfileInt(), 0);
}

void TestProfileSelector::userActivationReportsEachTime()
{
    Window w;
    QVERIFY(w.ready());
    w.box->setProfile(ColorUtils::GENERIC_RGB);
    QSignalSpy selected(w.box, &ProfileSelector::selectedProfile);

    // A key moves to the next name and reports it.
    w.box->setFocus();
    QTest::keyClick(w.box, Qt::Key_Down);
    QCOMPARE(selected.count(), 1);
    // The expected id is read from the row after id 0, since the neighbour depends on the name
    // order.
    const int next = w.box->itemData(w.box->findData(0) + 1).toInt();
    // takeFirst also empties the spy, so the next count starts from zero again.
    QCOMPARE(int(selected.takeFirst().at(0).value<ColorUtils::HuelockProfileID>()), next);

    // Choosing the entry that is already current reports it again.
    QTest::mouseClick(w.box, Qt::LeftButton);
    QVERIFY(clickListEntry(w.box, next));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(int(selected.takeFirst().at(0).value<ColorUtils::HuelockProfileID>()), next);

    QTest::mouseClick(w.box, Qt::LeftButton);
    QVERIFY(clickListEntry(w.box, ColorUtils::AMBREL_RGBW_GEN4));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.takeFirst().at(0).value<ColorUtils::HuelockProfileID>(), ColorUtils::AMBREL_RGBW_GEN4);
    QCOMPARE(w.box->currentProfile(), ColorUtils::AMBREL_RGBW_GEN4);
}

void TestProfileSelector::popupModeOpensItsListAfterShowing()
{
    // Normal mode never opens the list by itself.
    {
        Window w;
        QVERIFY(w.ready());
        // Twice the popup delay leaves time for a timer that should not be running to fire.
        QTest::qWait(ProfileSelector::POPUP_DELAY_MS * 2);
        QVERIFY(!w.box->view()->isVisible());
    }
    Window w(ids({2, 5, 0}), true);
    QVERIFY(w.ready());
    QVERIFY(w.box->isPopupMode());
    // The list opens from a timer, so this polls. Further down handleTimeout is called directly
    // and must open the list before it returns.
    QTRY_VERIFY(w.box->view()->isVisible());
    w.box->hidePopup();
    w.box->handleTimeout();
    QVERIFY(w.box->view()->isVisible());
}

void TestProfileSelector::popupModeClosesWhenTheChoiceChanges()
{
    Window w(ids({2, 5, 0}), true);
    QVERIFY(w.ready());
    QCOMPARE(w.box->currentProfile(), ColorUtils::GENERIC_RGB);
    QSignalSpy selected(w.box, &ProfileSelector::selectedProfile);
    QList<bool> visibleWhenReported;
    // Visibility is recorded during the signal, which a spy cannot do; that is how the order of
    // hiding and reporting is checked.
    connect(w.box, &ProfileSelector::selectedProfile, this,
            [&] { visibleWhenReported.append(w.box->isVisible()); });

    // The current entry again: reported, the editor stays.
    w.box->handleTimeout();
    QVERIFY(clickListEntry(w.box, ColorUtils::GENERIC_RGB));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(visibleWhenReported, QList<bool>{true});
    QVERIFY(w.box->isVisible());

    // Another entry: the editor closes first, then the choice is reported.
    w.box->handleTimeout();
    QVERIFY(clickListEntry(w.box, ColorUtils::TESMOR_MV4_RGBA));
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.last().at(0).value<ColorUtils::HuelockProfileID>(), ColorUtils::TESMOR_MV4_RGBA);
    QCOMPARE(visibleWhenReported, (QList<bool>{true, false}));
    QVERIFY(!w.box->isVisible());

    // Setting another profile in code closes it too, without a report.
    w.box->show();
    QVERIFY(w.box->isVisible());
    // The profile is already current, so nothing changes and the box stays; only the switch to 0
    // below hides it.
    w.box->setProfile(ColorUtils::TESMOR_MV4_RGBA);
    QVERIFY(w.box->isVisible());
    w.box->setProfileInt(0);
    QVERIFY(!w.box->isVisible());
    QCOMPARE(selected.count(), 2);
}

LP_TEST_MAIN(TestProfileSelector)
#include "tst_profileselector.moc"
