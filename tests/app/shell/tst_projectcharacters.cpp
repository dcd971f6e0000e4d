/*
 * Drives a real main window with scripted prompts to see that characters XML cannot hold are
 * dropped from names and texts before they are shown, stored or saved. A test brings in text, by
 * script, cell, command, import or opened file, then reads it back from the project's objects
 * rather than from the screen alone. The cell tests share one path: prepareCell makes the object
 * and shows it, pasteIntoCell or cellCommand changes it, and cellValue reads it. Many tests end in
 * saveOpenSave, which replaces the open project, so objects must be looked up again after it.
 */
#include "colorlib/palettelibrary.h"
#include "colorlib/palettelibrarymodel.h"
#include "colorlib/palettestablewidget.h"
#include "effects/effect.h"
#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/project.h"
#include "selection/annotationselection.h"
#include "selection/effectselection.h"
#include "selection/fixtureselection.h"
#include "selection/groupselection.h"
#include "selection/propertytable.h"
#include "selection/propertytablewidget.h"
#include "selection/selectionmanager.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/command.h"
#include "undo/seteffectpropertycommand.h"
#include "undo/undomanager.h"

#include "support/fakeclock.h"
#include "support/fakevisualizer.h"
#include "support/filebytes.h"
#include "support/propertycells.h"
#include "support/scriptedprompts.h"
#include "support/scriptsoffered.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDomDocument>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <iterator>
#include <utility>

namespace projectcharacterstest {

// "a", the character, "b".
QString around(char16_t character)
{
    // The character is added as one UTF-16 unit with no conversion, so U+0000 and a lone surrogate
    // survive into the input. For 0x1 the text is three units long, and the tests expect "ab" to
    // be left of it.
    return QStringLiteral("a") + QChar(character) + QStringLiteral("b");
}

// Controls but tab, line feed and carriage return, U+FFFE, U+FFFF, and a
// surrogate without its pair.
const char16_t kRefused[] = {0x0, 0x1, 0x8, 0xB, 0xC, 0xE, 0x1F, 0xFFFE, 0xFFFF, 0xD800, 0xDC00};

// All of them in one text, the low surrogate before the high one: no pair.
QString allRefused()
{
    // Walking the array forward would put 0xD800 right before 0xDC00, and those two together are
    // the valid character U+10000, which XML may hold and which would rightly stay. Walked
    // backward, the text begins 0xDC00, 0xD800, 0xFFFF, so both surrogates stand alone.
    QString text;
    for (auto c = std::rbegin(kRefused); c != std::rend(kRefused); ++c)
        text += QChar(*c);
    // The last of the eleven units is U+0000. QString keeps its length apart from its content, so
    // the text does not end early there.
    return text;
}

// The cells a name or text is typed or pasted into.
enum class Cell { FixtureName, GroupName, ShowName, EffectText, AnnotationText };
// The second member names the row in the test output. A new kind of cell needs an entry here and a
// case in prepareCell, cellValue, cellCommand and givenToTheObject, since the tables loop over
// this array.
const std::pair<Cell, const char*> kCells[] = {{Cell::FixtureName, "fixture name"},
                                               {Cell::GroupName, "group name"},
                                               {Cell::ShowName, "show name"},
                                               {Cell::EffectText, "text effect's text"},
                                               {Cell::AnnotationText, "annotation's text"}};

} // namespace projectcharacterstest

// Characters no XML document may hold, coming into the project every way
// text comes in: left out at once, so the window shows what is saved and
// names are kept apart as they are saved; saved, the project opens again as
// it was, and saved again it is the same file. A file saved with them
// before opens too.
class TestProjectCharacters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test takes a test's rows from the slot of the same name with "_data" added, so this slot
    // is what gives the shared rows of characters() to the test.
    void namedByAScript_data() { characters(); }
    void namedByAScript();
    void pastedIntoACell_data();
    void pastedIntoACell();
    // Saved, it opens as it was shown.
    void pastedIntoACellIsSavedAsShown_data();
    void pastedIntoACellIsSavedAsShown();
    // The commands behind the cells leave them out whoever gives the text
    // (a script, another editor), and refuse a name of nothing else.
    void givenToTheCellsCommand_data();
    void givenToTheCellsCommand();
    // Nor do the objects themselves hold them, however they are given a
    // name or text (a file, a pasted copy).
    void givenToTheObject_data();
    void givenToTheObject();
    // A text that only loses them, to what the cell holds or to nothing, is
    // refused as the same or an empty name is: no step.
    void leftWithTheSameOrNothingIsNoEdit_data();
    void leftWithTheSameOrNothingIsNoEdit();
    void renamedInAGroupBox_data() { characters(); }
    void renamedInAGroupBox();
    // Two palettes cannot end with one saved name.
    void renamedInThePaletteTable_data() { characters(); }
    void renamedInThePaletteTable();
    void inAnImportedFixtureList_data();
    void inAnImportedFixtureList();
    void inAPastedSelection_data() { characters(); }
    void inAPastedSelection();

    void aFileSavedWithThemOpensWithoutThem_data();
    void aFileSavedWithThemOpensWithoutThem();
    void aFileDamagedBesidesIsRefused();
    void aFileInAnotherEncodingOpens_data();
    void aFileInAnotherEncodingOpens();
    void aByteOrderMarkInANameStays_data();
    void aByteOrderMarkInANameStays();

private:
    using Cell = projectcharacterstest::Cell;
    // A row for each character no document may hold.
    static void characters();
    // Joins the name to the row's directory without creating anything. It needs m_dir, so it can
    // be called from init, once the directory is made, until cleanup.
    QString filePath(const QString& name) const { return m_dir->filePath(name); }
    // Finds the menu by its whole title and the entry by how its text begins. Gives null when
    // nothing matches, which the caller has to check.
    QAction* menuAction(const QString& menu, const QString& text) const;
    // Saves the project under a new name through File > Save As.
    void saveAs(const QString& path);
    // Types into the property table's cell what the clipboard holds; the
    // editor's text right after the paste is kept in m_shownInEditor.
    void pasteIntoCell(const QAbstractItemModel& model, const QString& row, const QString& text);
    // Makes the object of the cell and shows its properties; gives the
    // model and the row's name.
    void prepareCell(Cell cell, const QAbstractItemModel*& model, QString& row);
    // The cell's value as the object holds it.
    QString cellValue(Cell cell) const;
    // The command the cell makes for the text; null when it refuses it.
    Command* cellCommand(Cell cell, const QString& text) const;
    // Renames the palette of the table's row through its context menu.
    void renamePalette(PalettesTableWidget& table, int row, const QString& name);
    // Saves the project as a new file, opens it after a new project and
    // saves it again over itself: the same bytes, nothing told on opening.
    void saveOpenSave(QByteArray& saved);
    // The pointer belongs to the current row's window, so neither it nor anything reached through
    // it may be kept from one row to the next.
    MapWidget* map() const { return m_window->mapWidget(); }
    // Builds a new list at each call. The tests take first() while there is one fixture, and with
    // more they look at every one or sort the names, so nothing rests on the list's order.
    QList<Fixture*> fixtures() const { return map()->fixtureLayer()->fixtures().values(); }

    // Lives from initTestCase to cleanupTestCase, while the directory, the prompts and the window
    // below are made anew for each row.
    std::unique_ptr<ScriptsOffered> m_scripts;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
    // Overwritten by each pasteIntoCell. It has to be kept because the editor is gone by the time
    // that method returns.
    QString m_shownInEditor;
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
};

void TestProjectCharacters::characters()
{
    // The character travels as an int: namedByAScript writes the number into its script, and the
    // other tests cast it back to char16_t. The row names are padded to four digits, so 0x1F gives
    // "U+001F".
    QTest::addColumn<int>("character");
    for (char16_t c : projectcharacterstest::kRefused)
        QTest::addRow("U+%04X", unsigned(c)) << int(c);
}

void TestProjectCharacters::initTestCase()
{
    // Set on the class and not on a window, so it has to come before init makes the first one.
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    m_clock.install();
    m_scripts = std::make_unique<ScriptsOffered>();
    QVERIFY(m_scripts->ok());
}

void TestProjectCharacters::cleanupTestCase()
{
    // Runs after the last row's cleanup, when no window is open any more.
    m_scripts.reset();
}

void TestProjectCharacters::init()
{
    // The directory comes first because filePath, used a few lines below, reads m_dir.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    useFreshSettings();
    Preferences::Instance()->setShowDebugProperties(false);
    Preferences::Instance()->setLastAccessedDirectoryPath(filePath("x"));
    // Neither the system clipboard nor the selection manager is remade with the window. Without
    // this a row could start with what the row before had copied, and inAPastedSelection, which
    // waits for Paste to become enabled, could be satisfied by that.
    QGuiApplication::clipboard()->clear();
    SelectionManager::Instance()->clearClipboardData();
    // Made before the window and dropped after it, so that scripted answers are in place for as
    // long as a window can ask something.
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window, true));
}

void TestProjectCharacters::cleanup()
{
    // Takes down in the reverse order of init: the window, then the prompts, then the directory,
    // whose destruction deletes the files the row wrote.
    closeMainWindow(m_window);
    m_prompts.reset();
    m_dir.reset();
}

QAction* TestProjectCharacters::menuAction(const QString& menu, const QString& text) const
{
    // Menu texts carry "&" before the shortcut letter, so "&Edit" has to be compared as "Edit".
    // The mark is removed from a copy, and the menu itself keeps it.
    for (QAction* entry : m_window->menuBar()->actions()) {
        if (entry->text().remove(QLatin1Char('&')) != menu)
            continue;
        // An entry without a submenu has a null menu(), so the title given has to be that of a
        // real menu.
        for (QAction* action : entry->menu()->actions()) {
            const QString shown = action->text().remove(QLatin1Char('&'));
            // Matching the beginning allows for text after the words asked for. The first match in
            // menu order wins, so of two entries that begin alike the upper one is returned.
            if (shown.startsWith(text))
                return action;
        }
    }
    return nullptr;
}

void TestProjectCharacters::saveAs(const QString& path)
{
    // The entry names the project between its words: "Save Show As...".
    QAction* saveAs = nullptr;
    // Found by its ending, since the words before " As..." change with the project; menuAction
    // compares beginnings and would not do here.
    for (QAction* entry : m_window->menuBar()->actions()) {
        if (entry->text().remove(QLatin1Char('&')) != QLatin1String("File"))
            continue;
        for (QAction* action : entry->menu()->actions()) {
            if (action->text().remove(QLatin1Char('&')).endsWith(QLatin1String(" As...")))
                saveAs = action;
        }
    }
    // A failed check returns from this helper alone, not from the test that called it, as in every
    // helper here that uses QVERIFY or QCOMPARE.
    QVERIFY(saveAs);
    // The answer is queued before the action is triggered because the file prompt is asked inside
    // trigger(). A path without the extension gets it on saving: "first" becomes first.proj, while
    // "clean.proj" is kept as given.
    m_prompts->answerText(path);
    saveAs->trigger();
}

void TestProjectCharacters::pasteIntoCell(const QAbstractItemModel& model, const QString& row, const QString& text)
{
    // The table may take up the new model a little after the selection changed, so the check waits
    // for it. It also proves that the right object is shown before any key is sent.
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    QTRY_COMPARE(table->model(), &model);
    const QModelIndex cell = propertyValueCell(model, row);
    QVERIFY2(cell.isValid(), qPrintable(row));
    // F2 edits the current cell, so the cell has to be made current first.
    table->setCurrentIndex(cell);
    QTest::keyClick(table, Qt::Key_F2);
    // While a cell is being edited, indexWidget gives its open editor. A null here means that F2
    // opened nothing or that the editor is no line edit.
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(cell));
    QVERIFY2(editor, qPrintable(row));
    QGuiApplication::clipboard()->setText(text);
    // With everything selected the paste replaces the old text. Otherwise "ab" already in the cell
    // would be joined to what is pasted, and the tests that paste twice would compare the wrong
    // thing.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // Read before Return is sent, so it shows what the editor itself did with the paste and not
    // what the object later made of it.
    m_shownInEditor = editor->text();
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegates commit and close on Return through queued calls. Waiting for the editor
    // to go makes sure the value has been handed over before a caller reads cellValue or the undo
    // count.
    QTRY_VERIFY(!table->indexWidget(cell));
}

void TestProjectCharacters::saveOpenSave(QByteArray& saved)
{
    // The save below is given the name without the extension, and the file is then looked for with
    // it.
    const QString path = filePath("first.proj");
    saveAs(filePath("first"));
    // Filled before anything is opened, so the caller has the bytes of the first save to look into
    // afterwards.
    saved = fileBytes(path);
    // A missing file must not pass as an empty one, or the comparison at the end could hold
    // between two saves that wrote nothing.
    QVERIFY(!saved.isEmpty());
    // Every reader opens it: the toolkit's as well as ours.
    QDomDocument doc;
    QString message;
    QVERIFY2(doc.setContent(saved, &message), qPrintable(message));

    // Emptied first, so that whatever the tests find afterwards has come out of the file and is
    // not left over from before.
    m_window->doNewProject();
    // Forgets the prompts asked up to here, the Save As one among them, so the check below sees
    // just what opening brought up.
    m_prompts->calls.clear();
    m_window->openProject(path);
    QCOMPARE(m_window->currentProjectFilename(), path);
    // There was nothing to leave out, and nothing is told.
    QCOMPARE(m_prompts->messageBoxes(), QStringList());
    QCOMPARE(Project::Instance()->droppedCharactersOnOpen(), qsizetype(0));

    // Without removing the file, a save that did nothing would leave the old bytes in place and
    // the comparison would still succeed.
    QVERIFY(QFile::remove(path));
    // Saves under the name the project was opened from, so no answer is queued for a file prompt.
    m_window->handleSaveProjectAction();
    QCOMPARE(fileBytes(path), saved);
}

void TestProjectCharacters::prepareCell(Cell cell, const QAbstractItemModel*& model, QString& row)
{
    // In each case the model is set after the checks. If one of them fails, the caller's pointer
    // is still null, and its own QVERIFY(model) ends the test.
    switch (cell) {
    case Cell::FixtureName: {
        QVERIFY(map()->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1)->execute());
        // Marking the fixture active is followed by a direct call to the layer's handler, so the
        // selection given as the model is up to date without waiting for events.
        fixtures().first()->setActive(true);
        map()->fixtureLayer()->handleFixtureActivated_DPC();
        model = map()->fixtureLayer()->selection();
        row = QStringLiteral("Name");
        break;
    }
    case Cell::GroupName: {
        QVERIFY(map()->groupLayer()->createAddGroupCommand(nullptr, 0, 400, 400)->execute());
        // Exactly one group is expected, because cellValue answers with a name only while there is
        // one and the other helpers take the first.
        QCOMPARE(GroupListModel::Instance()->groupList().size(), 1);
        // The group's properties are shown for the current group, which is chosen by its uid.
        map()->groupLayer()->prepare_SetCurrentGroup(GroupListModel::Instance()->groupList().first()->uid());
        model = map()->groupLayer()->selection();
        row = QStringLiteral("Name");
        break;
    }
    case Cell::ShowName:
        // No show is made here: the project already has an active one, and the property table
        // falls back to it as its default model.
        QVERIFY(ShowModel::Instance()->activeShow());
        PropertyTable::Instance()->showDefaultModel();
        model = ShowModel::Instance()->activeShow();
        row = QStringLiteral("Name");
        break;
    case Cell::EffectText: {
        // The script makes the group first, since the effect is added to it by its uid. Both are
        // ready when runScript returns, so the effect can be looked up in the active show at once.
        runScript(*m_window,
                  QStringLiteral("var g = LP3.createGroup(0, 400, 400); var e = LP3.addEffectToGroup(g.uid(), 15);"));
        Show* show = ShowModel::Instance()->activeShow();
        QVERIFY(show);
        QCOMPARE(show->listEffects().size(), 1);
        // The effect has to be in the show's selection for its properties to be the ones shown;
        // the selection itself is the model.
        QVERIFY(show->effectSelection()->addEffect(show->listEffects().first(), QStringLiteral("Select Effect")));
        model = show->effectSelection();
        row = QStringLiteral("Text");
        break;
    }
    case Cell::AnnotationText: {
        QVERIFY(AnnotationModel::Instance()->createAddNewAnnotationCommand(nullptr, *map(), 40, 50)->execute());
        QCOMPARE(AnnotationModel::Instance()->annotationList().size(), 1);
        // Cleared first, so the selection holds this one annotation whatever making it may have
        // selected.
        map()->backgroundLayer()->clearAnnotationSelection();
        map()->backgroundLayer()->setAnnotationSelected(AnnotationModel::Instance()->annotationList().first(), true);
        model = map()->backgroundLayer()->selection();
        row = QStringLiteral("Text");
        break;
    }
    }
}

QString TestProjectCharacters::cellValue(Cell cell) const
{
    // Reads the objects and not the table's model, so a test can tell a wrong stored value from a
    // wrong display. With any number of objects but one it answers with words such as "(no
    // fixture)", which makes the comparison fail readably where first() on an empty list would be
    // invalid.
    switch (cell) {
    case Cell::FixtureName:
        return fixtures().size() == 1 ? fixtures().first()->name() : QStringLiteral("(no fixture)");
    case Cell::GroupName: {
        const QList<Group*> groups = GroupListModel::Instance()->groupList();
        return groups.size() == 1 ? groups.first()->name() : QStringLiteral("(no group)");
    }
    case Cell::ShowName: {
        const QList<Show*> shows = ShowModel::Instance()->listShows();
        return shows.size() == 1 ? shows.first()->name() : QStringLiteral("(no show)");
    }
    case Cell::EffectText: {
        Show* show = ShowModel::Instance()->activeShow();
        if (!show || show->listEffects().size() != 1)
            return QStringLiteral("(no effect)");
        // The text is reached by its property name, the same way givenToTheObject sets it.
        return show->listEffects().first()->property("text").toString();
    }
    case Cell::AnnotationText: {
        const QList<Annotation*> notes = AnnotationModel::Instance()->annotationList();
        return notes.size() == 1 ? notes.first()->text() : QStringLiteral("(no annotation)");
    }
    }
    return QString();
}

Command* TestProjectCharacters::cellCommand(Cell cell, const QString& text) const
{
    // Each case takes the first object of its list, or the active show, without checking, so
    // prepareCell must have succeeded for the same cell before this is called.
    switch (cell) {
    case Cell::FixtureName:
        return fixtures().first()->createSetFixtureNameCommand(nullptr, text);
    case Cell::GroupName:
        return GroupListModel::Instance()->groupList().first()->createSetGroupNameCommand(nullptr, text);
    case Cell::ShowName:
        return ShowModel::Instance()->activeShow()->getRenameShowCommand(nullptr, text);
    case Cell::EffectText:
        // Built directly and not through the object, so it is never null here. A refusal of the
        // text could show only in what execute() returns.
        return new SetEffectPropertyCommand(ShowModel::Instance()->activeShow()->listEffects().first(), text,
                                            QStringLiteral("text"), nullptr);
    case Cell::AnnotationText:
        return AnnotationModel::Instance()->annotationList().first()->createSetAnnotationTextCommand(nullptr, text);
    }
    return nullptr;
}

void TestProjectCharacters::renamePalette(PalettesTableWidget& table, int row, const QString& name)
{
    // The middle of the row's first column in the viewport's coordinates. The table has to be
    // shown and laid out by then, or the rectangle would not be where the row is.
    const QPoint pos = table.visualRect(table.model()->index(row, 0)).center();
    // Both answers are queued before the event, since the menu and then the name prompt are run
    // while sendEvent has not yet returned. They are used up in this order.
    m_prompts->answerMenuEntry(QStringLiteral("Rename"));
    m_prompts->answerText(name);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, table.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(table.viewport(), &event);
    // Proves that the menu and the prompt were both really asked. An answer left over would be
    // taken by the next prompt and upset a later step.
    QCOMPARE(m_prompts->pendingAnswers(), 0);
}

void TestProjectCharacters::namedByAScript()
{
    QFETCH(int, character);
    // The character goes in as its number, so the script's source never holds it: for U+001F the
    // script says String.fromCharCode(31). The names are read back into a variable that a second
    // script further down still finds.
    runScript(*m_window, QStringLiteral("var f = LP3.createFixture(0, 100, 100); var g = LP3.createGroup(0, 400, 400);"
                       "var t = 'a' + String.fromCharCode(%1) + 'b'; f.setName(t); g.name = t;"
                       "var names = [f.name(), g.name];")
            .arg(character));
    QCOMPARE(fixtures().size(), 1);
    QCOMPARE(fixtures().first()->name(), QStringLiteral("ab"));
    QCOMPARE(GroupListModel::Instance()->groupList().first()->name(), QStringLiteral("ab"));
    // The script reads back what is saved, too.
    QCOMPARE(runScript(*m_window, QStringLiteral("names.join('|')")).toString(), QStringLiteral("ab|ab"));

    // What saveOpenSave finds wrong ends that helper but not this test. That is why
    // currentTestFailed is asked after it, here and in the other tests, before the objects are
    // looked up again.
    QByteArray saved;
    saveOpenSave(saved);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(fixtures().first()->name(), QStringLiteral("ab"));
    QCOMPARE(GroupListModel::Instance()->groupList().first()->name(), QStringLiteral("ab"));
}

void TestProjectCharacters::pastedIntoACell_data()
{
    // Five cells with eleven characters each make 55 rows. The cell is passed as an int and cast
    // back in the test.
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("character");
    for (const auto& [cell, place] : projectcharacterstest::kCells) {
        for (char16_t c : projectcharacterstest::kRefused)
            QTest::addRow("%s U+%04X", place, unsigned(c)) << int(cell) << int(c);
    }
}

void TestProjectCharacters::pastedIntoACell()
{
    QFETCH(int, cell);
    QFETCH(int, character);
    const Cell place = Cell(cell);
    const QAbstractItemModel* model = nullptr;
    QString row;
    prepareCell(place, model, row);
    QVERIFY(model);
    // Counted after prepareCell, whose commands may have added steps of their own.
    const int steps = UndoManager::Instance()->undoCount();
    pasteIntoCell(*model, row, projectcharacterstest::around(char16_t(character)));
    // Shown as it will be saved, in the editor and then in the table.
    QCOMPARE(m_shownInEditor, QStringLiteral("ab"));
    QCOMPARE(cellValue(place), QStringLiteral("ab"));
    QCOMPARE(propertyValueCell(*model, row).data().toString(), QStringLiteral("ab"));
    // One step for the whole paste: dropping the character is part of the edit and not a second
    // one that would have to be undone by itself.
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
}

void TestProjectCharacters::pastedIntoACellIsSavedAsShown_data()
{
    // One row for each cell is enough here, since all the characters are pasted together.
    QTest::addColumn<int>("cell");
    for (const auto& [cell, place] : projectcharacterstest::kCells)
        QTest::newRow(place) << int(cell);
}

void TestProjectCharacters::pastedIntoACellIsSavedAsShown()
{
    QFETCH(int, cell);
    const Cell place = Cell(cell);
    const QAbstractItemModel* model = nullptr;
    QString row;
    prepareCell(place, model, row);
    QVERIFY(model);
    // Thirteen units are pasted, "a", the eleven refused ones and "b", and two remain. Characters
    // standing side by side must all go, not just the first of a run.
    pasteIntoCell(*model, row, QStringLiteral("a") + projectcharacterstest::allRefused() + QStringLiteral("b"));
    QCOMPARE(cellValue(place), QStringLiteral("ab"));
    // An annotation opens unselected: saved unselected, it saves the same.
    if (place == Cell::AnnotationText)
        map()->backgroundLayer()->clearAnnotationSelection();

    QByteArray saved;
    saveOpenSave(saved);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(cellValue(place), QStringLiteral("ab"));
}

void TestProjectCharacters::givenToTheCellsCommand_data()
{
    // "held" is what the cell should contain at the end. The test sets "cd" beforehand, so "cd" in
    // this column means that the given text is refused.
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("held");
    const QString refused = projectcharacterstest::allRefused();
    for (const auto& [cell, place] : projectcharacterstest::kCells) {
        QTest::addRow("%s", place) << int(cell) << QStringLiteral("a") + refused + QStringLiteral("b")
                                   << QStringLiteral("ab");
        // A text effect may have no text; names and annotations may not.
        QTest::addRow("%s, nothing else", place)
            << int(cell) << refused << (cell == Cell::EffectText ? QString() : QStringLiteral("cd"));
    }
}

void TestProjectCharacters::givenToTheCellsCommand()
{
    QFETCH(int, cell);
    QFETCH(QString, given);
    QFETCH(QString, held);
    const Cell place = Cell(cell);
    const QAbstractItemModel* model = nullptr;
    QString row;
    prepareCell(place, model, row);
    QVERIFY(model);
    // Gives the cell a known text first, so that a refusal, which leaves "cd", can be told from an
    // edit. The steps are counted after it.
    Command* before = cellCommand(place, QStringLiteral("cd"));
    QVERIFY(before && before->execute());
    const int steps = UndoManager::Instance()->undoCount();

    // The command is null or does not execute when the text is refused. One that did not execute
    // is deleted here, which does nothing for null; one that did is left alone, as it now stands
    // behind an undo step.
    Command* command = cellCommand(place, given);
    const bool edits = command && command->execute();
    if (!edits)
        delete command;
    QCOMPARE(cellValue(place), held);
    // For "ab" expected, "ab" differs from "cd", so the command must have executed and added one
    // step. For a name left empty "cd" is expected, so nothing may have executed and the count
    // stays. The effect's empty text also differs from "cd" and counts as an edit.
    QCOMPARE(edits, held != QLatin1String("cd"));
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + (edits ? 1 : 0));
}

void TestProjectCharacters::givenToTheObject_data()
{
    QTest::addColumn<int>("cell");
    for (const auto& [cell, place] : projectcharacterstest::kCells)
        QTest::newRow(place) << int(cell);
}

void TestProjectCharacters::givenToTheObject()
{
    QFETCH(int, cell);
    const Cell place = Cell(cell);
    const QAbstractItemModel* model = nullptr;
    QString row;
    prepareCell(place, model, row);
    QVERIFY(model);
    const QString text = QStringLiteral("a") + projectcharacterstest::allRefused() + QStringLiteral("b");
    // Calls the setters themselves, with no command and no editor between, so the dropping seen
    // here is done by the objects.
    switch (place) {
    case Cell::FixtureName:
        fixtures().first()->setName(text);
        break;
    case Cell::GroupName:
        GroupListModel::Instance()->groupList().first()->setName(text);
        break;
    case Cell::ShowName:
        QVERIFY(ShowModel::Instance()->activeShow()->setShowName(text));
        break;
    case Cell::EffectText:
        // setProperty returns true just for a property the class declares. The check therefore
        // also catches a changed property name, which would otherwise quietly become a dynamic
        // property.
        QVERIFY(ShowModel::Instance()->activeShow()->listEffects().first()->setProperty("text", text));
        break;
    case Cell::AnnotationText:
        AnnotationModel::Instance()->annotationList().first()->setText(text);
        break;
    }
    QCOMPARE(cellValue(place), QStringLiteral("ab"));
}

void TestProjectCharacters::leftWithTheSameOrNothingIsNoEdit_data()
{
    // Nine rows: five that come down to the text already there, and four that come down to
    // nothing, the text effect being left out of those.
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("pasted");
    for (const auto& [cell, place] : projectcharacterstest::kCells) {
        // around(0x1) loses its middle character and becomes "ab", which the test has put into the
        // cell before.
        QTest::addRow("%s, the same", place) << int(cell) << projectcharacterstest::around(0x1);
        // A text effect may have no text; names and annotations may not.
        if (cell != Cell::EffectText)
            QTest::addRow("%s, nothing", place) << int(cell) << projectcharacterstest::allRefused();
    }
}

void TestProjectCharacters::leftWithTheSameOrNothingIsNoEdit()
{
    QFETCH(int, cell);
    QFETCH(QString, pasted);
    const Cell place = Cell(cell);
    const QAbstractItemModel* model = nullptr;
    QString row;
    prepareCell(place, model, row);
    QVERIFY(model);
    // Sets the starting text the same way a user would. This is a real edit, so the steps are
    // counted after it.
    pasteIntoCell(*model, row, QStringLiteral("ab"));
    QCOMPARE(cellValue(place), QStringLiteral("ab"));
    const int steps = UndoManager::Instance()->undoCount();
    pasteIntoCell(*model, row, pasted);
    QCOMPARE(cellValue(place), QStringLiteral("ab"));
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
    // The table too must go back to the old text and not keep showing what was refused.
    QCOMPARE(propertyValueCell(*model, row).data().toString(), QStringLiteral("ab"));
}

void TestProjectCharacters::renamedInAGroupBox()
{
    QFETCH(int, character);
    QVERIFY(map()->groupLayer()->createAddGroupCommand(nullptr, 0, 400, 400)->execute());
    Group* group = GroupListModel::Instance()->groupList().first();
    // The rename action works on the current group, so the new one is made current before the
    // menu's actions are looked through.
    map()->groupLayer()->prepare_SetCurrentGroup(group->uid());
    QAction* rename = nullptr;
    for (QAction* action : map()->groupLayer()->contextMenuActions()) {
        if (action->text().remove(QLatin1Char('&')) == QLatin1String("Rename"))
            rename = action;
    }
    QVERIFY(rename);
    const int steps = UndoManager::Instance()->undoCount();
    // Queued before the trigger, since the name prompt is asked while the action runs.
    m_prompts->answerText(projectcharacterstest::around(char16_t(character)));
    rename->trigger();
    QCOMPARE(group->name(), QStringLiteral("ab"));
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    // Given again, it leaves the name as it is: no step.
    m_prompts->answerText(projectcharacterstest::around(char16_t(character)));
    rename->trigger();
    QCOMPARE(group->name(), QStringLiteral("ab"));
    // Still one step more than at the start. The comparison with the old name has to be made after
    // the character is dropped, or the raw text would look like a new name.
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);

    // The group pointer is not used from here on: opening the file replaces the group, and the
    // check below fetches the new one.
    QByteArray saved;
    saveOpenSave(saved);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(GroupListModel::Instance()->groupList().first()->name(), QStringLiteral("ab"));
}

void TestProjectCharacters::renamedInThePaletteTable()
{
    QFETCH(int, character);
    const QString text = projectcharacterstest::around(char16_t(character));
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    // createPalette gives back the palette's key, not its name. The keys stay the same through
    // renaming and through saving and opening, so the tests below use them to ask for names.
    const QString first = palettes->createPalette({QStringLiteral("#ff0000")});
    const QString second = palettes->createPalette({QStringLiteral("#00ff00")});
    PalettesTableWidget table;
    table.setModel(palettes->listModel());
    table.resize(300, 200);
    table.show();
    // renamePalette clicks at a row's place on the screen, so the table has to be really shown
    // before the first call.
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // Fixes which palette stands in which row, as renamePalette is given rows 0 and 1. It also
    // shows that the library held no others that could take the name "ab".
    QCOMPARE(palettes->list(), QStringList({first, second}));

    renamePalette(table, 0, text);
    QCOMPARE(palettes->getName(first), QStringLiteral("ab"));
    renamePalette(table, 1, QStringLiteral("ab"));
    // "ab" is already the first palette's name once its character is dropped, so the second gets a
    // number added. Compared as typed, the two would have differed and would then have been saved
    // with one name.
    QCOMPARE(palettes->getName(second), QStringLiteral("ab 1"));
    // Both given with them, the second is kept apart all the same.
    renamePalette(table, 0, QStringLiteral("cd"));
    // Moves both palettes away from "ab", so that the name is free again for the next round, in
    // which both are given the raw text.
    renamePalette(table, 1, QStringLiteral("cd"));
    renamePalette(table, 0, text);
    QCOMPARE(palettes->getName(first), QStringLiteral("ab"));
    renamePalette(table, 1, text);
    QCOMPARE(palettes->getName(second), QStringLiteral("ab 1"));
    // Given again, the name does not change: no step.
    const int steps = UndoManager::Instance()->undoCount();
    renamePalette(table, 0, text);
    // The palette's own name does not count as taken: given "ab" in raw form again, it stays "ab"
    // and gets no number.
    QCOMPARE(palettes->getName(first), QStringLiteral("ab"));
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);

    QByteArray saved;
    saveOpenSave(saved);
    if (QTest::currentTestFailed())
        return;
    // Keys and order come back from the file as well as the names.
    QCOMPARE(palettes->list(), QStringList({first, second}));
    QCOMPARE(palettes->getName(first), QStringLiteral("ab"));
    QCOMPARE(palettes->getName(second), QStringLiteral("ab 1"));
}

void TestProjectCharacters::inAnImportedFixtureList_data()
{
    // A fixture list is UTF-8 text, which has no surrogate without its pair,
    // and the list reader refuses a file with U+0000 as no text.
    QTest::addColumn<int>("character");
    // Eight of the eleven characters in kRefused; the two surrogates and U+0000 are not tried this
    // way.
    for (char16_t c : {0x1, 0x8, 0xB, 0xC, 0xE, 0x1F, 0xFFFE, 0xFFFF})
        QTest::addRow("U+%04X", unsigned(c)) << int(c);
}

void TestProjectCharacters::inAnImportedFixtureList()
{
    QFETCH(int, character);
    const QString text = projectcharacterstest::around(char16_t(character));
    // The list of one fixture, as exported, with the name changed.
    QVERIFY(map()->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1)->execute());
    m_prompts->answerText(filePath("list"));
    m_window->handleExportFixturesAction();
    // The prompt was answered with "list", and the export added the extension. Empty parts are
    // skipped so that the line break at the end does not count as a line.
    QStringList lines = QString::fromUtf8(fileBytes(filePath("list.csv"))).split('\n', Qt::SkipEmptyParts);
    // The header and the line of the one fixture.
    QCOMPARE(lines.size(), 2);
    // The column is looked up by its title, so the test holds if columns are moved or added.
    // Splitting at each comma needs an export in which no field holds one itself.
    const int column = int(lines.first().split(',').indexOf(QStringLiteral("Fixture Name")));
    QVERIFY(column >= 0);
    // Kept now, since the fixture it comes from is gone after the new project below.
    const QString modelsName = fixtures().first()->name();
    QStringList fields = lines.at(1).split(',');
    // A second fixture whose name is that character alone.
    fields[column] = QChar(character);
    // The same list of fields serves for both lines: the one with the bare character is appended
    // first, and then the name is changed again for the line that replaces the original. The file
    // ends up as the header, "a", character, "b", and then the character alone.
    lines.append(fields.join(','));
    fields[column] = text;
    lines[1] = fields.join(',');
    writeFileBytes(filePath("named.csv"), lines.join('\n').toUtf8() + '\n');
    // Removes the exported fixture, so the two that are imported are the only ones to be compared.
    m_window->doNewProject();

    m_prompts->answerText(filePath("named.csv"));
    m_window->handleImportFixturesAction();
    QCOMPARE(m_prompts->messageBoxes(), QStringList());
    QStringList names;
    for (Fixture* fixture : fixtures())
        names << fixture->name();
    // Sorted on both sides, since the order of fixtures() is not part of what is tested.
    names.sort();
    // Left without a name, the second keeps its model's, as with no name given.
    QStringList expected{QStringLiteral("ab"), modelsName};
    expected.sort();
    QCOMPARE(names, expected);

    QByteArray saved;
    saveOpenSave(saved);
    if (QTest::currentTestFailed())
        return;
    // The old names are cleared, because the list is filled again from the fixtures of the opened
    // file.
    names.clear();
    for (Fixture* fixture : fixtures())
        names << fixture->name();
    names.sort();
    QCOMPARE(names, expected);
}

void TestProjectCharacters::inAPastedSelection()
{
    QFETCH(int, character);
    const QString text = projectcharacterstest::around(char16_t(character));
    QVERIFY(map()->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1)->execute());
    Fixture* f = fixtures().first();
    // The fixture drops the character as it takes the name, so what is copied is already "ab". The
    // test follows that name through the clipboard, the paste and the file.
    f->setName(text);
    QCOMPARE(f->name(), QStringLiteral("ab"));
    f->setActive(true);
    map()->fixtureLayer()->handleFixtureActivated_DPC();
    QAction* copy = menuAction("Edit", "Copy");
    QAction* paste = menuAction("Edit", "Paste");
    QVERIFY(copy);
    QVERIFY(paste);
    // Copy is enabled by the fixture just selected; triggering a disabled action would do nothing
    // and the paste would fail for the wrong reason.
    QVERIFY(copy->isEnabled());
    copy->trigger();
    // Paste may become enabled a little after the copy, once the change of the clipboard has been
    // noticed, so this waits.
    QTRY_VERIFY(paste->isEnabled());
    paste->trigger();
    QCOMPARE(fixtures().size(), 2);
    for (Fixture* fixture : fixtures())
        QCOMPARE(fixture->name(), QStringLiteral("ab"));

    QByteArray saved;
    saveOpenSave(saved);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(fixtures().size(), 2);
    for (Fixture* fixture : fixtures())
        QCOMPARE(fixture->name(), QStringLiteral("ab"));
}

void TestProjectCharacters::aFileSavedWithThemOpensWithoutThem_data()
{
    // As the writer wrote them before it left them out (a surrogate without
    // its pair became "?", which every reader takes).
    QTest::addColumn<QByteArray>("character");
    // How many characters the bytes stand for, not how many bytes: EF BF BE is U+FFFE in UTF-8 and
    // counts as one.
    QTest::addColumn<int>("count");
    for (const char* c : {"\x01", "\x08", "\x0b", "\x0c", "\x0e", "\x1f", "\xef\xbf\xbe", "\xef\xbf\xbf"})
        QTest::addRow("%s", QByteArray(c).toHex().constData()) << QByteArray(c) << 1;
    // Made with a length, since a QByteArray built from a plain C string would stop at the null
    // and be empty.
    QTest::newRow("00") << QByteArray(1, '\0') << 1;
    // Five bytes but three characters: 0x01, 0x02 and U+FFFF.
    QTest::newRow("three in a row") << QByteArray("\x01\x02\xef\xbf\xbf") << 3;
    // Written as a reference, the character is left out as it is.
    for (const char* r : {"&#x1;", "&#1;", "&#xFFFE;", "&#xD800;"})
        QTest::newRow(r) << QByteArray(r) << 1;
    // The same character twice, once written out as a reference and once as the raw byte, so both
    // ways of finding it have to work side by side and are counted together.
    QTest::newRow("a reference beside a character") << QByteArray("&#x1f;\x1f") << 2;
}

// A file saved with them opens without them, told once, naming the file;
// everything else comes back, and saved again it is the file that was
// saved without them.
void TestProjectCharacters::aFileSavedWithThemOpensWithoutThem()
{
    QFETCH(QByteArray, character);
    QFETCH(int, count);
    QVERIFY(map()->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1)->execute());
    // Three different short texts, so that each can be found by itself in the saved bytes and
    // changed there.
    fixtures().first()->setName(QStringLiteral("ab"));
    Group* group = GroupListModel::Instance()->addNewGroup(*map(), QStringLiteral("cd"));
    QVERIFY(group);
    QVERIFY(AnnotationModel::Instance()->createAddNewAnnotationCommand(nullptr, *map(), 40, 50)->execute());
    AnnotationModel::Instance()->annotationList().first()->setText(QStringLiteral("ef"));
    // An annotation opens unselected: saved unselected, it saves the same.
    map()->backgroundLayer()->clearAnnotationSelection();
    const QString clean = filePath("clean.proj");
    saveAs(clean);
    // The measure for the end of the test: the file that the damaged one must turn back into.
    const QByteArray cleanBytes = fileBytes(clean);
    // Makes sure the texts are written in the form replaced below.
    QVERIFY(cleanBytes.contains("name=\"ab\""));
    QVERIFY(cleanBytes.contains("name=\"cd\""));
    QVERIFY(cleanBytes.contains("\"ef\""));

    QByteArray dirty = cleanBytes;
    // Puts the bytes between the two letters, so "ab" becomes "a", character, "b" in the file.
    // This goes past the setters, which would have dropped the character.
    dirty.replace("name=\"ab\"", "name=\"a" + character + "b\"");
    dirty.replace("name=\"cd\"", "name=\"c" + character + "d\"");
    dirty.replace("\"ef\"", "\"e" + character + "f\"");
    // replace() changes nothing when it finds nothing, and an unchanged file would pass for one
    // opened without trouble.
    QVERIFY(dirty != cleanBytes);
    const QString saved = filePath("saved before.proj");
    writeFileBytes(saved, dirty);
    // As it stands, the toolkit's reader refuses it.
    QVERIFY(!QDomDocument().setContent(dirty));

    m_window->doNewProject();
    // Drops the prompts recorded so far, so that the single box counted below can only come from
    // opening.
    m_prompts->calls.clear();
    m_window->openProject(saved);
    QCOMPARE(m_window->currentProjectFilename(), saved);
    QCOMPARE(fixtures().size(), 1);
    QCOMPARE(fixtures().first()->name(), QStringLiteral("ab"));
    QCOMPARE(GroupListModel::Instance()->groupList().first()->name(), QStringLiteral("cd"));
    QCOMPARE(AnnotationModel::Instance()->annotationList().first()->text(), QStringLiteral("ef"));
    // Leaving characters out while opening is no edit by the user, so the project is not marked as
    // changed.
    QVERIFY(!Project::Instance()->modified());
    // The same bytes were put into three texts, so "three in a row" gives 3 * 3 = 9. This holds as
    // long as each of the texts stands once in the file, since replace() changes every occurrence.
    QCOMPARE(Project::Instance()->droppedCharactersOnOpen(), qsizetype(3 * count));
    // One note for the file.
    QCOMPARE(m_prompts->messageBoxes().size(), 1);
    // Looks at the whole request and not just its text: the box must be a warning and belong to
    // the main window.
    const PromptRequest box = m_prompts->lastCall().request;
    QCOMPARE(box.title, QStringLiteral("Open Warning"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.parent, m_window.get());
    QCOMPARE(box.text, QStringLiteral("saved before.proj held %1 characters that a project file cannot hold, such as "
                                      "control characters. They were left out of the names and texts they stood in.")
                           .arg(3 * count));

    // Saved where the clean one was, it is the clean one.
    QVERIFY(QFile::remove(clean));
    // The old file was removed just before, so the bytes compared next can only come from this
    // save.
    saveAs(clean);
    QCOMPARE(fileBytes(clean), cleanBytes);
    m_prompts->calls.clear();
    // The warning belongs to the damaged file alone: once saved, the project opens without one.
    m_window->openProject(clean);
    QCOMPARE(m_prompts->messageBoxes(), QStringList());
}

// Left out, the file still does not read: refused as before, the open
// project as it was.
void TestProjectCharacters::aFileDamagedBesidesIsRefused()
{
    // Gives the open project something to lose: a fixture, an undo step and the modified mark, all
    // of which are checked again after the failed opening.
    QVERIFY(map()->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1)->execute());
    const int steps = UndoManager::Instance()->undoCount();
    QVERIFY(Project::Instance()->modified());
    const QString damaged = filePath("damaged.proj");
    // The root element is never closed, so the text is still not well-formed once the 0x01 in the
    // project name is gone.
    writeFileBytes(damaged, "<!DOCTYPE Lumaplot2ProjectFile>\n<Lumaplot2 fileVersion=\"0.96\" projectName=\"a\x01\">\n");
    m_prompts->calls.clear();
    m_window->openProject(damaged);
    QCOMPARE(m_prompts->messageBoxes().size(), 1);
    // The recorded boxes have the form "title|text", so this checks the title.
    QVERIFY(m_prompts->messageBoxes().first().startsWith(QStringLiteral("Open Error|")));
    QCOMPARE(fixtures().size(), 1);
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
    QVERIFY(Project::Instance()->modified());
    // The project had never been saved, so its file name was empty and must not have become that
    // of the refused file.
    QVERIFY(m_window->currentProjectFilename().isEmpty());
}

void TestProjectCharacters::aFileInAnotherEncodingOpens_data()
{
    // The character is given as UTF-8 bytes. The test decodes it, puts it into the text and
    // encodes the whole, so one spelling does for all the encodings.
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QByteArray>("character");
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("UTF-8") << true << QString() << QByteArray();
    QTest::newRow("UTF-16LE with a byte order mark") << QByteArray("UTF-16LE") << true << QString() << QByteArray();
    QTest::newRow("UTF-16BE with a byte order mark") << QByteArray("UTF-16BE") << true << QString() << QByteArray();
    // "UTF-16" says nothing of the byte order, which the mark at the start has to settle.
    QTest::newRow("UTF-16LE with a byte order mark, declared UTF-16")
        << QByteArray("UTF-16LE") << true << QStringLiteral("UTF-16") << QByteArray();
    // Without a mark the declaration is all that names the encoding, so it gives the byte order
    // too.
    QTest::newRow("UTF-16BE declared") << QByteArray("UTF-16BE") << false << QStringLiteral("UTF-16BE") << QByteArray();
    QTest::newRow("ISO-8859-1 declared")
        << QByteArray("ISO-8859-1") << false << QStringLiteral("ISO-8859-1") << QByteArray();
    // Left out of the text the bytes stand for.
    QTest::newRow("UTF-8 with a byte order mark, a control character")
        << QByteArray("UTF-8") << true << QString() << QByteArray("\x01");
    QTest::newRow("UTF-16LE with a byte order mark, a control character")
        << QByteArray("UTF-16LE") << true << QString() << QByteArray("\x01");
    QTest::newRow("UTF-16BE declared, a reference")
        << QByteArray("UTF-16BE") << false << QStringLiteral("UTF-16BE") << QByteArray("&#x1;");
    QTest::newRow("ISO-8859-1 declared, a control character")
        << QByteArray("ISO-8859-1") << false << QStringLiteral("ISO-8859-1") << QByteArray("\x1f");
}

// A project file turned into another encoding, as other programs save it,
// opens whole; saved, it is the project's own file again.
void TestProjectCharacters::aFileInAnotherEncodingOpens()
{
    QFETCH(QByteArray, encoding);
    QFETCH(bool, bom);
    QFETCH(QString, declared);
    QFETCH(QByteArray, character);
    // Characters that every one of the encodings holds, one beyond ASCII.
    const QString fixtureName = QString::fromUtf8("\xc3\x9cn\xc3\xaf");
    QVERIFY(map()->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1)->execute());
    fixtures().first()->setName(fixtureName);
    QVERIFY(GroupListModel::Instance()->addNewGroup(*map(), QStringLiteral("cd")));
    const QString clean = filePath("clean.proj");
    saveAs(clean);
    const QByteArray cleanBytes = fileBytes(clean);

    // The clean file is decoded first, so the change is made to text and not to bytes, whose form
    // differs with each encoding.
    QString text = QString::fromUtf8(cleanBytes);
    const QString named = QStringLiteral("name=\"%1\"").arg(fixtureName);
    QVERIFY(text.contains(named));
    // Puts the character after the first letter of the name. With no character given, the same
    // name is put back and the text is unchanged.
    text.replace(named, QStringLiteral("name=\"%1%2%3\"")
                            .arg(fixtureName.left(1), QString::fromUtf8(character), fixtureName.mid(1)));
    // An XML declaration may stand only at the very start of a document, hence before all that was
    // saved. The encoder writes the byte order mark in front of it.
    if (!declared.isEmpty())
        text.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(declared));
    // With the default flag no byte order mark is written, which leaves the declaration as the
    // only hint for those rows.
    QStringEncoder encoder(encoding.constData(), bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    QVERIFY(encoder.isValid());
    const QByteArray bytes = encoder(text);
    // An encoding that cannot hold some character of the file would put a substitute in its place;
    // the test would then fail later, far from the cause.
    QVERIFY(!encoder.hasError());
    const QString other = filePath("other.proj");
    writeFileBytes(other, bytes);

    m_window->doNewProject();
    m_prompts->calls.clear();
    m_window->openProject(other);
    QCOMPARE(m_window->currentProjectFilename(), other);
    QCOMPARE(fixtures().size(), 1);
    QCOMPARE(fixtures().first()->name(), fixtureName);
    QCOMPARE(GroupListModel::Instance()->groupList().size(), 1);
    QCOMPARE(GroupListModel::Instance()->groupList().first()->name(), QStringLiteral("cd"));
    QVERIFY(!Project::Instance()->modified());
    // Only the fixture's name was changed, and by one character, so one is the highest count here.
    const qsizetype dropped = character.isEmpty() ? 0 : 1;
    QCOMPARE(Project::Instance()->droppedCharactersOnOpen(), dropped);
    if (dropped == 0) {
        QCOMPARE(m_prompts->messageBoxes(), QStringList());
    } else {
        QCOMPARE(m_prompts->messageBoxes().size(), 1);
        const QString box = m_prompts->messageBoxes().first();
        // For a count of one the message says "a character", where the test with several
        // characters expects the number.
        QVERIFY2(box.startsWith(QStringLiteral("Open Warning|other.proj held a character")), qPrintable(box));
    }

    QVERIFY(QFile::remove(clean));
    // The project keeps nothing of the encoding it was read in: the new save has the same bytes as
    // the first one, without declaration or mark.
    saveAs(clean);
    QCOMPARE(fileBytes(clean), cleanBytes);
}

void TestProjectCharacters::aByteOrderMarkInANameStays_data()
{
    QTest::addColumn<QString>("name");
    // U+FEFF is allowed in XML, so unlike the characters above it has to come through unchanged.
    QTest::newRow("at the start") << QStringLiteral(u"\uFEFFab");
    // "&" is written as "&amp;", which makes the mark the first character after an escape. Code
    // that starts afresh there could take it for the mark of a file and drop it.
    QTest::newRow("after an escaped character") << QStringLiteral(u"a&\uFEFFb");
    // With two of them, dropping just the first would show as well.
    QTest::newRow("two after an escaped character") << QStringLiteral(u"a<\uFEFF\uFEFFb");
}

// U+FEFF is a character like any other inside a name: only at the start of
// a file is it a byte order mark.
void TestProjectCharacters::aByteOrderMarkInANameStays()
{
    QFETCH(QString, name);
    QVERIFY(map()->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1)->execute());
    fixtures().first()->setName(name);
    Group* group = GroupListModel::Instance()->addNewGroup(*map(), QStringLiteral("g"));
    QVERIFY(group);
    // The group is made with a plain name and then given the real one, so all three objects take
    // it through their setters.
    group->setName(name);
    QVERIFY(AnnotationModel::Instance()->createAddNewAnnotationCommand(nullptr, *map(), 40, 50)->execute());
    AnnotationModel::Instance()->annotationList().first()->setText(name);
    // An annotation is unselected after opening, so it must be saved that way for the two saves in
    // saveOpenSave to match.
    map()->backgroundLayer()->clearAnnotationSelection();

    QByteArray saved;
    saveOpenSave(saved);
    if (QTest::currentTestFailed())
        return;
    // Looks for the name in its escaped form, with the mark as its UTF-8 bytes. "&" has to be
    // replaced before "<", or the "&" of "&lt;" would itself be escaped.
    QVERIFY(saved.contains(name.toUtf8().replace("&", "&amp;").replace("<", "&lt;")));
    QCOMPARE(fixtures().first()->name(), name);
    QCOMPARE(GroupListModel::Instance()->groupList().first()->name(), name);
    QCOMPARE(AnnotationModel::Instance()->annotationList().first()->text(), name);
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it. Qt Test finds the test slots through the data in there.
LP_TEST_MAIN(TestProjectCharacters)
#include "tst_projectcharacters.moc"
