/*
 * Selects fixtures on a real map widget and checks the selection as the model behind the property
 * table, as the source and target of the clipboard, and as the owner of the choice lists. Fixtures
 * are marked active first, and one call then hands the whole batch to the selection, which merges
 * their values row by row and tells the table. Edits go back through the table's editors or
 * setData and must reach all fixtures they apply to in one undo step. The table, the controllers,
 * the undo stack, the preferences and the clipboard are shared by the whole process, so init and
 * cleanup reset what the tests change.
 */
#include "controllers/controllermodel.h"
#include "map/addresslayer.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "selection/fixtureselection.h"
#include "selection/propertyitemdelegate.h"
#include "selection/propertytable.h"
#include "selection/propertytablewidget.h"
#include "selection/selectionmanager.h"
#include "shell/preferences.h"
#include "dmxmapper/dmxmapwidget.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcolor/colorutils.h"

#include "support/messagecatcher.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QComboBox>
#include <QDomDocument>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

namespace {

// The format that copied fixtures have on the clipboard; used to read back what was copied and to
// put altered documents there.
const QString kMime = QStringLiteral("data/x-copied-fixtures-type");

// The value cell, column 1, of the first row whose label in column 0 matches. Rows come and go
// with the selection and the preferences, so the tests look them up by label each time. An unknown
// label gives an invalid index, whose data is an invalid QVariant.
QModelIndex cell(const QAbstractItemModel& model, const QString& name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data().toString() == name)
            return model.index(row, 1);
    }
    return QModelIndex();
}

QStringList rowNames(const QAbstractItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row, 0).data().toString());
    return names;
}

} // namespace

// The selected fixtures as the property table's model (merged rows, one
// undoable edit for all), the fixture clipboard and the choice lists.
class TestFixtureSelection : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void nodeRowsFollowTheLargestFixture();
    void debugPropertiesAddTheirRows();
    void typedNameRenamesAllInOneStep();
    void mixedCellsPaintEmpty_data();
    void mixedCellsPaintEmpty();
    void notAssociatedUnpatchesAll();
    void bitsThatDoNotFitChangeNothing();
    void ioModeIsAppliedByWhatItNames();
    void hueLockIsAppliedByState();
    void copyOrdersByLowestAddress();
    void dmxPageCopiesTheCurrentPortOnly();
    void pasteChecksTheDocument_data();
    void pasteChecksTheDocument();
    void pasteIsOneStepAndSelectsThePasted();
    void pasteDuringAMarqueeDoesNothing();
    void addedPortExtendsThePortChoices();
    void activationShowsTheSelectionAndTakesTheEditMenu();
    void batchChangesTheRowsOnce();
    void mergedValuesFollowTheFixtures();

private:
    // An unpatched fixture of n nodes on the map, its first node at start (0-based).
    Fixture* addFixture(int nodes, int start = 0, const QString& name = QString());
    // Patched into the project's outputs as well.
    Fixture* addPatched(int nodes, int start);
    void select(const QList<Fixture*>& fixtures, bool selected = true);
    // Opens the cell's editor in the shown table.
    QWidget* openEditor(const QString& row);
    void chooseInTable(const QString& row, int choice);
    // Asked from the layer each time and not kept, because clearing the layer replaces its
    // selection with a new one.
    FixtureSelection* selection() const { return m_map->fixtureLayer()->selection(); }
    QDomDocument clipboardDocument() const;

    // Made anew for each test, whereas the table below is a single instance that is only shown and
    // hidden.
    MapWidget* m_map = nullptr;
    PropertyTableWidget* m_table = nullptr;
};

void TestFixtureSelection::init()
{
    Preferences::Instance()->setShowDebugProperties(false);
    Preferences::Instance()->setGridSize(30);
    // The fake controller supplies the ports that fixtures are patched to. The old ones are
    // cleared first, so the port lists start alike in each test.
    ControllerModel::Instance()->clear(true);
    ControllerModel::Instance()->createFakeController();
    UndoManager::Instance()->clear();
    QGuiApplication::clipboard()->clear();
    m_map = new MapWidget;
    m_map->setActiveLayer(FixtureLayerType);
    m_table = PropertyTableWidget::Instance();
    m_table->resize(400, 600);
    m_table->show();
    m_table->activateWindow();
    // The tests send keys to the table and wait for its editors, which needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_table));
}

void TestFixtureSelection::cleanup()
{
    m_table->hide();
    // Commands may refer to fixtures on the map, so the undo stack is emptied before the map is
    // deleted.
    UndoManager::Instance()->clear();
    delete m_map;
    m_map = nullptr;
    ControllerModel::Instance()->clear(true);
}

Fixture* TestFixtureSelection::addFixture(int nodes, int start, const QString& name)
{
    FixtureLayer* layer = m_map->fixtureLayer();
    auto* f = new Fixture(layer, *layer, 0, "RectangularFixture", 0);
    // The nodes are 10 wide and 10 apart, so they touch without overlapping.
    for (int i = 0; i < nodes; ++i)
        f->addNode(*new Node(*m_map, f, -1, 10.0 * i, 0, 10, 10, Node::Rectangle));
    // Comes after the nodes are added, as it sets the addresses of the nodes the fixture has at
    // that moment.
    f->setAllNodeAddresses(start);
    if (!name.isEmpty())
        f->setName(name);
    // This puts the fixture on the map only; it has no port until insertFixture is called for it.
    layer->addFixture(f);
    return f;
}

Fixture* TestFixtureSelection::addPatched(int nodes, int start)
{
    Fixture* f = addFixture(nodes, start);
    ControllerModel::Instance()->insertFixture(f);
    return f;
}

// setActive only marks a fixture. The selection takes over the marked changes in
// handleFixtureActivated_DPC, which is called directly here so that the selection is up to date on
// return. Fixtures selected by an earlier call stay selected, so two calls in a row fix the order
// in which fixtures were added.
void TestFixtureSelection::select(const QList<Fixture*>& fixtures, bool selected)
{
    for (Fixture* f : fixtures)
        f->setActive(selected);
    m_map->fixtureLayer()->handleFixtureActivated_DPC();
}

// F2 is Qt's key for editing the current cell. The result is null if there is no such row or if no
// editor opened, so callers check it after their cast.
QWidget* TestFixtureSelection::openEditor(const QString& row)
{
    const QModelIndex index = cell(*selection(), row);
    if (!index.isValid())
        return nullptr;
    m_table->setCurrentIndex(index);
    QTest::keyClick(m_table, Qt::Key_F2);
    return m_table->indexWidget(index);
}

void TestFixtureSelection::chooseInTable(const QString& row, int choice)
{
    auto* combo = qobject_cast<QComboBox*>(openEditor(row));
    // A failure here leaves only this helper, not the test that called it; the test then goes on
    // and fails at its own next check.
    QVERIFY2(combo, qPrintable(row));
    combo->setCurrentIndex(choice);
    // Return hands the choice over to the model. The edit need not be done when this returns, so
    // the callers wait for its effect with QTRY macros.
    QTest::keyClick(combo, Qt::Key_Return);
}

// Gives a null document if the clipboard holds nothing in the fixture format, which is how a test
// sees that nothing was copied.
QDomDocument TestFixtureSelection::clipboardDocument() const
{
    QDomDocument doc;
    const QMimeData* data = SelectionManager::Instance()->getClipboardData();
    if (data && data->hasFormat(kMime))
        doc.setContent(data->data(kMime));
    return doc;
}

void TestFixtureSelection::nodeRowsFollowTheLargestFixture()
{
    // Checks the model's signals and indexes through all changes below and reports a mistake as a
    // test failure, so it has to exist before the first fixture is selected.
    QAbstractItemModelTester tester(selection(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    Fixture* two = addFixture(2);
    Fixture* five = addFixture(5, 10);
    select({two, five});
    QCOMPARE(m_table->model(), selection());
    const QStringList names = rowNames(*selection());
    // Taking everything from the first node row to the end also shows that the node rows come
    // last.
    QCOMPARE(names.mid(names.indexOf("Node 1 DMX")),
             QStringList({"Node 1 DMX", "Node 2 DMX", "Node 3 DMX", "Node 4 DMX", "Node 5 DMX"}));
    // Node rows the 2-node fixture lacks show its partner's address alone.
    QCOMPARE(cell(*selection(), "Node 5 DMX").data(), QVariant(five->editableNodeFixtureAddress(4)));

    QSignalSpy removing(selection(), &QAbstractItemModel::rowsAboutToBeRemoved);
    const int rows = selection()->rowCount();
    selection()->removeFixture(five);
    // One removal for all three rows, nodes 3 to 5, which are the last three of the table. The
    // signal's arguments are the parent, the first and the last row.
    QCOMPARE(removing.count(), 1);
    QCOMPARE(removing.first().at(1).toInt(), rows - 3);
    QCOMPARE(removing.first().at(2).toInt(), rows - 1);
    QCOMPARE(selection()->rowCount(), rows - 3);

    selection()->addFixture(five);
    QCOMPARE(selection()->rowCount(), rows);
    removing.clear();
    // The larger fixture alone still needs all five node rows, so removing the smaller one removes
    // no row.
    selection()->removeFixture(two);
    QCOMPARE(removing.count(), 0);
    QCOMPARE(selection()->rowCount(), rows);
    // A fixture that is not selected changes nothing.
    QSignalSpy changed(selection(), &FixtureSelection::selectionChanged);
    selection()->removeFixture(two);
    QCOMPARE(changed.count(), 0);
}

void TestFixtureSelection::debugPropertiesAddTheirRows()
{
    QAbstractItemModelTester tester(selection(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    Fixture* f = addPatched(1, 0);
    select({f});
    const QStringList plain{"X", "Y", "Angle (deg)", "Name", "Width", "Height", "Port", "Huelock Profile",
                            "Huelock", "Bits Per Channel", "I/O Mode", "DMX Curve", "Fixture Curve", "Node 1 DMX"};
    QCOMPARE(rowNames(*selection()), plain);

    Preferences::Instance()->setShowDebugProperties(true);
    QStringList debug = plain;
    debug.prepend("Uid");
    // The position is looked up after "Uid" was put in front, which moved each row down by one.
    debug.insert(debug.indexOf("Port"), "Port Uid");
    // The preference takes effect at once, in both directions, without selecting the fixture
    // again.
    QCOMPARE(rowNames(*selection()), debug);
    QCOMPARE(cell(*selection(), "Uid").data(), QVariant(f->uid()));
    QCOMPARE(cell(*selection(), "Port Uid").data(), QVariant(f->portUid()));
    // Selectable without being enabled or editable: the value can be seen but not changed, and
    // setData refuses it as well.
    QCOMPARE(cell(*selection(), "Uid").flags(), Qt::ItemIsSelectable);
    QVERIFY(!selection()->setData(cell(*selection(), "Uid"), QStringLiteral("x"), Qt::EditRole));
    // The table still shows the rebuilt rows.
    QCOMPARE(m_table->model(), selection());
    Preferences::Instance()->setShowDebugProperties(false);
    QCOMPARE(rowNames(*selection()), plain);
}

void TestFixtureSelection::typedNameRenamesAllInOneStep()
{
    Fixture* a = addFixture(1, 0, "Left");
    Fixture* b = addFixture(1, 10, "Right");
    select({a, b});
    // The names differ, so the merged cell is an empty string and not either of the names.
    QCOMPARE(cell(*selection(), "Name").data(), QVariant(QString()));
    QCOMPARE(cell(*selection(), "Name").data(Qt::ToolTipRole), QVariant(QString()));

    auto* editor = qobject_cast<QLineEdit*>(openEditor("Name"));
    QVERIFY(editor);
    // The bound scripts' names meet too.
    QCOMPARE(editor->maxLength(), PropertyItemDelegate::kMaxTextLength);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Truss"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(a->name(), QStringLiteral("Truss"));
    QCOMPARE(b->name(), QStringLiteral("Truss"));
    // Two fixtures were renamed, yet there is one step, so a single undo brings both names back.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Set Selection Properties"));
    QCOMPARE(cell(*selection(), "Name").data(), QVariant("Truss"));

    // Blanks rename nothing and leave no step.
    editor = qobject_cast<QLineEdit*>(openEditor("Name"));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("   "));
    QTest::keyClick(editor, Qt::Key_Return);
    // The name stays the same here and cannot show when the input was handled, so the test waits
    // for the editor to close instead.
    QTRY_VERIFY(!m_table->indexWidget(cell(*selection(), "Name")));
    QCOMPARE(a->name(), QStringLiteral("Truss"));
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);

    UndoManager::Instance()->undo();
    // Undo restores each fixture's own former name, although both had the same one in between.
    QCOMPARE(a->name(), QStringLiteral("Left"));
    QCOMPARE(b->name(), QStringLiteral("Right"));
}

// Each row is of another kind of value, and the two fixtures differ in all of them: Y is 0 and 70,
// the names are Left and Right, the first addresses are 0 and 10, and Huelock is 0 and 1.
void TestFixtureSelection::mixedCellsPaintEmpty_data()
{
    QTest::addColumn<QString>("row");
    QTest::newRow("a number") << "Y";
    QTest::newRow("a text") << "Name";
    QTest::newRow("a node address") << "Node 1 DMX";
    QTest::newRow("a choice") << "Huelock";
}

void TestFixtureSelection::mixedCellsPaintEmpty()
{
    QFETCH(QString, row);
    Fixture* a = addFixture(1, 0, "Left");
    Fixture* b = addFixture(1, 10, "Right");
    a->setLocation(0, 0);
    b->setLocation(40, 70);
    a->setHueLockEnabled(0);
    b->setHueLockEnabled(1);
    select({a, b});
    QCOMPARE(m_table->model(), static_cast<QAbstractItemModel*>(selection()));
    const QModelIndex index = cell(*selection(), row);
    QVERIFY(index.isValid());

    // Empty to show and to edit, and nothing else: no check box, font, picture or colour.
    QCOMPARE(index.data(Qt::DisplayRole), QVariant(QString()));
    QCOMPARE(index.data(Qt::EditRole), QVariant(QString()));
    for (int role : {int(Qt::CheckStateRole), int(Qt::FontRole), int(Qt::DecorationRole), int(Qt::ForegroundRole),
                     int(Qt::BackgroundRole), int(Qt::TextAlignmentRole), int(Qt::SizeHintRole)})
        QVERIFY2(!index.data(role).isValid(), qPrintable(QString::number(role)));

    // Painted, the cell is one flat colour, and nothing is written to the log.
    MessageCatcher catcher;
    m_table->scrollTo(index);
    const QImage shot = m_table->viewport()->grab().toImage();
    QVERIFY(catcher.messages().isEmpty());
    // Drawn in by a few pixels so that grid lines and the cell's border are not taken for content.
    const QRect r = m_table->visualRect(index).adjusted(2, 2, -3, -3);
    QVERIFY(!r.isEmpty());
    // Any one pixel serves as the reference: if a letter, check box or arrow were drawn, some
    // other pixel would differ from it.
    const QRgb flat = shot.pixel(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            QVERIFY2(shot.pixel(x, y) == flat, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
    }
}

void TestFixtureSelection::notAssociatedUnpatchesAll()
{
    Fixture* a = addPatched(2, 0);
    Fixture* b = addPatched(1, 20);
    QVERIFY(!a->portUid().isEmpty() && !b->portUid().isEmpty());
    select({a, b});
    // A name appears here only if both fixtures have the same port; otherwise the cell would be
    // empty.
    QCOMPARE(cell(*selection(), "Port").data(), QVariant(a->portName()));
    // Choice 0 of the port list is "Not Associated"; the ports follow it.
    chooseInTable("Port", 0);
    QTRY_VERIFY(a->portUid().isEmpty());
    QVERIFY(b->portUid().isEmpty());
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(cell(*selection(), "Port").data(), QVariant("Not Associated"));
    UndoManager::Instance()->undo();
    QVERIFY(!a->portUid().isEmpty() && !b->portUid().isEmpty());
}

// The change is all or nothing: if one selected fixture does not fit with more bits, those that
// would fit are left alone too.
void TestFixtureSelection::bitsThatDoNotFitChangeNothing()
{
    ScriptedPrompts prompts;
    Fixture* a = addPatched(1, 0);
    Fixture* b = addPatched(1, 100);
    Fixture* c = addPatched(1, 200);
    // 6 bytes from 508 end past the universe.
    Command* last = c->createSetNodeAddressCommand(nullptr, 0, 509);
    QVERIFY(last && last->execute());
    QCOMPARE(c->node(0)->address(), 508);
    // Placing the third fixture was a step of its own; it is cleared so that the counts below
    // concern the bit change only.
    UndoManager::Instance()->clear();
    select({a, b, c});
    QCOMPARE(cell(*selection(), "Bits Per Channel").data(), QVariant("8"));
    chooseInTable("Bits Per Channel", 1);
    // The refusal is shown to the user as a question box, so waiting for the box shows that the
    // edit was handled.
    QTRY_COMPARE(prompts.calls.size(), 1);
    QCOMPARE(prompts.lastCall().request.title, QStringLiteral("Set Bits Per Channel Error"));
    for (Fixture* f : {a, b, c})
        QCOMPARE(f->bitsPerChannel(), 8);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);

    // The model says so to whoever sets the value.
    QVERIFY(!selection()->setData(cell(*selection(), "Bits Per Channel"), 1, Qt::EditRole));
    QCOMPARE(prompts.calls.size(), 2);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QCOMPARE(a->bitsPerChannel(), 8);
}

// The value passed to the model is a position in the list on display. Each profile orders its
// modes differently, so the position is first turned into the mode it names, and each fixture then
// takes that mode if its own profile offers it.
void TestFixtureSelection::ioModeIsAppliedByWhatItNames()
{
    // Three colour profiles that list RGBA at position 2, at position 0, and not at all.
    Fixture* tesmorRgba = addFixture(1, 0);
    Fixture* genericRgba = addFixture(1, 10);
    Fixture* tesmorRgbw = addFixture(1, 20);
    tesmorRgba->setHuelockProfileID(ColorUtils::TESMOR_MV4_RGBA);
    QVERIFY(tesmorRgba->setIOModeID(ColorUtils::IO_RGB));
    genericRgba->setHuelockProfileID(ColorUtils::GENERIC_RGBA);
    QVERIFY(genericRgba->setIOModeID(ColorUtils::IO_RGBA));
    tesmorRgbw->setHuelockProfileID(ColorUtils::TESMOR_MV4_RGBW);
    QVERIFY(tesmorRgbw->setIOModeID(ColorUtils::IO_RGB));
    // Selected in two batches so that the fixture whose list shows RGBA at position 2 is the last
    // one added.
    select({genericRgba, tesmorRgbw});
    select({tesmorRgba}); // the choices follow the fixture added last
    const QStringList modes = selection()->choices("I/O Mode");
    QCOMPARE(modes.size(), 3);
    QCOMPARE(cell(*selection(), "I/O Mode").data(), QVariant(QString())); // they differ

    // Position 2 names RGBA in the list on display. The generic profile has RGBA at position 0, so
    // passing the bare 2 on would have picked something else there.
    chooseInTable("I/O Mode", 2);
    QTRY_COMPARE(tesmorRgba->ioMode(), int(ColorUtils::IO_RGBA));
    QCOMPARE(genericRgba->ioMode(), int(ColorUtils::IO_RGBA));
    QCOMPARE(tesmorRgbw->ioMode(), int(ColorUtils::IO_RGB)); // RGBA is not offered there
    // Setting the modes directly at the start made no steps; this one is the edit.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(tesmorRgba->ioMode(), int(ColorUtils::IO_RGB));

}

// The same value, 0, is set twice and means Enabled the first time and Disabled the second,
// because the list on display has changed in between.
void TestFixtureSelection::hueLockIsAppliedByState()
{
    Fixture* both = addFixture(1, 0); // offers Enabled and Disabled
    Fixture* off = addFixture(1, 10); // offers Disabled only
    both->setHuelockProfileID(ColorUtils::TESMOR_MV4_RGBA);
    QVERIFY(both->setIOModeID(ColorUtils::IO_RGB));
    both->setHueLockEnabled(ColorUtils::Disabled);
    off->setHuelockProfileID(ColorUtils::SINGLE_CHANNEL);
    QVERIFY(off->setIOModeID(ColorUtils::IO_SINGLE_CHANNEL));
    off->setHueLockEnabled(ColorUtils::Disabled);
    // The fixture with both states is added last, so its list is the one on display at first.
    select({off});
    select({both});
    const QStringList states = selection()->choices("Huelock");
    QCOMPARE(states, QStringList({"Enabled", "Disabled"}));
    QCOMPARE(cell(*selection(), "Huelock").data(), QVariant("Disabled"));

    // Choice 0 is Enabled here. The second fixture does not offer that state and keeps Disabled,
    // and the edit still succeeds.
    QVERIFY(selection()->setData(cell(*selection(), "Huelock"), 0, Qt::EditRole));
    QCOMPARE(both->huelockEnabled(), int(ColorUtils::Enabled));
    QCOMPARE(off->huelockEnabled(), int(ColorUtils::Disabled));
    // After a change the choices follow the first selected fixture.
    QCOMPARE(selection()->choices("Huelock"), QStringList({"Disabled"}));
    // Choice 0 now names Disabled, so the fixture that was just enabled is switched off again.
    // Each edit is a step, which makes two.
    QVERIFY(selection()->setData(cell(*selection(), "Huelock"), 0, Qt::EditRole));
    QCOMPARE(both->huelockEnabled(), int(ColorUtils::Disabled));
    QCOMPARE(off->huelockEnabled(), int(ColorUtils::Disabled));
    QCOMPARE(UndoManager::Instance()->undoCount(), 2);
}

// The selection order is 100, 1, 40 and the document's order is 1, 40, 100: fixtures are sorted by
// address, whatever the order of clicking.
void TestFixtureSelection::copyOrdersByLowestAddress()
{
    Fixture* hundred = addFixture(2, 100);
    Fixture* one = addFixture(3, 1);
    Fixture* forty = addFixture(1, 40);
    select({hundred, one, forty});
    // Goes through the manager, as the Edit menu does, so it also shows that the fixture selection
    // is the one the manager knows.
    SelectionManager::Instance()->handleCopy();
    const QDomDocument doc = clipboardDocument();
    QCOMPARE(doc.doctype().name(), QStringLiteral("CopiedFixtures"));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("CopiedFixtures"));
    QCOMPARE(root.attribute("fileVersion"), QStringLiteral("0.96"));
    QStringList uids;
    for (QDomElement e = root.firstChildElement("Fixture"); !e.isNull(); e = e.nextSiblingElement("Fixture"))
        uids.append(e.attribute("uid"));
    QCOMPARE(uids, QStringList({one->uid(), forty->uid(), hundred->uid()}));

    // Nothing selected: the clipboard keeps what it had.
    select({hundred, one, forty}, false);
    // Emptied first, so that an untouched clipboard can be told from one holding the earlier copy.
    QGuiApplication::clipboard()->clear();
    selection()->handleCopy();
    QVERIFY(clipboardDocument().isNull());
}

void TestFixtureSelection::dmxPageCopiesTheCurrentPortOnly()
{
    const QList<PowerSupplyPort*> ports = Fixture::projectSupplyPorts();
    QVERIFY(ports.size() >= 2);
    // Both start at address 0, which is possible because they end up on different ports; the
    // address thus cannot tell them apart, only the port can.
    Fixture* first = addPatched(1, 0);
    Fixture* second = addPatched(1, 0);
    QVERIFY(second->createSetFixturePortAssociationCommand(nullptr, 2)->execute());
    // Without two different ports, copying a single fixture would prove nothing.
    QVERIFY(first->portName() != second->portName());
    select({first, second});

    // With the address page active, a copy is limited to the port whose tab is in front, although
    // both fixtures stay selected.
    m_map->setActiveLayer(AddressLayerType);
    QTabBar* tabs = m_map->addressLayer()->widget()->portTabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        // The tab is found by the port's name, so the test does not depend on the order of the
        // tabs.
        if (tabs->tabText(i) == second->portName())
            tabs->setCurrentIndex(i);
    }
    QCOMPARE(m_map->fixtureLayer()->activeAddressLayerPort(), second->portName());
    selection()->handleCopy();
    const QDomElement root = clipboardDocument().documentElement();
    QCOMPARE(root.elementsByTagName("Fixture").size(), 1);
    QCOMPARE(root.firstChildElement("Fixture").attribute("uid"), second->uid());
}

// Versions are compared as text, character by character. "0.100" is accepted because its 1 sorts
// before the 9 of "0.96", and "0.9" because it is the beginning of "0.96"; "0.97" and "1.0" sort
// after it and are refused. A document without a version is accepted.
void TestFixtureSelection::pasteChecksTheDocument_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("version"); // null: no version attribute
    QTest::addColumn<QByteArray>("text"); // not empty: the whole clipboard text
    QTest::addColumn<QString>("message"); // empty: pasted
    const QString fixtures = QStringLiteral("CopiedFixtures");
    QTest::newRow("0.9") << fixtures << "0.9" << QByteArray() << QString();
    QTest::newRow("0.96") << fixtures << "0.96" << QByteArray() << QString();
    QTest::newRow("0.100 sorts before 0.96") << fixtures << "0.100" << QByteArray() << QString();
    QTest::newRow("no version") << fixtures << QString() << QByteArray() << QString();
    QTest::newRow("0.97") << fixtures << "0.97" << QByteArray()
                          << "Error pasting fixtures: pasted fixtures have version \"0.97\" expected 0.96";
    QTest::newRow("1.0") << fixtures << "1.0" << QByteArray()
                         << "Error pasting fixtures: pasted fixtures have version \"1.0\" expected 0.96";
    // The two spaces in this message belong to it; the test compares the text exactly.
    QTest::newRow("groups") << "CopiedGroups" << "0.96" << QByteArray()
                            << "Error pasting fixtures:  unknown root tag name: \"CopiedGroups\"";
    // Only the beginning is given, since the parser's own words follow it.
    QTest::newRow("not XML") << fixtures << "0.96" << QByteArray("plain text, <no markup")
                             << "Error pasting fixtures: \"";
}

void TestFixtureSelection::pasteChecksTheDocument()
{
    QFETCH(QString, root);
    QFETCH(QString, version);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    Fixture* original = addFixture(1, 0);
    select({original});
    selection()->handleCopy();
    // Starts from a real copy and changes just the root name and the version, so that a refusal
    // can have no other cause.
    QDomDocument doc = clipboardDocument();
    QDomElement element = doc.documentElement();
    element.setTagName(root);
    // Null and empty differ here: only a null version removes the attribute.
    if (version.isNull())
        element.removeAttribute("fileVersion");
    else
        element.setAttribute("fileVersion", version);
    auto* data = new QMimeData;
    data->setData(kMime, text.isEmpty() ? doc.toByteArray(1) : text);
    // The data object is handed over and not deleted here.
    SelectionManager::Instance()->setClipboardData(data);
    const int steps = UndoManager::Instance()->undoCount();

    MessageCatcher catcher;
    selection()->handlePaste();
    const bool pasted = message.isEmpty();
    QCOMPARE(m_map->fixtureLayer()->fixtures().size(), pasted ? 2 : 1);
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + (pasted ? 1 : 0));
    // A paste selects the new fixture in place of the original. A refused one leaves the selection
    // as it was.
    QCOMPARE(original->active(), !pasted);
    if (!pasted) {
        // Exactly one message: a refused paste reports its reason once and stops there.
        QCOMPARE(catcher.messages().size(), 1);
        QVERIFY2(catcher.messages().first().startsWith(message), qPrintable(catcher.messages().first()));
    }
}

void TestFixtureSelection::pasteIsOneStepAndSelectsThePasted()
{
    Fixture* a = addFixture(1, 0);
    Fixture* b = addFixture(1, 10);
    Fixture* c = addFixture(1, 20);
    select({a, b});
    selection()->handleCopy();
    select({a, b}, false);
    // Another fixture is selected before pasting, so the test can see it lose its place to the
    // pasted ones.
    select({c});
    const int steps = UndoManager::Instance()->undoCount();
    SelectionManager::Instance()->handlePaste();
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Paste Fixtures"));
    // Three fixtures were on the map and two were copied.
    QCOMPARE(m_map->fixtureLayer()->fixtures().size(), 5);
    // Exactly the pasted fixtures are selected, at once.
    const QList<Fixture*> now = selection()->fixtures();
    QCOMPARE(now.size(), 2);
    QVERIFY(!now.contains(c) && !c->active());
    QCOMPARE(m_table->model(), selection());

    UndoManager::Instance()->undo();
    QCOMPARE(m_map->fixtureLayer()->fixtures().size(), 3);
    // Undo takes away the pasted fixtures and also selects the fixture that was selected before
    // the paste.
    QVERIFY(c->active());
}

void TestFixtureSelection::pasteDuringAMarqueeDoesNothing()
{
    Fixture* a = addFixture(1, 0);
    select({a});
    selection()->handleCopy();
    // While a marquee is open, the selection is still being made, so a paste that replaces it is
    // ignored, without a step, though the clipboard holds a valid copy.
    m_map->fixtureLayer()->beginMarquee(5, 5);
    selection()->handlePaste();
    m_map->fixtureLayer()->endMarquee();
    QCOMPARE(m_map->fixtureLayer()->fixtures().size(), 1);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestFixtureSelection::addedPortExtendsThePortChoices()
{
    const QStringList before = selection()->choices("Port");
    QCOMPARE(before.first(), QStringLiteral("Not Associated"));
    QSignalSpy ports(m_map->fixtureLayer(), &FixtureLayer::portListChanged);
    ControllerModel::Instance()->addPortToFakeController();
    // Asked again after the port was added: the list follows the controllers, and new ports go to
    // the end, so positions known before still name the same ports.
    const QStringList after = selection()->choices("Port");
    QVERIFY(after.size() > before.size());
    QCOMPARE(after.mid(0, before.size()), before);
    QVERIFY(ports.count() >= 1);
    // The signal lists the ports alone, which is the choice list without its first entry, "Not
    // Associated". The signal may come more than once, so only the last one is compared.
    QCOMPARE(ports.last().at(0).toStringList(), after.mid(1));
    QCOMPARE(ports.last().at(1).toBool(), true);
}

// Two things are kept apart: which model the property table shows, and which selection the Edit
// menu works on. An empty fixture selection leaves the table on its default model but still takes
// over the menu.
void TestFixtureSelection::activationShowsTheSelectionAndTakesTheEditMenu()
{
    FixtureLayer* layer = m_map->fixtureLayer();
    m_map->setActiveLayer(GroupLayerType);
    PropertyTable::Instance()->showDefaultModel();
    layer->useFixtureLayerSelectionModel();
    QVERIFY(PropertyTable::Instance()->showingDefaultModel());
    QCOMPARE(SelectionManager::Instance()->selection(), static_cast<IClipboardSelection*>(selection()));

    Fixture* a = addFixture(1, 0);
    select({a});
    // Sends the table away from the selection, so that the page change below has something to
    // bring back.
    PropertyTable::Instance()->showDefaultModel();
    // The DMX map page's activation shows the fixture selection.
    m_map->setActiveLayer(AddressLayerType);
    QCOMPARE(m_table->model(), selection());
    QCOMPARE(m_table->itemDelegate(), selection()->itemDelegate());
    m_map->setActiveLayer(FixtureLayerType);
    QCOMPARE(m_table->model(), selection());
    QCOMPARE(SelectionManager::Instance()->selection(), static_cast<IClipboardSelection*>(selection()));

    // A cleared layer's new selection takes the old one's place.
    layer->clear();
    // The accessor returns the new selection here; a pointer taken before the clear would be the
    // old one.
    QCOMPARE(SelectionManager::Instance()->selection(), static_cast<IClipboardSelection*>(selection()));
    QVERIFY(!SelectionManager::Instance()->selection()->hasItems());
}

// Many fixtures selected or deselected at once: the table learns of the
// batch once, and shows the merged values of all of them.
void TestFixtureSelection::batchChangesTheRowsOnce()
{
    QAbstractItemModelTester tester(selection(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<Fixture*> all;
    // Node counts run 1, 2, 3 and repeat, which gives ten fixtures of each size, and the names
    // alternate between F0 and F1. Addresses are 3 apart.
    for (int i = 0; i < 30; ++i)
        all.append(addFixture(1 + i % 3, 3 * i, QStringLiteral("F%1").arg(i % 2)));
    QSignalSpy changed(selection(), &FixtureSelection::selectionChanged);
    select(all);
    // Thirty fixtures, one signal: the table is not rebuilt for each of them.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(selection()->fixtures(), all); // in the order they were selected
    QCOMPARE(m_table->model(), selection());
    const QStringList names = rowNames(*selection());
    QCOMPARE(names.mid(names.indexOf("Node 1 DMX")), QStringList({"Node 1 DMX", "Node 2 DMX", "Node 3 DMX"}));
    QCOMPARE(cell(*selection(), "Name").data(), QVariant(QString())); // mixed
    QCOMPARE(cell(*selection(), "Width").data(), QVariant(all.first()->width()));

    // Out and back in within one batch: once in the list, at its end; the
    // three-node fixtures gone, their node row goes.
    changed.clear();
    QList<Fixture*> threes;
    for (Fixture* f : std::as_const(all)) {
        if (f->nodeCount() == 3) {
            threes.append(f);
            f->setActive(false);
        }
    }
    // Off and on again before the batch is handed over. The fixture is not in the list twice, nor
    // does it keep its old place; it counts as the latest one selected.
    all.first()->setActive(false);
    all.first()->setActive(true);
    m_map->fixtureLayer()->handleFixtureActivated_DPC();
    QCOMPARE(changed.count(), 1);
    QList<Fixture*> expected = all;
    for (Fixture* f : std::as_const(threes))
        expected.removeOne(f);
    // The first fixture has one node, so it is not among those removed and is still at position 0
    // to be moved to the end.
    expected.move(0, expected.size() - 1);
    QCOMPARE(selection()->fixtures(), expected);
    QCOMPARE(selection()->count(), expected.size());
    QVERIFY(!selection()->contains(threes.first()));
    QVERIFY(!rowNames(*selection()).contains("Node 3 DMX"));

    // Some of these were deselected before; deselecting them again does no harm, and with no
    // fixture left the table returns to its default model.
    select(all, false);
    QCOMPARE(selection()->count(), 0);
    QVERIFY(PropertyTable::Instance()->showingDefaultModel());
}

// The merged values are worked out once, and worked out again whenever a
// selected fixture changes.
void TestFixtureSelection::mergedValuesFollowTheFixtures()
{
    Fixture* a = addFixture(2, 0, "Bar");
    Fixture* b = addFixture(1, 10, "Bar");
    select({a, b});
    QCOMPARE(cell(*selection(), "Name").data(), QVariant("Bar"));
    // The one-node fixture has no second node, so it has no say in this row and the cell is not
    // mixed.
    QCOMPARE(cell(*selection(), "Node 2 DMX").data(), QVariant(a->editableNodeFixtureAddress(1)));

    // Changed on the fixture itself, not through the model: the merged value kept from the last
    // reading must be dropped all the same.
    b->setName(QStringLiteral("Baz"));
    QCOMPARE(cell(*selection(), "Name").data(), QVariant(QString()));
    b->setName(QStringLiteral("Bar"));
    QCOMPARE(cell(*selection(), "Name").data(), QVariant("Bar"));

    // An edit through the table, then its undo.
    QVERIFY(selection()->setData(cell(*selection(), "Node 2 DMX"), 40, Qt::EditRole));
    QCOMPARE(cell(*selection(), "Node 2 DMX").data(), QVariant(40));
    UndoManager::Instance()->undo();
    QCOMPARE(cell(*selection(), "Node 2 DMX").data(), QVariant(a->editableNodeFixtureAddress(1)));

    // One fixture leaves: the cells show the other's values.
    select({b}, false);
    QCOMPARE(cell(*selection(), "Node 1 DMX").data(), QVariant(a->editableNodeFixtureAddress(0)));
    QCOMPARE(rowNames(*selection()).count("Node 2 DMX"), 1);
}

// As the Q_OBJECT class is declared in this source file, its moc output is included at the end.
LP_TEST_MAIN(TestFixtureSelection)
#include "tst_fixtureselection.moc"
