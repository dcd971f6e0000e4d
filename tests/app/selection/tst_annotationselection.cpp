/*
 * Drives the table model behind the shared property table, partly by calling setData() and partly
 * by real key presses in the view. Before each test init() builds a map with two selected
 * annotations, and cleanup() takes it down again; the undo stack, the preferences and the view are
 * single shared objects, so both put them back to a known state. Results are read from the
 * annotations themselves, and the number of undo steps tells whether an edit was recorded.
 */
#include "support/testmain.h"

#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "map/backgroundlayer.h"
#include "map/mapwidget.h"
#include "selection/annotationselection.h"
#include "selection/propertytablewidget.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

// The rows of the selected annotations in the shown property table: merged
// values, values typed into the editors (formulas included) with their undo
// steps, the limits the annotations keep, and the debug "Uid" row.
class TestAnnotationSelection : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row, with cleanup() after it, so a row never sees the
    // changes of the one before.
    void init();
    void cleanup();

    void rowsAndMergedValues();
    void typedFormulaMovesEverySelectedAnnotation();
    void typedValues_data();
    void typedValues();
    void valuesNoAnnotationTakesRecordNothing_data();
    void valuesNoAnnotationTakesRecordNothing();
    void uidRowFollowsTheDebugPreference();

private:
    Annotation* place(double x, double y, const QString& text);
    QModelIndex cell(const QString& row, int column = 1) const;
    QStringList rowNames() const;
    // Opens the row's editor, types the text over its content and presses Return.
    void type(const QString& row, const QString& text);
    // init() clears the stack, so this is the number of steps the current test has recorded.
    int undoSteps() const { return UndoManager::Instance()->undoCount(); }

    // Made in init() and deleted in cleanup(); the two annotations are usable only between these
    // calls, and the selection is reached through the map.
    MapWidget* m_map = nullptr;
    Annotation* m_a = nullptr;
    Annotation* m_b = nullptr;
    AnnotationSelection* selection() const { return m_map->backgroundLayer()->selection(); }
    PropertyTableWidget* view() const { return PropertyTableWidget::Instance(); }
};

void TestAnnotationSelection::init()
{
    // Must be off from the start, or a "Uid" row would join the seven that the tests count on.
    Preferences::Instance()->setShowDebugProperties(false);
    UndoManager::Instance()->clear();
    m_map = new MapWidget;
    // The two differ in x, y and text and share their other values, which gives both kinds of
    // merged cell.
    m_a = place(100, 100, "first");
    m_b = place(300, 150, "second");
    m_map->backgroundLayer()->setAnnotationSelected(m_a, true);
    m_map->backgroundLayer()->setAnnotationSelected(m_b, true);
    // Selecting shows the selection's rows with its delegate.
    QCOMPARE(view()->model(), selection());
    QCOMPARE(view()->itemDelegate(), selection()->itemDelegate());
    view()->resize(400, 500);
    view()->show();
    view()->activateWindow();
    // Key presses need the active window. If this fails, Qt Test does not run the test itself.
    QVERIFY(QTest::qWaitForWindowActive(view()));
}

// The undo commands go before the annotations they were recorded for, and the layer is emptied
// before its map is deleted.
void TestAnnotationSelection::cleanup()
{
    view()->hide();
    UndoManager::Instance()->clear();
    m_map->backgroundLayer()->clear();
    delete m_map;
    m_map = nullptr;
    Preferences::Instance()->setShowDebugProperties(false);
}

// Adding and setting values this way must not record undo steps: init() clears the stack before it
// calls this, and the tests then expect to count from zero.
Annotation* TestAnnotationSelection::place(double x, double y, const QString& text)
{
    Annotation* a = AnnotationModel::Instance()->addNewAnnotation(*m_map);
    a->setX(x);
    a->setY(y);
    a->setText(text);
    return a;
}

// Finds a row by its name and not its number, as the "Uid" row moves the others down by one. An
// unknown name gives an invalid index.
QModelIndex TestAnnotationSelection::cell(const QString& row, int column) const
{
    for (int r = 0; r < selection()->rowCount(); ++r) {
        if (selection()->index(r, 0).data().toString() == row)
            return selection()->index(r, column);
    }
    return QModelIndex();
}

QStringList TestAnnotationSelection::rowNames() const
{
    QStringList names;
    for (int r = 0; r < selection()->rowCount(); ++r)
        names << selection()->index(r, 0).data().toString();
    return names;
}

void TestAnnotationSelection::type(const QString& row, const QString& text)
{
    const QModelIndex index = cell(row);
    // A failed QVERIFY here leaves only this helper; the calling test is marked as failed but goes
    // on.
    QVERIFY(index.isValid());
    view()->setCurrentIndex(index);
    // F2 is the view's edit key, and indexWidget() then returns the editor opened on the cell.
    QTest::keyClick(view(), Qt::Key_F2);
    QWidget* editor = view()->indexWidget(index);
    QVERIFY(editor);
    // Selecting the old content makes the typed text replace it. A spin box is no QLineEdit, so it
    // needs its own branch.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        spin->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Closing the editor takes a turn of the event loop, so wait for it; otherwise a later call
    // could find the old editor still in the cell.
    QTRY_VERIFY(!view()->indexWidget(index));
}

void TestAnnotationSelection::rowsAndMergedValues()
{
    QCOMPARE(rowNames(), QStringList({"X", "Y", "Text", "Font", "Text Size", "Width", "Height"}));
    QCOMPARE(selection()->columnCount(), 2);
    QCOMPARE(selection()->headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant("Property"));
    QCOMPARE(selection()->headerData(1, Qt::Horizontal, Qt::DisplayRole), QVariant("Value"));
    // The name column cannot be selected or edited, only the value column can.
    QCOMPARE(cell("X", 0).flags(), Qt::ItemIsEnabled);
    QCOMPARE(cell("X").flags(), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);

    // Different texts show an empty cell; shared values show.
    QCOMPARE(cell("Text").data().toString(), QString());
    QCOMPARE(cell("Width").data().toDouble(), 120.0);
    // Set on the annotation directly: the cell must follow without a new selection.
    m_b->setText("first");
    QCOMPARE(cell("Text").data().toString(), QString("first"));
    // Positions show two decimals.
    m_b->setX(100.0);
    QCOMPARE(cell("X").data().toString(), QString("100.00"));
    QVERIFY(!cell("X").data(Qt::UserRole).isValid());
}

// The formula applies to each annotation's own value and not to one shared result, so 100 becomes
// 110 and 300 becomes 310. Both changes form one undo step.
void TestAnnotationSelection::typedFormulaMovesEverySelectedAnnotation()
{
    type("X", "=+10");
    QCOMPARE(m_a->x(), 110.0);
    QCOMPARE(m_b->x(), 310.0);
    QCOMPARE(undoSteps(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Set Selection Properties"));
    UndoManager::Instance()->undo();
    QCOMPARE(m_a->x(), 100.0);
    QCOMPARE(m_b->x(), 300.0);
}

void TestAnnotationSelection::typedValues_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    // Width and height outside their limits are moved to the nearest limit: 20 becomes 30, 40000
    // becomes 35000, and a height of 5 becomes 20.
    QTest::newRow("width below the minimum") << "Width" << "20" << "width" << QVariant(30.0);
    QTest::newRow("width above the maximum") << "Width" << "40000" << "width" << QVariant(35000.0);
    QTest::newRow("height below the minimum") << "Height" << "5" << "height" << QVariant(20.0);
    QTest::newRow("text") << "Text" << "Stage left" << "text" << QVariant("Stage left");
    QTest::newRow("text size") << "Text Size" << "30" << "textSize" << QVariant(30);
    QTest::newRow("y") << "Y" << "-12.5" << "y" << QVariant(-12.5);
}

void TestAnnotationSelection::typedValues()
{
    QFETCH(QString, row);
    QFETCH(QString, text);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    type(row, text);
    QCOMPARE(m_a->property(qPrintable(property)), value);
    QCOMPARE(m_b->property(qPrintable(property)), value);
    QCOMPARE(undoSteps(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Set Selection Properties"));
}

void TestAnnotationSelection::valuesNoAnnotationTakesRecordNothing_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QVariant>("value");
    // Unlike a width, a text size outside 3 to 71 is refused and not moved to the limit.
    QTest::newRow("text size above 71") << "Text Size" << QVariant(80);
    QTest::newRow("text size below 3") << "Text Size" << QVariant(2);
    QTest::newRow("empty font") << "Font" << QVariant(QString());
    QTest::newRow("the width both have") << "Width" << QVariant(120.0);
    QTest::newRow("a width that is no number") << "Width" << QVariant("nan");
    QTest::newRow("formula without number") << "X" << QVariant("=+");
}

// Refused or unchanged values used to leave an undo step that did nothing.
void TestAnnotationSelection::valuesNoAnnotationTakesRecordNothing()
{
    QFETCH(QString, row);
    QFETCH(QVariant, value);
    // True although nothing changes: the row takes edits, unlike "Uid", where setData() returns
    // false.
    QVERIFY(selection()->setData(cell(row), value, Qt::EditRole));
    QCOMPARE(undoSteps(), 0);
    QCOMPARE(m_a->textSize(), 14);
    QCOMPARE(m_a->width(), 120.0);
    QCOMPARE(m_a->x(), 100.0);
    QVERIFY(!m_a->fontFamily().isEmpty());

    // Typed as the user would: the same.
    if (row == "Text Size") {
        type(row, value.toString());
        QCOMPARE(undoSteps(), 0);
    }
    // Only the annotations it changes take part.
    m_b->setTextSize(20);
    // The second annotation already has 20, so the step holds only the first; undoing it takes
    // that one back to 14 and leaves the other at 20.
    QVERIFY(selection()->setData(cell("Text Size"), 20, Qt::EditRole));
    QCOMPARE(undoSteps(), 1);
    QCOMPARE(m_a->textSize(), 20);
    UndoManager::Instance()->undo();
    QCOMPARE(m_a->textSize(), 14);
    QCOMPARE(m_b->textSize(), 20);
}

// Switches the preference while a selection is shown, so the row has to appear and vanish in the
// live model and in the view on it.
void TestAnnotationSelection::uidRowFollowsTheDebugPreference()
{
    Preferences::Instance()->setShowDebugProperties(true);
    QCOMPARE(rowNames().first(), QString("Uid"));
    QCOMPARE(rowNames().size(), 8);
    QCOMPARE(view()->model()->rowCount(), 8);
    QCOMPARE(cell("Uid").flags(), Qt::ItemIsSelectable);
    // Two annotations have different uids; with one left selected the cell has a single value to
    // show.
    m_map->backgroundLayer()->setAnnotationSelected(m_b, false);
    QCOMPARE(cell("Uid").data().toString(), m_a->uid());
    QVERIFY(!selection()->setData(cell("Uid"), "{other}", Qt::EditRole));
    QCOMPARE(undoSteps(), 0);

    Preferences::Instance()->setShowDebugProperties(false);
    QVERIFY(!rowNames().contains("Uid"));
    QCOMPARE(view()->model()->rowCount(), 7);
}

LP_TEST_MAIN(TestAnnotationSelection)
#include "tst_annotationselection.moc"
