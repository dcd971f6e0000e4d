/*
 * Drives the panel that combines the colour tree, the filter box and the group buttons, with
 * simulated clicks and key strokes, and reads the outcome from the widgets and from
 * ZqColorLibrary. Each test starts with a library rebuilt by init(), holding a red and a blue user
 * list, and shows its own panel. The library, the settings and the current filter text live longer
 * than a panel, so init() has to reset all three. File dialogs and messages are answered through
 * ScriptedPrompts, whose replies are queued before the click that needs them.
 */
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include "zqcolorpicker/colortreeandfilterwidget.h"
#include "zqcolorpicker/zqcolorlibrarytreeview.h"

#include "zqcolor/zqcolorlibrary.h"

#include "zqwidgets/filterbox.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

using ZqColorPickerLib::ColorTreeAndFilterWidget;
using ZqColorPickerLib::ZqColorLibraryTreeView;

namespace {
const QString kReds = QStringLiteral("My Reds");
const QString kBlues = QStringLiteral("Blues");
}

class TestColorTreeAndFilterWidget : public QObject
{
    Q_OBJECT
private:
    ZqColorLibrary* lib() { return ZqColorLibrary::Instance(); }
    // The index is looked up on each use because a stored QModelIndex may no longer be valid once
    // lists are added or removed.
    QModelIndex list(const QString& name) { return lib()->getIndexOfListId(name); }
    QToolButton* button(ColorTreeAndFilterWidget* panel, const char* name)
    {
        return panel->findChild<QToolButton*>(QLatin1String(name));
    }
    // Returns null if the window is not exposed in time. QVERIFY cannot be used here, as it
    // returns without a value, so callers must check the result before using the panel.
    std::unique_ptr<ColorTreeAndFilterWidget> showPanel()
    {
        auto panel = std::make_unique<ColorTreeAndFilterWidget>();
        panel->show();
        if (!QTest::qWaitForWindowExposed(panel.get()))
            return nullptr;
        return panel;
    }
    void clickRow(ZqColorLibraryTreeView* tree, const QModelIndex& index,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Scrolling comes first because visualRect() is only usable for a row that is laid out and
        // in view. The rectangle is in viewport coordinates, which is why the click goes to the
        // viewport and not to the tree.
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualRect(index).center());
    }

private slots:
    void init()
    {
        ZqColorLibrary::cleanup();
        QSettings().clear();
        // The filter text outlives the panel that set it, so a temporary panel sets it back to
        // empty. Otherwise the "sky" typed in one test would still hide rows in the next.
        ColorTreeAndFilterWidget().handleFilterChanged(QString());
        lib()->createColorList(kReds, true);
        lib()->createColorWithName(ZqColor(QStringLiteral("#ff2020")), QStringLiteral("Red Light"), QString(), kReds, QString());
        lib()->createColorWithName(ZqColor(QStringLiteral("#a01010")), QStringLiteral("Wine"), QString(), kReds, QString());
        lib()->createColorList(kBlues, true);
        lib()->createColorWithName(ZqColor(QStringLiteral("#3060ff")), QStringLiteral("Sky"), QString(), kBlues, QString());
        // The key is the red list's name with an underscore for the space, plus "_expanded". It
        // has to be written after the settings are cleared, and before a test builds its panel.
        QSettings().setValue(QStringLiteral("My_Reds_expanded"), true);
    }
    void cleanupTestCase() { ZqColorLibrary::cleanup(); }

    void formIsBuilt()
    {
        auto panel = showPanel();
        QVERIFY(panel);
        QCOMPARE(panel->objectName(), QStringLiteral("ColorTreeAndFilterWidget"));
        QVERIFY(panel->getTreeView());
        QVERIFY(panel->getFilterBox());
        QCOMPARE(button(panel.get(), "newGroupButton")->text(), QStringLiteral("Create New User Group"));
        QCOMPARE(button(panel.get(), "loadGroupButton")->toolTip(),
                 QStringLiteral("Import swatches from a file to a new User Group."));
        QVERIFY(!button(panel.get(), "exportButton")->isEnabled());
        QVERIFY(!button(panel.get(), "exportButton")->icon().isNull());
        // isVisible() is true only if the ancestors are shown too, so these checks need the panel
        // on screen and not merely constructed.
        panel->hideToolButtons();
        QVERIFY(!button(panel.get(), "newGroupButton")->isVisible());
        QVERIFY(!button(panel.get(), "exportButton")->isVisible());
        panel->showToolButtons();
        QVERIFY(button(panel.get(), "loadGroupButton")->isVisible());
    }

    // The filter is one for the program: the next panel shown takes it up.
    void filterTravelsToTheNextPanel()
    {
        auto first = showPanel();
        QVERIFY(first);
        QTest::keyClicks(first->getFilterBox(), QStringLiteral("sky"));
        // No colour in the red list contains "sky", so the whole list is hidden, while the first
        // row of the blue list stays.
        QVERIFY(first->getTreeView()->isRowHidden(list(kReds).row(), lib()->rootIndex()));

        auto second = showPanel();
        QVERIFY(second);
        QCOMPARE(second->getFilterBox()->text(), QStringLiteral("sky"));
        QVERIFY(second->getTreeView()->isRowHidden(list(kReds).row(), lib()->rootIndex()));
        QVERIFY(!second->getTreeView()->isRowHidden(0, list(kBlues)));

        // A panel shown again takes up what was typed meanwhile elsewhere.
        first->hide();
        // The text is cleared while the first panel is hidden, so that panel can only learn of it
        // when it is shown again.
        second->getFilterBox()->clear();
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        QCOMPARE(first->getFilterBox()->text(), QString());
        QVERIFY(!first->getTreeView()->isRowHidden(list(kReds).row(), lib()->rootIndex()));
    }

    void exportFollowsTheLastSelectionChange()
    {
        auto panel = showPanel();
        QVERIFY(panel);
        QToolButton* exportButton = button(panel.get(), "exportButton");
        ZqColorLibraryTreeView* tree = panel->getTreeView();
        clickRow(tree, lib()->index(0, 0, list(kReds)));
        QVERIFY(exportButton->isEnabled());
        clickRow(tree, lib()->index(1, 0, list(kReds)), Qt::ControlModifier);
        QVERIFY(exportButton->isEnabled());
        // Only a deselection, another row still selected.
        clickRow(tree, lib()->index(1, 0, list(kReds)), Qt::ControlModifier);
        // The button follows the latest change, not the selection as a whole: Ctrl-clicking row 1
        // a second time only removes it, so export is disabled although row 0 is still selected.
        QVERIFY(exportButton->isEnabled() == false);
        QVERIFY(tree->selectionModel()->hasSelection());
        tree->clearSelection();
        QVERIFY(!exportButton->isEnabled());
    }

    void newGroupsGetUniqueNames()
    {
        auto panel = showPanel();
        QVERIFY(panel);
        // The count is taken before the clicks so that the test does not depend on how many lists
        // the library starts with. New lists are appended, so they sit at rows lists and lists +
        // 1.
        const int lists = lib()->rowCount(lib()->rootIndex());
        QTest::mouseClick(button(panel.get(), "newGroupButton"), Qt::LeftButton);
        QTest::mouseClick(button(panel.get(), "newGroupButton"), Qt::LeftButton);
        QCOMPARE(lib()->rowCount(lib()->rootIndex()), lists + 2);
        const QString a = lib()->index(lists, 0, lib()->rootIndex()).data(Qt::EditRole).toString();
        const QString b = lib()->index(lists + 1, 0, lib()->rootIndex()).data(Qt::EditRole).toString();
        QCOMPARE(a, QStringLiteral("New Color Group"));
        // Only uniqueness and the common beginning are fixed; the form of the suffix is left open.
        QVERIFY(b.startsWith(a) && b != a);
        QVERIFY(lib()->isUserListIndex(lib()->getIndexOfListId(b)));
    }

    // Export and import start in the folder either used last.
    void importTakesTheExportFolder()
    {
        QTemporaryDir dir;
        auto panel = showPanel();
        QVERIFY(panel);
        ScriptedPrompts prompts;
        // Here the list's own row is clicked, not a colour in it, and export must work from that
        // as well.
        clickRow(panel->getTreeView(), list(kBlues));
        const QString path = dir.filePath(QStringLiteral("Cool.zqcolors"));
        // The answer must be queued first: mouseClick() returns only after the button's handler
        // has run, and the file is checked right afterwards.
        prompts.answerText(path);
        QTest::mouseClick(button(panel.get(), "exportButton"), Qt::LeftButton);
        QVERIFY(QFile::exists(path));

        // A cancelled dialog is still recorded, so its title and start folder can be read, while
        // the number of lists must not change.
        prompts.answerCancel();
        const int lists = lib()->rowCount(lib()->rootIndex());
        QTest::mouseClick(button(panel.get(), "loadGroupButton"), Qt::LeftButton);
        QCOMPARE(prompts.lastCall().kind, QStringLiteral("open"));
        QCOMPARE(prompts.lastCall().title, QStringLiteral("Load Color Group From File"));
        QCOMPARE(prompts.lastCall().text, QDir(dir.path()).absolutePath());
        QCOMPARE(lib()->rowCount(lib()->rootIndex()), lists);

        prompts.answerText(path);
        QTest::mouseClick(button(panel.get(), "loadGroupButton"), Qt::LeftButton);
        QCOMPARE(lib()->rowCount(lib()->rootIndex()), lists + 1);
        const QModelIndex imported = lib()->index(lists, 0, lib()->rootIndex());
        QVERIFY(lib()->isUserListIndex(imported));
        QCOMPARE(lib()->index(0, 0, imported).data(Qt::EditRole).toString(), QStringLiteral("Sky"));

        // A file that is no colour file is reported and adds nothing.
        const QString junk = dir.filePath(QStringLiteral("junk.zqcolors"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not xml <<<");
        // Closing flushes the text to disk, so the import reads the complete file.
        file.close();
        prompts.answerText(junk);
        QTest::mouseClick(button(panel.get(), "loadGroupButton"), Qt::LeftButton);
        QCOMPARE(prompts.lastCall().kind, QStringLiteral("message"));
        // The count is still lists + 1 from the successful import above, so the rejected file
        // added no empty list.
        QCOMPARE(lib()->rowCount(lib()->rootIndex()), lists + 1);
    }
};

LP_TEST_MAIN(TestColorTreeAndFilterWidget)
#include "tst_colortreeandfilterwidget.moc"
