/*
 * Tests how a ControllerToolBar keeps its chooser in step with the shared ControllerModel and whom
 * it names as the source of a selection. A change in the model arrives as modelSelectedController,
 * a choice made in the combo box as userSelectedController, and a change of index from code as
 * neither. The tests fill the model, build a toolbar on it, attach spies and then change one side
 * at a time.
 */
#include "support/testmain.h"

#include "config/controllerchoosercombobox.h"
#include "config/controllertoolbar.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"

#include <QSignalSpy>

namespace {
ControllerModel* model()
{
    return ControllerModel::Instance();
}

// The name is set before the controller is appended, so it is already there when the model
// announces the new entry to a toolbar.
Controller* addController(const QString& name)
{
    auto* controller = new Controller(nullptr, ControllerType::Project);
    controller->setControllerName(name);
    model()->appendController(controller);
    return controller;
}

// Joins each entry's text and item data, as in "First=" followed by the uid, so that one
// comparison covers the names, the uids and their order.
QStringList entries(const QComboBox& chooser)
{
    QStringList texts;
    for (int i = 0; i < chooser.count(); ++i)
        texts << chooser.itemText(i) + "=" + chooser.itemData(i).toString();
    return texts;
}
} // namespace

class TestControllerToolBar : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test. The model is a singleton, so controllers added by one test would
    // otherwise still be listed in the next one, and the entry counts would be off.
    void init() { ControllerModel::cleanup(); }

    void noControllersGiveAnEmptyChooser()
    {
        ControllerToolBar bar(nullptr);
        QCOMPARE(bar.objectName(), QString("controllerToolbar"));
        QCOMPARE(bar.chooser()->count(), 0);
        QCOMPARE(bar.currentControllerUid(), QString());
        bar.show();
        QVERIFY(!bar.chooser()->isVisible()); // the page shows the controller elsewhere
    }

    void entriesFollowTheModelAndItsActiveController()
    {
        Controller* first = addController("First");
        Controller* second = addController("Second");
        // The second entry is made active before the toolbar exists, so the check below can tell
        // following the model from merely resting on the first entry.
        model()->setActiveController(second->uid());
        ControllerToolBar bar(nullptr);
        QCOMPARE(entries(*bar.chooser()),
                 (QStringList{"First=" + first->uid(), "Second=" + second->uid()}));
        QCOMPARE(bar.currentControllerUid(), second->uid());

        QSignalSpy byModel(&bar, &ControllerToolBar::modelSelectedController);
        QSignalSpy byUser(&bar, &ControllerToolBar::userSelectedController);
        model()->setActiveController(first->uid());
        QCOMPARE(byModel.count(), 1);
        QCOMPARE(byModel.first().first().toString(), first->uid());
        QCOMPARE(bar.currentControllerUid(), first->uid());

        // An active uid the chooser lacks is still reported; the entry stays.
        emit model()->activeControllerChanged("{not-listed}");
        QCOMPARE(byModel.count(), 2);
        QCOMPARE(byModel.last().first().toString(), QString("{not-listed}"));
        QCOMPARE(bar.currentControllerUid(), first->uid());
        // An empty uid is no change.
        emit model()->activeControllerChanged(QString());
        QCOMPARE(byModel.count(), 2);
        QCOMPARE(byUser.count(), 0);
    }

    void listChangeReportsOnceBeforeTheEntryBecomesCurrent()
    {
        addController("First");
        Controller* second = addController("Second");
        model()->setActiveController(second->uid());
        ControllerToolBar bar(nullptr);
        QList<int> currentAtSignal;
        // Records the chooser's index at the moment of the signal. A spy stores only the signal's
        // arguments, so it could not show whether the entry had moved yet.
        connect(&bar, &ControllerToolBar::modelSelectedController, this,
                [&] { currentAtSignal << bar.chooser()->currentIndex(); });
        QSignalSpy byModel(&bar, &ControllerToolBar::modelSelectedController);

        // The refill puts the chooser on index 0 while the signal goes out with the uid of
        // "Second"; only afterwards does the chooser return to that entry.
        Controller* third = addController("Third");
        QCOMPARE(byModel.count(), 1);
        QCOMPARE(byModel.first().first().toString(), second->uid());
        QCOMPARE(currentAtSignal, QList<int>{0}); // refilled, not yet moved
        QCOMPARE(bar.chooser()->count(), 3);
        QCOMPARE(bar.chooser()->itemData(2).toString(), third->uid());
        QCOMPARE(bar.currentControllerUid(), second->uid());

        // Without an active controller a list change reports nothing.
        model()->setActiveController(QString());
        addController("Fourth");
        QCOMPARE(byModel.count(), 1);
        QCOMPARE(bar.chooser()->count(), 4);
    }

    void onlyTheUsersChoiceIsReportedAsTheirs()
    {
        Controller* first = addController("First");
        Controller* second = addController("Second");
        model()->setActiveController(first->uid());
        ControllerToolBar bar(nullptr);
        QSignalSpy byModel(&bar, &ControllerToolBar::modelSelectedController);
        QSignalSpy byUser(&bar, &ControllerToolBar::userSelectedController);

        bar.chooser()->setCurrentIndex(1); // from code: neither signal
        QCOMPARE(byUser.count(), 0);
        QCOMPARE(byModel.count(), 0);
        QCOMPARE(bar.currentControllerUid(), second->uid());

        bar.show();
        // The toolbar keeps its chooser hidden even when shown itself, so the chooser is shown
        // explicitly here: a hidden widget cannot take the keyboard focus.
        bar.chooser()->show();
        bar.chooser()->setFocus();
        // Key_Up moves from index 1 to index 0. Unlike setCurrentIndex above, this counts as a
        // choice by the user, so only the user signal fires.
        QTest::keyClick(bar.chooser(), Qt::Key_Up);
        QCOMPARE(byUser.count(), 1);
        QCOMPARE(byUser.first().first().toString(), first->uid());
        QCOMPARE(byModel.count(), 0);
    }
};

LP_TEST_MAIN(TestControllerToolBar)
#include "tst_controllertoolbar.moc"
