/*
 * Drives the property table through plain structs called Lamp, checking values shown, commands
 * made and undo counts. LampModel builds one tree of rows over a list of Lamp pointers, and each
 * writable row turns an edit into LampCommand objects that write straight into the lamps. Some
 * tests call the model's data() and setData() directly. Others use Table, which puts the model
 * into the shared PropertyTableWidget and sends it key presses and clicks, so their results may
 * arrive later and are waited for. Undo history is shared by all tests and is emptied before each
 * one.
 */
#include "selection/effectpropertypixmapfactory.h"
#include "selection/effectstaticpropertyitem.h"
#include "selection/ipaletteeditor.h"
#include "selection/propertyeditormakers.h"
#include "selection/propertyeditorwidgets.h"
#include "selection/propertyitem.h"
#include "selection/propertyitemdelegate.h"
#include "selection/propertymodel.h"
#include "selection/propertytablewidget.h"
#include "selection/widgetfactory.h"
#include "shell/preferences.h"
#include "support/arrives.h"
#include "support/scriptedprompts.h"
#include "support/testeffect.h"
#include "support/testmain.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The objects the rows edit in these tests.
struct Lamp
{
    double level = 0.0;
    QString name;
    QList<int> nodes;
    // Edits through the "Index" row are translated: typing 7 stores 6. Code that reads this field
    // directly sees the stored number.
    int index = 0; // stored from 0, shown from 1
    QString picture;
    bool on = false;
    QString colour;
    QString serial = QStringLiteral("S-1");
    int warmth = 0;
};

// Minimal undoable edit built from two closures. The closures hold raw Lamp pointers, so a command
// may only be run, undone or redone while its lamp is alive.
class LampCommand : public Command
{
public:
    LampCommand(QObject* parent, std::function<void()> apply, std::function<void()> revert, bool refuse = false)
        : Command(parent, true), m_apply(std::move(apply)), m_revert(std::move(revert)), m_refuse(refuse)
    {
    }
    bool execute() override
    {
        // Refusal comes before anything is applied or recorded, so a refused command leaves both
        // the lamp and the undo history as they were. The false result is what lets setData()
        // report failure for an empty name.
        if (m_refuse)
            return false;
        m_apply();
        // Registration belongs to execute() alone; redo() only applies the value again, as the
        // command is already in the history by then.
        addToUndoManager();
        return true;
    }
    void undo() override { m_revert(); }
    void redo() override { m_apply(); }

private:
    std::function<void()> m_apply;
    std::function<void()> m_revert;
    bool m_refuse;
};

// Builds the write half of a row from a member pointer. The function it returns changes nothing
// itself: it only creates a command, and the lamp is written when that command executes.
template<class V>
std::function<Command*(Lamp&, QObject*, const V&)> setter(V Lamp::*member)
{
    return [member](Lamp& lamp, QObject* parent, const V& value) -> Command* {
        Lamp* target = &lamp;
        // The old value is read when the command is created, not when it runs. Undo therefore
        // returns to the state at creation, and the lamp should not change between the two.
        const V old = lamp.*member;
        // Lamps refuse an empty name, as shows do.
        bool refuse = false;
        // The comparison with &Lamp::name compiles only when V is QString, since member pointers
        // of different types cannot be compared. An ordinary if would break the double, int and
        // bool rows.
        if constexpr (std::is_same_v<V, QString>)
            refuse = member == &Lamp::name && value.isEmpty();
        // Capturing by value copies the new value even though it arrives as a reference. The
        // closures outlive this call, so a reference capture would dangle by the time of an undo.
        return new LampCommand(
            parent, [=] { target->*member = value; }, [=] { target->*member = old; }, refuse);
    };
}

template<class V>
std::function<V(const Lamp&)> getter(V Lamp::*member)
{
    return [member](const Lamp& lamp) { return lamp.*member; };
}

// A plain line editor, so that formulas can be typed into a number row.
class LineEditFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant&, const QVariant&) override { return new QLineEdit(parent); }
};

// Nine items make up the tree, but the node item shows only its sub-rows, one per node of the
// longest list. With no lamps there are eight rows; with lamps of 4 and 8 nodes there are sixteen.
class LampModel : public PropertyModel
{
public:
    LampModel() : PropertyModel(nullptr) { rebuild(); }

    // Swaps the selection without calling rebuild(). The tree made in the constructor has to see
    // the new lamps through m_lamps, the same list its items were given, and the model reset makes
    // views read the rows again.
    void setLamps(const QList<Lamp*>& lamps)
    {
        beginResetModel();
        m_lamps = lamps;
        endResetModel();
    }

    // Finds a row by the text in its name column and defaults to the value column. An unknown name
    // gives an invalid index, which tests use to show that a row does not exist, such as "Node 9
    // DMX" when the longest list has 8 nodes.
    QModelIndex cell(const QString& name, int column = 1) const
    {
        for (int row = 0; row < rowCount(); ++row) {
            if (index(row, 0).data().toString() == name)
                return index(row, column);
        }
        return QModelIndex();
    }

    // The rows keep pointers to these factories. As they are declared before m_root, they are
    // destroyed after it, so no row outlives its factory.
    LineEditFactory lineEdit;
    OneBasedWidgetFactory oneBased;
    ImageFileDialogWidgetFactory files;
    BooleanWidgetFactory booleans;
    ColorPickerWidgetFactory colours;
    ColorTemperatureWidgetFactory warmth;

protected:
    PropertyItemBase* rootItem() const override { return m_root.get(); }

private:
    void rebuild()
    {
        m_root = std::make_unique<PropertyItem<Lamp>>(QStringLiteral("Root"), nullptr, m_lamps, QString(),
                                                      QVariant(), QVariant());
        PropertyItem<Lamp>* root = m_root.get();
        auto* level = new StaticPropertyItem<Lamp, double>("Level", root, m_lamps, "How bright", {}, {},
                                                            getter(&Lamp::level), setter(&Lamp::level));
        level->setEditorFactory(&lineEdit);
        root->appendChild(level);
        root->appendChild(new StaticPropertyItem<Lamp, QString>("Name", root, m_lamps, "What it is called", {}, {},
                                                                getter(&Lamp::name), setter(&Lamp::name)));
        // The count function decides how many sub-rows a lamp asks for, and the node number passed
        // to the functions starts at 0 while the label starts at 1: "Node 6 DMX" reads and writes
        // nodes[5].
        root->appendChild(new DynamicPropertyItem<Lamp, int>(
            "Node %1 DMX", root, m_lamps, "The node's address", {}, {},
            [](const Lamp& lamp, int node) { return lamp.nodes.value(node); },
            [](const Lamp& lamp) { return int(lamp.nodes.size()); },
            [](Lamp& lamp, QObject* parent, int node, const int& address) -> Command* {
                // A lamp with too few nodes gets no command. With 4 and 8 nodes, editing "Node 6
                // DMX" changes the second lamp only and does not lengthen the first one's list.
                if (node >= lamp.nodes.size())
                    return nullptr;
                Lamp* target = &lamp;
                const int old = lamp.nodes.at(node);
                return new LampCommand(
                    parent, [=] { target->nodes[node] = address; }, [=] { target->nodes[node] = old; });
            }));
        auto* index = new StaticPropertyItem<Lamp, int>("Index", root, m_lamps, QString(), 1, 8,
                                                        getter(&Lamp::index), setter(&Lamp::index));
        index->setEditorAndTranslater(&oneBased);
        root->appendChild(index);
        auto* picture = new StaticPropertyItem<Lamp, QString>("Picture", root, m_lamps, QString(), {}, {},
                                                              getter(&Lamp::picture), setter(&Lamp::picture));
        picture->setEditorAndTranslater(&files);
        root->appendChild(picture);
        auto* on = new StaticPropertyItem<Lamp, bool>("On", root, m_lamps, QString(), {}, {}, getter(&Lamp::on),
                                                      setter(&Lamp::on));
        on->setEditorFactory(&booleans);
        root->appendChild(on);
        auto* colour = new StaticPropertyItem<Lamp, QString>("Colour", root, m_lamps, QString(), {}, {},
                                                             getter(&Lamp::colour), setter(&Lamp::colour));
        colour->setEditorFactory(&colours);
        root->appendChild(colour);
        // No setter is passed, and that alone makes the row read-only: its value cell loses the
        // enabled and editable flags and setData() returns false.
        root->appendChild(new StaticPropertyItem<Lamp, QString>("Serial", root, m_lamps, QString(), {}, {},
                                                                getter(&Lamp::serial)));
        auto* temperature = new StaticPropertyItem<Lamp, int>("Warmth", root, m_lamps, QString(), {}, {},
                                                              getter(&Lamp::warmth), setter(&Lamp::warmth));
        temperature->setEditorAndTranslater(&warmth);
        root->appendChild(temperature);
    }

    // Must stay declared before m_root, whose items are built over this list, so that the list is
    // destroyed after them.
    QList<Lamp*> m_lamps;
    std::unique_ptr<PropertyItem<Lamp>> m_root;
};

// The palette editor of the colour library, as the table sees it.
class FakePaletteEditor : public QWidget, public IPaletteEditor
{
    Q_OBJECT
    Q_INTERFACES(IPaletteEditor)
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    // The name is qualified because both QObject and IPaletteEditor provide objectName(); a plain
    // call would be ambiguous here.
    FakePaletteEditor() { setObjectName(IPaletteEditor::objectName()); }

    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    // Stands for the user choosing a colour and pressing OK. The text and the flag are set before
    // close(), because whoever watches the close reads them at that moment to decide whether to
    // commit.
    void pressOk(const QString& colour)
    {
        m_text = colour;
        hitOkOrCancel = true;
        close();
    }

    void setForEffects(bool on) override { forEffects = on; }
    void setOpacitySelectorEnabled(bool) override {}
    bool userHitOkOrCancel() const override { return hitOkOrCancel; }
    bool userCanceled() const override { return canceled; }
    bool isClosingAllowed() const override { return true; }
    // Cancelling also counts as having answered, so both flags are set, again before close(). A
    // bare close() sets neither of them; the test that closes the window frame relies on the code
    // watching the editor to call this.
    void reject() override
    {
        canceled = true;
        hitOkOrCancel = true;
        close();
    }
    void restoreSize() override { ++restored; }

    bool hitOkOrCancel = false;
    bool canceled = false;
    bool forEffects = true;
    int restored = 0;

private:
    QString m_text;
};

int undoSteps() { return UndoManager::Instance()->undoCount(); }

} // namespace

// Rows speak for all selected objects at once: reading merges their values,
// an edit (formulas included) is one undoable step, and the table's editors
// commit only what the user chose.
class TestPropertyItem : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before each test function and each data row. It makes undoSteps() count from
    // zero and drops commands that still point at lamps of the previous test, which no longer
    // exist.
    void init() { UndoManager::Instance()->clear(); }

    void formulas_data()
    {
        QTest::addColumn<QList<double>>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<double>>("after");
        QTest::addColumn<int>("steps");
        // After "=", a leading + - * or / is an operator applied to each object's own value;
        // without one, the number replaces the value. So "=-5" subtracts, turning 10 and 1 into 5
        // and -4, and does not set -5.
        QTest::newRow("add") << QList<double>{0, 5, 20} << "=+10" << QList<double>{10, 15, 30} << 1;
        QTest::newRow("multiply") << QList<double>{3, 4} << "=*2" << QList<double>{6, 8} << 1;
        QTest::newRow("subtract") << QList<double>{10, 1} << "=-5" << QList<double>{5, -4} << 1;
        QTest::newRow("divide") << QList<double>{5} << "=/2" << QList<double>{2.5} << 1;
        QTest::newRow("set") << QList<double>{1, 2} << "=5" << QList<double>{5, 5} << 1;
        QTest::newRow("plain value") << QList<double>{1, 2} << "7" << QList<double>{7, 7} << 1;
        QTest::newRow("operand not a number") << QList<double>{1, 2} << "=abc" << QList<double>{1, 2} << 0;
        QTest::newRow("division by zero") << QList<double>{1, 2} << "=/0" << QList<double>{1, 2} << 0;
        // Qt's own text conversion accepts "inf" as a number, so a check that the operand parses
        // would not be enough to reject this one.
        QTest::newRow("infinite operand") << QList<double>{1, 2} << "=*inf" << QList<double>{1, 2} << 0;
        // 1e300 times 1e10 is beyond the largest double, about 1.8e308, so the first lamp is
        // skipped while the second goes from 2 to 2e10. The edit still counts as one step because
        // one lamp changed.
        QTest::newRow("overflow leaves that object alone") << QList<double>{1e300, 2} << "=*1e10"
                                                           << QList<double>{1e300, 2e10} << 1;
    }
    void formulas()
    {
        QFETCH(QList<double>, before);
        QFETCH(QString, typed);
        QFETCH(QList<double>, after);
        QFETCH(int, steps);
        // The vector gets its full size here because pointers to its elements are stored below;
        // growing it later could move the lamps and leave those pointers dangling.
        std::vector<Lamp> lamps(before.size());
        QList<Lamp*> selected;
        for (int i = 0; i < before.size(); ++i) {
            lamps[i].level = before.at(i);
            selected.append(&lamps[i]);
        }
        LampModel model;
        model.setLamps(selected);
        // setData() is expected to return true for the rejected formulas as well. Only the
        // unchanged values and the step count of 0 tell them apart from real edits.
        QVERIFY(model.setData(model.cell("Level"), typed, Qt::EditRole));
        QList<double> values;
        for (const Lamp& lamp : lamps)
            values.append(lamp.level);
        QCOMPARE(values, after);
        QCOMPARE(undoSteps(), steps);
        if (steps) {
            QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Set Selection Properties"));
            // A single undo has to bring back every lamp, which shows that the commands for the
            // separate lamps were grouped into one step.
            UndoManager::Instance()->undo();
            for (int i = 0; i < before.size(); ++i)
                QCOMPARE(lamps[i].level, before.at(i));
        }
    }

    // The translater converts a typed value; a formula is in stored units.
    void oneBasedRow()
    {
        Lamp a, b;
        LampModel model;
        model.setLamps({&a, &b});
        const QModelIndex index = model.cell("Index");
        QCOMPARE(index.data(), QVariant("1"));
        QVERIFY(model.setData(index, 7, Qt::EditRole));
        QCOMPARE(a.index, 6);
        QCOMPARE(b.index, 6);
        QCOMPARE(index.data(Qt::EditRole).toInt(), 7);
        // The same digit gives a different result as a formula: a typed 7 was stored as 6, while
        // "=7" skips the conversion and stores 7.
        QVERIFY(model.setData(index, "=7", Qt::EditRole));
        QCOMPARE(a.index, 7);
        QCOMPARE(undoSteps(), 2);
    }

    void mergedValues()
    {
        Lamp a, b;
        a.name = b.name = QStringLiteral("Porch");
        a.level = 1;
        b.level = 2;
        a.nodes = {1, 2, 3, 4};
        b.nodes = {1, 9, 3, 4, 5, 6, 7, 8};
        LampModel model;
        model.setLamps({&a, &b});
        // Eight fixed rows plus eight node rows, the longer of the two node lists.
        QCOMPARE(model.rowCount(), 8 + 8);
        QCOMPARE(model.cell("Name").data(), QVariant("Porch"));
        // Disagreeing objects: an empty cell, also for editing; the tool tip stays.
        QCOMPARE(model.cell("Level").data(), QVariant(""));
        QCOMPARE(model.cell("Level").data(Qt::EditRole), QVariant(""));
        QCOMPARE(model.cell("Level").data(Qt::ToolTipRole), QVariant("How bright"));
        QCOMPARE(model.cell("Level", 0).data(Qt::ToolTipRole), QVariant("How bright"));
        for (int node = 1; node <= 8; ++node)
            QVERIFY2(model.cell(QStringLiteral("Node %1 DMX").arg(node)).isValid(), qPrintable(QString::number(node)));
        QCOMPARE(model.cell("Node 1 DMX").data(), QVariant(1));
        QCOMPARE(model.cell("Node 2 DMX").data(), QVariant(""));
        // Only the second lamp has nodes 5 to 8. A lamp without a node takes no part in the merge,
        // so the cell shows the other lamp's value instead of going blank.
        for (int node = 5; node <= 8; ++node)
            QCOMPARE(model.cell(QStringLiteral("Node %1 DMX").arg(node)).data(), QVariant(node));
        QCOMPARE(model.cell("Node 9 DMX").isValid(), false);
        QCOMPARE(model.cell("Node 3 DMX", 0).flags(), Qt::ItemIsEnabled);

        // A sub-row only one object has: only that object gets a command.
        QVERIFY(model.setData(model.cell("Node 6 DMX"), 100, Qt::EditRole));
        QCOMPARE(b.nodes.at(5), 100);
        QCOMPARE(a.nodes.size(), 4);
        QCOMPARE(undoSteps(), 1);
        // Both lamps have this node but hold 2 and 9. Editing a blank, disagreeing cell is allowed
        // and gives both the new value.
        QVERIFY(model.setData(model.cell("Node 2 DMX"), 50, Qt::EditRole));
        QCOMPARE(a.nodes.at(1), 50);
        QCOMPARE(b.nodes.at(1), 50);
    }

    void nothingSelected()
    {
        LampModel model;
        QCOMPARE(model.rowCount(), 8);
        QVERIFY(!model.cell("Node 1 DMX").isValid());
        QCOMPARE(model.cell("Level").data(), QVariant("Nothing Selected"));
        QCOMPARE(model.cell("Index").data(), QVariant("Nothing Selected"));
        // An edit with no objects succeeds but produces no command, so the return value alone does
        // not show that something was written.
        QVERIFY(model.setData(model.cell("Level"), 5, Qt::EditRole));
        QCOMPARE(undoSteps(), 0);
    }

    void refusedAndReadOnlyRows()
    {
        Lamp a, b;
        a.name = QStringLiteral("A");
        b.name = QStringLiteral("B");
        LampModel model;
        model.setLamps({&a, &b});
        // The refusal travels up from LampCommand::execute(): both lamps refuse the empty name,
        // nothing is recorded and setData() returns false.
        QVERIFY(!model.setData(model.cell("Name"), QString(), Qt::EditRole));
        QCOMPARE(a.name, QStringLiteral("A"));
        QCOMPARE(undoSteps(), 0);

        const QModelIndex serial = model.cell("Serial");
        QCOMPARE(serial.flags(), Qt::ItemIsSelectable);
        QCOMPARE(model.cell("Level").flags(), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        QVERIFY(!model.setData(serial, QStringLiteral("S-2"), Qt::EditRole));
        QVERIFY(!model.setData(model.cell("Level"), 3, Qt::DisplayRole));
        QCOMPARE(a.serial, QStringLiteral("S-1"));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole), QVariant("Value"));
        QVERIFY(!model.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
    }

    // Typed into the shown table: one undo step for the whole selection.
    void typedFormulaIsOneStep()
    {
        Lamp lamps[3];
        lamps[1].level = 5;
        lamps[2].level = 20;
        Table table({&lamps[0], &lamps[1], &lamps[2]});
        QLineEdit* editor = table.open<QLineEdit>("Level");
        QVERIFY(editor);
        // The lamps hold 0, 5 and 20, so the editor must open empty. Any text already there would
        // end up in front of or behind the typed formula.
        QCOMPARE(editor->text(), QString());
        QTest::keyClicks(editor, QStringLiteral("=+10"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The line edit fixes its text up first: the commit follows.
        QTRY_COMPARE(lamps[0].level, 10.0);
        QCOMPARE(lamps[1].level, 15.0);
        QCOMPARE(lamps[2].level, 30.0);
        QCOMPARE(undoSteps(), 1);
        QTRY_VERIFY(!table.editorOpen("Level"));
    }

    // Leaving the editor of a cell whose objects disagree writes nothing.
    void leavingAMixedCellRecordsNothing_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("how");
        // These three rows differ in how their editor is set up: a line edit factory, the row's
        // default, and a factory with a translater. Each is left in three ways, giving nine cases.
        for (const char* row : {"Level", "Name", "Index"}) {
            for (const char* how : {"escape", "tab", "click"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(row, how))) << row << how;
        }
    }
    void leavingAMixedCellRecordsNothing()
    {
        QFETCH(QString, row);
        QFETCH(QString, how);
        Lamp a, b;
        a.level = 1;
        b.level = 2;
        a.name = QStringLiteral("A");
        b.name = QStringLiteral("B");
        a.index = 3;
        b.index = 4;
        Table table({&a, &b});
        QWidget* editor = table.open<QWidget>(row);
        QVERIFY(editor);
        if (how == QLatin1String("escape"))
            QTest::keyClick(editor, Qt::Key_Escape);
        else if (how == QLatin1String("tab"))
            QTest::keyClick(editor, Qt::Key_Tab);
        else
            table.clickCell("Serial");
        // The values are checked only after the editor has gone, so that a commit made while it
        // closes would be noticed.
        QTRY_VERIFY(!table.editorOpen(row));
        QCOMPARE(undoSteps(), 0);
        QCOMPARE(a.level, 1.0);
        QCOMPARE(b.name, QStringLiteral("B"));
        QCOMPARE(a.index, 3);
        QCOMPARE(b.index, 4);
    }

    void fileCells()
    {
        Lamp a, b;
        a.picture = QStringLiteral("/old/a.png");
        Table table({&a, &b});
        ScriptedPrompts prompts;
        // Cancelled: no edit at all.
        table.view->setCurrentIndex(table.model.cell("Picture"));
        // Table::open() is not used here because this key press brings up a file prompt, not an
        // editor to look for in the cell. With no answer scripted, the prompt counts as cancelled.
        QTest::keyClick(table.view, Qt::Key_F2);
        QCOMPARE(prompts.calls.size(), 1);
        QCOMPARE(prompts.lastCall().title, QStringLiteral("Select Image File"));
        QCOMPARE(prompts.lastCall().kind, QStringLiteral("open"));
        // That nothing happens cannot be polled for, so a fixed wait gives a late commit time to
        // show up.
        QTest::qWait(50);
        QCOMPARE(undoSteps(), 0);
        QCOMPARE(a.picture, QStringLiteral("/old/a.png"));

        // Chosen: every object gets it, the cell shows the name, its folder
        // is where the next dialog starts.
        QTemporaryDir folder;
        // Only the path matters; the file itself is never created. The lamps store the full path
        // while the cell shows just "sun.png".
        const QString path = folder.filePath(QStringLiteral("sun.png"));
        prompts.answerText(path);
        QTest::keyClick(table.view, Qt::Key_F2);
        QTRY_COMPARE(undoSteps(), 1);
        QCOMPARE(a.picture, path);
        QCOMPARE(b.picture, path);
        QCOMPARE(table.model.cell("Picture").data(), QVariant("sun.png"));
        QCOMPARE(Preferences::Instance()->lastAccessedDirectoryPath(), QFileInfo(folder.path()).absoluteFilePath());
    }

    void booleanCellEndsWithTheChoice()
    {
        Lamp a, b;
        Table table({&a, &b});
        auto* editor = table.open<BooleanWidget>("On");
        QVERIFY(editor);
        QCOMPARE(editor->currentText(), QStringLiteral("false"));
        // The list opens by itself some time after the editor does, hence the wait before it is
        // hidden.
        QTRY_VERIFY_WITH_TIMEOUT(editor->view()->isVisible(), ArrivesMs);
        editor->hidePopup();
        // Changing the choice is enough to commit and close the editor; no Return key is sent.
        // Entry 1 is "true".
        editor->setCurrentIndex(1);
        QTRY_VERIFY(!table.editorOpen("On"));
        QVERIFY(a.on);
        QVERIFY(b.on);
        QCOMPARE(undoSteps(), 1);
    }

    // However often the shown model changes, the table and its headers
    // keep one selection model between them, over the model shown.
    void switchingModelsKeepsOneSelectionModel()
    {
        Lamp a, b;
        Table table({&a, &b});
        LampModel other;
        other.setLamps({&b});
        // Each pass switches models twice. Qt's views make a new selection model at every switch
        // and leave the old one to the caller, so any that were not deleted would pile up among
        // the children counted below.
        for (int i = 0; i < 5; ++i) {
            table.view->setModel(&other, &table.delegate);
            table.view->setModel(&table.model, &table.delegate);
        }
        table.view->setModel(&other, &table.delegate);
        const QList<QItemSelectionModel*> kept = table.view->findChildren<QItemSelectionModel*>();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first(), table.view->selectionModel());
        QCOMPARE(table.view->selectionModel()->model(), &other);
        QCOMPARE(table.view->horizontalHeader()->selectionModel(), table.view->selectionModel());
        table.view->setCurrentIndex(other.cell("Level"));
        QCOMPARE(table.view->selectionModel()->currentIndex(), other.cell("Level"));
    }

    // The palette editor stays open until its OK or Cancel.
    void paletteEditorWaitsForOkOrCancel()
    {
        // A QPointer turns null when its editor is deleted, which is how the checks below tell an
        // editor that was destroyed from one that was only closed.
        QPointer<FakePaletteEditor> made;
        PropertyEditorMakers::setPaletteEditorMaker([&made](bool singleColor) {
            Q_ASSERT(singleColor);
            made = new FakePaletteEditor;
            return made.data();
        });
        Lamp a, b;
        a.colour = QStringLiteral("blue");
        b.colour = QStringLiteral("blue");
        Table table({&a, &b});
        QVERIFY(table.open<FakePaletteEditor>("Colour"));
        QCOMPARE(made->text(), QStringLiteral("blue"));
        QVERIFY(made->isWindow());
        QCOMPARE(made->restored, 1);
        auto* delegate = table.view->itemDelegate();
        // Sends the signal a delegate emits when an edit ends, though the user has pressed neither
        // button. The editor must survive it, and the short wait lets a deferred deletion happen
        // if one was scheduled.
        emit delegate->closeEditor(made, QAbstractItemDelegate::NoHint);
        QTest::qWait(20);
        QVERIFY(made);
        QVERIFY(table.editorOpen("Colour"));
        made->pressOk(QStringLiteral("red"));
        QTRY_VERIFY(!made);
        QCOMPARE(a.colour, QStringLiteral("red"));
        QCOMPARE(b.colour, QStringLiteral("red"));
        QCOMPARE(undoSteps(), 1);

        // Closed by its window frame before OK: cancelled, nothing recorded.
        QVERIFY(table.open<FakePaletteEditor>("Colour"));
        // The new text is set without OK. It must be dropped on close, so the lamps keep red and
        // the undo count stays at 1.
        made->setText(QStringLiteral("green"));
        made->close();
        QVERIFY(made->userCanceled());
        QTRY_VERIFY(!made);
        QCOMPARE(a.colour, QStringLiteral("red"));
        QCOMPARE(undoSteps(), 1);
        // The maker refers to the local variable made, so it must not remain installed once this
        // function has returned.
        PropertyEditorMakers::setPaletteEditorMaker(nullptr);
    }

    // Image values (a colour temperature swatch) are drawn at the cell's
    // left edge, vertically centred, over the highlight when selected.
    void delegatePaintsImages()
    {
        Lamp lamp;
        LampModel model;
        model.setLamps({&lamp});
        PropertyItemDelegate delegate(&model, nullptr);
        QImage canvas(100, 31, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 31);
        option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected;
        option.showDecorationSelected = true;
        // A fixed highlight colour keeps the expected pixel independent of the platform's theme.
        // It is set for the Active group, which matches State_Active above.
        option.palette.setBrush(QPalette::Active, QPalette::Highlight, QColor(0, 0, 200));
        QPainter painter(&canvas);
        delegate.paint(&painter, option, model.cell("Warmth"));
        painter.end();
        // The swatch's colour inside it: (20, 10) of the image, 5 rows down.
        QCOMPARE(canvas.pixelColor(20, 15), QColor(253, 231, 115));
        QCOMPARE(canvas.pixelColor(80, 15), QColor(0, 0, 200));
    }

    // Effect property rows read and write a Qt property by name and show the
    // property's picture.
    void effectPropertyRows()
    {
        EffectScene scene;
        TestEffect* first = scene.addEffect(0, 40);
        TestEffect* second = scene.addEffect(40, 40);
        first->setLevel(3);
        second->setLevel(4);
        QList<Effect*> effects{first, second};
        PropertyItem<Effect> root(QStringLiteral("Root"), nullptr, effects, QString(), QVariant(), QVariant());
        auto* level = new EffectStaticPropertyItem<Effect>(QStringLiteral("Level"), QStringLiteral("level"), &root,
                                                           effects, true, QString(), 0, 100);
        auto* fixed = new EffectStaticPropertyItem<Effect>(QStringLiteral("Radius"), QStringLiteral("radius"),
                                                           &root, effects, false, QString(), {}, {});
        root.appendChild(level);
        root.appendChild(fixed);
        QCOMPARE(root.childCount(), 2);
        QCOMPARE(level->v(Qt::DisplayRole, 0), QVariant(""));
        QCOMPARE(fixed->valueFlags(), Qt::ItemIsSelectable);
        QCOMPARE(fixed->pixmapKey(), QStringLiteral("radius"));
        QCOMPARE(fixed->v(Qt::DecorationRole, 0).value<QPixmap>().size(), QSize(27, 27));

        // This only builds the macro, with one command per effect; nothing changes until
        // execute(). The formula is worked out for each effect separately, so 3 and 4 become 6 and
        // 8 and the merged cell stays blank.
        MacroCommand* command = level->createSetValueCommand(nullptr, 0, QStringLiteral("=*2"));
        QCOMPARE(command->commandCount(), 2);
        QVERIFY(command->execute());
        QCOMPARE(first->level(), 6);
        QCOMPARE(second->level(), 8);
        QCOMPARE(level->v(Qt::EditRole, 0), QVariant(""));
        UndoManager::Instance()->undo();
        QCOMPARE(first->level(), 3);
        QCOMPARE(second->level(), 4);
    }

private:
    // The shown property table over a lamp model with its delegate.
    struct Table
    {
        // The delegate is given the model's address, so model has to stay declared before
        // delegate. The view is a shared instance that outlives this struct, and its window must
        // be active because Qt gives keyboard focus only within the active window.
        explicit Table(const QList<Lamp*>& lamps) : delegate(&model, nullptr)
        {
            model.setLamps(lamps);
            view = PropertyTableWidget::Instance();
            view->setModel(&model, &delegate);
            view->resize(400, 500);
            view->show();
            view->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(view));
        }
        // Detaches the shared view while the model and delegate still exist; both are destroyed
        // right after this body, and the next test uses the same view.
        ~Table()
        {
            view->setModel(nullptr);
            view->hide();
        }
        template<class Editor>
        Editor* open(const QString& row)
        {
            const QModelIndex index = model.cell(row);
            view->setCurrentIndex(index);
            QTest::keyClick(view, Qt::Key_F2);
            return qobject_cast<Editor*>(view->indexWidget(index));
        }
        bool editorOpen(const QString& row) const { return view->indexWidget(model.cell(row)) != nullptr; }
        void clickCell(const QString& row)
        {
            // visualRect() gives viewport coordinates, so the click goes to the viewport and not
            // to the view, whose origin is offset by the header. It lands in the name column,
            // which opens no editor of its own.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model.cell(row, 0)).center());
        }

        LampModel model;
        PropertyItemDelegate delegate;
        PropertyTableWidget* view = nullptr;
    };
};

// The moc output has to be included after this point because the Q_OBJECT classes are declared in
// this source file and not in a header.
LP_TEST_MAIN(TestPropertyItem)
#include "tst_propertyitem.moc"
