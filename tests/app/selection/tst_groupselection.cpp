/*
 * Selects groups on a map layer, edits them through the property table or straight through the
 * model, and checks the groups, the undo stack and the clipboard afterwards. Each test gets a
 * fresh ShowTestBed from init, while the table, the preferences, the undo manager and the
 * clipboard are shared between tests, so state is reset before it is relied on. Rows are found by
 * the text in column 0, since showing the debug properties shifts the row numbers.
 */
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "map/grouplayer.h"
#include "selection/groupselection.h"
#include "selection/propertyitem.h"
#include "selection/propertytablewidget.h"
#include "selection/selectionmanager.h"
#include "shell/preferences.h"
#include "undo/command.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSpinBox>
#include <QTest>

namespace {

// Gives column 1 of the first row whose column 0 shows the name. An unknown name gives an invalid
// index, whose data is an invalid QVariant, so a comparison fails instead of crashing.
QModelIndex cell(const QAbstractItemModel& model, const QString& name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data().toString() == name)
            return model.index(row, 1);
    }
    return QModelIndex();
}

QStringList copiedGroupNames()
{
    QStringList names;
    const QMimeData* data = SelectionManager::Instance()->getClipboardData();
    QDomDocument doc;
    if (!data || !doc.setContent(data->data(QStringLiteral("data/x-copied-groups-type"))))
        return names;
    // Children are read in document order, so the list keeps the order in which the copy wrote the
    // groups.
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names.append(e.attribute(QStringLiteral("name")));
    return names;
}

} // namespace

// The selected groups as the property table's model and their copy order.
class TestGroupSelection : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void typedWidthResizesAllInOneStep();
    void refusedEditIsNoStep();
    void positionLimitsFollowTheMapSize();
    void copyFollowsTheActiveShowsRows();

private:
    GroupLayer* layer() const { return m_bed->map.groupLayer(); }
    GroupSelection* selection() const { return layer()->selection(); }

    ShowTestBed* m_bed = nullptr;
    PropertyTableWidget* m_table = nullptr;
};

void TestGroupSelection::init()
{
    Preferences::Instance()->setShowDebugProperties(false);
    Preferences::Instance()->setMapWidth(5000);
    QGuiApplication::clipboard()->clear();
    m_bed = new ShowTestBed;
    m_table = PropertyTableWidget::Instance();
    m_table->resize(400, 400);
    m_table->show();
    m_table->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_table));
}

void TestGroupSelection::cleanup()
{
    m_table->hide();
    // The layer is reached through m_bed, so the selection has to be cleared before the bed is
    // deleted.
    layer()->clearGroupSelection();
    delete m_bed;
    m_bed = nullptr;
    Preferences::Instance()->setMapWidth(5000);
}

void TestGroupSelection::typedWidthResizesAllInOneStep()
{
    QAbstractItemModelTester tester(selection(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<Group*> groups;
    for (const char* name : {"A", "B", "C"}) {
        // The widths come out as 50, 60 and 70 with one height of 80, so the Width cell has no
        // common value to show and the Height cell has.
        groups << m_bed->group(name, 100, 100, 50 + groups.size() * 10, 80);
        layer()->setGroupSelected(groups.last(), true);
    }
    QCOMPARE(m_table->model(), selection());
    QCOMPARE(m_table->itemDelegate(), selection()->itemDelegate());
    QCOMPARE(cell(*selection(), "Width").data(), QVariant(QString())); // they differ
    QCOMPARE(cell(*selection(), "Height").data(), QVariant(80.0));
    UndoManager::Instance()->clear();

    const QModelIndex width = cell(*selection(), "Width");
    m_table->setCurrentIndex(width);
    QTest::keyClick(m_table, Qt::Key_F2);
    auto* editor = qobject_cast<QSpinBox*>(m_table->indexWidget(width));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("200"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Polled while the event loop runs, as the edit need not have reached the model when keyClick
    // returns. The other two widths are compared without waiting, so all three have to change
    // together.
    QTRY_COMPARE(groups.at(0)->width(), 200.0);
    QCOMPARE(groups.at(1)->width(), 200.0);
    QCOMPARE(groups.at(2)->width(), 200.0);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Set Selection Properties"));
    QCOMPARE(cell(*selection(), "Width").data(), QVariant(200.0));
    UndoManager::Instance()->undo();
    QCOMPARE(groups.at(2)->width(), 70.0);

    // Deselecting a group that is not selected only refreshes.
    layer()->setGroupSelected(groups.at(0), false);
    selection()->removeGroup(groups.at(0));
    QCOMPARE(selection()->count(), 2);
}

void TestGroupSelection::refusedEditIsNoStep()
{
    Group* a = m_bed->group("A");
    Group* b = m_bed->group("B");
    layer()->setGroupSelected(a, true);
    layer()->setGroupSelected(b, true);
    UndoManager::Instance()->clear();
    QVERIFY(!selection()->setData(cell(*selection(), "Name"), QStringLiteral("   "), Qt::EditRole));
    QCOMPARE(a->name(), QStringLiteral("A"));
    QCOMPARE(b->name(), QStringLiteral("B"));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    // Two groups of one name: renamed all the same, with a warning for the clash.
    ScriptedPrompts prompts;
    QVERIFY(selection()->setData(cell(*selection(), "Name"), QStringLiteral("Wing"), Qt::EditRole));
    // One edit renames both groups and counts as a single undo step; the clash brings one prompt,
    // not one for each group.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(b->name(), QStringLiteral("Wing"));
    QCOMPARE(prompts.calls.size(), 1);
    QVERIFY(!selection()->setData(cell(*selection(), "Name"), QStringLiteral("x"), Qt::DisplayRole));
}

void TestGroupSelection::positionLimitsFollowTheMapSize()
{
    QAbstractItemModelTester tester(selection(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    layer()->setGroupSelected(m_bed->group("A"), true);
    // The item is looked up afresh on each call, so no pointer is held across a change of
    // preferences. A missing item gives -1, -1, which none of the expected pairs equals.
    auto limits = [this](const QString& row) {
        PropertyItemBase* item = selection()->itemForIndex(cell(*selection(), row));
        return item ? qMakePair(item->minimum().toInt(), item->maximum().toInt()) : qMakePair(-1, -1);
    };
    QCOMPARE(limits("X"), qMakePair(0, 4990));
    QCOMPARE(limits("Y"), qMakePair(0, Preferences::Instance()->mapHeight() - 10));
    QCOMPARE(limits("Width"), qMakePair(10, 10000));
    // The selection is left alone here: the new width by itself has to move the upper X limit from
    // 5000 - 10 = 4990 to 8000 - 10 = 7990.
    Preferences::Instance()->setMapWidth(8000);
    QCOMPARE(limits("X"), qMakePair(0, 7990));

    Preferences::Instance()->setShowDebugProperties(true);
    QCOMPARE(selection()->index(0, 0).data(), QVariant("Uid"));
    QCOMPARE(selection()->rowCount(), 6);
    Preferences::Instance()->setShowDebugProperties(false);
    QCOMPARE(selection()->rowCount(), 5);
    QCOMPARE(cell(*selection(), "Name").data(Qt::ToolTipRole), QVariant("Group's Name"));
}

void TestGroupSelection::copyFollowsTheActiveShowsRows()
{
    for (const char* name : {"A", "B", "C", "D"})
        m_bed->group(name);
    Show* show = m_bed->show();
    QVERIFY(show);
    const QList<ShowGroup*> rows = show->showGroupList()->showGroups();
    QVERIFY(rows.size() >= 4); // rows after the three copied ones
    // The groups of rows 0, 1 and 2, selected in row order.
    QStringList rowNames;
    for (int r = 0; r < 3; ++r) {
        layer()->setGroupSelected(rows.at(r)->group(), true);
        rowNames << rows.at(r)->group()->name();
    }

    ShowModel::Instance()->setShowActive(show->uid());
    selection()->handleCopy();
    // With the show active the copy runs from the bottom row up: rows 0, 1 and 2 come out as 2, 1,
    // 0.
    QCOMPARE(copiedGroupNames(), QStringList({rowNames.at(2), rowNames.at(1), rowNames.at(0)}));

    // This is not the uid of the show, so its rows give no order and the groups come out as they
    // were selected.
    ShowModel::Instance()->setShowActive(QStringLiteral("none"));
    selection()->handleCopy();
    QCOMPARE(copiedGroupNames(), rowNames);
}

LP_TEST_MAIN(TestGroupSelection)
#include "tst_groupselection.moc"
