/*
 * Drives the one SelectionManager through its edit actions and checks which are enabled for a
 * given selection and clipboard, and that a trigger reaches the selection. A FakeSelection answers
 * the manager's questions from plain flags and logs the handlers it is asked to run, while
 * ownData() supplies clipboard content it accepts. The manager and the system clipboard outlive
 * each test, so cleanup() puts both back. Where the clipboard itself has to report a change, the
 * tests wait for the result; after direct calls to the manager they check at once.
 */
#include "selection/iclipboardselection.h"
#include "selection/selectionmanager.h"
#include "support/testmain.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// The one format FakeSelection accepts for pasting, so plain text on the clipboard counts as
// foreign.
const QString kOwnFormat = QStringLiteral("test/x-own");

// A selection whose answers the test sets, recording what it was asked to do.
struct FakeSelection : IClipboardSelection
{
    bool items = false;
    bool selected = false;
    bool active = false;
    // Kept in call order, so one comparison shows which handlers ran, how often and in what
    // sequence.
    QStringList calls;

    void handleCut() override { calls << QStringLiteral("cut"); }
    void handleCopy() override { calls << QStringLiteral("copy"); }
    void handlePaste() override { calls << QStringLiteral("paste"); }
    void handleDelete() override { calls << QStringLiteral("delete"); }
    void handleSelectAll() override { calls << QStringLiteral("selectAll"); }
    bool hasItems() override { return items; }
    bool hasItemsSelected() override { return selected; }
    bool hasActiveItems() override { return active; }
    // Null is answered with false, so a caller can pass on missing clipboard data unchecked.
    bool pasteSupports(const QMimeData* data) override { return data && data->hasFormat(kOwnFormat); }
};

// The caller gets a new object to hand over or free: the layer test holds it in a unique_ptr, the
// others give it to setClipboardData() and leave it alone.
QMimeData* ownData()
{
    auto* data = new QMimeData;
    data->setData(kOwnFormat, "x");
    return data;
}

} // namespace

class TestSelectionManager : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void enabling_data();
    void enabling();
    void noSelectionTriggersNothing();
    void actionsReachTheSelection();
    void clipboardChangesJudgePaste();
    void layerSelectionJudgesGivenData();
    void nullClipboardDataIsIgnored();
    void closingIgnoresClipboard();

private:
    // The order is fixed: cut, copy, paste, delete, select all. The expected lists of
    // enabling_data() and the call log in actionsReachTheSelection() depend on it.
    QList<QAction*> actions() const
    {
        SelectionManager* m = SelectionManager::Instance();
        return {m->createCutAction(nullptr), m->createCopyAction(nullptr), m->createPasteAction(nullptr),
                m->createDeleteAction(nullptr), m->createSelectAllAction(nullptr)};
    }
    QList<bool> enabled() const
    {
        QList<bool> states;
        for (QAction* a : actions())
            states << a->isEnabled();
        return states;
    }
};

void TestSelectionManager::cleanup()
{
    SelectionManager::Instance()->setClosing(false);
    // The test's FakeSelection was a local and is gone by now, so the manager must let go of it
    // before clearing the clipboard announces a change it might ask the selection about.
    SelectionManager::Instance()->setSelection(nullptr);
    QGuiApplication::clipboard()->clear();
}

void TestSelectionManager::enabling_data()
{
    QTest::addColumn<bool>("hasSelection");
    QTest::addColumn<bool>("items");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("clipboardOwn");
    // cut, copy, paste, delete, select all
    QTest::addColumn<QList<bool>>("expected");
    const QList<bool> none{false, false, false, false, false};
    // The fake's answers are all true here, so the missing selection alone accounts for the
    // disabled actions.
    QTest::newRow("no selection") << false << true << true << true << true << none;
    QTest::newRow("empty model") << true << false << false << false << false << none;
    QTest::newRow("items, none selected")
        << true << true << false << false << false << QList<bool>{false, false, false, false, true};
    // Cut, copy and delete need active items as well as selected ones; select all is content with
    // items.
    QTest::newRow("selected but none active")
        << true << true << true << false << false << QList<bool>{false, false, false, false, true};
    QTest::newRow("selected and active")
        << true << true << true << true << false << QList<bool>{true, true, false, true, true};
    // Paste follows the clipboard and needs no selected item.
    QTest::newRow("own data on the clipboard")
        << true << true << false << false << true << QList<bool>{false, false, true, false, true};
}

void TestSelectionManager::enabling()
{
    QFETCH(bool, hasSelection);
    QFETCH(bool, clipboardOwn);
    FakeSelection selection;
    QFETCH(bool, items);
    QFETCH(bool, selected);
    QFETCH(bool, active);
    selection.items = items;
    selection.selected = selected;
    selection.active = active;
    // The clipboard is filled before the selection is set, so setSelection() already finds the
    // data and the states can be read without waiting.
    if (clipboardOwn)
        SelectionManager::Instance()->setClipboardData(ownData());
    SelectionManager::Instance()->setSelection(hasSelection ? &selection : nullptr);
    QTEST(enabled(), "expected");
}

void TestSelectionManager::noSelectionTriggersNothing()
{
    FakeSelection selection;
    selection.items = selection.selected = selection.active = true;
    SelectionManager::Instance()->setSelection(&selection);
    // Setting a full selection first makes this a real change: actions that were enabled must go
    // off again.
    SelectionManager::Instance()->setSelection(nullptr);
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false}));
    // Disabled actions ignore trigger(); the slots themselves do nothing either.
    for (QAction* a : actions())
        a->trigger();
    SelectionManager* m = SelectionManager::Instance();
    m->handleCut();
    m->handleCopy();
    m->handlePaste();
    m->handleDelete();
    m->handleSelectAll();
    QVERIFY(selection.calls.isEmpty());
}

void TestSelectionManager::actionsReachTheSelection()
{
    FakeSelection selection;
    selection.items = selection.selected = selection.active = true;
    // Paste must be enabled before the loop, since a disabled action ignores trigger() and "paste"
    // would be missing from the log.
    SelectionManager::Instance()->setClipboardData(ownData());
    SelectionManager::Instance()->setSelection(&selection);
    for (QAction* a : actions())
        a->trigger();
    QCOMPARE(selection.calls, (QStringList{"cut", "copy", "paste", "delete", "selectAll"}));
}

void TestSelectionManager::clipboardChangesJudgePaste()
{
    FakeSelection selection;
    selection.items = true;
    SelectionManager::Instance()->setSelection(&selection);
    QAction* paste = SelectionManager::Instance()->createPasteAction(nullptr);
    QVERIFY(!paste->isEnabled());

    SelectionManager::Instance()->setClipboardData(ownData());
    // Clipboard changes may arrive through the event loop, hence the retrying checks from here on.
    QTRY_VERIFY(paste->isEnabled());

    auto* foreign = new QMimeData;
    foreign->setText(QStringLiteral("from another program"));
    // Goes straight to the clipboard, which takes ownership, so the manager has to learn of it
    // from the clipboard's own signal.
    QGuiApplication::clipboard()->setMimeData(foreign);
    QTRY_VERIFY(!paste->isEnabled());

    SelectionManager::Instance()->setClipboardData(ownData());
    QTRY_VERIFY(paste->isEnabled());
    QGuiApplication::clipboard()->clear();
    QTRY_VERIFY(!paste->isEnabled());
}

void TestSelectionManager::layerSelectionJudgesGivenData()
{
    FakeSelection selection;
    selection.items = true;
    SelectionManager* m = SelectionManager::Instance();
    // Without a selection nothing changes.
    std::unique_ptr<QMimeData> own(ownData());
    m->updateLayerSelection(own.get());
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false}));

    m->setSelection(&selection);
    // Nothing was put on the clipboard in this test, so paste can become enabled only through the
    // data passed in. The unique_ptr still owns that data afterwards.
    m->updateLayerSelection(own.get());
    QVERIFY(m->createPasteAction(nullptr)->isEnabled());
    m->updateLayerSelection(nullptr);
    QVERIFY(!m->createPasteAction(nullptr)->isEnabled());
}

void TestSelectionManager::nullClipboardDataIsIgnored()
{
    SelectionManager::Instance()->setClipboardData(ownData());
    // Waits until the data has arrived, so that finding it after the null call means it was kept.
    QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(kOwnFormat));
    SelectionManager::Instance()->setClipboardData(nullptr);
    QVERIFY(SelectionManager::Instance()->getClipboardData());
    QVERIFY(SelectionManager::Instance()->getClipboardData()->hasFormat(kOwnFormat));
}

void TestSelectionManager::closingIgnoresClipboard()
{
    FakeSelection selection;
    selection.items = true;
    SelectionManager::Instance()->setSelection(&selection);
    SelectionManager::Instance()->setClipboardData(ownData());
    QAction* paste = SelectionManager::Instance()->createPasteAction(nullptr);
    // Paste has to be on before closing starts, otherwise finding it enabled later would prove
    // nothing.
    QTRY_VERIFY(paste->isEnabled());

    SelectionManager::Instance()->setClosing(true);
    QGuiApplication::clipboard()->clear();
    // Gives a queued clipboard signal the chance to arrive; paste stays on although the clipboard
    // is now empty. The direct call below must be ignored in the same way.
    QCoreApplication::processEvents();
    QVERIFY(paste->isEnabled());
    SelectionManager::Instance()->handleClipboardDataChanged();
    QVERIFY(paste->isEnabled());
}

LP_TEST_MAIN(TestSelectionManager)
#include "tst_selectionmanager.moc"
