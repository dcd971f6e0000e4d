/*
 * Checks that a ControllerContextMenu enables its actions from two inputs, whether there is a
 * connection and how many items are selected, and that it can list the shared ones. Each test
 * builds its own fixture, so no menu state passes from one test to the next. The data table holds
 * one expected flag per action, matched by position with the order in which the fixture appends
 * them.
 */
#include "config/controllercontextmenu.h"
#include "support/testmain.h"

#include <QAction>
#include <QWidget>

namespace {
// One action per kind, a separator among them, appended in this order.
struct Menu
{
    Menu()
    {
        copySelected = add("copy selected", true, true, true);
        copyAll = add("copy all", true, false, true);
        menu.addSeparator();
        remove = add("delete", false, true, false);
        load = add("load", false, false, false);
        // Found by position: two actions were appended before the separator, which puts it at
        // index 2. Appending another action ahead of it would shift this index.
        separator = menu.actions().at(2);
        // A separator appended with flags follows them like any action.
        connectedSeparator = new QAction(&menu);
        connectedSeparator->setSeparator(true);
        menu.appendAction(connectedSeparator, true, false, false);
    }

    QAction* add(const char* text, bool needsConnection, bool needsSelection, bool shared)
    {
        auto* action = new QAction(QString::fromLatin1(text), &menu);
        menu.appendAction(action, needsConnection, needsSelection, shared);
        return action;
    }

    // Declared before menu, so it is destroyed after it; the menu is constructed with a pointer to
    // this widget.
    QWidget view;
    ControllerContextMenu menu{&view};
    QAction* copySelected = nullptr;
    QAction* copyAll = nullptr;
    QAction* separator = nullptr;
    QAction* remove = nullptr;
    QAction* load = nullptr;
    QAction* connectedSeparator = nullptr;
};
} // namespace

class TestControllerContextMenu : public QObject
{
    Q_OBJECT

private slots:
    void stateFollowsConnectionAndSelection_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("selected");
        // Enabled: copy selected, copy all, separator, delete, load, the
        // separator that needs a connection.
        QTest::addColumn<QList<bool>>("enabled");
        QTest::newRow("unconnected, nothing selected")
            << false << 0 << QList<bool>{false, false, true, false, true, false};
        QTest::newRow("unconnected, a selection") << false << 2 << QList<bool>{false, false, true, true, true, false};
        QTest::newRow("connected, nothing selected") << true << 0 << QList<bool>{false, true, true, false, true, true};
        // Only this row enables "copy selected", which needs both conditions; the two rows before
        // it each supply just one of them.
        QTest::newRow("connected, a selection") << true << 1 << QList<bool>{true, true, true, true, true, true};
    }

    void stateFollowsConnectionAndSelection()
    {
        QFETCH(bool, connected);
        QFETCH(int, selected);
        QFETCH(QList<bool>, enabled);
        Menu m;
        // From the opposite state, so each action is set, not merely left.
        m.menu.setState(!connected, selected ? 0 : 1);
        m.menu.setState(connected, selected);
        const QList<QAction*> actions{m.copySelected, m.copyAll, m.separator, m.remove, m.load, m.connectedSeparator};
        // The order is compared first because the loop below pairs actions and expected flags by
        // index.
        QCOMPARE(m.menu.actions(), actions);
        for (int i = 0; i < actions.size(); ++i)
            QVERIFY2(actions.at(i)->isEnabled() == enabled.at(i), qPrintable(actions.at(i)->text()));
    }

    void sharedActionsInTheOrderAppended()
    {
        Menu m;
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(m.menu.sharedActions(), (QList<QAction*>{m.copySelected, m.copyAll}));
        QVERIFY(m.separator->isSeparator());
    }
};

LP_TEST_MAIN(TestControllerContextMenu)
#include "tst_controllercontextmenu.moc"
