/*
 * Drives the palette list as a user would, with clicks, keys and context menus, and checks the
 * outcome in three places: the palette library, the undo stack and the signals sent. The menu and
 * message answers come from a script that is filled before the menu opens. Most effect commands go
 * to a fake timeline that logs what runs, while the last test uses the timeline canvas with a show
 * on it. The library, the undo manager and the active show are application-wide, so each test
 * starts and ends by emptying the first two.
 */
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/signallog.h"
#include "support/testmain.h"
#include "support/undotext.h"

#include "colorlib/palettelibrary.h"
#include "colorlib/palettelibrarymodel.h"
#include "colorlib/palettesitemdelegate.h"
#include "colorlib/palettestablewidget.h"
#include "selection/effectselection.h"
#include "shows/itimelinewidgetcommand.h"
#include "shows/showchooserwidget.h"
#include "undo/macrocommand.h"
#include "undo/undomanager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// A step that writes itself into a log when it runs, and may refuse.
class LoggedCommand : public Command
{
    Q_OBJECT
public:
    // The log is borrowed, not owned: it has to outlive each command that may still run.
    LoggedCommand(QObject* parent, QStringList* log, const QString& name, bool refuse = false)
        : Command(parent, true), m_log(log), m_name(name), m_refuse(refuse)
    {
    }
    bool execute() override
    {
        *m_log << m_name;
        // The name is logged before this point, so a refused step still shows up as having run,
        // but it never reaches the undo manager.
        if (m_refuse)
            return false;
        addToUndoManager();
        return true;
    }
    void undo() override {}
    void redo() override {}

private:
    QStringList* m_log;
    QString m_name;
    bool m_refuse;
};

// The timeline's command face as the palette list calls it; each maker can
// be told to give nothing, and the palette command to fail.
class FakeTimeline : public ITimelineWidgetCommand
{
public:
    MacroCommand* createSelectNoEffectsCommand(QObject* parent) override
    {
        return make(parent, makeNone, QStringLiteral("none"));
    }
    MacroCommand* createSelectEffectsByPaletteUidCommand(QObject* parent, const QString& uid) override
    {
        return make(parent, makeByPalette, QStringLiteral("select ") + uid);
    }
    MacroCommand* createSetPaletteUidForSelectedEffectsCommand(QObject* parent, const QString& uid) override
    {
        return make(parent, makeSet, QStringLiteral("apply ") + uid, setFails);
    }

    // These switches have to be set before the menu entry is chosen, because they are read at the
    // moment a command is made.
    bool makeNone = true;
    bool makeByPalette = true;
    bool makeSet = true;
    bool setFails = false;
    QStringList log;
    // Guarded pointers turn null when a macro is destroyed, which lets a test see whether an
    // unused command was left behind.
    QList<QPointer<MacroCommand>> made;

private:
    // Makes a macro with a single logged step. Making it writes nothing to the log; the name
    // appears when the step runs, so the log gives the order of execution and not of creation.
    MacroCommand* make(QObject* parent, bool give, const QString& name, bool refuse = false)
    {
        // Giving nothing leaves no trace in either list, so an empty log can mean that no command
        // was made or that one was made and not run.
        if (!give)
            return nullptr;
        auto* macro = new MacroCommand(parent, true);
        // The step gets the address of this object's log, so the fake must stay where it is while
        // its commands live.
        macro->addCommand(new LoggedCommand(nullptr, &log, name, refuse));
        made << macro;
        return macro;
    }
};

} // namespace

// The palette list of the palette editor: rows report the palette chosen,
// the context menu acts on the palette it was opened on, and its effect
// commands go through the timeline's command face.
class TestPalettesTableWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void modelRowsAreChosenAndDragged();
    void delegatePaintsHighlightOnlyWhileEditing();
    void narrowRowsKeepTheNameOffTheColourCells();
    void clicksReportThePalette();
    void menuOverEmptySpaceOnlyDeletesUnused();
    void deleteRefusesAPaletteInUse();
    void deleteFollowsThePaletteOfTheMenu();
    void duplicateAndRename();

    void selectCommandsThatCannotBeMade_data();
    void selectCommandsThatCannotBeMade();
    void selectIsOneStep();
    void applyClosesFirstAndReportsFailure_data();
    void applyClosesFirstAndReportsFailure();
    void commandsOnTheTimelineCanvas();

private:
    // The rectangle is in viewport coordinates, which is why clicks and menu events built from it
    // go to the viewport and not to the table.
    QRect rowRect(int row) const
    {
        return m_table->visualRect(m_table->model()->index(row, 0));
    }
    void openMenu(int row, const QString& entry = QString());
    void openMenuAt(const QPoint& pos, const QString& entry);
    QStringList listed() const { return PaletteLibrary::Instance()->list(); }

    ScriptedPrompts* m_prompts = nullptr;
    PalettesTableWidget* m_table = nullptr;
    FakeTimeline m_timeline;
    QStringList m_uids;
};

void TestPalettesTableWidget::init()
{
    UndoManager::Instance()->clear();
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    palettes->clear();
    m_uids.clear();
    // Four palettes with different first colours, so no two are equal. The tests count on row i
    // showing m_uids.at(i) until something is deleted.
    for (const char* colour : {"#ff0000", "#00ff00", "#0000ff", "#ffffff"})
        m_uids << palettes->createPalette({QLatin1String(colour), QStringLiteral("#000000")});
    // A new script for each test keeps unused answers and old calls from leaking into the next
    // one.
    m_prompts = new ScriptedPrompts;
    // Assigning a fresh value resets switches, log and macro list but keeps the object's address,
    // so references to m_timeline and to its log stay good.
    m_timeline = FakeTimeline();
    m_table = new PalettesTableWidget;
    m_table->setModel(palettes->listModel());
    m_table->setTimelineCommandInterface(m_timeline);
    m_table->resize(300, 400);
    m_table->show();
    // Row rectangles and hit tests need a laid-out view, so nothing is clicked before the window
    // is up.
    QVERIFY(QTest::qWaitForWindowExposed(m_table));
}

void TestPalettesTableWidget::cleanup()
{
    // The view goes before the library is emptied in the last line, so no table is watching while
    // its rows disappear.
    delete m_table;
    m_table = nullptr;
    delete m_prompts;
    m_prompts = nullptr;
    UndoManager::Instance()->clear();
    PaletteLibrary::Instance()->clear();
}

// Sends the event synchronously: when this returns, the menu has been answered and its action has
// run, so callers can check results at once.
void TestPalettesTableWidget::openMenuAt(const QPoint& pos, const QString& entry)
{
    // The answer must be queued before the event is sent, since the menu opens inside sendEvent.
    // An empty entry queues nothing, which dismisses the menu unless the caller has queued an
    // answer itself.
    if (!entry.isEmpty())
        m_prompts->answerMenuEntry(entry);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, m_table->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(m_table->viewport(), &event);
}

void TestPalettesTableWidget::openMenu(int row, const QString& entry)
{
    openMenuAt(rowRect(row).center(), entry);
}

void TestPalettesTableWidget::modelRowsAreChosenAndDragged()
{
    PaletteLibraryModel* model = PaletteLibrary::Instance()->listModel();
    const QModelIndex first = model->index(0, 0);
    // 37 is 1 + 4 + 32: selectable, drag enabled and enabled, but not editable (2). The invalid
    // index in the next check stands for the space outside the rows and gives 8, drop enabled.
    QCOMPARE(int(model->flags(first)), 37);
    QCOMPARE(int(model->flags(QModelIndex())), 8);
    QCOMPARE(model->mimeTypes(), QStringList{"x-lumaplot3/palette"});
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(2, 0), first}));
    QCOMPARE(data->formats(), QStringList{"x-lumaplot3/palette"});
    // The ids are joined without a separator, in the order the indexes were passed: row 2 comes
    // before row 0 here, so the data is not sorted by row.
    QCOMPARE(data->data("x-lumaplot3/palette"), (m_uids.at(2) + m_uids.at(0)).toLatin1());
}

void TestPalettesTableWidget::delegatePaintsHighlightOnlyWhileEditing()
{
    PalettesItemDelegate* delegate = m_table->palettesDelegate();
    const QModelIndex index = m_table->model()->index(0, 0);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 30);
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    option.palette.setBrush(QPalette::Highlight, QColor(0, 0, 200));
    const QSize hint = delegate->sizeHint(option, index);
    QCOMPARE(hint, PaletteLibrary::Instance()->sizeHint(option, m_uids.at(0)));

    // Each call paints onto a new white image, so the results before and after the editor opens
    // can be compared whole.
    auto paint = [&]() {
        QImage image(200, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate->paint(&painter, option, index);
        return image;
    };
    // The row's own painting lies over the highlight, unless an editor covers it.
    QImage expected(200, 30, QImage::Format_RGB32);
    // A flat fill in the highlight colour: with an editor open the delegate must paint this and
    // nothing of the row, down to the last pixel.
    expected.fill(QColor(0, 0, 200));
    QVERIFY(paint() != expected);
    // Creating the editor is what marks it as open, and destroying it clears the mark again; no
    // other call is made in between.
    QWidget* editor = delegate->createEditor(m_table->viewport(), option, index);
    QVERIFY(delegate->editorOpen());
    QCOMPARE(paint(), expected);
    delete editor;
    QVERIFY(!delegate->editorOpen());
}

// A row given less width than its palette's description needs beside the
// colour cells cuts the description short rather than writing over the cells.
void TestPalettesTableWidget::narrowRowsKeepTheNameOffTheColourCells()
{
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    const QList<QColor> rainbow = {QColor(255, 0, 0),   QColor(255, 128, 0), QColor(255, 255, 0), QColor(0, 255, 0),
                                   QColor(0, 255, 255), QColor(0, 0, 255),   QColor(128, 0, 255)};
    QStringList colours;
    for (const QColor& c : rainbow)
        colours << c.name();
    const QString uid = palettes->createPalette(colours);
    QCOMPARE(palettes->rename(uid, QStringLiteral("Rainbow copy")), QStringLiteral("Rainbow copy"));
    // The row is looked up through the library's list, whose order the model's rows follow,
    // because the new palette comes on top of the four from init().
    const QModelIndex index = m_table->model()->index(palettes->list().indexOf(uid), 0);
    PalettesItemDelegate* delegate = m_table->palettesDelegate();
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    option.palette.setBrush(QPalette::Text, QColor(Qt::black));
    const int needed = delegate->sizeHint(option, index).width();
    // With seven colours this is 4 + 2 + 15 * 7 = 111, the column of the closing frame line that
    // is checked below.
    const int cellsEnd = 4 + 2 + 15 * int(rainbow.size());

    // From ample room down to almost none: the last two widths are 111 + 30 = 141 and 111 + 4 =
    // 115.
    for (const int width : {needed, needed - 40, cellsEnd + 30, cellsEnd + 4}) {
        option.rect = QRect(0, 0, width, 19);
        // The image keeps the full needed width even for a narrow row, so that text running past
        // the row's edge lands on pixels that can be checked.
        QImage image(needed, 19, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&image);
            delegate->paint(&painter, option, index);
        }
        for (int i = 0; i < rainbow.size(); ++i) {
            for (int y = 2; y <= 14; ++y) {
                // Only the inside of each cell is compared, leaving out its border. For the first
                // cell x runs from 4 + 2 = 6 to 18, for the seventh from 4 + 92 = 96 to 108.
                for (int x = 15 * i + 2; x <= 15 * i + 14; ++x)
                    QCOMPARE(image.pixelColor(4 + x, y), rainbow.at(i));
            }
        }
        for (int y = 0; y <= 16; ++y)
            QCOMPARE(image.pixelColor(cellsEnd, y), QColor(Qt::darkGray));
        // Right of the cells: the name, or as much of it as fits, never beyond the row.
        int inked = 0;
        for (int x = cellsEnd + 2; x < needed; ++x) {
            for (int y = 0; y < 19; ++y) {
                // The paper is white, grey value 255; anything darker than 160 counts as text,
                // which passes over the faint edges of smoothed letters.
                const bool ink = qGray(image.pixel(x, y)) < 160;
                QVERIFY2(!ink || x < width, qPrintable(QString::number(width)));
                inked += ink ? 1 : 0;
            }
        }
        // The limit is 111 + 20 = 131: a row 141 wide must still show some of the name, while one
        // 115 wide must show none of it.
        QCOMPARE(inked > 0, width > cellsEnd + 20);
    }
}

void TestPalettesTableWidget::clicksReportThePalette()
{
    QSignalSpy chosen(m_table, &PalettesTableWidget::paletteSelected);
    QTest::mouseClick(m_table->viewport(), Qt::RightButton, {}, rowRect(1).center());
    QCOMPARE(chosen.count(), 0);
    // Delete before any menu was opened acts on nothing.
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(listed(), m_uids);

    // The same row is clicked twice because the second click must report again. A report tied to a
    // change of selection would come only once, and the selection is checked to stay empty.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, rowRect(1).center());
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.at(0).at(0).toString(), m_uids.at(1));
    QCOMPARE(chosen.at(1).at(0).toString(), m_uids.at(1));
    QVERIFY(m_table->selectionModel()->selectedIndexes().isEmpty());
}

void TestPalettesTableWidget::menuOverEmptySpaceOnlyDeletesUnused()
{
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    // Marks this one palette as in use, so it alone must survive the deletion of unused palettes
    // at the end.
    palettes->addInstance(m_uids.at(1));
    const QPoint empty(10, m_table->viewport()->height() - 5);
    QVERIFY(!m_table->indexAt(empty).isValid());
    // These five entries need a palette to act on. They stay enabled over empty space, as checked
    // below, so choosing them has to be harmless in itself.
    for (const char* entry : {"Duplicate", "Delete", "Rename", "Select All Effects That Use This Palette",
                              "Apply to All Selected Effects"})
        openMenuAt(empty, QLatin1String(entry));
    QCOMPARE(listed(), m_uids);
    QVERIFY(m_timeline.log.isEmpty());
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    const ScriptedPrompts::Call menu = m_prompts->lastCall();
    QCOMPARE(menu.kind, QStringLiteral("menu"));
    QCOMPARE(menu.items, QStringList({"Duplicate", "", "Delete", "Rename", "", "Delete All Unused Palettes", "",
                                      "Select All Effects That Use This Palette", "Apply to All Selected Effects"}));
    QVERIFY(!menu.enabled.contains(false));

    openMenuAt(empty, QStringLiteral("Delete All Unused Palettes"));
    QCOMPARE(listed(), QStringList{m_uids.at(1)});
    QCOMPARE(lastUndoText(), QStringLiteral("Delete All Unused Palettes"));
}

void TestPalettesTableWidget::deleteRefusesAPaletteInUse()
{
    PaletteLibrary::Instance()->addInstance(m_uids.at(0));
    openMenu(0, QStringLiteral("Delete"));
    // The last call is now the message and no longer the menu, which shows that the refusal was
    // reported after the entry was chosen.
    QCOMPARE(m_prompts->lastCall().text, QStringLiteral("Can't delete that palette because it is in use."));
    QCOMPARE(m_prompts->lastCall().request.icon, QMessageBox::Information);
    QCOMPARE(listed(), m_uids);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestPalettesTableWidget::deleteFollowsThePaletteOfTheMenu()
{
    openMenu(2); // dismissed: it only marks the palette
    // A row above goes; the menu's palette is now the third row no more.
    openMenu(0, QStringLiteral("Delete"));
    QCOMPARE(listed(), QStringList({m_uids.at(1), m_uids.at(2), m_uids.at(3)}));
    // After the deletion the rows hold palettes 1, 2 and 3, so row 1 is palette 2.
    openMenu(1);
    // Deleting straight in the library moves palette 2 from row 1 to row 0. The widget has to
    // follow the palette and not the row number, or Backspace would take palette 3.
    PaletteLibrary::Instance()->setDeleted(m_uids.at(1), true);
    QCOMPARE(m_table->contextPalette(), m_uids.at(2));
    QTest::keyClick(m_table, Qt::Key_Backspace);
    QCOMPARE(listed(), QStringList{m_uids.at(3)});
    QCOMPARE(lastUndoText(), QStringLiteral("Delete Palette"));
    // Its row is gone: the keys do nothing now.
    QCOMPARE(m_table->contextPalette(), QString());
    // Palette 3 has moved up into the freed row and must not be taken in place of the deleted one.
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(listed(), QStringList{m_uids.at(3)});
}

void TestPalettesTableWidget::duplicateAndRename()
{
    openMenu(1, QStringLiteral("Duplicate"));
    QCOMPARE(listed().size(), 5);
    // The copy is listed last and has an id of its own; only the contents are equal.
    QCOMPARE(PaletteLibrary::Instance()->get(listed().last()), PaletteLibrary::Instance()->get(m_uids.at(1)));
    QCOMPARE(lastUndoText(), QStringLiteral("Duplicate Palette"));

    // Both answers are queued before the menu opens, because the menu and the name prompt come up
    // one after the other within the same openMenu call. That call passes no entry, so it adds no
    // third answer.
    m_prompts->answerMenuEntry(QStringLiteral("Rename"));
    m_prompts->answerText(QStringLiteral("Sunset"));
    openMenu(1);
    QCOMPARE(PaletteLibrary::Instance()->getName(m_uids.at(1)), QStringLiteral("Sunset"));
    QCOMPARE(lastUndoText(), QStringLiteral("Rename Palette"));
    // A cancelled name changes nothing and records nothing.
    const int steps = UndoManager::Instance()->undoCount();
    m_prompts->answerMenuEntry(QStringLiteral("Rename"));
    m_prompts->answerCancel();
    openMenu(1);
    QCOMPARE(PaletteLibrary::Instance()->getName(m_uids.at(1)), QStringLiteral("Sunset"));
    QCOMPARE(UndoManager::Instance()->undoCount(), steps);
}

void TestPalettesTableWidget::selectCommandsThatCannotBeMade_data()
{
    QTest::addColumn<bool>("none");
    QTest::addColumn<bool>("byPalette");
    QTest::newRow("no select-none command") << false << true;
    QTest::newRow("no select-by-palette command") << true << false;
}

// Selecting takes two commands, and if either one cannot be made neither may run. In the second
// row the select-none command can be made, yet it has to be thrown away unused.
void TestPalettesTableWidget::selectCommandsThatCannotBeMade()
{
    QFETCH(bool, none);
    QFETCH(bool, byPalette);
    m_timeline.makeNone = none;
    m_timeline.makeByPalette = byPalette;
    QSignalSpy changed(m_table, &PalettesTableWidget::selectedEffectsChanged);
    openMenu(0, QStringLiteral("Select All Effects That Use This Palette"));
    QCOMPARE(m_prompts->lastCall().text, QStringLiteral("Failed to select all effects that use this palette"));
    QCOMPARE(m_prompts->lastCall().request.icon, QMessageBox::Critical);
    // An empty log shows that the old selection was not cleared before the failure was noticed.
    QVERIFY(m_timeline.log.isEmpty());
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QCOMPARE(changed.count(), 0);
    for (const QPointer<MacroCommand>& made : m_timeline.made)
        QVERIFY(!made); // nothing left behind
}

void TestPalettesTableWidget::selectIsOneStep()
{
    QSignalSpy changed(m_table, &PalettesTableWidget::selectedEffectsChanged);
    // The editor the list is in ends first, as for Apply.
    QStringList& log = m_timeline.log;
    connect(m_table, &PalettesTableWidget::needToClose, this, [&log] { log << "close"; });
    openMenu(2, QStringLiteral("Select All Effects That Use This Palette"));
    disconnect(m_table, nullptr, this, nullptr);
    // Clearing the old selection comes before selecting by palette; the other way round the new
    // selection would be lost. Both together count as a single undo step.
    QCOMPARE(m_timeline.log, QStringList({"close", "none", "select " + m_uids.at(2)}));
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(lastUndoText(), QStringLiteral("Select Effects"));
    QCOMPARE(changed.count(), 1);
}

void TestPalettesTableWidget::applyClosesFirstAndReportsFailure_data()
{
    QTest::addColumn<bool>("make");
    QTest::addColumn<bool>("fails");
    // The expected events carry no palette id, because this function runs before init() has made
    // the palettes for its rows.
    QTest::addColumn<QStringList>("events");
    QTest::newRow("applied") << true << false << QStringList({"close", "apply", "applied"});
    QTest::newRow("failed") << true << true << QStringList({"close", "apply", "error"});
    QTest::newRow("no command") << false << false << QStringList({"close", "error"});
}

void TestPalettesTableWidget::applyClosesFirstAndReportsFailure()
{
    QFETCH(bool, make);
    QFETCH(bool, fails);
    QFETCH(QStringList, events);
    m_timeline.makeSet = make;
    m_timeline.setFails = fails;
    QStringList& log = m_timeline.log;
    connect(m_table, &PalettesTableWidget::needToClose, this, [&log] { log << "close"; });
    QString appliedUid;
    // The handler writes to a local variable by reference, so the connection is cut at the end of
    // the test, before that variable goes away.
    connect(m_table, &PalettesTableWidget::selectedEffectsPaletteChanged, this, [&](const QString& uid) {
        log << "applied";
        appliedUid = uid;
    });
    openMenu(3, QStringLiteral("Apply to All Selected Effects"));
    // After a success the last call is still the menu, so its kind tells whether a message was
    // shown. The entry is added once everything has returned, so its place in the log says nothing
    // about timing.
    if (m_prompts->lastCall().kind == QLatin1String("message")) {
        QCOMPARE(m_prompts->lastCall().text, QStringLiteral("Failed to set palette for selected effects"));
        log << "error";
    }
    // Turns "apply <id>" into "apply" so that the log can match the data rows; the id itself is
    // checked further down.
    for (QString& e : log)
        e.remove(QLatin1Char(' ') + m_uids.at(3));
    QCOMPARE(log, events);
    // The condition reads as (fails || !make) ? 0 : 1, so only the applied case may leave a step
    // to undo.
    QCOMPARE(UndoManager::Instance()->undoCount(), fails || !make ? 0 : 1);
    if (!fails && make) {
        QCOMPARE(appliedUid, m_uids.at(3));
        QCOMPARE(lastUndoText(), QStringLiteral("Apply Palette to Selected Effects"));
    }
    disconnect(m_table, nullptr, this, nullptr);
}

void TestPalettesTableWidget::commandsOnTheTimelineCanvas()
{
    // The canvas without a show on it cannot select.
    QVERIFY(!ShowModel::Instance()->activeShow());
    ITimelineWidgetCommand* canvas = ShowChooserWidget::Instance()->timelineWidgetCommandInterface();
    m_table->setTimelineCommandInterface(*canvas);
    openMenu(0, QStringLiteral("Select All Effects That Use This Palette"));
    QCOMPARE(m_prompts->lastCall().text, QStringLiteral("Failed to select all effects that use this palette"));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);

    // Declared inside the test, so the show is gone by the time cleanup() runs.
    ShowTestBed bed;
    Show* show = bed.show();
    ShowModel::Instance()->setShowActive(show->uid());
    QVERIFY(show->prependShowGroup(bed.group("G")->uid()));
    TestEffect* a = ShowTestBed::place(show, 0, 0, 100);
    TestEffect* b = ShowTestBed::place(show, 0, 200, 100);
    TestEffect* c = ShowTestBed::place(show, 0, 400, 100);
    // The first and third effects share palette 0 and the second has another, so a selection by
    // palette has to pass over one effect.
    a->setPalette(m_uids.at(0));
    b->setPalette(m_uids.at(1));
    c->setPalette(m_uids.at(0));
    EffectSelection* selection = show->effectSelection();
    QVERIFY(selection);
    // Drops any steps recorded while the show was set up, so the counts below cover the menu
    // actions alone.
    UndoManager::Instance()->clear();

    openMenu(0, QStringLiteral("Select All Effects That Use This Palette"));
    QCOMPARE(selection->selection(), QList<Effect*>({a, c}));
    // The last effect added to the selection becomes the editable one.
    QCOMPARE(selection->editableEffect(), c);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(lastUndoText(), QStringLiteral("Select Effects"));

    // Works on the selection left by the previous menu, so these two parts cannot be swapped.
    openMenu(2, QStringLiteral("Apply to All Selected Effects"));
    QCOMPARE(a->palette(), m_uids.at(2));
    QCOMPARE(b->palette(), m_uids.at(1));
    QCOMPARE(c->palette(), m_uids.at(2));
    QCOMPARE(lastUndoText(), QStringLiteral("Apply Palette to Selected Effects"));
    // A single undo has to bring back the palette of both effects.
    UndoManager::Instance()->undo();
    QCOMPARE(a->palette(), m_uids.at(0));
    QCOMPARE(c->palette(), m_uids.at(0));
    // Empties the undo stack while the show still exists; the clear in cleanup() would come after
    // the bed and its effects are destroyed.
    UndoManager::Instance()->clear();
}

// The moc include that follows is needed because the Q_OBJECT classes are declared in this source
// file and not in a header.
LP_TEST_MAIN(TestPalettesTableWidget)
#include "tst_palettestablewidget.moc"
