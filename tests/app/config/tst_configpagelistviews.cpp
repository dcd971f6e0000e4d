/*
 * Checks the trigger, alarm and file lists of the configuration page one at a time: how each is
 * set up, and which entries of its menu are enabled for a given selection and connection. The
 * helper below builds a view, gives it a model, shows it, and turns row numbers into real mouse
 * clicks. The tests then call setConnected() and read the menu back by its texts. The trigger and
 * alarm views work on models reached through Instance(), while the file views get a small model of
 * the test's own.
 */
#include "support/testmain.h"

#include "config/controllercontextmenu.h"
#include "config/controlleralarmsview.h"
#include "config/controllerfilelistmodel.h"
#include "config/controllerfilesview.h"
#include "config/controllertriggersview.h"
#include "config/projectalarmsview.h"
#include "config/projectfilesview.h"
#include "config/projecttriggerscontextmenu.h"
#include "config/projecttriggersview.h"
#include "controllers/alarmlistviewmodels.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/triggerlistviewmodels.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QStringListModel>

#include <memory>

namespace {
// Travels through the test tables as a plain int. The switch in Shown has no case for
// ControllerFiles: that value takes the default branch, and so would a new kind that was not added
// there.
enum Kind { ProjectTriggers, ControllerTriggers, ProjectAlarms, ControllerAlarms, ProjectFiles, ControllerFiles };

// A shown view of the kind over the model the page gives it: the trigger and
// alarm lists, or three show files of which only the second carries its project.
struct Shown
{
    // Without a model the view has seen no selection change yet.
    explicit Shown(int kind, bool withModel = true)
    {
        // The rows have to exist before one of them can be marked, so the names come first and the
        // role data second.
        files.setStringList({"a.show", "b.show", "c.show"});
        // Row 1, b.show, is the one file marked with a 1 under Qt::UserRole. "Extract Project..."
        // follows this mark, so the tests click row 1 to turn it on and rows 0 and 2 to turn it
        // off.
        files.setData(files.index(1), 1, Qt::UserRole);
        // The two file kinds keep this model. The other four replace it with one half of a shared
        // list: lhs() is the project's side, rhs() the controller's.
        QAbstractItemModel* model = &files;
        switch (kind) {
        case ProjectTriggers:
            view = std::make_unique<ProjectTriggersView>(nullptr);
            model = ConfigurationListModel::Instance()->lhs();
            break;
        case ControllerTriggers:
            view = std::make_unique<ControllerTriggersView>(nullptr);
            model = ConfigurationListModel::Instance()->rhs();
            break;
        case ProjectAlarms:
            view = std::make_unique<ProjectAlarmsView>(nullptr);
            model = AlarmsModel::Instance()->lhs();
            break;
        case ControllerAlarms:
            view = std::make_unique<ControllerAlarmsView>(nullptr);
            model = AlarmsModel::Instance()->rhs();
            break;
        case ProjectFiles:
            view = std::make_unique<ProjectFilesView>(nullptr);
            break;
        default:
            view = std::make_unique<ControllerFilesView>(nullptr);
            break;
        }
        if (withModel)
            view->setModel(model);
        // Clicks are aimed at a row's place in the viewport, so the view must be tall enough to
        // show the highest row clicked, which is row 4.
        view->resize(400, 300);
        view->show();
    }

    // Goes through the view's own mouse handling rather than the selection model. With extended
    // selection a plain click replaces what was selected, and a Ctrl click toggles just that row.
    // The view needs its model and must be on screen first.
    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // Gives the texts in menu order with separators left out, so a comparison with an expected
    // list checks the order of the entries as well as their state.
    QStringList enabled() const
    {
        QStringList texts;
        for (QAction* action : view->menu()->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                texts << action->text();
        }
        return texts;
    }

    // Matches the whole text, mnemonic sign included: "&Delete" is found and "Delete" is not. A
    // text that is not in the menu gives null, which the callers use without a check.
    QAction* action(const QString& text) const
    {
        for (QAction* action : view->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // Declared before the view and therefore destroyed after it, so the view does not outlive the
    // model it shows.
    ControllerFileListModel files;
    std::unique_ptr<ConfigPageListView> view;
};

const QStringList projectTriggerFileActions{"Load Triggers from File", "Save Triggers to File"};
} // namespace

class TestConfigPageListViews : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("menuName");
        // Compared with the size of the menu's whole action list, so separators count here
        // although enabled() leaves them out.
        QTest::addColumn<int>("actionCount");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("drops");
        QTest::newRow("project triggers") << int(ProjectTriggers) << "projectTriggersContextMenu" << 7 << true << true;
        QTest::newRow("controller triggers")
            << int(ControllerTriggers) << "controllerTriggersContextMenu" << 4 << false << false;
        QTest::newRow("project alarms") << int(ProjectAlarms) << "projectAlarmsContextMenu" << 4 << true << true;
        QTest::newRow("controller alarms")
            << int(ControllerAlarms) << "controllerAlarmsContextMenu" << 4 << false << false;
        QTest::newRow("project files") << int(ProjectFiles) << "projectFilesViewContextMenu" << 5 << false << true;
        QTest::newRow("controller files")
            << int(ControllerFiles) << "controllerFilesViewContextMenu" << 4 << false << true;
    }

    // The page binds its handlers by the menus' names; every action starts
    // disabled and is the view's right-click menu.
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, menuName);
        QFETCH(int, actionCount);
        QFETCH(bool, editable);
        QFETCH(bool, drops);
        // Shown without a model, the view has had neither a selection change nor a setConnected()
        // call, so what is checked below is the state the menu is built with.
        Shown shown(kind, false);
        ConfigPageListView& view = *shown.view;
        QCOMPARE(view.menu()->objectName(), menuName);
        QCOMPARE(view.menu()->parent(), &view);
        QCOMPARE(view.menu()->actions().size(), actionCount);
        for (QAction* action : view.menu()->actions())
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        QCOMPARE(view.contextMenuPolicy(), Qt::ActionsContextMenu);
        // Under Qt::ActionsContextMenu Qt shows the widget's own actions, so the view has to carry
        // the same ones as the menu, in the same order.
        QCOMPARE(view.actions(), view.menu()->actions());
        // The popup has the view as its parent, yet the test deletes it. Being declared after the
        // view's holder, it goes first and takes itself off its parent's list of children, so it
        // is not deleted twice.
        std::unique_ptr<QWidget> popup(view.contextMenuWidget(Qt::Vertical));
        QCOMPARE(popup->parent(), &view);
        QCOMPARE(qobject_cast<QMenu*>(popup.get())->actions(), view.menu()->actions());
        // One edit trigger of whatever kind is enough to count as editable.
        QCOMPARE(view.editTriggers() != QAbstractItemView::NoEditTriggers, editable);
        QCOMPARE(view.viewport()->acceptDrops(), drops);
        QVERIFY(view.dragEnabled());
        QCOMPARE(view.selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(view.alternatingRowColors());
    }

    void menuTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QList<int>>("rows"); // clicked, the later ones with Ctrl
        QTest::addColumn<QStringList>("enabled");
        const QStringList allProjectTriggers{"Copy Selected Triggers to Controller", "Copy All Triggers to Controller",
                                             "Delete Trigger", "Load Triggers from File", "Save Triggers to File"};
        QTest::newRow("project triggers, unconnected, one row")
            << int(ProjectTriggers) << false << QList<int>{3}
            << QStringList{"Delete Trigger", "Load Triggers from File", "Save Triggers to File"};
        QTest::newRow("project triggers, unconnected, none")
            << int(ProjectTriggers) << false << QList<int>{} << projectTriggerFileActions;
        QTest::newRow("project triggers, connected, none")
            << int(ProjectTriggers) << true << QList<int>{}
            << QStringList{"Copy All Triggers to Controller", "Load Triggers from File", "Save Triggers to File"};
        QTest::newRow("project triggers, connected, one block")
            << int(ProjectTriggers) << true << QList<int>{1} << allProjectTriggers;
        // Rows 1 and 4 do not touch, so the selection is made of two ranges. The menu must look
        // just as it does for a single one.
        QTest::newRow("project triggers, connected, two blocks")
            << int(ProjectTriggers) << true << QList<int>{1, 4} << allProjectTriggers;
        QTest::newRow("controller triggers, unconnected")
            << int(ControllerTriggers) << false << QList<int>{1} << QStringList{};
        QTest::newRow("controller triggers, connected, none")
            << int(ControllerTriggers) << true << QList<int>{} << QStringList{"Copy All Triggers to Project"};
        QTest::newRow("controller triggers, connected, one row")
            << int(ControllerTriggers) << true << QList<int>{1}
            << QStringList{"Copy Selected Triggers to Project", "Copy All Triggers to Project", "Delete Trigger"};
        QTest::newRow("project alarms, unconnected, one row")
            << int(ProjectAlarms) << false << QList<int>{2} << QStringList{"Delete Alarm"};
        QTest::newRow("project alarms, unconnected, none")
            << int(ProjectAlarms) << false << QList<int>{} << QStringList{};
        QTest::newRow("project alarms, connected, two blocks")
            << int(ProjectAlarms) << true << QList<int>{0, 2}
            << QStringList{"Copy Selected Alarms to Controller", "Copy All Alarms to Controller", "Delete Alarm"};
        QTest::newRow("controller alarms, unconnected")
            << int(ControllerAlarms) << false << QList<int>{2} << QStringList{};
        QTest::newRow("controller alarms, connected, none")
            << int(ControllerAlarms) << true << QList<int>{} << QStringList{"Copy All Alarms to Project"};
        QTest::newRow("controller alarms, connected, one row")
            << int(ControllerAlarms) << true << QList<int>{2}
            << QStringList{"Copy Selected Alarms to Project", "Copy All Alarms to Project", "Delete Alarm"};
        // Rendering and saving need only a selection; the copy to the controller needs a
        // connection as well and is missing from this list.
        QTest::newRow("project files, unconnected")
            << int(ProjectFiles) << false << QList<int>{1} << QStringList{"Render Selected Shows", "Save..."};
        QTest::newRow("project files, connected, none") << int(ProjectFiles) << true << QList<int>{} << QStringList{};
        QTest::newRow("project files, connected, one row")
            << int(ProjectFiles) << true << QList<int>{0}
            << QStringList{"Copy Selected Shows to Controller", "Render Selected Shows", "Save..."};
        QTest::newRow("controller files, unconnected")
            << int(ControllerFiles) << false << QList<int>{1} << QStringList{};
        QTest::newRow("controller files, connected, none")
            << int(ControllerFiles) << true << QList<int>{} << QStringList{"Add File..."};
        // Row 1 is the file marked as carrying its project, which is what adds the last entry.
        QTest::newRow("controller files, connected, a file with its project")
            << int(ControllerFiles) << true << QList<int>{1}
            << QStringList{"Add File...", "&Delete", "Save...", "Extract Project..."};
    }

    // Each fact keeps its last value: the selection is made while the
    // connection is the other way, then the connection is set.
    void menuTable()
    {
        QFETCH(int, kind);
        QFETCH(bool, connected);
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, enabled);
        Shown shown(kind);
        // The rows are clicked by position, so the window has to be on screen and laid out before
        // the first click.
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
        shown.view->setConnected(!connected);
        // For rows {1, 4} this is a plain click on 1, which starts a new selection, and then a
        // Ctrl click on 4, which adds to it.
        for (int i = 0; i < rows.size(); ++i)
            shown.click(rows.at(i), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        QCOMPARE(shown.view->selectionModel()->selection().size(), rows.size()); // one range per click
        shown.view->setConnected(connected);
        QCOMPARE(shown.enabled(), enabled);
        QVERIFY(shown.view->isConnected() == connected);
    }

    // The copy actions stand on the page's tool bar as the same objects.
    void sharedActionsAreTheMenusOwn()
    {
        Shown shown(ProjectTriggers);
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
        const QList<QAction*> shared = shown.view->sharedActions();
        // The lists hold pointers, so equality here means the very same action objects and not
        // just equal texts.
        QCOMPARE(shared, (QList<QAction*>{shown.action("Copy Selected Triggers to Controller"),
                                          shown.action("Copy All Triggers to Controller")}));
        shown.view->setConnected(true);
        // Connected with nothing selected: copying everything is possible, copying the selection
        // is not.
        QVERIFY(!shared.at(0)->isEnabled());
        QVERIFY(shared.at(1)->isEnabled());
        shown.click(0);
        QVERIFY(shared.at(0)->isEnabled());
        shown.click(0, Qt::ControlModifier); // deselected again
        QVERIFY(!shared.at(0)->isEnabled());
        QVERIFY(!shown.action("Delete Trigger")->isEnabled());

        // An action only emits its menu's signal, which the page binds by name.
        auto* menu = qobject_cast<ProjectTriggersContextMenu*>(shown.view->menu());
        QVERIFY(menu);
        QSignalSpy copyAll(menu, &ProjectTriggersContextMenu::copyAllRight);
        shared.at(1)->trigger();
        QCOMPARE(copyAll.count(), 1);

        Shown files(ControllerFiles);
        QCOMPARE(files.view->sharedActions(), QList<QAction*>{});
    }

    // The extract entry is judged by the rows a selection change adds, not by the whole selection.
    // The clicks walk through the cases: an unmarked row, the marked one, an unmarked one added to
    // it, a change that only removes, and no selection.
    void onlyNewlySelectedFilesRuleExtract()
    {
        Shown shown(ControllerFiles);
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
        QAction* extract = shown.action("Extract Project...");
        shown.view->setConnected(true);
        shown.click(0);
        QVERIFY(!extract->isEnabled()); // connected and selected, but no project inside
        QVERIFY(shown.action("&Delete")->isEnabled());
        shown.click(1);
        QVERIFY(extract->isEnabled());
        shown.click(2, Qt::ControlModifier); // only the newly selected file counts
        QVERIFY(!extract->isEnabled());
        shown.click(2); // row 1 only leaves the selection: nothing new has data
        QVERIFY(!extract->isEnabled());
        shown.click(1);
        QVERIFY(extract->isEnabled());
        shown.click(1, Qt::ControlModifier); // nothing selected any more
        QVERIFY(!extract->isEnabled());
        QVERIFY(!shown.action("&Delete")->isEnabled());
        QVERIFY(shown.action("Add File...")->isEnabled());
    }

    void showListsMenuCanBeSwitchedOff()
    {
        QWidget page;
        // The page gets a menu policy of its own so that the check below means something:
        // Qt::NoContextMenu on the list would hand the right click on to the page, while
        // Qt::PreventContextMenu stops it at the list.
        page.setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* files = new ProjectFilesView(&page);
        files->setContextMenuEnabled(false);
        QCOMPARE(files->contextMenuPolicy(), Qt::PreventContextMenu); // not the page's either
        files->setContextMenuEnabled(true);
        QCOMPARE(files->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(files->uniformItemSizes());
    }
};

LP_TEST_MAIN(TestConfigPageListViews)
#include "tst_configpagelistviews.moc"
