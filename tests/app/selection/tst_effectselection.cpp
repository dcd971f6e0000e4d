/*
 * Drives an EffectSelection bound to one show as the user interface would and checks what reaches
 * the effects, the undo history and the clipboard. Effects are placed straight on the show, then
 * selected, and then edited through the selection's table model, its marquee calls or its copy,
 * cut and paste handlers. Each test starts from a fresh show and an empty undo history, so step
 * counts and undo texts can be compared exactly. The active show, the undo manager, the property
 * table and the current selection are shared singletons, which is why tests put them into a known
 * state before relying on them.
 */
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"
#include "support/undotext.h"

#include "colorlib/palettelibrary.h"
#include "effects/effectfactory.h"
#include "effects/whitewasheffect.h"
#include "selection/effectselection.h"
#include "selection/effecttimeeditwidget.h"
#include "selection/propertytablewidget.h"
#include "selection/selectionmanager.h"
#include "undo/addeffectcommand.h"
#include "undo/undomanager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

// A second effect type: shares "level" with the test effect, adds "speed".
class SpeedEffect : public TestEffect
{
    Q_OBJECT
    Q_PROPERTY(int speed READ speed WRITE setSpeed)
public:
    SpeedEffect(QObject* parent, IPanAndScale* map) : TestEffect(parent, map)
    {
        // The type name becomes the title of the type's section, here "Speed Effect Properties",
        // and keeps this type apart from the fixed color one when rows are merged.
        setEffectTypeName(QStringLiteral("Speed Effect"));
    }
    int speed() const { return m_speed; }
    void setSpeed(int speed) { m_speed = speed; }
    QString displayNameForProperty(const QString& name) override
    {
        // Names other than "speed" go to the base class, so "level" carries the same label in both
        // types. The merged row tests count on that.
        return name == QLatin1String("speed") ? QStringLiteral("Speed") : TestEffect::displayNameForProperty(name);
    }

private:
    // The value that undo has to bring back in mergedRowsEditTheirOwnEffects.
    int m_speed = 1;
};

// A modifier, which has neither repeats nor fades.
class ModifierEffect : public TestEffect
{
    Q_OBJECT
public:
    ModifierEffect(QObject* parent, IPanAndScale* map) : TestEffect(parent, map)
    {
        setEffectTypeName(QStringLiteral("Modifier Effect"));
        // This is what takes the fade rows away. NoRepeatEffect also lacks repeats, yet still
        // shows its fades.
        setIsModifierEffect(true);
        setHasRepeat(false);
    }
};

// A plain effect without repeats.
class NoRepeatEffect : public TestEffect
{
    Q_OBJECT
public:
    NoRepeatEffect(QObject* parent, IPanAndScale* map) : TestEffect(parent, map) { setHasRepeat(false); }
};

// These numbers go through Show::addEffect to the creator set in init(). WhiteWash is handed on to
// EffectFactory, so it has to be the number under which the factory makes a WhiteWashEffect.
enum Type { Plain = 0, Speed = 1, Modifier = 2, NoRepeat = 3, WhiteWash = 27 };

// Reads the labels from column 0 in row order. A position in the returned list is therefore also a
// row number of the model, which mergedRowsEditTheirOwnEffects uses to find a section.
QStringList rowNames(EffectSelection& sel)
{
    QStringList names;
    for (int r = 0; r < sel.rowCount(); ++r)
        names << sel.index(r, 0).data(Qt::DisplayRole).toString();
    return names;
}

// The value cell of the n-th row named name (0 for the first).
QModelIndex valueCell(EffectSelection& sel, const QString& name, int n = 0)
{
    for (int r = 0; r < sel.rowCount(); ++r) {
        // The count goes down only on rows whose name matches, because && skips the right side
        // otherwise. With n = 1 the first match compares 1 with 0 and leaves n at 0, and the
        // second match is returned.
        if (sel.index(r, 0).data(Qt::DisplayRole).toString() == name && n-- == 0)
            return sel.index(r, 1);
    }
    // A name without a row gives an invalid index, not a failure, so a test that needs the row to
    // exist has to check isValid() itself.
    return QModelIndex();
}

} // namespace

// The effect selection: its rows and edits, its selection set and editable
// effect, and its clipboard.
class TestEffectSelection : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rowsFollowTheSelection_data();
    void rowsFollowTheSelection();
    void timingRowsPushOnlyForOneEffect_data();
    void timingRowsPushOnlyForOneEffect();
    void mergedRowsEditTheirOwnEffects();
    void themeEditIsOneStep();
    void typedIntoTheShownTable();
    void typedStartShowsAsTyped();
    void setDataReportsRefusal();

    void firstSelectedBecomesEditable();
    void deselectingPassesTheEditableFlag();
    void marqueeSelection();
    void rebindingSurvivesDestroyedShow();
    void showSelectsAndDeselects();
    void deletingAllOfAPlayingShowStopsIt();
    void leftmostAndRightmost();

    void copyWritesTheDocument();
    void pasteChecksTheDocument_data();
    void pasteChecksTheDocument();
    void pasteSelectsThePasted();
    void cutIsOneStep();
    void undoneDeleteMakesTheSelectionCurrent();

private:
    // Puts an effect on the show without selecting it and without adding an undo step. The row
    // comes second here but fourth in Show::addEffect, so mind the order when changing either
    // call.
    Effect* add(int type, int row, qint64 start, qint64 duration)
    {
        return m_show->addEffect(type, start, duration, row, false, false);
    }
    UndoManager* um() { return UndoManager::Instance(); }

    ShowTestBed* m_bed = nullptr;
    // Answers message boxes in place of a user and records each request in calls, so a test can
    // check what was asked as well as what was not.
    ScriptedPrompts* m_prompts = nullptr;
    EffectSelection* m_sel = nullptr;
    // Belongs to the show model's side and is not deleted here. rebindingSurvivesDestroyedShow
    // points it at the new show so that add() goes on working.
    Show* m_show = nullptr;
};

// The order matters: the bed supplies the show, the creator must be set before the first add(),
// and the show must be active because typed times are converted at the active show's rate.
// Clearing the undo history comes last, so nothing done during the setup is counted as a step.
void TestEffectSelection::init()
{
    m_bed = new ShowTestBed;
    Show::setEffectCreator([](QObject* parent, IPanAndScale* pan, int type, bool) -> Effect* {
        switch (type) {
        case Speed: return new SpeedEffect(parent, pan);
        case Modifier: return new ModifierEffect(parent, pan);
        case NoRepeat: return new NoRepeatEffect(parent, pan);
        // The real factory is used here because themeEditIsOneStep needs an effect whose theme
        // drives its palette and colors.
        case WhiteWash: return EffectFactory::CreateEffectWithDefaultPalette(parent, pan, WhiteWash);
        default: {
            auto* e = new TestEffect(parent, pan);
            // pasteChecksTheDocument writes this same name as its effectType, and the merged rows
            // use it in their section title, so the three have to change together.
            e->setEffectTypeName(QStringLiteral("Fixed Color Effect"));
            return e;
        }
        }
    });
    m_prompts = new ScriptedPrompts;
    m_show = m_bed->show();
    ShowModel::Instance()->setShowActive(m_show->uid());
    m_sel = new EffectSelection(nullptr);
    m_sel->setShow(m_show);
    um()->clear();
}

void TestEffectSelection::cleanup()
{
    // The selection goes first, while the show it is bound to still exists. The bed is deleted
    // last.
    delete m_sel;
    m_sel = nullptr;
    delete m_prompts;
    delete m_bed;
}

// ---------------------------------------------------------------- rows

void TestEffectSelection::rowsFollowTheSelection_data()
{
    // The present and absent columns name only the rows a case cares about. A row in neither list
    // is not checked.
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QStringList fades = {"Fade In", "Fade In Color", "Fade Out", "Fade Out Color"};
    QTest::newRow("one plain effect") << QList<int>{Plain} << (QStringList{"Effect Type", "Start", "Duration", "End",
                                                                          "Repeat", "Row", "Level"} + fades)
                                      << QStringList{"All Properties", "Uid"};
    QTest::newRow("modifiers only") << QList<int>{Modifier, Modifier}
                                    << QStringList{"Start", "Duration", "End", "Row", "Level"}
                                    << (QStringList{"Repeat", "All Properties"} + fades);
    // The rows follow different rules: one effect that is no modifier is enough to bring in the
    // fades, while Repeat needs an effect that has repeats, and neither of these two does.
    QTest::newRow("modifier and a plain effect") << QList<int>{Modifier, NoRepeat}
                                                 << (QStringList{"Start"} + fades) << QStringList{"Repeat"};
    QTest::newRow("no effect with repeat") << QList<int>{NoRepeat, NoRepeat} << fades << QStringList{"Repeat"};
    // One effect with repeats is enough to show the row, even though the other selected effect has
    // none.
    QTest::newRow("one effect with repeat") << QList<int>{NoRepeat, Plain} << QStringList{"Repeat"} << QStringList{};
    QTest::newRow("two types") << QList<int>{Plain, Speed}
                               << QStringList{"All Properties", "Fixed Color Effect Properties",
                                              "Speed Effect Properties", "Speed"}
                               << QStringList{};
}

void TestEffectSelection::rowsFollowTheSelection()
{
    QFETCH(QList<int>, types);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    int row = 0;
    QSet<QString> typeNames;
    for (int type : types) {
        // Each effect gets a row of its own, so all of them can cover the same frames without
        // overlapping.
        Effect* e = add(type, row++, 0, 100);
        // A set, so equal types count once. Plain and Speed give two names, and "Level" is then
        // expected 1 + 2 = 3 times; two modifiers share one name, and it is expected once.
        typeNames.insert(e->effectTypeName());
        QVERIFY(m_sel->addEffect(e, "Select Effect"));
    }
    // Selecting an effect is enough to make the shared property table show this model.
    QCOMPARE(PropertyTableWidget::Instance()->model(), m_sel);
    const QStringList names = rowNames(*m_sel);
    for (const QString& name : present)
        QVERIFY2(names.contains(name), qPrintable(name + " missing from " + names.join(',')));
    for (const QString& name : absent)
        QVERIFY2(!names.contains(name), qPrintable(name + " present in " + names.join(',')));
    // One type alone gets each property once, without section rows; mixed
    // types list it under All Properties and in each section.
    QCOMPARE(names.count("Level"), typeNames.size() == 1 ? 1 : 1 + typeNames.size());
    QCOMPARE(names.contains("All Properties"), typeNames.size() > 1);
    // Nothing selected: the table falls back to the show's own rows.
    QVERIFY(m_sel->removeAllEffects("Deselect Effects"));
    QCOMPARE(PropertyTableWidget::Instance()->model(), m_show);
}

void TestEffectSelection::timingRowsPushOnlyForOneEffect_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<qint64>("value");
    // Each of the three values carries the first effect past frame 200, where the next effect on
    // the same row begins. Start 150 with a duration of 100 reaches as far as a duration of 250
    // from frame 0.
    QTest::newRow("start") << "Start" << qint64(150);
    QTest::newRow("duration") << "Duration" << qint64(250);
    QTest::newRow("end") << "End" << qint64(250);
}

void TestEffectSelection::timingRowsPushOnlyForOneEffect()
{
    QFETCH(QString, row);
    QFETCH(qint64, value);
    Effect* a = add(Plain, 0, 0, 100);
    Effect* b = add(Plain, 0, 200, 100);
    // This one lies on a row of its own and so cannot be the cause of an overlap before the edit.
    Effect* other = add(Plain, 1, 0, 100);
    // One effect: the overlap is asked about, and Cancel changes nothing.
    QVERIFY(m_sel->addEffect(a, "Select Effect"));
    // Taken after the selection, which is an undo step itself.
    const int steps = um()->undoCount();
    m_prompts->answerButton(QMessageBox::Cancel);
    // The edit reports success even though it was cancelled: the row took the value and the user
    // decided. Only the unchanged frames and step count show that nothing was written.
    QVERIFY(m_sel->setData(valueCell(*m_sel, row), value, Qt::EditRole));
    QCOMPARE(m_prompts->lastCall().request.title, QString("Effect Overlap"));
    QCOMPARE(m_prompts->lastCall().request.buttons, QMessageBox::Yes | QMessageBox::Cancel);
    QCOMPARE(a->startFrame(), qint64(0));
    QCOMPARE(a->duration(), qint64(100));
    QCOMPARE(b->startFrame(), qint64(200));
    QCOMPARE(um()->undoCount(), steps);

    // Two effects: the plain commands, which refuse the overlap without asking.
    QVERIFY(m_sel->addEffect(other, "Select Effect"));
    // Requests up to here belong to the first half. Later ones are allowed as long as none of them
    // is the overlap question.
    const int asked = m_prompts->calls.size();
    QVERIFY(!m_sel->setData(valueCell(*m_sel, row), value, Qt::EditRole));
    for (int i = asked; i < m_prompts->calls.size(); ++i)
        QVERIFY(m_prompts->calls.at(i).request.title != QLatin1String("Effect Overlap"));
    QCOMPARE(a->startFrame(), qint64(0));
    QCOMPARE(a->duration(), qint64(100));
    QCOMPARE(other->duration(), qint64(100));
}

void TestEffectSelection::mergedRowsEditTheirOwnEffects()
{
    // The casts are sound because the creator in init() returns exactly these classes for these
    // numbers.
    auto* plain = static_cast<TestEffect*>(add(Plain, 0, 0, 100));
    auto* speed = static_cast<SpeedEffect*>(add(Speed, 1, 0, 100));
    QVERIFY(m_sel->removeAllAndAddEffects({plain, speed}, "Select Effects"));
    const QStringList names = rowNames(*m_sel);
    // "level" under All Properties and in each type's section; "speed" in both
    // places it belongs to.
    QCOMPARE(names.count("Level"), 3);
    // Once under All Properties and once in the speed section; the plain type has no such
    // property.
    QCOMPARE(names.count("Speed"), 2);
    QVERIFY(names.indexOf("All Properties") < names.indexOf("Fixed Color Effect Properties"));

    // Match 0 is the row under All Properties, because that section comes first. It writes to both
    // effects.
    QVERIFY(m_sel->setData(valueCell(*m_sel, "Level", 0), 7, Qt::EditRole));
    QCOMPARE(plain->level(), 7);
    QCOMPARE(speed->level(), 7);
    QCOMPARE(lastUndoText(), QString("Set Effect Selection Properties"));

    // The section of one type reaches that type only, and reads as its command.
    const int speedSection = names.indexOf("Speed Effect Properties");
    QModelIndex speedLevel;
    // The loop keeps the last match. That is the speed section's own row as long as this section
    // comes last; a section added after it would need a stop condition here.
    for (int r = speedSection; r < names.size(); ++r) {
        if (names.at(r) == "Level")
            speedLevel = m_sel->index(r, 1);
    }
    QVERIFY(m_sel->setData(speedLevel, 9, Qt::EditRole));
    QCOMPARE(speed->level(), 9);
    QCOMPARE(plain->level(), 7);
    QCOMPARE(lastUndoText(), QString("Set Effect Property: Level"));
    // This is the row under All Properties, yet only the speed effect has the property, so the
    // plain one is left alone.
    QVERIFY(m_sel->setData(valueCell(*m_sel, "Speed"), 4, Qt::EditRole));
    QCOMPARE(speed->speed(), 4);

    // Differing values show an empty cell; read-only rows take no edit.
    QCOMPARE(valueCell(*m_sel, "Level").data(Qt::DisplayRole).toString(), QString());
    QVERIFY(!m_sel->setData(valueCell(*m_sel, "Effect Type"), "x", Qt::EditRole));
    QVERIFY(!(m_sel->flags(valueCell(*m_sel, "All Properties")) & Qt::ItemIsEditable));

    // The two undos take back the last two edits in turn: speed goes from 4 to 1, then level from
    // 9 to 7. The merged edit that set both levels to 7 stays in place.
    um()->undo();
    um()->undo();
    QCOMPARE(speed->level(), 7);
    QCOMPARE(speed->speed(), 1);
}

void TestEffectSelection::themeEditIsOneStep()
{
    auto* w = qobject_cast<WhiteWashEffect*>(add(WhiteWash, 0, 0, 100));
    QVERIFY(w);
    QVERIFY(m_sel->addEffect(w, "Select Effect"));
    // Saved before the edit because choosing a theme also replaces values that have rows of their
    // own. Undo has to restore these as well as the theme number.
    const QString palette = w->getPalette();
    const QString fadeIn = w->fadeInColor();
    const QString fadeOut = w->fadeOutColor();
    const int steps = um()->undoCount();
    // The label is asked from the effect, so the test does not depend on its wording.
    const QModelIndex theme = valueCell(*m_sel, w->displayNameForProperty("theme"));
    QVERIFY(theme.isValid());
    QVERIFY(m_sel->setData(theme, 1, Qt::EditRole));
    QCOMPARE(w->getTheme(), 1);
    // One of the two changing is enough to show that the theme reached beyond its own property.
    QVERIFY(w->fadeInColor() != fadeIn || w->getPalette() != palette);
    // The theme and everything it changed form a single step. Were they separate steps, one undo
    // would leave the new colors under the old theme.
    QCOMPARE(um()->undoCount(), steps + 1);
    um()->undo();
    QCOMPARE(w->getTheme(), 0);
    QCOMPARE(w->getPalette(), palette);
    QCOMPARE(w->fadeInColor(), fadeIn);
    QCOMPARE(w->fadeOutColor(), fadeOut);
    QCOMPARE(um()->undoCount(), steps);
}

void TestEffectSelection::typedIntoTheShownTable()
{
    Effect* a = add(Plain, 0, 0, 100);
    Effect* b = add(Plain, 1, 20, 30);
    QVERIFY(m_sel->removeAllAndAddEffects({a, b}, "Select Effects"));
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    table->show();
    // Key events are sent to a real editor inside the table, so the window has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(table));
    const int steps = um()->undoCount();

    // Opens the editor of a value cell and returns it, or null if the cell did not open a line
    // edit. The cell is looked up by name on each call and not kept from before an edit.
    auto editCell = [&](const QString& row) -> QLineEdit* {
        const QModelIndex cell = valueCell(*m_sel, row);
        table->setCurrentIndex(cell);
        table->edit(cell);
        return qobject_cast<QLineEdit*>(table->indexWidget(cell));
    };
    QLineEdit* editor = editCell("Duration");
    QVERIFY(editor);
    // Selecting the old text makes the keys replace it; otherwise they would be added to it.
    editor->selectAll();
    // At the show's 40 frames a second, 2 s are 80 frames.
    QTest::keyClicks(editor, "2s");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits once the editor has seen the key.
    QTRY_COMPARE(a->duration(), qint64(80));
    QCOMPARE(b->duration(), qint64(80));
    // Both effects changed, 100 to 80 and 30 to 80, in one step.
    QCOMPARE(um()->undoCount(), steps + 1);
    QCOMPARE(lastUndoText(), QString("Set Effect Selection Properties"));

    // The starts differ: the cell is empty, and leaving it unchanged writes nothing.
    editor = editCell("Start");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // Waiting for the editor to close makes sure the commit has had its turn. Checked earlier, the
    // unchanged starts would prove nothing.
    QTRY_VERIFY(!table->indexWidget(valueCell(*m_sel, "Start")));
    QCOMPARE(a->startFrame(), qint64(0));
    QCOMPARE(b->startFrame(), qint64(20));
    QCOMPARE(um()->undoCount(), steps + 1);
    // The table is a shared instance that outlives the test, so it is hidden again.
    table->hide();
}

void TestEffectSelection::typedStartShowsAsTyped()
{
    Effect* a = add(Plain, 0, 0, 100);
    QVERIFY(m_sel->removeAllAndAddEffect(a, "Select Effect"));
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    table->show();
    QVERIFY(QTest::qWaitForWindowExposed(table));
    const QModelIndex start = valueCell(*m_sel, "Start");
    table->setCurrentIndex(start);
    table->edit(start);
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(start));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "0:01.80");
    QTest::keyClick(editor, Qt::Key_Return);
    // 1.80 s × 40 = 72 frames. Turned back, 72 / 40 = 1.8 s, so the cell can show the typed text
    // again without storing it.
    QTRY_COMPARE(a->startFrame(), qint64(72));
    QCOMPARE(valueCell(*m_sel, "Start").data(Qt::DisplayRole).toString(), QString("0:01.80"));
    // The editor opened again holds what was typed.
    table->edit(valueCell(*m_sel, "Start"));
    // Looked up again, because the edit before may have changed the model's rows.
    editor = qobject_cast<QLineEdit*>(table->indexWidget(valueCell(*m_sel, "Start")));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString("0:01.80"));
    QTest::keyClick(editor, Qt::Key_Escape);
    table->hide();
}

void TestEffectSelection::setDataReportsRefusal()
{
    Effect* a = add(Plain, 0, 0, 100);
    QVERIFY(!m_sel->setData(valueCell(*m_sel, "Start"), 5, Qt::EditRole)); // nothing selected
    QVERIFY(m_sel->addEffect(a, "Select Effect"));
    const int steps = um()->undoCount();
    QVERIFY(!m_sel->setData(valueCell(*m_sel, "Duration"), 0, Qt::EditRole)); // a zero duration is refused
    QCOMPARE(a->duration(), qint64(100));
    QCOMPARE(um()->undoCount(), steps);
    // A duration of 50 would fit, so the refusal comes from the role: only EditRole writes.
    QVERIFY(!m_sel->setData(valueCell(*m_sel, "Duration"), 50, Qt::DisplayRole));
}

// ---------------------------------------------------------------- selection set

void TestEffectSelection::firstSelectedBecomesEditable()
{
    Effect* a = add(Plain, 0, 0, 100);
    Effect* b = add(Plain, 1, 0, 100);
    QVERIFY(m_sel->addEffect(a, "Select Effect"));
    QVERIFY(a->active());
    QVERIFY(a->editable());
    // One step for one selection, which also shows that the two add() calls left none.
    QCOMPARE(um()->undoCount(), 1);
    QVERIFY(m_sel->addEffect(b, "Select Effect"));
    QVERIFY(a->editable());
    QVERIFY(!b->editable());
    // The list keeps the order in which effects were selected, and a later one does not take over
    // the editable flag.
    QCOMPARE(m_sel->selection(), QList<Effect*>({a, b}));
    QCOMPARE(m_sel->editableEffect(), a);

    um()->undo();
    QCOMPARE(m_sel->selection(), QList<Effect*>({a}));
    um()->undo();
    QVERIFY(m_sel->selection().isEmpty());
    // Undoing the first selection has to clear the flag too, since an effect outside the selection
    // must not stay editable.
    QVERIFY(!a->editable());
    um()->redo();
    QCOMPARE(m_sel->selection(), QList<Effect*>({a}));
    QVERIFY(a->editable());
}

void TestEffectSelection::deselectingPassesTheEditableFlag()
{
    Effect* a = add(Plain, 0, 0, 100);
    Effect* b = add(Plain, 1, 0, 100);
    Effect* c = add(Plain, 2, 0, 100);
    // Replaces the whole selection in one call. The first effect in the given list becomes the
    // editable one.
    QVERIFY(m_sel->removeAllAndAddEffects({a, b, c}, "Select Effects"));
    QCOMPARE(m_sel->editableEffect(), a);

    QVERIFY(m_sel->removeEffect(a, "Deselect Effect"));
    // The flag goes to the next effect in the list, from the first of {a, b, c} to b.
    QCOMPARE(m_sel->editableEffect(), b);
    // From the last one it wraps to the first.
    m_sel->setEffectEditable(c);
    // Setting the flag on one effect takes it from the other, so there is one editable effect at a
    // time.
    QVERIFY(c->editable() && !b->editable());
    QVERIFY(m_sel->removeEffect(c, "Deselect Effect"));
    // The list was {b, c} and c stood last, so the search for a successor goes round to b.
    QCOMPARE(m_sel->editableEffect(), b);
    QVERIFY(m_sel->removeEffect(b, "Deselect Effect"));
    QCOMPARE(m_sel->editableEffect(), nullptr);
    QVERIFY(!a->editable() && !b->editable() && !c->editable());

    // Undo brings back the list and the flag.
    um()->undo();
    QCOMPARE(m_sel->selection(), QList<Effect*>({b}));
    QVERIFY(b->editable());

    // Several at once: the flag goes to the first effect that stays.
    QVERIFY(m_sel->removeAllAndAddEffects({a, b, c}, "Select Effects"));
    // The flag is on a, and its neighbor b leaves in the same call. It must not be handed to b on
    // the way, so c gets it.
    QVERIFY(m_sel->removeEffects({a, b}, "Deselect Effects"));
    QCOMPARE(m_sel->selection(), QList<Effect*>({c}));
    QVERIFY(c->editable());
    QVERIFY(!a->editable());
    QCOMPARE(lastUndoText(), QString("Deselect Effects"));
}

// A marquee has two phases. While it is running, setMarqueeSelection only marks the effects under
// it; after setMarqueeing(false, ...) the call to setSelectionMarquee makes the result the
// selection, as an undo step. The second argument of setMarqueeing says whether the earlier
// selection is kept, and both calls of a pair get the same value.
void TestEffectSelection::marqueeSelection()
{
    Effect* a = add(Plain, 0, 0, 100);
    Effect* b = add(Plain, 1, 0, 100);
    Effect* c = add(Plain, 2, 0, 100);
    QVERIFY(m_sel->addEffect(a, "Select Effect"));

    // With Shift the earlier selection stays; while running, the marks show.
    m_sel->setMarqueeing(true, true);
    QVERIFY(m_sel->setMarqueeSelection({b}));
    QVERIFY(a->active() && b->active() && !c->active());
    m_sel->setMarqueeing(false, true);
    QVERIFY(m_sel->setSelectionMarquee({b}));
    // Only size and membership are checked, so the order after a marquee is left open.
    QCOMPARE(m_sel->selection().size(), 2);
    QVERIFY(m_sel->selection().contains(a) && m_sel->selection().contains(b));
    // The flag moves from a to the effect the marquee caught, unlike with addEffect, where the
    // first one keeps it.
    QCOMPARE(m_sel->editableEffect(), b);
    QCOMPARE(lastUndoText(), QString("Select Effects"));

    // Without Shift, an empty marquee deselects all.
    m_sel->setMarqueeing(true, false);
    QVERIFY(m_sel->setMarqueeSelection({}));
    // The mark already goes while the marquee is running, before anything is committed.
    QVERIFY(!a->active());
    m_sel->setMarqueeing(false, false);
    QVERIFY(m_sel->setSelectionMarquee({}));
    QVERIFY(m_sel->selection().isEmpty());
    QCOMPARE(lastUndoText(), QString("Deselect Effects"));
    QVERIFY(!a->editable() && !b->editable());
    um()->undo();
    // The deselection of both effects was one step, so one undo returns the two.
    QCOMPARE(m_sel->selection().size(), 2);
}

void TestEffectSelection::rebindingSurvivesDestroyedShow()
{
    // A load replaces the shows and drops the old ones before the timeline
    // binds the selection to the new show.
    Effect* a = add(Plain, 0, 0, 100);
    QVERIFY(m_sel->addEffect(a, "Select Effect"));
    // Drops the steps that refer to the old show's effects before that show goes away.
    um()->clear();
    ShowModel* model = ShowModel::Instance();
    model->createDefaultConfiguration(); // the old show is destroyed here
    // The selection has emptied itself when its show was destroyed; setShow has not been called
    // yet. Keeping the old pointers would leave it with effects that no longer exist.
    QVERIFY(m_sel->selection().isEmpty());
    QCOMPARE(m_sel->rowCount() > 0, true);
    // value(0) gives null for an empty list, which the next check catches.
    Show* fresh = model->listShows().value(0);
    QVERIFY(fresh && fresh != m_show);
    m_sel->setShow(fresh);
    // The link runs both ways: the selection knows its show, and the show knows its selection.
    QCOMPARE(fresh->effectSelection(), m_sel);
    // Has to come before the next add(), which places effects through m_show.
    m_show = fresh;
    Effect* b = add(Plain, 0, 0, 50);
    QVERIFY(m_sel->addEffect(b, "Select Effect"));
    QCOMPARE(m_sel->selection(), QList<Effect*>({b}));

    // Unbound, the selection is empty and does nothing.
    m_sel->setShow(nullptr);
    // Unbinding also clears the show's pointer back to the selection.
    QCOMPARE(fresh->effectSelection(), nullptr);
    QVERIFY(m_sel->selection().isEmpty());
    QVERIFY(!m_sel->setSelectionMarquee({b}));
    QVERIFY(!m_sel->hasItems());
    m_sel->handleRequestDeselectAllEffects();
    // The active mark lives on the effect. Without a show the selection has nothing to deselect,
    // so the mark stays as it was.
    QVERIFY(b->active());
    // With no effects to place, a drag location counts as valid.
    QVERIFY(m_sel->setLastValidDragLocation());
}

void TestEffectSelection::showSelectsAndDeselects()
{
    Effect* a = add(Plain, 0, 0, 100);
    QVERIFY(m_sel->addEffect(a, "Select Effect"));
    // Cleared so that the check below proves the command itself made this selection the current
    // one.
    SelectionManager::Instance()->setSelection(nullptr);

    // A new effect is added selected, alone, in the same undo step.
    auto* command = new AddEffectCommand(m_show->uid(), Plain, 300, 0, 50, nullptr);
    // execute() also enters the command in the undo history, as the undo below shows, so the test
    // does not delete it. The added effect is asked for only after this call.
    QVERIFY(command->execute());
    Effect* added = command->addedEffect();
    QCOMPARE(m_sel->selection(), QList<Effect*>({added}));
    QVERIFY(added->editable());
    QCOMPARE(SelectionManager::Instance()->selection(), m_sel);
    um()->undo();
    QCOMPARE(m_sel->selection(), QList<Effect*>({a}));
    // One undo removes the effect and returns both the earlier selection and its editable flag.
    QVERIFY(a->editable());
    um()->redo();
    // The same pointer as before the undo: the effect is kept and put back, not built anew.
    QCOMPARE(m_sel->selection(), QList<Effect*>({added}));

    // The show passes this on to the selection bound to it, where it becomes an undo step.
    m_show->deselectAllEffects();
    QVERIFY(m_sel->selection().isEmpty());
    QCOMPARE(lastUndoText(), QString("Deselect Effects"));
}

void TestEffectSelection::deletingAllOfAPlayingShowStopsIt()
{
    Effect* a = add(Plain, 0, 0, 100);
    Effect* b = add(Plain, 1, 0, 100);
    Effect* c = add(Plain, 2, 0, 100);
    QVERIFY(m_sel->removeAllAndAddEffects({a, b}, "Select Effects"));
    m_show->setSimulating(true);
    // Any frame but 0 will do, so that the return to the start can be seen.
    m_show->setPlayheadLocation(40, -1);
    QSignalSpy stops(m_sel, &EffectSelection::stopSimulating);
    QVERIFY(m_sel->deleteSelection());
    QCOMPARE(stops.count(), 0); // c is left
    QCOMPARE(m_show->playheadLocation(), qint64(40));
    QVERIFY(m_sel->removeAllAndAddEffects({c}, "Select Effect"));
    QVERIFY(m_sel->deleteSelection());
    // The count covers both deletions, so the signal came only from the one that emptied the show.
    QCOMPARE(stops.count(), 1);
    QCOMPARE(m_show->playheadLocation(), qint64(0));
    // The text follows the number of effects: one gives "Delete Effect", while the two in
    // cutIsOneStep give "Delete Effects".
    QCOMPARE(lastUndoText(), QString("Delete Effect"));
}

void TestEffectSelection::leftmostAndRightmost()
{
    Effect* a = add(Plain, 0, 50, 100);
    // Starts before a and ends after it: the last frames are 10 + 200 - 1 = 209 and 50 + 100 - 1 =
    // 149. One effect can therefore be both leftmost and rightmost.
    Effect* b = add(Plain, 1, 10, 200);
    // One frame long, so its last frame is 0 + 1 - 1 = 0.
    Effect* zero = add(Plain, 2, 0, 1);
    QCOMPARE(m_sel->leftmostEffect(), nullptr);
    QVERIFY(m_sel->removeAllAndAddEffects({zero}, "Select Effect"));
    QCOMPARE(m_sel->leftmostEffect(), zero);
    QCOMPARE(m_sel->rightmostEffect(), nullptr); // it ends at frame 0
    QVERIFY(m_sel->removeAllAndAddEffects({a, b}, "Select Effects"));
    QCOMPARE(m_sel->leftmostEffect(), b);
    QCOMPARE(m_sel->rightmostEffect(), b);
}

// ---------------------------------------------------------------- clipboard

void TestEffectSelection::copyWritesTheDocument()
{
    auto* a = static_cast<TestEffect*>(add(Plain, 0, 0, 100));
    auto* b = static_cast<TestEffect*>(add(Plain, 1, 40, 20));
    auto* broken = static_cast<TestEffect*>(add(Plain, 2, 0, 10));
    // Makes the effect fail when it is written out, to see that one bad effect does not stop the
    // copy of the others.
    broken->failWriting = true;
    // Nothing selected keeps the clipboard as it was.
    auto* old = new QMimeData;
    old->setText("kept");
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(old);
    m_sel->handleCopy();
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), QString("kept"));

    QVERIFY(m_sel->removeAllAndAddEffects({a, b, broken}, "Select Effects"));
    m_sel->handleCopy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Whatever handleCopy writes has to be accepted by the paste side.
    QVERIFY(m_sel->pasteSupports(data));
    QDomDocument doc;
    QVERIFY(doc.setContent(data->data("data/x-copied-effects-type")));
    QCOMPARE(doc.doctype().name(), QString("CopiedEffects"));
    QCOMPARE(doc.documentElement().tagName(), QString("CopiedEffects"));
    QCOMPARE(doc.documentElement().attribute("fileVersion"), QString("0.96"));
    const QDomNodeList effects = doc.documentElement().elementsByTagName("Effect");
    QCOMPARE(effects.size(), 2); // the one that cannot be written is left out
    // The second element is b, so the document keeps the order of the selection.
    QCOMPARE(effects.at(1).toElement().attribute("startFrame"), QString("40"));

    QVERIFY(!m_sel->pasteSupports(nullptr));
    // On the stack, because this object is never given to the clipboard.
    QMimeData groups;
    groups.setData("data/x-copied-groups-type", "<CopiedGroups/>");
    // The data type decides, so a clipboard holding copied groups is not offered for pasting here.
    QVERIFY(!m_sel->pasteSupports(&groups));
}

void TestEffectSelection::pasteChecksTheDocument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pastes");
    QTest::addColumn<QString>("message");
    // Row 1 is free in this test, as the only effect lies on row 0. A document that passes the
    // checks can therefore be pasted without a conflict.
    const QString body = "<Effect effectType=\"Fixed Color Effect\" row=\"1\" startFrame=\"0\" duration=\"20\"/>";
    QTest::newRow("0.96") << "<CopiedEffects fileVersion=\"0.96\">" + body + "</CopiedEffects>" << true << "";
    // A missing version is accepted, while any of the differing versions below is refused, even
    // the next one, 0.97.
    QTest::newRow("no version") << "<CopiedEffects>" + body + "</CopiedEffects>" << true << "";
    QTest::newRow("0.97") << "<CopiedEffects fileVersion=\"0.97\">" + body + "</CopiedEffects>" << false
                          << "Error pasting effects: pasted effects have version \"0.97\" expected 0.96";
    QTest::newRow("1.0") << "<CopiedEffects fileVersion=\"1.0\">" + body + "</CopiedEffects>" << false
                         << "Error pasting effects: pasted effects have version \"1.0\" expected 0.96";
    QTest::newRow("other root") << "<CopiedGroups fileVersion=\"0.96\">" + body + "</CopiedGroups>" << false
                                << "Error pasting effects:  unknown root tag name: \"CopiedGroups\"";
    // Only the start of the message is given, since the parser's own words may follow.
    QTest::newRow("not xml") << "this is no document" << false << "Error pasting effects:";
}

void TestEffectSelection::pasteChecksTheDocument()
{
    QFETCH(QString, text);
    QFETCH(bool, pastes);
    QFETCH(QString, message);
    Effect* a = add(Plain, 0, 0, 100);
    QVERIFY(m_sel->addEffect(a, "Select Effect"));
    auto* data = new QMimeData;
    data->setData("data/x-copied-effects-type", text.toUtf8());
    QGuiApplication::clipboard()->setMimeData(data);
    const int effects = m_show->listEffects().size();
    // Both counts are taken after selecting, so any difference comes from the paste.
    const int steps = um()->undoCount();
    // The expected message has to be announced before the paste. QTest also fails the test if it
    // never arrives, so this checks the message as well as silencing it. The pattern is tied to
    // the start only, and escape() keeps the dots and quotes literal.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^" + QRegularExpression::escape(message)));
    m_sel->handlePaste();
    if (pastes) {
        QCOMPARE(m_show->listEffects().size(), effects + 1);
        // Adding the effect and selecting it are one step together.
        QCOMPARE(um()->undoCount(), steps + 1);
    } else {
        QCOMPARE(m_show->listEffects().size(), effects);
        QCOMPARE(um()->undoCount(), steps);
        // A refused document must leave the selection alone too, not only the show.
        QCOMPARE(m_sel->selection(), QList<Effect*>({a}));
    }
}

void TestEffectSelection::pasteSelectsThePasted()
{
    Effect* a = add(Plain, 0, 0, 100);
    Effect* b = add(Plain, 1, 0, 100);
    QVERIFY(m_sel->removeAllAndAddEffects({a, b}, "Select Effects"));
    m_sel->handleCopy();
    // Narrowed to one effect after copying, so the selection after the paste can be told from the
    // one before, and the undo has something distinct to return to.
    QVERIFY(m_sel->removeAllAndAddEffects({a}, "Select Effect"));
    const int steps = um()->undoCount();
    m_sel->handlePaste();
    QCOMPARE(um()->undoCount(), steps + 1);
    QCOMPARE(lastUndoText(), QString("Paste Effects"));
    const QList<Effect*> selected = m_sel->selection();
    QCOMPARE(selected.size(), 2);
    // The pasted effects are new objects and not the copied ones selected again.
    QVERIFY(!selected.contains(a) && !selected.contains(b));
    QVERIFY(!a->active());
    QVERIFY(selected.first()->editable());
    QCOMPARE(m_show->listEffects().size(), 4);
    // The originals still hold the places written in the document, so the copies have to land
    // somewhere else to be valid.
    QVERIFY(m_show->effectsInValidLocations());

    um()->undo();
    QCOMPARE(m_sel->selection(), QList<Effect*>({a}));
    QVERIFY(a->editable());
    // The show is back to the two originals; the undo took away the effects as well as their
    // selection.
    QCOMPARE(m_show->listEffects().size(), 2);
}

void TestEffectSelection::cutIsOneStep()
{
    Effect* a = add(Plain, 0, 0, 100);
    Effect* b = add(Plain, 1, 0, 100);
    QVERIFY(m_sel->removeAllAndAddEffects({a, b}, "Select Effects"));
    const int steps = um()->undoCount();
    m_sel->handleCut();
    // Deleted effects are only marked, and the objects stay alive. That is why these pointers can
    // still be read here and after the undo.
    QVERIFY(a->deleted() && b->deleted());
    QVERIFY(m_sel->selection().isEmpty());
    // Only the deletion is a step. Copying changes nothing that could be undone.
    QCOMPARE(um()->undoCount(), steps + 1);
    QCOMPARE(lastUndoText(), QString("Delete Effects"));
    QDomDocument doc;
    QVERIFY(doc.setContent(QGuiApplication::clipboard()->mimeData()->data("data/x-copied-effects-type")));
    // The clipboard has both effects, so they were written before the deletion emptied the
    // selection.
    QCOMPARE(doc.documentElement().elementsByTagName("Effect").size(), 2);
    um()->undo();
    QVERIFY(!a->deleted() && !b->deleted());
    QCOMPARE(m_sel->selection().size(), 2);
}

void TestEffectSelection::undoneDeleteMakesTheSelectionCurrent()
{
    Effect* a = add(Plain, 0, 0, 100);
    QVERIFY(m_sel->addEffect(a, "Select Effect"));
    QVERIFY(m_sel->hasItems() && m_sel->hasItemsSelected() && m_sel->hasActiveItems());
    m_sel->handleDelete();
    QVERIFY(a->deleted());
    QVERIFY(!m_sel->hasItems() && !m_sel->hasItemsSelected());
    // Cleared so that the undo itself has to make this selection current again, which lets the
    // user go on with the restored effects at once.
    SelectionManager::Instance()->setSelection(nullptr);
    um()->undo();
    QCOMPARE(SelectionManager::Instance()->selection(), m_sel);
    QSignalSpy all(m_sel, &EffectSelection::selectAllEffects);
    // The selection does not select anything by itself here; it emits a signal and leaves the work
    // to whoever listens.
    m_sel->handleSelectAll();
    QCOMPARE(all.count(), 1);
}

// The .moc include after this has to stay: the Q_OBJECT classes are declared in this source file,
// so their generated code is compiled along with it.
LP_TEST_MAIN(TestEffectSelection)
#include "tst_effectselection.moc"
