/*
 * Checks how a show's timeline rows follow the group list, and how effects on one row find
 * neighbours, close gaps and get pushed. A test sets up groups or effects through a fresh
 * ShowTestBed, acts on the row list, a single row or the undo manager, and compares row names or
 * start frames. Rows without a group read as "-", so comparing the names checks count, order and
 * group at once. The models are singletons shared with the bed, so groups added through it show up
 * in the rows of existing shows.
 */
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "undo/undomanager.h"

#include <QTest>

// Timeline rows and the row list: default rows, following the map's groups,
// neighbours and gaps, moving and adding rows.
class TestShowRows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each data row too, so rows of a _data table start
    // from a new bed.
    void init() { m_bed = new ShowTestBed; }
    void cleanup() { delete m_bed; }

    void newShowRowsFollowGroupsInReverse();
    void groupDeletionHidesAndRestoresRows();
    void expungedGroupDestroysItsRows();
    void neighboursAndGaps_data();
    void neighboursAndGaps();
    void pushAfterStopsAtFreeFrame();
    void removeGapsIsOneUndoStep();
    void moveGroupToRow_data();
    void moveGroupToRow();
    void addRowForGroupAndPrepend();
    void rowTemplateCopiesLayout();

private:
    QStringList rowNames(Show* show) const
    {
        QStringList names;
        for (ShowGroup* row : show->showGroupList()->showGroups())
            names << (row->group() ? row->name() : QStringLiteral("-"));
        return names;
    }
    ShowTestBed* m_bed = nullptr;
};

void TestShowRows::newShowRowsFollowGroupsInReverse()
{
    QCOMPARE(rowNames(m_bed->show()), QStringList({"-", "-", "-", "-", "-"}));
    m_bed->group("A");
    m_bed->group("B");
    m_bed->group("C");
    Show* show = ShowModel::Instance()->createNewShow();
    // The group added last comes first, followed by the five rows without a group that a show has
    // by default: 3 + 5 = 8 rows.
    QCOMPARE(rowNames(show), QStringList({"C", "B", "A", "-", "-", "-", "-", "-"}));
    // An existing show got a row first for every group added since.
    QCOMPARE(rowNames(m_bed->show()), QStringList({"C", "B", "A", "-", "-", "-", "-", "-"}));
    m_bed->group("D");
    QCOMPARE(rowNames(show).first(), QString("D"));
}

void TestShowRows::groupDeletionHidesAndRestoresRows()
{
    Group* a = m_bed->group("A");
    Group* b = m_bed->group("B");
    Show* show = m_bed->show();
    ShowTestBed::place(show, 0, 0, 10); // on B
    QCOMPARE(show->effectCountForGroup(b->uid()), 1);
    GroupListModel::Instance()->removeGroup(b);
    QCOMPARE(rowNames(show), QStringList({"A", "-", "-", "-", "-", "-"}));
    // Hiding the row takes its effects out of the count but does not destroy them. Adding the same
    // Group object back returns the row with its effect, so the count is 1 again.
    QCOMPARE(show->effectCountForGroup(b->uid()), 0);
    GroupListModel::Instance()->addGroup(b);
    QCOMPARE(rowNames(show), QStringList({"B", "A", "-", "-", "-", "-", "-"}));
    QCOMPARE(show->effectCountForGroup(b->uid()), 1);
    QCOMPARE(show->effectCountForGroup(a->uid()), 0);
}

void TestShowRows::expungedGroupDestroysItsRows()
{
    Group* a = m_bed->group("A");
    ShowGroup* row = m_bed->show()->showGroupAtRow(0);
    // QPointer turns null when the row is destroyed, so the test can ask whether it still exists
    // without touching freed memory. Removing the group only hides the row; expunging destroys it.
    QPointer<ShowGroup> guard(row);
    GroupListModel::Instance()->removeGroup(a);
    QVERIFY(guard);
    GroupListModel::Instance()->expungeGroup(a);
    QVERIFY(!guard);
    QCOMPARE(m_bed->show()->canvasHeightInRows(), 5);
}

void TestShowRows::neighboursAndGaps_data()
{
    QTest::addColumn<QList<qint64>>("spans"); // start, duration pairs in list order
    QTest::addColumn<int>("probe");
    QTest::addColumn<int>("left");
    QTest::addColumn<qint64>("leftGap");
    QTest::addColumn<int>("right");
    QTest::addColumn<qint64>("rightGap");
    QTest::addColumn<bool>("gaps");
    // Probe, left and right are indexes into the list of effects, with -1 for no neighbour.
    // Without a left neighbour the gap is the probe's own start frame; without a right one,
    // 2592000 is expected.
    QTest::newRow("alone at 0") << QList<qint64>{0, 10} << 0 << -1 << qint64(0) << -1 << qint64(2592000) << false;
    QTest::newRow("alone at 7") << QList<qint64>{7, 10} << 0 << -1 << qint64(7) << -1 << qint64(2592000) << true;
    QTest::newRow("touching") << QList<qint64>{0, 10, 10, 5} << 0 << -1 << qint64(0) << 1 << qint64(0) << false;
    // Neighbours go by frame, not by insertion order: the probe starts at 20 and effect 1 ends
    // before frame 10 + 1 = 11, so the left gap is 20 - 11 = 9.
    QTest::newRow("C after B, any order") << QList<qint64>{20, 5, 10, 1, 0, 10} << 0 << 1 << qint64(9) << -1
                                          << qint64(2592000) << true;
    QTest::newRow("X before Y") << QList<qint64>{21, 5, 0, 10, 20, 1} << 1 << -1 << qint64(0) << 2 << qint64(10)
                                << true;
    // Overlapping effects give a negative gap, 5 - 10 = -5, and count as having gaps.
    QTest::newRow("overlap") << QList<qint64>{0, 10, 5, 10} << 0 << -1 << qint64(0) << 1 << qint64(-5) << true;
}

void TestShowRows::neighboursAndGaps()
{
    QFETCH(QList<qint64>, spans);
    QFETCH(int, probe);
    Show* show = m_bed->show();
    QList<Effect*> effects;
    for (int i = 0; i < spans.size(); i += 2)
        effects << ShowTestBed::place(show, 0, spans.at(i), spans.at(i + 1));
    ShowGroup* row = show->showGroupAtRow(0);
    qint64 gap = 0;
    Effect* left = row->leftNeighbor(effects.at(probe), gap);
    QTEST(left ? int(effects.indexOf(left)) : -1, "left");
    QTEST(gap, "leftGap");
    Effect* right = row->rightNeighbor(effects.at(probe), gap);
    QTEST(right ? int(effects.indexOf(right)) : -1, "right");
    QTEST(gap, "rightGap");
    QTEST(row->hasGaps(), "gaps");
}

void TestShowRows::pushAfterStopsAtFreeFrame()
{
    Show* show = m_bed->show();
    Effect* a = ShowTestBed::place(show, 0, 0, 10);
    Effect* b = ShowTestBed::place(show, 0, 10, 10);
    Effect* c = ShowTestBed::place(show, 0, 25, 10);
    Effect* d = ShowTestBed::place(show, 0, 60, 10);
    a->setRightResizing(true);
    a->setRightResizeDelta(8); // a now ends at 17
    ShowGroup* row = show->showGroupAtRow(0);
    row->setPushingAfter(a, true); // the live deltas count while pushing
    row->pushAfter(a);
    // With 8 frames added, a fills 0-17, so b moves from 10 to 18 and fills 18-27. That pushes c
    // from 25 to 28, where it ends at 37. Frame 60 is still free, so d stays.
    QCOMPARE(b->startFrame(), qint64(18));
    QCOMPARE(c->startFrame(), qint64(28));
    QCOMPARE(d->startFrame(), qint64(60));
}

void TestShowRows::removeGapsIsOneUndoStep()
{
    Show* show = m_bed->show();
    ShowModel::Instance()->setActiveShow(show);
    Effect* a = ShowTestBed::place(show, 0, 10, 5);
    Effect* b = ShowTestBed::place(show, 0, 30, 5);
    ShowGroup* row = show->showGroupAtRow(0);
    row->removeGaps();
    QCOMPARE(a->startFrame(), qint64(0));
    QCOMPARE(b->startFrame(), qint64(5));
    QVERIFY(!row->hasGaps());
    UndoManager::Instance()->undo();
    QCOMPARE(a->startFrame(), qint64(10));
    QCOMPARE(b->startFrame(), qint64(30));
    UndoManager::Instance()->redo();
    row->removeGaps(); // packed: nothing to undo
    // If removeGaps() on the packed row had left an undo step, this undo would take that step and
    // a would stay at 0 instead of going back to 10.
    UndoManager::Instance()->undo();
    QCOMPARE(a->startFrame(), qint64(10));
}

void TestShowRows::moveGroupToRow_data()
{
    QTest::addColumn<QString>("moved");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("expected");
    // The target is the index the row has after the move: B leaves A, B, C and lands at index 2,
    // giving A, C, B.
    QTest::newRow("B to 2") << "B" << 2 << QStringList({"A", "C", "B"});
    QTest::newRow("A to 1") << "A" << 1 << QStringList({"B", "A", "C"});
    QTest::newRow("C to 0") << "C" << 0 << QStringList({"C", "A", "B"});
    QTest::newRow("B to 1") << "B" << 1 << QStringList({"A", "B", "C"});
    QTest::newRow("B to 3") << "B" << 3 << QStringList({"A", "B", "C"});
}

void TestShowRows::moveGroupToRow()
{
    QFETCH(QString, moved);
    QFETCH(int, target);
    // Groups are added in reverse because a new group's row goes first.
    m_bed->group("C");
    m_bed->group("B");
    m_bed->group("A");
    Show* show = m_bed->show();
    ShowGroupList* list = show->showGroupList();
    // Rows A, B, C and the five without group, two of which a command took out.
    list->setShowGroupPresent(list->showGroupAtRow(3)->uid(), false);
    // The same index works twice because hiding row 3 moves the next row up into its place.
    list->setShowGroupPresent(list->showGroupAtRow(3)->uid(), false);
    QString uid;
    for (ShowGroup* row : list->showGroups())
        if (row->name() == moved)
            uid = row->uid();
    // Hiding the last three rows without a group leaves just A, B and C, so index 3 is past the
    // end. The message must be announced before the call that logs it, and the test fails if it
    // does not come.
    if (target == 3) {
        list->setShowGroupPresent(list->showGroupAtRow(3)->uid(), false);
        list->setShowGroupPresent(list->showGroupAtRow(3)->uid(), false);
        list->setShowGroupPresent(list->showGroupAtRow(3)->uid(), false);
        QTest::ignoreMessage(QtDebugMsg, "ShowGroupList::moveGroupToRow: No group at target row: 3");
    }
    list->moveGroupToRow(uid, target);
    QTEST(rowNames(show).mid(0, 3), "expected");
}

void TestShowRows::addRowForGroupAndPrepend()
{
    Group* b = m_bed->group("B");
    Group* a = m_bed->group("A");
    ShowGroupList* list = m_bed->show()->showGroupList();
    // A group may have more than one row: A gets a second one beside the row it already had.
    QVERIFY(list->addRowForGroup(a->uid(), 0));
    QCOMPARE(rowNames(m_bed->show()).mid(0, 3), QStringList({"A", "A", "B"}));
    // An index out of range or an unknown group is refused with false and leaves the rows as they
    // were, as the comparison below confirms.
    QVERIFY(!list->addRowForGroup(a->uid(), 99));
    QVERIFY(!list->prependRow("{no such group}"));
    QVERIFY(list->prependRow(b->uid()));
    QCOMPARE(rowNames(m_bed->show()).mid(0, 4), QStringList({"B", "A", "A", "B"}));
    QCOMPARE(list->rowForShowGroup(QString("{nobody}")), -1);
    QVERIFY(!list->showGroupAtRow(list->rows()));
}

void TestShowRows::rowTemplateCopiesLayout()
{
    m_bed->group("A");
    m_bed->group("B");
    Show* templ = m_bed->show();
    ShowGroupList* rows = templ->showGroupList();
    // Rows 0 and 1 belong to B and A, so index 2 is the first row without a group. Hiding it five
    // times leaves only the two group rows.
    for (int i = 0; i < 5; ++i)
        rows->setShowGroupPresent(rows->showGroupAtRow(2)->uid(), false);
    // This effect is here to show that only the rows are copied from the template, not what lies
    // on them.
    ShowTestBed::place(templ, 0, 0, 10);
    Show* fresh = ShowModel::Instance()->createNewShow();
    fresh->showGroupList()->setInitialRowTimelineConfig(); // no template: default rows
    QCOMPARE(fresh->canvasHeightInRows(), 7);
    ShowModel::Instance()->setTimelineRowConfigShowUid(templ->uid());
    fresh->showGroupList()->setInitialRowTimelineConfig();
    QCOMPARE(rowNames(fresh), QStringList({"B", "A"}));
    QVERIFY(fresh->listEffects().isEmpty());
    // The template is a setting of the shared ShowModel, so it is cleared here instead of staying
    // set after the test.
    ShowModel::Instance()->setTimelineRowConfigShowUid(QString());
}

LP_TEST_MAIN(TestShowRows)
#include "tst_showrows.moc"
