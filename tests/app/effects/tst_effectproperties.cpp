/*
 * Checks what the Effect base class answers about properties and the ways a property can change: a
 * live edit through the start, changed and stop handlers, a SetEffectPropertyCommand, and a
 * script. The live edit and the command both end in the shared UndoManager, so their tests look at
 * the value on the effect together with the undo count. The palette test for deleted effects uses
 * PaletteLibrary, another shared instance. The drag table at the end needs no effect, because
 * draggedValue is static and works on plain values.
 */
#include "support/testeffect.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "shows/show.h"
#include "undo/command.h"
#include "undo/seteffectpropertycommand.h"
#include "undo/undomanager.h"

#include <QJSEngine>
#include <QSignalSpy>

// The per-property answers of the base class, live edits from the map's edit
// widget, and the command that records a property change.
class TestEffectProperties : public QObject
{
    Q_OBJECT
private slots:
    void baseAnswers_data();
    void baseAnswers();
    void liveEditIsOneUndoStep();
    void liveEditShowsValuesWithoutCommands();
    void commandSetsThroughTheWriter();
    void commandOnUnknownEffectFails();
    void paletteCommandReleasesTheTheme();
    void themeChildKeepsTheTheme();
    void deletedEffectStopsFollowingPalettes();
    void scriptsSeeTheEffect();
    void editWidgetDragKinds_data();
    void editWidgetDragKinds();
};

// sharedToolTip says whether the base class has a tooltip text of its own for the name. An invalid
// minimum means that there is no lower limit; in this table row alone has one, 1. The name speed
// stands for a property without special treatment.
void TestEffectProperties::baseAnswers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("minimum");
    QTest::addColumn<bool>("sharedToolTip");
    QTest::newRow("row") << "row" << 8 << QVariant(1) << true;
    QTest::newRow("palette") << "palette" << 0 << QVariant() << true;
    QTest::newRow("backgroundColor") << "backgroundColor" << 0 << QVariant() << true;
    QTest::newRow("anything else") << "speed" << 0 << QVariant() << false;
}

void TestEffectProperties::baseAnswers()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QVariant, minimum);
    QFETCH(bool, sharedToolTip);
    FakePanAndScale map;
    Effect e(nullptr, &map);
    QCOMPARE(int(e.widgetFactoryForProperty(name)), kind);
    QCOMPARE(e.minValueForProperty(name), minimum);
    QVERIFY(!e.maxValueForProperty(name).isValid());
    QCOMPARE(e.displayNameForProperty(name), QStringLiteral("Not Implemented"));
    QCOMPARE(!e.toolTipForProperty(name).isEmpty(), sharedToolTip);
    QVERIFY(e.shouldDisplayProperty(name));
    QVERIFY(e.isPropertyEditable(name));
    QVERIFY(e.propertyList().isEmpty());
    QVERIFY(!e.needsRotateWidget() && !e.needsCenterPointWidget() && !e.needsFocalPointWidget());
    QCOMPARE(e.groupCenter(), QPointF(0, 0));
}

void TestEffectProperties::liveEditIsOneUndoStep()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    // Taken after addEffect, so stamps made while the scene was built do not count.
    const int depth = scene.show->modificationTimeDepth(); // the show's own stamps

    e->handleStartChangingProperty({"level"});
    // Four values pass through, but undo must go back to the 5 from before the start call, not to
    // 8. The stop call therefore makes one command out of the value at the start and the last one.
    for (int v : {6, 7, 8, 9})
        e->handlePropertyChanged({"level"}, {v});
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    e->handleStopChangingProperty({"level"});

    QCOMPARE(e->level(), 9);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Change Effect Properties"));
    QCOMPARE(scene.show->modificationTimeDepth(), depth + 1);
    UndoManager::Instance()->undo();
    QCOMPARE(e->level(), 5);
    QCOMPARE(scene.show->modificationTimeDepth(), depth);
    UndoManager::Instance()->redo();
    QCOMPARE(e->level(), 9);
}

void TestEffectProperties::liveEditShowsValuesWithoutCommands()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    QSignalSpy changed(e, qOverload<const QStringList&, const QList<QVariant>&>(&Effect::propertiesChanged));
    QSignalSpy repaint(e, &Effect::needsRepaint);
    e->handleStartChangingProperty({"level", "baseColor"});
    // Two properties go in one call, so there is one propertiesChanged, one repaint and, after the
    // stop, one undo entry that restores both.
    e->handlePropertyChanged({"level", "baseColor"}, {12, QStringLiteral("#00ff00")});
    QCOMPARE(e->level(), 12);
    QCOMPARE(e->baseColor(), QStringLiteral("#00ff00"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toStringList(), QStringList({"level", "baseColor"}));
    QCOMPARE(repaint.count(), 1);
    e->handleStopChangingProperty({"level", "baseColor"});
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(e->level(), 5);
    QCOMPARE(e->baseColor(), QString());
}

void TestEffectProperties::commandSetsThroughTheWriter()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    // Allocated with new because a successful execute puts the command into the undo manager,
    // which needs it later for undo and redo.
    auto* cmd = new SetEffectPropertyCommand(e, 3, QStringLiteral("level"), nullptr);
    QCOMPARE(cmd->description(), QStringLiteral("Set Effect Property: Level"));
    QCOMPARE(e->level(), 5); // nothing changes before execute
    const int writes = e->levelWrites;
    QVERIFY(cmd->execute());
    QCOMPARE(e->levelWrites, writes + 1);
    QCOMPARE(e->level(), 3);
    QCOMPARE(cmd->oldValue(), QVariant(5));
    QVERIFY(cmd->modifiesDocument());
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(e->level(), 5);
    UndoManager::Instance()->redo();
    QCOMPARE(e->level(), 3);
}

void TestEffectProperties::commandOnUnknownEffectFails()
{
    EffectScene scene;
    TestEffect loose(nullptr, &scene.map); // on no row of any show
    loose.setShowUid(scene.show->uid());
    SetEffectPropertyCommand cmd(&loose, 3, QStringLiteral("level"), nullptr);
    // The command looks its target up by uid and does not rely on the pointer alone: loose names a
    // real show but stands on none of its rows, so the show is found and the effect is not. orphan
    // below is on no row either, yet its error names the show, so the show is looked up first.
    QVERIFY(!cmd.execute());
    QCOMPARE(cmd.getLastError(), QStringLiteral("Unknown effect (uid=%1)").arg(loose.uid()));
    QCOMPARE(loose.level(), 5);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);

    TestEffect orphan(nullptr, &scene.map); // its show uid names no show
    SetEffectPropertyCommand other(&orphan, 3, QStringLiteral("level"), nullptr);
    QVERIFY(!other.execute());
    QVERIFY(other.getLastError().startsWith("Unknown show"));
}

void TestEffectProperties::paletteCommandReleasesTheTheme()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    e->setTheme(1);
    // Setting a palette detaches the effect from its theme: execute takes the theme from 1 to -1,
    // and undo brings back the palette but leaves the -1.
    auto* cmd = new SetEffectPropertyCommand(e, QStringLiteral("{p}"), QStringLiteral("palette"), nullptr);
    QVERIFY(cmd->execute());
    QCOMPARE(e->palette(), QStringLiteral("{p}"));
    QCOMPARE(e->getTheme(), -1);
    // Only a white wash gets its theme back on undo.
    UndoManager::Instance()->undo();
    QCOMPARE(e->palette(), QString());
    QCOMPARE(e->getTheme(), -1);
}

namespace {
// Stands for the theme command of the white wash: its children keep the theme.
// (Internal linkage, so it never meets the application's own class of that name.)
class SetEffectThemeCommand : public Command
{
    Q_OBJECT
public:
    SetEffectThemeCommand() : Command(nullptr, false) {}
    bool execute() override { return true; }
    void undo() override {}
    void redo() override {}
};
} // namespace

void TestEffectProperties::themeChildKeepsTheTheme()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    e->setTheme(1);
    SetEffectThemeCommand theme;
    // The same change as in paletteCommandReleasesTheTheme, except that theme is passed as the
    // last argument; with it the theme stays 1 instead of dropping to -1.
    auto* cmd = new SetEffectPropertyCommand(e, QStringLiteral("{p}"), QStringLiteral("palette"), &theme);
    // Has to come before execute, which is where a command enters the undo manager. cmd was given
    // the address of theme, a local that ends with this test, while the manager lives on.
    cmd->setAddToUndoManager(false);
    QVERIFY(cmd->execute());
    QCOMPARE(e->getTheme(), 1);
}

void TestEffectProperties::deletedEffectStopsFollowingPalettes()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    QSignalSpy check(e, &Effect::doubleCheckSelection);
    PaletteLibrary::Instance()->set(QStringLiteral("{p1}"), {"#ff0000"});
    QCOMPARE(e->paletteChanges, QStringList{"{p1}"});
    e->setDeleted(true);
    QCOMPARE(check.count(), 1);
    QCOMPARE(check.first().at(0).toBool(), true);
    PaletteLibrary::Instance()->set(QStringLiteral("{p1}"), {"#00ff00"});
    QCOMPARE(e->paletteChanges.size(), 1);
    e->setDeleted(true); // the same flag again: nothing
    QCOMPARE(check.count(), 1);
    e->setDeleted(false);
    PaletteLibrary::Instance()->set(QStringLiteral("{p1}"), {"#0000ff"});
    // Two entries, for red and blue: the green set while the effect was deleted is not delivered
    // later.
    QCOMPARE(e->paletteChanges.size(), 2);
}

void TestEffectProperties::scriptsSeeTheEffect()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(12, 30);
    QJSEngine engine;
    engine.globalObject().setProperty(QStringLiteral("effect"), effectToScriptValue(&engine, e));
    QCOMPARE(engine.evaluate(QStringLiteral("effect.startFrame()")).toInt(), 12);
    engine.evaluate(QStringLiteral("effect.setEffectRepeat(0)"));
    QCOMPARE(e->effectRepeat(), 1); // a script's zero is clamped like a file's
    Effect* back = nullptr;
    effectFromScriptValue(engine.globalObject().property(QStringLiteral("effect")), back);
    QCOMPARE(back, e);
    // back still points to e here, so the null result shows that a value which is no effect clears
    // the pointer instead of leaving it as it was.
    effectFromScriptValue(engine.newObject(), back);
    QCOMPARE(back, nullptr);
    // With C++ ownership the engine's garbage collector leaves the effect alone; a parentless
    // QObject wrapped by a QJSEngine would otherwise belong to the script side.
    QCOMPARE(QJSEngine::objectOwnership(e), QJSEngine::CppOwnership);
}

// A positive distance is upwards and raises the value. Kind 2 counts whole steps of 3 px: 30 px
// are 10 hundredths, so 0.5 becomes 0.6, while 2 px are no step at all. Kind 4 counts whole steps
// of 10 px: 40 px down from 3 would give -1 and is held at 1. A value past the range is clamped,
// not refused, so 350 plus 30 degrees gives 360.
void TestEffectProperties::editWidgetDragKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("press");
    QTest::addColumn<int>("distance");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("2: hundredths per 3 px, held to 0..1") << 2 << QVariant(0.5) << 30 << QVariant(0.6);
    QTest::newRow("2: top of the range") << 2 << QVariant(0.95) << 60 << QVariant(1.0);
    QTest::newRow("3: whole steps of 10 px, from 0") << 3 << QVariant(1) << -40 << QVariant(0);
    QTest::newRow("4: whole steps, at least 1") << 4 << QVariant(3) << -40 << QVariant(1);
    QTest::newRow("7: -1..1") << 7 << QVariant(0.0) << -250 << QVariant(-1.0);
    QTest::newRow("8: degrees 0..360") << 8 << QVariant(350) << 30 << QVariant(360.0);
    QTest::newRow("10: byte") << 10 << QVariant(10) << -20 << QVariant(0.0);
    QTest::newRow("11: at least 0") << 11 << QVariant(5.5) << 10 << QVariant(15.5);
    QTest::newRow("4: 40 px down from 3 is held at 1") << 4 << QVariant(3) << -40 << QVariant(1);
    QTest::newRow("4: 9 px up from 3 stays 3") << 4 << QVariant(3) << 9 << QVariant(3);
    // A real value with a whole-number kind: 250.0 plus one step must come back as the integer
    // 251.
    QTest::newRow("4: from a stored real") << 4 << QVariant(250.0) << 10 << QVariant(251);
    QTest::newRow("2: 2 px up changes nothing") << 2 << QVariant(0.5) << 2 << QVariant(0.5);
    QTest::newRow("2: 300 px up from 0.5 reaches 1") << 2 << QVariant(0.5) << 300 << QVariant(1.0);
    QTest::newRow("5: at least 0") << 5 << QVariant(0.5) << -80 << QVariant(0.0);
    QTest::newRow("6: 0..1") << 6 << QVariant(0.9) << 30 << QVariant(1.0);
    QTest::newRow("8: an int value gives a double") << 8 << QVariant(10) << 5 << QVariant(15.0);
    QTest::newRow("9: -360..360") << 9 << QVariant(-350) << -30 << QVariant(-360.0);
    QTest::newRow("12: not dragged") << 12 << QVariant(true) << 50 << QVariant(true);
}

void TestEffectProperties::editWidgetDragKinds()
{
    QFETCH(int, kind);
    QFETCH(QVariant, press);
    QFETCH(int, distance);
    QFETCH(QVariant, value);
    const QVariant got = EffectPropertyEditWidget::draggedValue(kind, press, distance);
    QVERIFY2(qAbs(got.toDouble() - value.toDouble()) < 1e-9, qPrintable(got.toString()));
    // Kinds 3 and 4 give whole numbers, the others reals.
    QCOMPARE(got.typeId(), value.typeId());
}

// The moc include below covers both Q_OBJECT classes of this file; they are defined in a .cpp, so
// no header brings in their meta-object code.
LP_TEST_MAIN(TestEffectProperties)
#include "tst_effectproperties.moc"
