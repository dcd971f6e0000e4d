/*
 * Drives the configuration page through its widgets and checks what a user would see, while
 * emulated players, scripted message boxes and fake timers take the place of hardware, people and
 * waiting. The page is built on first use through page() or child(), so settings, the city table
 * and plugged players have to be prepared before that. The controller model, QSettings and the
 * application directory are shared by the whole process, which is why init() and cleanup() put
 * them back around each test. Tests on the page alone use placeholder or scripted controllers; the
 * discovery tests at the end plug emulators first and wait for labelled menu entries.
 */
#include "config/configurationwidget.h"
#include "config/controllerfilesview.h"
#include "config/controllertoolbar.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/fenrowcontroller.h"
#include "devicelib/devicelib2.h"
#include "devicelib/dorvdevice.h"
#include "devicelib/dorvmodule.h"
#include "player3/os3controller.h"
#include "support/arrives.h"
#include "support/brxplayeremulator.h"
#include "support/configurationpagetest.h"
#include "support/faketimers.h"
#include "support/fakeserialportlister.h"
#include "support/os3players.h"
#include "support/placeholdercontrollers.h"
#include "support/scriptedcontroller.h"
#include "support/scriptedprompts.h"
#include "support/simusbbus.h"
#include "support/testmain.h"
#include "usbplayer/briselcontroller.h"
#include "zqcommon/apppaths.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>

#include <memory>

using ZqDeviceLib::DeviceLib2;

namespace {

// Reads the titles in tab order, so one comparison checks the number of tabs, their order and
// their wording together.
QStringList tabTitles(QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// An entry without text yields an empty string in the list, so a menu with one blank entry differs
// from an empty menu.
QStringList items(QComboBox* menu)
{
    QStringList texts;
    for (int i = 0; i < menu->count(); ++i)
        texts << menu->itemText(i);
    return texts;
}

// Formats a serial number the way the menu labels do: hexadecimal, upper case, padded with zeros
// to eight digits. For example 0xFD220001 gives FD220001, and 0x1A would give 0000001A.
QString serialDigits(quint32 serial) { return QString::number(serial, 16).toUpper().rightJustified(8, '0'); }

} // namespace

// The configuration page on its own: its widget tree, its tabs by player
// kind, its settings tab and city table, discovery of both emulated players,
// connecting, the busy state and the firmware updater.
class TestConfigurationPage : public ConfigurationPageTest
{
    Q_OBJECT

    // Before the device library's first call: every discovery looks here.
    SimUsbBus m_bus;
    // Outlives m_brx, which is declared after it and so destroyed before it.
    FakeSerialPortLister m_ports;
    // Works on m_bus by reference, so it has to go before the bus does; declaring it later gives
    // that order on destruction.
    std::unique_ptr<Os3Players> m_os3;
    // Made by the first test that needs a USB player and then kept for the rest of the run.
    // Whether discovery can find it depends only on whether m_ports lists its port.
    std::unique_ptr<BrxPlayerEmulator> m_brx;
    // Replaced for each test, so boxes() starts out empty and holds only what the running test
    // caused.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Lives as long as the test object, not one test: files written into it are still there for
    // later tests unless they are removed.
    QTemporaryDir m_bundle;

    // Asking for any child builds the page when there is none yet. After m_page.reset() the same
    // call therefore returns a widget of a new page, and pointers taken earlier are dangling.
    QComboBox* menu() { return child<QComboBox>("controllerMenu"); }
    // Searched by type, as the first tab widget found below the page.
    QTabWidget* tabs() { return page().findChild<QTabWidget*>(); }
    QPushButton* connectButton() { return child<QPushButton>("connectButton"); }
    QPushButton* refreshButton() { return child<QPushButton>("refreshButton"); }
    QLabel* status() { return child<QLabel>("connectionStatusLabel"); }
    // Names the Active colour group explicitly, so the answer doesn't change with the window's
    // focus.
    QColor statusColour() { return status()->palette().color(QPalette::Active, QPalette::WindowText); }

    // The city table beside a program in the bundle, holding lines (none: no file).
    void useCityTable(const QStringList* lines)
    {
        // The program directory is "bin" and the table lies in "Resources" next to it, so the
        // lookup has to go through the parent directory. mkpath() also succeeds when the directory
        // exists already, which lets several tests call this.
        QDir(m_bundle.path()).mkpath(QStringLiteral("bin"));
        QDir(m_bundle.path()).mkpath(QStringLiteral("Resources"));
        // Takes effect for pages built afterwards; the tests call this helper before they first
        // touch the page.
        ZqCommonUtils::AppPaths::setApplicationDir(m_bundle.filePath(QStringLiteral("bin")));
        QFile file(m_bundle.filePath(QStringLiteral("Resources/CountriesAndCities.txt")));
        // The bundle is shared by all tests, so a table left by an earlier one must go first.
        // Otherwise a null lines would still leave a table to be found.
        file.remove();
        if (!lines)
            return;
        QVERIFY(file.open(QIODevice::WriteOnly));
        // join() puts breaks between the lines only, so the file ends right after its last field.
        file.write(lines->join(QLatin1Char('\n')).toUtf8());
    }

    // The third-generation placeholder active, the page's menu on it.
    void resetModel() { PlaceholderControllers::reset(); }

    // Replaces whatever was plugged before: afterwards the bus has exactly the given
    // third-generation players, and the port list has the USB player or nothing. Call it before
    // page() when the page's first discovery is meant to find them.
    void plugPlayers(const QList<quint32>& os3Serials, bool usbPlayer)
    {
        // Destroys the old set before the new one is built. Assigning alone would construct the
        // new players while the old ones were still on the same bus.
        m_os3.reset();
        m_os3 = std::make_unique<Os3Players>(m_bus);
        for (quint32 serial : os3Serials)
            m_os3->add(serial);
        // Unlists the USB player even though its emulator lives on, so passing false hides it from
        // the next search.
        m_ports.clear();
        if (usbPlayer) {
            // Created once, with the serial number that the expected labels "Brisel (SN:
            // 9A0B0C0E)" rely on.
            if (!m_brx) {
                m_brx = std::make_unique<BrxPlayerEmulator>();
                m_brx->setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("9A0B0C0E")));
            }
            m_ports.addPlayer(m_brx->portName());
        }
    }

    // Waits until the menu lists count entries labelled with a serial number.
    bool waitForLabelled(int count)
    {
        // Placeholders carry no serial number and aren't counted. The count must match exactly, so
        // the wait goes on while too few or too many are listed, and returns false after 20
        // seconds. Events are processed meanwhile, which lets discovery proceed.
        return QTest::qWaitFor(
            [&] { return items(menu()).filter(QStringLiteral("(SN: ")).size() == count; }, 20000);
    }

    // Holds the boxes in the order shown, each as "Lumaplot 3|" followed by the message in the
    // texts expected here.
    QStringList boxes() const { return m_prompts->messageBoxes(); }

    // The buttons stay disabled for the whole wait and come back at its end.
    template <typename Enabled>
    void waitGivesTheButtonsBack(FakeTimers& timers, int waitMs, Enabled enabled)
    {
        // Checks both sides of the limit: one millisecond before the end the button must still be
        // disabled, and the last millisecond must bring it back. The timers have to be installed
        // before the click that starts the wait, or advancing them would not move it.
        timers.advance(waitMs - 1);
        QVERIFY(!enabled());
        timers.advance(1);
        QVERIFY(enabled());
    }

    // The text shown when a connection is asked for while Refresh is still running.
    static QString busBusy()
    {
        return QStringLiteral("Lumaplot 3|Connection request to controller failed: The bus is busy: the players are "
                              "still being looked for. Try again in a moment.");
    }

private slots:
    void initTestCase()
    {
        FakeSerialPortLister::setByteWaitMs(1000);
        // Has to come before any page is built, since a page looks for players as soon as it
        // exists.
        m_ports.install();
        QVERIFY(m_bundle.isValid());
        // Made once for the run; resetModel() then returns to these placeholders around each test.
        PlaceholderControllers::create();
    }

    void init()
    {
        // Every test starts from the default settings. A test that needs stored values writes them
        // itself before it first asks for the page.
        QSettings().clear();
        m_prompts = std::make_unique<ScriptedPrompts>();
        resetModel();
    }

    // Takes things down from the user to the used: first the connection, then the page that
    // watches the model, then the listed controllers, and only after them the emulated players
    // they talk to. It also runs after a failed test, so it can't assume how far the test came.
    void cleanup()
    {
        // There may be no active controller, as after tabsFollowThePlayerKind(), and an active one
        // need not be connected.
        if (Controller* active = ControllerModel::Instance()->activeController()) {
            if (active->isConnected())
                active->closeConnection();
        }
        // Destroying the page also writes its settings to QSettings; the next init() clears them
        // again.
        m_page.reset();
        resetModel();
        m_os3.reset();
        m_prompts.reset();
        // The directory is static state, so one test's bundle or the shipped program directory
        // would otherwise still apply in the next.
        ZqCommonUtils::AppPaths::setApplicationDir(QString());
    }

    // Takes the USB player's port off the list while its emulator still exists; the emulator
    // itself goes with the members.
    void cleanupTestCase()
    {
        m_os3.reset();
        m_ports.clear();
    }

    // ----------------------------------------------------------- the tree

    void builtWithItsTabsAndMenu()
    {
        // These four tabs belong to the third-generation player, whose placeholder resetModel()
        // made active.
        QCOMPARE(tabTitles(tabs()), (QStringList{"Show Files", "Triggers", "Alarms", "Controller Settings"}));
        QCOMPARE(items(menu()), (QStringList{"Ostrel 3", "Brisel"}));
        // isVisible() is false for every child of a window not shown yet, so without this wait the
        // two checks below would pass whatever the page did.
        QVERIFY(QTest::qWaitForWindowExposed(&page()));
        QVERIFY(!child<QLabel>("projectDataIcon")->isVisible());
        QVERIFY(!child<QLabel>("projectDataLegend")->isVisible());
        QCOMPARE(status()->text(), QStringLiteral("Not Connected"));
        QCOMPARE(statusColour(), QColor(Qt::red));
        // Writing and reading the player's settings need a connection, and there is none at the
        // start.
        QVERIFY(!child<QPushButton>("writeSettingsButton")->isEnabled());
        QVERIFY(!child<QPushButton>("readSettingsButton")->isEnabled());
        // The trigger lists refuse drops on themselves and keep them on the
        // rows, where triggers are reordered.
        auto* triggers = child<QListView>("projectTriggersView");
        QVERIFY(!triggers->acceptDrops());
        QVERIFY(triggers->viewport()->acceptDrops());
        QVERIFY(child<QListView>("projectAlarmsView")->acceptDrops());
    }

    // Each row names the project's list, the player's list beside it, and whether a click in the
    // first also makes the same row current in the second. Only the show files keep their current
    // rows apart.
    void pairedListsScrollAndClickTogether_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("player");
        QTest::addColumn<bool>("passesClicks");
        QTest::newRow("show files") << "projectFilesView" << "controllerFilesView" << false;
        QTest::newRow("triggers") << "projectTriggersView" << "controllerTriggersView" << true;
        QTest::newRow("alarms") << "projectAlarmsView" << "controllerAlarmsView" << true;
        QTest::newRow("configuration")
            << "projectBrxConfigurationView" << "controllerBrxConfigurationView" << true;
    }

    void pairedListsScrollAndClickTogether()
    {
        QFETCH(QString, project);
        QFETCH(QString, player);
        QFETCH(bool, passesClicks);
        // The common base class is used because the configuration pair are table views while the
        // others are list views.
        auto* left = page().findChild<QAbstractItemView*>(project);
        auto* right = page().findChild<QAbstractItemView*>(player);
        QVERIFY(left && right);
        // The tab with the pair in front, each list over a long model of its own.
        QWidget* frame = left->parentWidget();
        // With the third-generation player active, the configuration pair's frame is not among the
        // tabs. It is added here, because the lists must be on screen to be laid out and get a
        // scroll range.
        if (tabs()->indexOf(frame) < 0)
            tabs()->addTab(frame, QStringLiteral("pair"));
        tabs()->setCurrentWidget(frame);
        // 200 rows are far more than fit, so both lists must scroll. Setting new models also gives
        // the views new selection models, so the click check below shows that the pairing outlives
        // a change of model.
        QStandardItemModel leftRows(200, 1);
        QStandardItemModel rightRows(200, 1);
        left->setModel(&leftRows);
        right->setModel(&rightRows);
        QVERIFY(QTest::qWaitForWindowExposed(&page()));
        // The ranges appear only once the views are laid out, hence the retry. They must exceed
        // the positions used below, or setValue(17) would be cut down to the maximum.
        QTRY_VERIFY(left->verticalScrollBar()->maximum() > 20 && right->verticalScrollBar()->maximum() > 20);

        // Each direction gets its own value, 17 from right to left and 4 from left to right, so
        // neither check can pass on a position left by the other.
        right->verticalScrollBar()->setValue(17);
        QCOMPARE(left->verticalScrollBar()->value(), 17);
        left->verticalScrollBar()->setValue(4);
        QCOMPARE(right->verticalScrollBar()->value(), 4);

        // Brings row 2 into view; visualRect() is relative to the viewport, and a scrolled-out row
        // would put the click outside it.
        left->scrollToTop();
        const QRect row = left->visualRect(leftRows.index(2, 0));
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(left->currentIndex().row(), 2);
        // Row -1 is that of an invalid index: the second list has no current row at all, rather
        // than some other one.
        QCOMPARE(right->currentIndex().row(), passesClicks ? 2 : -1);
        // The models are local variables, so the views let go of them before they are destroyed.
        left->setModel(nullptr);
        right->setModel(nullptr);
    }

    // ------------------------------------------------------------ the tabs

    void tabsFollowThePlayerKind()
    {
        // One tab widget is kept throughout and only its tabs change, so this pointer stays good
        // while the kinds are switched.
        QTabWidget* t = tabs();
        menu()->setCurrentIndex(1);
        QVERIFY(qobject_cast<BriselController*>(ControllerModel::Instance()->activeController()));
        QCOMPARE(tabTitles(t), (QStringList{"Show Files", "Controller Settings"}));
        // Both kinds have a tab titled "Controller Settings", but with different contents. The
        // title alone would not show that the right one was inserted, so the tests look for a
        // widget inside it.
        QVERIFY(t->widget(1)->findChild<QTableView*>(QStringLiteral("projectBrxConfigurationView")));
        QCOMPARE(t->currentIndex(), 0);

        menu()->setCurrentIndex(0);
        QVERIFY(qobject_cast<Os3Controller*>(ControllerModel::Instance()->activeController()));
        QCOMPARE(tabTitles(t), (QStringList{"Show Files", "Triggers", "Alarms", "Controller Settings"}));
        // The tabs taken out for the other kind must come back with their own contents, at
        // positions 1, 2 and 3.
        QVERIFY(t->widget(1)->findChild<QListView*>(QStringLiteral("projectTriggersView")));
        QVERIFY(t->widget(2)->findChild<QListView*>(QStringLiteral("projectAlarmsView")));
        QVERIFY(t->widget(3)->findChild<QLineEdit*>(QStringLiteral("latitudeEdit")));

        // A light-string controller: files and triggers.
        auto* lights = ControllerModel::Instance()->createController(ControllerType::Fenrow);
        ControllerModel::Instance()->setActiveController(lights->uid());
        // Asked for directly, so the check is on how the tabs are chosen and not on what triggers
        // the choice.
        page().updateTabs();
        QCOMPARE(tabTitles(t), (QStringList{"Show Files", "Triggers"}));
        // Without an active controller only the triggers can be decided.
        ControllerModel::Instance()->setActiveController(QString());
        page().updateTabs();
        QCOMPARE(tabTitles(t), (QStringList{"Show Files", "Triggers"}));
    }

    // The note shown on the Alarms tab, spelled as a user reads it.
    void alarmsTabExplainsWhichAlarmWins()
    {
        QVERIFY(QTest::qWaitForWindowExposed(&page()));
        QTabWidget* t = tabs();
        // Clicks the tab itself, in the middle of its rectangle, instead of setting the index.
        // Position 2 is Alarms while the third-generation placeholder is active.
        QTabBar* bar = t->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QCOMPARE(t->currentIndex(), 2);

        QStringList shown;
        for (QLabel* label : t->currentWidget()->findChildren<QLabel*>()) {
            // Only labels that are visible count, so a note that exists but is hidden fails the
            // test. Comparing with a list of one also fails if the note is shown twice.
            if (label->isVisible() && label->text().startsWith(QLatin1String("If multiple alarms")))
                shown << label->text();
        }
        QCOMPARE(shown, QStringList{QStringLiteral("If multiple alarms are set for the same time, the highest numbered "
                                                   "alarm will override the lower numbered alarms.")});
    }

    void menuIndexesOutsideTheControllers()
    {
        ControllerModel* model = ControllerModel::Instance();
        QComboBox* m = menu();
        // Before discovery filled anything: the placeholders stand in.
        m->setCurrentIndex(1);
        QVERIFY(qobject_cast<BriselController*>(model->activeController()));
        // Set up after the first choice, so the counts below start from zero with the USB
        // placeholder active.
        QSignalSpy changes(model, &ControllerModel::activeControllerChanged);
        // Index -1 means that the combo box has no current entry, which must not be used as a
        // position in the controller list.
        m->setCurrentIndex(-1);
        QCOMPARE(changes.size(), 0);
        // Beyond even the placeholders appended once more: nothing.
        {
            // Keeps the menu silent while it is filled by hand. The blocker ends with this block,
            // so the choice below does reach the page.
            const QSignalBlocker quiet(m);
            for (int i = 0; i < 4; ++i)
                m->addItem(QStringLiteral("extra"));
        }
        // Two placeholders and four extra entries make six, so 5 is a valid index for the combo
        // box but has no controller behind it. The active one has to stay.
        m->setCurrentIndex(5);
        QCOMPARE(changes.size(), 0);
        QVERIFY(qobject_cast<BriselController*>(model->activeController()));

        // Refresh refills the menu without choosing: one change, to the
        // third-generation placeholder, made by Refresh itself.
        FakeTimers timers;
        // Installed before the click, so that the wait Refresh starts runs on the fake clock.
        timers.install();
        QTest::mouseClick(refreshButton(), Qt::LeftButton);
        // The spy has counted nothing so far, so 1 is Refresh's own change. A second one would
        // mean that refilling the menu had chosen an entry as well.
        QCOMPARE(changes.size(), 1);
        QVERIFY(qobject_cast<Os3Controller*>(model->activeController()));
        QCOMPARE(items(m), (QStringList{"Ostrel 3", "Brisel"}));
        waitGivesTheButtonsBack(timers, ConfigurationWidget::RefreshWaitMs, [&] { return refreshButton()->isEnabled(); });
    }

    void unknownControllerShowsAGreenDot()
    {
        auto* files = child<QListView>("projectFilesView");
        // Remembered to show that an unknown identifier changes the picture only and leaves the
        // project's list on its model.
        QAbstractItemModel* before = files->model();
        QVERIFY(before);
        page().displayController(QStringLiteral("{no-such-controller}"));
        const QPixmap picture = child<QLabel>("controllerPicture")->pixmap();
        // The green dot is a picture of a single pixel; its size is also what tells it from a real
        // picture further down.
        QCOMPARE(picture.size(), QSize(1, 1));
        QCOMPARE(picture.toImage().pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(files->model(), before);
        // The model's own choices reach the page through the hidden tool bar.
        menu()->setCurrentIndex(1);
        QVERIFY(child<QLabel>("controllerPicture")->pixmap().size() != QSize(1, 1));
    }

    // Each player kind shows its own picture, of one size: the header keeps
    // its height and Connect its place when the kind changes.
    void eachPlayerKindHasItsPicture()
    {
        QVERIFY(QTest::qWaitForWindowExposed(&page()));
        auto* picture = child<QLabel>("controllerPicture");
        QList<QImage> pictures;
        QList<QPoint> connectAt;
        // Goes there and back, so the third entry shows that returning restores the first picture
        // and position.
        for (int index : {0, 1, 0}) {
            menu()->setCurrentIndex(index);
            QVERIFY(!picture->pixmap().isNull());
            pictures << picture->pixmap().toImage();
            // Lets the layout react to the new picture before the position is taken; without it a
            // shift could go unnoticed.
            QApplication::processEvents();
            connectAt << connectButton()->mapTo(&page(), QPoint(0, 0));
        }
        // The size must agree and the contents must not: equal sizes keep the layout still, and
        // different pixels prove the picture really changed.
        QCOMPARE(pictures.at(1).size(), pictures.at(0).size());
        QVERIFY(pictures.at(1) != pictures.at(0));
        QCOMPARE(pictures.at(2), pictures.at(0));
        QCOMPARE(connectAt.at(1), connectAt.at(0));
        QCOMPARE(connectAt.at(2), connectAt.at(0));
    }

    // ---------------------------------------------------------- settings tab

    void settingsTabStartsFromTheShippedTable()
    {
        // Has to be set before the first child() call, which builds the page and reads the table
        // from there.
        ZqCommonUtils::AppPaths::setApplicationDir(QStringLiteral(LP_PROGRAM_DIR));
        QCOMPARE(child<QLineEdit>("latitudeEdit")->text(), QStringLiteral("42.35"));
        QCOMPARE(child<QLineEdit>("longitudeEdit")->text(), QStringLiteral("-71.36"));
        auto* zones = child<QComboBox>("timeZoneCombo");
        // The zones run hour by hour from -12 to +12, so the index is the offset plus 12: GMT is
        // 12, and the default GMT -5 is 7. Other tests use these indexes as numbers.
        QCOMPARE(zones->count(), 25);
        QCOMPARE(zones->itemText(12), QStringLiteral("GMT"));
        QCOMPARE(zones->itemText(0), QStringLiteral("GMT -12"));
        QCOMPARE(zones->itemText(24), QStringLiteral("GMT +12"));
        QCOMPARE(zones->currentText(), QStringLiteral("GMT -5"));
        auto* countries = child<QComboBox>("countryCombo");
        QVERIFY2(countries->count() > 30, "a few dozen countries");
        // Entry 0 is blank, so the countries themselves begin at index 1.
        QCOMPARE(countries->itemText(0), QString());
        QCOMPARE(countries->currentText(), QStringLiteral("United States"));
        // The city shown is the place shown.
        auto* cities = child<QComboBox>("cityCombo");
        QCOMPARE(cities->currentIndex(), 16);
        // A city's data is its longitude, latitude and zone offset, joined by tabs and in that
        // order. The coordinates shown must be those of the city shown, or the page would open
        // with a place that doesn't match.
        QCOMPARE(cities->currentData().toString().split(QLatin1Char('\t')),
                 (QStringList{child<QLineEdit>("longitudeEdit")->text(), child<QLineEdit>("latitudeEdit")->text(),
                              QStringLiteral("-5")}));
        QVERIFY(!child<QCheckBox>("useComputerTimeBox")->isChecked());
        QVERIFY(!child<QCheckBox>("dstBox")->isChecked());
    }

    void cityTableIsReadAsWritten()
    {
        // The fields are country, city, longitude, latitude and zone, separated by tabs. The lines
        // mix the countries, leave the cities unsorted and repeat one city, to show how each case
        // is handled.
        const QStringList lines{"Freedonia\tZed\t1.5\t2.5\t3", "Sylvania\tOne\t-1\t-2\t-3",
                                "Freedonia\tAlpha\t4\t5\t6", "Sylvania\tOne\t-1\t-2\t-3",
                                // The last line has no line break after it.
                                "Freedonia\tMid\t7\t8\t9"};
        useCityTable(&lines);
        auto* countries = child<QComboBox>("countryCombo");
        QCOMPARE(items(countries), (QStringList{"", "Freedonia", "Sylvania"}));
        // Fewer than 17 cities: the stored default index leaves none current.
        auto* cities = child<QComboBox>("cityCombo");
        // Freedonia's cities come out sorted by name, though the file has Zed first. Their data is
        // the rest of the line, so Alpha carries "4", "5" and "6".
        QCOMPARE(items(cities), (QStringList{"Alpha", "Mid", "Zed"}));
        QCOMPARE(cities->itemData(0).toString(), QStringLiteral("4\t5\t6"));
        QCOMPARE(cities->currentIndex(), -1);
        // The page goes before the new values are stored. As it writes its own settings when
        // destroyed, the other order would overwrite them.
        m_page.reset();

        QSettings().setValue(QStringLiteral("os3LocationCountry"), 2);
        QSettings().setValue(QStringLiteral("os3LocationCity"), 1);
        // Country 2 is Sylvania, after the blank entry and Freedonia. Its repeated city is listed
        // twice, not merged, so stored index 1 means the second of them.
        QCOMPARE(items(child<QComboBox>("cityCombo")), (QStringList{"One", "One"}));
        QCOMPARE(child<QComboBox>("cityCombo")->currentIndex(), 1);
    }

    void noCityTableLeavesOnlyTheEmptyCountry()
    {
        useCityTable(nullptr);
        // The expected list has one empty string in it: a single blank entry, not a menu without
        // entries.
        QCOMPARE(items(child<QComboBox>("countryCombo")), QStringList{QString()});
        auto* cities = child<QComboBox>("cityCombo");
        QCOMPARE(items(cities), QStringList{QString()});
        QVERIFY(!cities->isEnabled());
        // Typing coordinates still works.
        QTest::keyClicks(child<QLineEdit>("latitudeEdit"), QStringLiteral("1"));
        // The typed character goes behind the default latitude, so 42.35 becomes 42.351.
        QCOMPARE(child<QLineEdit>("latitudeEdit")->text(), QStringLiteral("42.351"));
    }

    void storedZoneOutsideTheMenuFallsBackToTheDefault_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("shown");
        // The valid indexes are 0 to 24, so 25 is the first one past the end. The fallback 7 is
        // GMT -5.
        QTest::newRow("in the menu") << QVariant(3) << 3;
        QTest::newRow("past the end") << QVariant(25) << 7;
        QTest::newRow("negative") << QVariant(-1) << 7;
        QTest::newRow("huge") << QVariant(2147483647) << 7;
        // Text converts to 0 as a number, which would be a valid index showing GMT -12. Expecting
        // 7 here makes sure that a failed conversion is told apart from a stored 0.
        QTest::newRow("not a number") << QVariant(QStringLiteral("GMT")) << 7;
    }
    void storedZoneOutsideTheMenuFallsBackToTheDefault()
    {
        QFETCH(QVariant, stored);
        // Stored before the combo box is asked for, since that call builds the page that reads the
        // value.
        QSettings().setValue(QStringLiteral("os3LocationTimeZone"), stored);
        QTEST(child<QComboBox>("timeZoneCombo")->currentIndex(), "shown");
    }

    void closingKeepsTheSettings()
    {
        ZqCommonUtils::AppPaths::setApplicationDir(QStringLiteral(LP_PROGRAM_DIR));
        // Canada, Halifax: the city fills the place.
        child<QComboBox>("countryCombo")->setCurrentIndex(2);
        // Choosing the city fills in latitude, longitude and zone, none of which the test sets
        // itself. The stored values checked below therefore come from the table.
        child<QComboBox>("cityCombo")->setCurrentIndex(2);
        QTest::mouseClick(child<QCheckBox>("dstBox"), Qt::LeftButton);
        child<QDateTimeEdit>("dateTimeEdit")->setDateTime(QDateTime(QDate(2021, 3, 4), QTime(17, 5, 6)));
        // There is no save button involved: destroying the page is what writes the settings.
        m_page.reset();

        QSettings settings;
        QCOMPARE(settings.value("os3LocationLatitude").toString(), QStringLiteral("44.65"));
        QCOMPARE(settings.value("os3LocationLongitude").toString(), QStringLiteral("-63.58"));
        // Index 8 is GMT -4, by the rule of offset plus 12.
        QCOMPARE(settings.value("os3LocationTimeZone").toInt(), 8);
        QCOMPARE(settings.value("os3LocationCountry").toInt(), 2);
        QCOMPARE(settings.value("os3LocationCity").toInt(), 2);
        QCOMPARE(settings.value("os3TimeObservingDST").toBool(), true);
        QCOMPARE(settings.value("os3UseComputerTime").toBool(), false);
        // The time is stored as text, month first, without leading zeros and on a 12-hour clock,
        // so 17:05:06 on 4 March becomes "3/4/2021 5:05:06 PM".
        QCOMPARE(settings.value("os3Time").toString(), QStringLiteral("3/4/2021 5:05:06 PM"));

        // The next page starts where this one ended.
        QCOMPARE(child<QLineEdit>("latitudeEdit")->text(), QStringLiteral("44.65"));
        QCOMPARE(child<QComboBox>("timeZoneCombo")->currentIndex(), 8);
        QCOMPARE(child<QComboBox>("cityCombo")->currentIndex(), 2);
        QCOMPARE(child<QDateTimeEdit>("dateTimeEdit")->dateTime(), QDateTime(QDate(2021, 3, 4), QTime(17, 5, 6)));
        QVERIFY(child<QCheckBox>("dstBox")->isChecked());
    }

    // ---------------------------------------------------------- connecting

    void connectAndDisconnect()
    {
        // The USB show player's kind current: no wait after disconnecting.
        menu()->setCurrentIndex(1);
        // The model owns it; cleanup takes it off the list.
        auto& player = *new ScriptedController;
        ControllerModel::Instance()->appendController(&player);
        ControllerModel::Instance()->setActiveController(player.uid());

        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QCOMPARE(connectButton()->text(), QStringLiteral("Disconnect"));
        QVERIFY(connectButton()->isEnabled());
        // While connected, Refresh and the menu are locked, as either could take the active
        // controller away from under the connection.
        QVERIFY(!refreshButton()->isEnabled());
        QVERIFY(!menu()->isEnabled());
        QCOMPARE(status()->text(), QStringLiteral("Connected"));
        QCOMPARE(statusColour(), QColor(Qt::darkGreen));
        QCOMPARE(child<QLabel>("controllerInfoLabel")->text(), QStringLiteral("<b>scripted player</b>"));
        QVERIFY(child<QPushButton>("writeSettingsButton")->isEnabled());
        // A second request from the map window changes nothing.
        QVERIFY(page().connectToActiveController());
        QCOMPARE(player.opened, 1);

        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QCOMPARE(connectButton()->text(), QStringLiteral("Connect"));
        QVERIFY(connectButton()->isEnabled());
        QVERIFY(refreshButton()->isEnabled());
        QVERIFY(menu()->isEnabled());
        QCOMPARE(status()->text(), QStringLiteral("Not Connected"));
        QCOMPARE(statusColour(), QColor(Qt::red));
        QVERIFY(!child<QPushButton>("writeSettingsButton")->isEnabled());

        // Connected again: the page hears each signal once.
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        // Disconnecting and connecting again must not add a second set of connections, or each
        // report would be handled twice.
        QCOMPARE(player.listenersOfConnected(), 1);
        QCOMPARE(player.listenersOfStatus(), 1);
        QVERIFY(boxes().isEmpty());
    }

    void thePageHearsWhicheverControllerIsActive()
    {
        // The model owns them; cleanup takes them off the list.
        auto& first = *new ScriptedController;
        auto& second = *new ScriptedController;
        ControllerModel* model = ControllerModel::Instance();
        model->appendController(&first);
        model->appendController(&second);
        model->setActiveController(first.uid());
        auto* project = child<QListView>("projectTriggersView");
        auto* player = child<QListView>("controllerTriggersView");
        emit first.startWritingTriggers();
        // Both lists of the pair are locked while the triggers are being transferred, in either
        // direction, and released by the matching end signal.
        QVERIFY(!project->isEnabled() && !player->isEnabled());
        emit first.triggersWritten();
        QVERIFY(project->isEnabled() && player->isEnabled());

        // Chosen elsewhere than on the page (the window's chooser, an undo):
        // the new one's reports reach the page, the old one's no longer do.
        model->setActiveController(second.uid());
        // The first controller is still listed and can still emit, so this shows that the page
        // dropped it and not merely that it fell silent.
        emit first.startWritingTriggers();
        QVERIFY(project->isEnabled() && player->isEnabled());
        emit first.status(QStringLiteral("Not here"));
        QCOMPARE(status()->text(), QStringLiteral("Not Connected"));
        emit second.startReadingTriggers();
        QVERIFY(!project->isEnabled() && !player->isEnabled());
        emit second.triggersRead();
        QVERIFY(project->isEnabled() && player->isEnabled());
        emit second.status(QStringLiteral("Uploading"));
        QCOMPARE(status()->text(), QStringLiteral("Uploading"));
        // The text comes straight from the controller, and a report other than "Not Connected" is
        // shown in green here even though no connection was made.
        QCOMPARE(statusColour(), QColor(Qt::darkGreen));
        QCOMPARE(first.listenersOfStatus(), 0);
        QCOMPARE(second.listenersOfStatus(), 1);

        // A new project empties the list: no controller is heard until one is active.
        model->setActiveController(QString());
        // Announced by hand, as the list itself still holds both controllers; together with the
        // empty choice this is what the page sees when a project is replaced.
        emit model->controllerListChanged();
        QCOMPARE(second.listenersOfStatus(), 0);
        model->setActiveController(second.uid());
        // Connected from the page: still heard once.
        QVERIFY(page().connectToActiveController());
        // Activating the controller and connecting to it both lead the page to listen, and the two
        // together must still leave one listener.
        QCOMPARE(second.listenersOfConnected(), 1);
        QCOMPARE(status()->text(), QStringLiteral("Connected"));
    }

    // Pairs the result of opening the player with the message expected for it. An empty message
    // means that no box may appear, as for results 4 and 5; result 1 gets the general text without
    // a reason.
    void failedConnections_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("box");
        QTest::newRow("write-protected")
            << 2 << "Connection request to controller failed: Internal storage is write-protected.";
        QTest::newRow("no storage") << 3 << "Connection request to controller failed: No internal storage.";
        QTest::newRow("4") << 4 << "";
        QTest::newRow("5") << 5 << "";
        QTest::newRow("other") << 1 << "Connection request to controller failed.";
    }

    void failedConnections()
    {
        QFETCH(int, result);
        QFETCH(QString, box);
        auto& player = *new ScriptedController(result);
        ControllerModel::Instance()->appendController(&player);
        ControllerModel::Instance()->setActiveController(player.uid());

        QTest::mouseClick(connectButton(), Qt::LeftButton);
        // An empty text must become an empty list, since a list holding one empty string would
        // expect a box.
        QCOMPARE(boxes(), box.isEmpty() ? QStringList() : QStringList{"Lumaplot 3|" + box});
        // After a failure the page has to be as it was before the click, with its controls
        // enabled, so that the user can try again.
        QCOMPARE(connectButton()->text(), QStringLiteral("Connect"));
        QVERIFY(connectButton()->isEnabled());
        QVERIFY(refreshButton()->isEnabled());
        QVERIFY(menu()->isEnabled());
        QCOMPARE(status()->text(), QStringLiteral("Not Connected"));
    }

    void noConnectingDuringRefresh()
    {
        // The model owns it; cleanup takes it off the list.
        auto& player = *new ScriptedController;
        ControllerModel::Instance()->appendController(&player);
        FakeTimers timers;
        timers.install();
        QTest::mouseClick(refreshButton(), Qt::LeftButton);
        QCOMPARE(refreshButton()->text(), QStringLiteral("Refreshing..."));
        QVERIFY(!connectButton()->isEnabled());
        // Refresh dropped the listed player; take it back and ask for it.
        ControllerModel::Instance()->appendController(&player);
        ControllerModel::Instance()->setActiveController(player.uid());
        // The controller is appended and active again, so only the running refresh can be the
        // reason for the refusal. That opened stays 0 shows that the player was never asked.
        QVERIFY(!page().connectToActiveController());
        QCOMPARE(player.opened, 0);
        QCOMPARE(boxes(), QStringList{busBusy()});
        // The refused request must not end the wait early and give Refresh back.
        QVERIFY(!refreshButton()->isEnabled());

        waitGivesTheButtonsBack(timers, ConfigurationWidget::RefreshWaitMs, [&] { return refreshButton()->isEnabled(); });
        QCOMPARE(refreshButton()->text(), QStringLiteral("Refresh"));
        QVERIFY(connectButton()->isEnabled());
        // The same request on the same player succeeds once the wait is over.
        QVERIFY(page().connectToActiveController());
    }

    void firmwareUpdaterStartsDetached()
    {
        // Called for the directories as much as for the missing table: it makes the bundle's "bin"
        // the program directory. The updater is then looked for in the bundle itself, one level
        // up, which is the path the box names.
        useCityTable(nullptr);
        // The model owns it; cleanup takes it off the list.
        auto& player = *new ScriptedController;
        ControllerModel::Instance()->appendController(&player);
        ControllerModel::Instance()->setActiveController(player.uid());
        QVERIFY(page().connectToActiveController());
        auto* upgrade = child<QPushButton>("upgradeFirmwareButton");
        QCOMPARE(upgrade->maximumWidth(), 150);
        tabs()->setCurrentIndex(3);
        QVERIFY(QTest::qWaitForWindowExposed(&page()));

        // No updater beside the program: the player stays connected, and the
        // box says what was looked for where.
        QTest::mouseClick(upgrade, Qt::LeftButton);
        QVERIFY(player.isConnected());
        QCOMPARE(boxes(), QStringList{"Lumaplot 3|The firmware updater was not found: there is no program "
                                      "\"ZqFirmwareUpdate\" in " + QDir::toNativeSeparators(m_bundle.path())
                                      + ".\nInstall the firmware updater there, then press Upgrade Firmware again."});
        // Nor does a file that is no program count as one.
        QFile notAProgram(m_bundle.filePath(QStringLiteral("ZqFirmwareUpdate")));
        // An empty file created without execute permission. Its name is right, so only the check
        // for a program can reject it.
        QVERIFY(notAProgram.open(QIODevice::WriteOnly));
        notAProgram.close();
        QTest::mouseClick(upgrade, Qt::LeftButton);
        QVERIFY(player.isConnected());
        QCOMPARE(boxes().size(), 2);

        // One that starts runs on its own, after the page is gone too.
        const QString marker = m_bundle.filePath(QStringLiteral("updater-ran"));
        QFile updater(m_bundle.filePath(QStringLiteral("ZqFirmwareUpdate")));
        QVERIFY(updater.open(QIODevice::WriteOnly));
        // The script waits a second before it leaves its marker, so the page is already gone by
        // then. The marker can only appear if the updater doesn't depend on the page's life.
        updater.write(QStringLiteral("#!/bin/sh\nsleep 1\necho ran > '%1'\n").arg(marker).toUtf8());
        // Closed before it is started, since a file still open for writing may be refused as a
        // program.
        updater.close();
        updater.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QTest::mouseClick(upgrade, Qt::LeftButton);
        // Handed over to the updater.
        QVERIFY(!player.isConnected());
        // Destroyed while the script is still sleeping, as a user closing the page would do.
        m_page.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), ArrivesMs);
        // Still the two boxes from the failed attempts: the successful start shows none.
        QCOMPARE(boxes().size(), 2);
    }

    void busyListsTakeNoSelection()
    {
        tabs()->setCurrentIndex(1);
        auto* triggers = child<QListView>("projectTriggersView");
        QVERIFY(QTest::qWaitForWindowExposed(&page()));
        // The test needs a row to click on; without one, "no selection" would hold for the wrong
        // reason.
        QVERIFY(triggers->model() && triggers->model()->rowCount() > 0);
        const QPoint row = triggers->visualRect(triggers->model()->index(0, 0)).center();
        page().handleBusyDevice(true);
        QTest::mouseClick(triggers->viewport(), Qt::LeftButton, {}, row);
        QVERIFY(!triggers->selectionModel()->hasSelection());
        // "Copy Selected Triggers to Controller" waits for a selection.
        QVERIFY(!child<QToolBar>("triggersToolBar")->actions().first()->isEnabled());
        // The same click at the same point now selects the row, which proves that the first one
        // hit it and was refused.
        page().handleBusyDevice(false);
        QTest::mouseClick(triggers->viewport(), Qt::LeftButton, {}, row);
        QVERIFY(triggers->selectionModel()->hasSelection());
    }

    // --------------------------------------------- discovery on the emulators

    void discoversBothPlayers()
    {
        // Plugged before page() is called, because building the page starts the first discovery.
        plugPlayers({0xFD220001}, true);
        page();
        QVERIFY(waitForLabelled(2));
        QCOMPARE(items(menu()), (QStringList{"Ostrel 3 (SN: FD220001)", "Brisel (SN: 9A0B0C0E)"}));
        auto* active = qobject_cast<Os3Controller*>(ControllerModel::Instance()->activeController());
        QVERIFY(active);
        QVERIFY(active->connectable());
        QCOMPARE(quint32(active->serialNumber()), 0xFD220001u);
        QCOMPARE(menu()->currentIndex(), 0);
        QCOMPARE(tabTitles(tabs()), (QStringList{"Show Files", "Triggers", "Alarms", "Controller Settings"}));

        // Menu entry 1 is the USB show player found, with its firmware.
        menu()->setCurrentIndex(1);
        auto* usb = qobject_cast<BriselController*>(ControllerModel::Instance()->activeController());
        QVERIFY(usb);
        QVERIFY(usb->connectable());
        QCOMPARE(tabTitles(tabs()), (QStringList{"Show Files", "Controller Settings"}));

        // Refresh finds them again, as new controllers; a second
        // third-generation player goes to the top and becomes active.
        const QList<Controller*> before = ControllerModel::Instance()->listControllers();
        m_os3->add(0xFD220002);
        QTest::mouseClick(refreshButton(), Qt::LeftButton);
        QVERIFY(waitForLabelled(3));
        const QStringList labels = items(menu());
        QCOMPARE(labels.last(), QStringLiteral("Brisel (SN: 9A0B0C0E)"));
        // Which of the two third-generation players is found last isn't fixed, so the test asks
        // for the common start of the label and for two different ones. The top entry is then
        // matched with the active controller's serial number.
        QVERIFY(labels.at(0).startsWith(QStringLiteral("Ostrel 3 (SN: FD22000")));
        QVERIFY(labels.at(1).startsWith(QStringLiteral("Ostrel 3 (SN: FD22000")));
        QVERIFY(labels.at(0) != labels.at(1));
        active = qobject_cast<Os3Controller*>(ControllerModel::Instance()->activeController());
        QVERIFY(active);
        QCOMPARE(labels.at(0), QStringLiteral("Ostrel 3 (SN: %1)").arg(serialDigits(quint32(active->serialNumber()))));
        for (Controller* listed : ControllerModel::Instance()->listControllers()) {
            // Placeholders are not connectable and survive a refresh, so they are left out of the
            // comparison.
            if (listed->connectable())
                QVERIFY(!before.contains(listed));
        }
        // Three players found and two placeholders: the placeholders remain in the model even when
        // the menu shows real players in their place.
        QCOMPARE(ControllerModel::Instance()->listControllers().size(), 5);
    }

    void usbPlayerAloneKeepsTheThirdGenerationPlaceholder()
    {
        plugPlayers({}, true);
        page();
        QVERIFY(waitForLabelled(1));
        QCOMPARE(items(menu()), (QStringList{"Ostrel 3", "Brisel (SN: 9A0B0C0E)"}));
        Controller* active = ControllerModel::Instance()->activeController();
        QVERIFY(qobject_cast<Os3Controller*>(active));
        // A player found by discovery would be connectable, so this is the placeholder and not a
        // misread device.
        QVERIFY(!active->connectable());
        QCOMPARE(menu()->currentIndex(), 0);
    }

    void otherDevicesAndLightStrings()
    {
        plugPlayers({}, false);
        page();
        QTest::mouseClick(refreshButton(), Qt::LeftButton);
        // Counted after Refresh has refilled the list, so any difference later is due to the
        // announcement alone.
        const int listed = int(ControllerModel::Instance()->listControllers().size());
        DeviceLib2* lib = DeviceLib2::instance();
        // Emits the library's signal by hand, with a number that belongs to no light-string
        // supply. Neither the menu nor the model may grow.
        emit lib->createdDorvDevice(4242, ZqDeviceLib::Device::Category::Dorv, QStringLiteral("Gadget"));
        QCOMPARE(items(menu()), (QStringList{"Ostrel 3", "Brisel"}));
        QCOMPARE(int(ControllerModel::Instance()->listControllers().size()), listed);

        // A light-string controller on the network becomes an entry of its own.
        const quint32 supply = lib->addNetworkSupply(QStringLiteral("127.0.0.1"), 0x89012345, 1);
        // Marked as discovered before it is announced, so that the page finds the device ready
        // when the signal arrives.
        lib->dorvModule()->getDorvDeviceByUID(supply)->setDiscovered(true);
        emit lib->createdDorvDevice(supply, ZqDeviceLib::Device::Category::Dorv, QStringLiteral("Kestova ZRT"));
        // Announced twice, listed once.
        emit lib->createdDorvDevice(supply, ZqDeviceLib::Device::Category::Dorv, QStringLiteral("Kestova ZRT"));
        QCOMPARE(items(menu()), (QStringList{"Ostrel 3", "Brisel", "Kestova ZRT (127.0.0.1 )"}));
        menu()->setCurrentIndex(2);
        auto* lights = qobject_cast<FenrowController*>(ControllerModel::Instance()->activeController());
        QVERIFY(lights);
        // The entry is tied to the device by the library's number for it, which is also how a
        // second announcement can be recognised.
        QCOMPARE(lights->devLibUID(), supply);
        QCOMPARE(tabTitles(tabs()), (QStringList{"Show Files", "Triggers"}));
        // The controller refers to the supply, so it leaves the model before the supply is removed
        // from the library.
        resetModel();
        lib->removeSupply(supply);
    }

    void writingAConfigurationLocksConnectAndBothMenus()
    {
        plugPlayers({}, true);
        page();
        QVERIFY(waitForLabelled(1));
        menu()->setCurrentIndex(1);
        auto* usb = qobject_cast<BriselController*>(ControllerModel::Instance()->activeController());
        QVERIFY(usb && usb->connectable());
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        // The connection is completed while events are processed, so the status is polled and not
        // read once after the click.
        QTRY_COMPARE_WITH_TIMEOUT(status()->text(), QStringLiteral("Connected"), ArrivesMs);
        tabs()->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(&page()));
        auto* projectView = child<QTableView>("projectBrxConfigurationView");
        auto* playerView = child<QTableView>("controllerBrxConfigurationView");
        QVERIFY(projectView->model() && playerView->model());
        const auto enabled = [](QWidget* view) {
            QList<bool> states;
            for (QAction* action : view->actions())
                states << action->isEnabled();
            return states;
        };
        // Taken while connected and idle. The states needn't all be true, so the end of the test
        // compares with these and not with a list of enabled actions.
        const QList<bool> projectBefore = enabled(projectView);
        const QList<bool> playerBefore = enabled(playerView);
        QVERIFY(!projectBefore.isEmpty() && !playerBefore.isEmpty());
        // The first action is the copy to the player that gets clicked below; if it were disabled,
        // the click would do nothing.
        QVERIFY(projectBefore.first());
        const QList<bool> allOff(projectBefore.size(), false);

        // What the page offers as the write starts and as the player reports
        // it written, just before its end is announced.
        struct Look
        {
            bool connect = true;
            QList<bool> project, player;
        };
        QList<Look> looks;
        // Records the page's state at the moment a signal arrives, since by the time the click
        // returns everything is enabled again.
        const auto look = [&] { looks.append({connectButton()->isEnabled(), enabled(projectView), enabled(playerView)}); };
        // Slots run in the order they were connected. The page listened first, so it has already
        // reacted when look() runs.
        connect(usb, &Controller::startWritingConfiguration, this, look);
        connect(usb, &Controller::status, this, look);
        QSignalSpy written(usb, &Controller::configurationWritten);

        // The emulated player holds no configuration of its own to read back.
        m_prompts->calls.clear();
        // Gives the player a known effect that differs from the expected one, so "fixed_black" at
        // the end can only come from this write.
        m_brx->setActiveEffect(QStringLiteral("custom_show"));
        // "Copy configuration to Controller" on the configuration tool bar.
        auto* bar = child<QToolBar>("configurationToolBar");
        // Finds the tool button that the bar made for the view's action, so the click takes the
        // same way as a user's.
        QWidget* button = bar->widgetForAction(projectView->actions().first());
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // The whole write has finished by the time the click returns. The two looks are the start
        // signal and the single status report.
        QCOMPARE(written.size(), 1);
        QCOMPARE(looks.size(), 2);
        for (const Look& seen : std::as_const(looks)) {
            QVERIFY(!seen.connect);
            QCOMPARE(seen.project, allOff);
            QCOMPARE(seen.player, QList<bool>(playerBefore.size(), false));
        }
        QCOMPARE(status()->text(), QStringLiteral("Configuration Written"));
        QCOMPARE(boxes(), QStringList());
        // The project's configuration (nothing to play) reached the player.
        QCOMPARE(m_brx->activeEffect(), QStringLiteral("fixed_black"));
        // Given back once written.
        QVERIFY(connectButton()->isEnabled());
        QCOMPARE(enabled(projectView), projectBefore);
        QCOMPARE(enabled(playerView), playerBefore);
        // The lambdas refer to local variables while their context object, the test, lives on.
        // They have to be disconnected before the next click makes the player report again and
        // before this function returns.
        disconnect(usb, nullptr, this, nullptr);
        QTest::mouseClick(connectButton(), Qt::LeftButton);
    }

    void connectingTheDiscoveredPlayers()
    {
        plugPlayers({0xFD220001}, true);
        page();
        QVERIFY(waitForLabelled(2));

        // The third-generation player: "Disconnecting..." until it is back on the bus.
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QTRY_COMPARE(status()->text(), QStringLiteral("Connected"));
        QCOMPARE(connectButton()->text(), QStringLiteral("Disconnect"));
        QVERIFY(!refreshButton()->isEnabled());
        // Installed only after the connection is up, which needed real time; from here on, the
        // wait after disconnecting runs on the fake clock.
        FakeTimers timers;
        timers.install();
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QCOMPARE(connectButton()->text(), QStringLiteral("Disconnecting..."));
        QVERIFY(!connectButton()->isEnabled());
        QVERIFY(!refreshButton()->isEnabled());
        // Unlike during a connection, the menu is free here; only Connect and Refresh have to
        // wait.
        QVERIFY(menu()->isEnabled());
        QCOMPARE(status()->text(), QStringLiteral("Not Connected"));
        // The request is refused with a reason of its own, different from the one given during a
        // refresh.
        QVERIFY(!page().connectToActiveController());
        QCOMPARE(boxes(), QStringList{QStringLiteral("Lumaplot 3|Connection request to controller failed: The player "
                                                     "is still disconnecting. Try again in 15 seconds.")});
        waitGivesTheButtonsBack(timers, ConfigurationWidget::DisconnectWaitMs, [&] { return connectButton()->isEnabled(); });
        QCOMPARE(connectButton()->text(), QStringLiteral("Connect"));
        QVERIFY(refreshButton()->isEnabled());

        // The USB show player: busy reports follow the connection.
        menu()->setCurrentIndex(1);
        auto* usb = qobject_cast<BriselController*>(ControllerModel::Instance()->activeController());
        QVERIFY(usb);
        auto* files = child<QListView>("projectFilesView");
        auto* triggers = child<QListView>("projectTriggersView");
        // Not connected: whatever the report says, the triggers' and alarms'
        // bars work and the configuration's does not.
        usb->setBusy(true);
        QVERIFY(child<QToolBar>("triggersToolBar")->isEnabled());
        QVERIFY(child<QToolBar>("alarmsToolBar")->isEnabled());
        QVERIFY(!child<QToolBar>("configurationToolBar")->isEnabled());
        // Busy means no selecting and no context menu on the lists, connected or not. Only the
        // tool bars depend on the connection.
        QCOMPARE(files->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(triggers->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(triggers->contextMenuPolicy(), Qt::PreventContextMenu);
        usb->setBusy(false);
        QCOMPARE(files->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(triggers->contextMenuPolicy(), Qt::ActionsContextMenu);

        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(status()->text(), QStringLiteral("Connected"), ArrivesMs);
        usb->setBusy(true);
        // With a connection the bars turn round: triggers and alarms are locked, while the
        // configuration's and the files' bars work.
        QVERIFY(!child<QToolBar>("triggersToolBar")->isEnabled());
        QVERIFY(!child<QToolBar>("alarmsToolBar")->isEnabled());
        QVERIFY(child<QToolBar>("configurationToolBar")->isEnabled());
        QVERIFY(child<QToolBar>("filesToolBar")->isEnabled());
        usb->setBusy(false);
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        // Not the third-generation kind: Connect is back at once.
        QCOMPARE(connectButton()->text(), QStringLiteral("Connect"));
        // Checked without moving any clock: only the third-generation player has a wait after
        // disconnecting.
        QVERIFY(connectButton()->isEnabled());
    }
};

// The test class has Q_OBJECT and is defined in a .cpp file, so the generated moc code has to be
// included after it, at the end.
LP_TEST_MAIN(TestConfigurationPage)
#include "tst_configurationpage.moc"
