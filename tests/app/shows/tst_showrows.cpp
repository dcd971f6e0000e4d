#include "support/testeffect.h"
#include "support/testmain.h"

#include "groups/group.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "undo/command.h"

#include <QSignalSpy>

// The rows of a show as effects see them, and the effect lookups of commands.
class TestShowRows : public QObject
{
    Q_OBJECT
private slots:
    void rowsAreNumberedInOrder();
    void moveEffectRefusesUnknownTargets();
    void showFindsEffectsOnItsRows();
    void commandScrollsTheTimelineToAnEffectPart();
    void groupNameChangeRepaintsTheRow();
};

namespace {
// A command that only reaches into the shows.
class ProbeCommand : public Command
{
public:
    ProbeCommand() : Command(nullptr, false) {}
    bool execute() override { return true; }
    void undo() override {}
    void redo() override {}
};
} // namespace

void TestShowRows::rowsAreNumberedInOrder()
{
    EffectScene scene;
    ShowGroupList* rows = scene.show->showGroupList();
    ShowGroup* loose = rows->appendRow(nullptr);
    QCOMPARE(rows->rows(), 2);
    QCOMPARE(scene.row->row(), 0);
    QCOMPARE(loose->row(), 1);
    QCOMPARE(scene.row->groupUid(), scene.group->uid());
    QCOMPARE(loose->groupUid(), loose->uid()); // never matches a group uid
    QCOMPARE(loose->name(), QString());
    QCOMPARE(rows->showGroupAtRow(2), nullptr);
    QCOMPARE(rows->showGroupByUid(loose->uid()), loose);

    loose->setPresent(false); // taken out by a row command: kept, not numbered
    rows->rebuildPresentGroupsList();
    QCOMPARE(rows->rows(), 1);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^ShowGroupList::rowForShowGroup: didn't find row for"));
    QCOMPARE(rows->rowForShowGroup(loose), 1);
    QCOMPARE(rows->rowForShowGroup(nullptr), 0);
}

void TestShowRows::moveEffectRefusesUnknownTargets()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 10);
    FakePanAndScale map;
    TestEffect stranger(nullptr, &map);
    QTest::ignoreMessage(QtDebugMsg, "ShowGroup::moveEffect - didn't find effect in our list");
    scene.row->moveEffect(&stranger, 0 + 1);
    QTest::ignoreMessage(QtDebugMsg, "ShowGroup::moveEffect - didn't find effect in our list");
    scene.row->moveEffect(e, -1);
    scene.row->moveEffect(e, 0); // its own row: nothing, silently
    scene.row->moveEffect(nullptr, 3);
    QCOMPARE(scene.row->listEffects(), QList<Effect*>{e});
    scene.row->removeEffect(&stranger);
    scene.row->removeEffect(e);
    QVERIFY(scene.row->listEffects().isEmpty());
}

void TestShowRows::showFindsEffectsOnItsRows()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 10);
    QCOMPARE(scene.show->getEffectByUid(e->uid()), e);
    e->setDeleted(true); // flagged effects are still found
    QCOMPARE(scene.show->getEffectByUid(e->uid()), e);
    QCOMPARE(scene.show->getEffectByUid(QStringLiteral("{none}")), nullptr);

    ProbeCommand probe;
    QCOMPARE(probe.getEffectByUid(scene.show->uid(), e->uid()), e);
    QCOMPARE(probe.getLastError(), QStringLiteral("No Error"));
    QCOMPARE(probe.getEffectByUid(scene.show->uid(), QStringLiteral("{none}")), nullptr);
    QCOMPARE(probe.getLastError(), QStringLiteral("Unknown effect (uid={none})"));
    QCOMPARE(probe.getEffectByUid(QStringLiteral("{no show}"), e->uid()), nullptr);
    QCOMPARE(probe.getLastError(), QStringLiteral("Unknown show (uid = {no show})"));
}

void TestShowRows::commandScrollsTheTimelineToAnEffectPart()
{
    EffectScene scene;
    scene.show->showGroupList()->appendRow(nullptr);
    TestEffect* e = scene.addEffect(0, 10);
    e->setRow(1);
    QList<QPair<const Effect*, Effect::Part>> parts;
    connect(scene.show, &Show::ensureEffectPartVisible, this,
            [&parts](const Effect& effect, Effect::Part p) { parts.append({&effect, p}); });
    QSignalSpy row(scene.show, &Show::ensureRowVisible);
    ProbeCommand probe;
    probe.ensureEffectPartVisible(scene.show->uid(), *e, Effect::FadeInEnd);
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.first().first, e);
    QCOMPARE(parts.first().second, Effect::FadeInEnd);
    QCOMPARE(row.count(), 1);
    QCOMPARE(row.first().at(0).toInt(), 1);
    probe.ensureEffectPartVisible(QStringLiteral("{no show}"), *e, Effect::WholeEffect);
    QCOMPARE(parts.size(), 1);
}

void TestShowRows::groupNameChangeRepaintsTheRow()
{
    EffectScene scene;
    QSignalSpy repaint(scene.show, &Show::needsRepaint);
    scene.group->setName(QStringLiteral("Arch"));
    QCOMPARE(repaint.count(), 1);
    QCOMPARE(scene.row->name(), QStringLiteral("Arch"));
}

LP_TEST_MAIN(TestShowRows)
#include "tst_showrows.moc"
