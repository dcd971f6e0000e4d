/*
 * Drives a fixture's undoable commands through execute, undo and redo, and checks both the value
 * they set and the addresses the fixture takes on the project ports. A test builds its own
 * FixtureTestBed, gets a command from a factory on the fixture or port, and runs it. Recorded
 * commands are then stepped through the shared UndoManager. Placement snapshots taken before and
 * after show whether a step restored the layout exactly. Refused commands are checked for leaving
 * values and the undo count alone, and for the warning recorded by ScriptedPrompts.
 */
#include "support/fixturetestbed.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include "controllers/powersupplyport.h"
#include "project/fixture.h"
#include "project/node.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/iomodefactory.h"

#include <QPointer>

namespace {
UndoManager* um()
{
    return UndoManager::Instance();
}

// What a command may change about where the bytes go: every node's port and
// address, and the bitmap of every project port.
struct Placement
{
    // Port UID and address in node order. Addresses count from 0 here, while the node address
    // command takes them from 1.
    QList<QPair<QString, int>> nodes;
    // In the order of FixtureTestBed::ports(), so bitmaps.at(1) belongs to ports().at(1).
    QList<QList<bool>> bitmaps;
    bool operator==(const Placement& o) const { return nodes == o.nodes && bitmaps == o.bitmaps; }
};

// Reads the bitmap of each port and not just the fixture's own, so bits left set on a port the
// fixture has moved away from also make two snapshots differ.
Placement placement(const Fixture* f)
{
    Placement p;
    for (int i = 0; i < f->nodeCount(); ++i)
        p.nodes.append({f->node(i)->portUid(), f->node(i)->address()});
    for (const PowerSupplyPort* port : FixtureTestBed::ports())
        p.bitmaps.append(port->addressBitmap());
    return p;
}

QList<int> addresses(const Fixture* f)
{
    QList<int> list;
    for (int i = 0; i < f->nodeCount(); ++i)
        list.append(f->nodeAddress(i));
    return list;
}

// Expected addresses of nodes packed without gaps: consecutive(100, 6, 3) gives 100, 106, 112.
QList<int> consecutive(int start, int bytes, int count)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list.append(start + i * bytes);
    return list;
}

// Runs execute, undo and redo, checking the placement after each.
void cycle(Command* command, Fixture* f, const Placement& before, const Placement& after)
{
    // The command has to end up on top of the undo stack, because undo() and redo() act on the
    // stack and not on this pointer. The helper leaves the command in its redone state, which
    // callers build on.
    QVERIFY(command->execute());
    QVERIFY(placement(f) == after);
    um()->undo();
    QVERIFY(placement(f) == before);
    um()->redo();
    QVERIFY(placement(f) == after);
}
} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, and Qt Test runs init()
// before each row.
class TestFixtureCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void valueCommands_data();
    void valueCommands();
    void nameFactoryRefusesBlankNames();
    void nodeAddressThroughThePort();
    void nodeTypeAndBitsPerChannel_data();
    void nodeTypeAndBitsPerChannel();
    void nodeTypeRefusalWarns_data();
    void nodeTypeRefusalWarns();
    void portUidCommand();
    void removeFixtureFromPort();
    void ioModeCommand();
    void ioModeRefusalWarns();
    void hueLockStateCommand();
    void huelockProfileCommand();
    void huelockProfileAlreadyInDefaultMode();
    void portAssociation();
};

void TestFixtureCommands::init()
{
    // The manager is a singleton shared by all tests. Clearing it lets them compare undoCount()
    // with absolute numbers such as 0 or 1.
    um()->clear();
}

void TestFixtureCommands::valueCommands_data()
{
    // Selects the case in the switch of valueCommands(), so the numbers here and there have to
    // stay in step.
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("modifies");
    // The two selection rows expect modifiesDocument() to be false: they can be undone, but do not
    // count as a change to the document.
    QTest::newRow("select") << 0 << "Select Fixture" << false;
    QTest::newRow("deselect") << 1 << "Deselect Fixture" << false;
    QTest::newRow("location") << 2 << "Move Fixture" << true;
    QTest::newRow("x") << 3 << "Move Fixture" << true;
    QTest::newRow("y") << 4 << "Move Fixture" << true;
    QTest::newRow("width") << 5 << "Resize Fixture" << true;
    QTest::newRow("height") << 6 << "Resize Fixture" << true;
    QTest::newRow("rotation") << 7 << "Set Fixture Angle" << true;
    QTest::newRow("name") << 8 << "Rename Fixture" << true;
    QTest::newRow("color") << 9 << "Change Fixture Color" << true;
    QTest::newRow("curve") << 10 << "Set Curve" << true;
    QTest::newRow("on-board curve") << 11 << "Set On-Fixture Curve" << true;
}

void TestFixtureCommands::valueCommands()
{
    QFETCH(int, which);
    QFETCH(QString, text);
    QFETCH(bool, modifies);
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(3, 0, 40);
    // Patched to a port so the snapshots contain set bits. On an unpatched fixture the placement
    // checks below would prove less.
    f->setPortUid(bed.ports().at(0)->uid());
    // Starts from the opposite of what is wanted: active for the deselect row (1), inactive for
    // the select row (0).
    f->setActive(which == 1);
    // Differs from the targets used below (70/80, 55 and 65), so the move commands have something
    // to change.
    f->setLocation(20, 30);

    // Each row: the command, and a reading of the value it changes.
    Command* command = nullptr;
    std::function<QVariant()> read;
    QVariant wanted;
    switch (which) {
    case 0:
    case 1:
        command = f->createSetFixtureActiveCommand(nullptr, which == 0);
        read = [f] { return QVariant(f->active()); };
        // True for the select row and false for the deselect row, matching the flag handed to the
        // factory above.
        wanted = which == 0;
        break;
    case 2:
        command = f->createSetFixtureLocationCommand(nullptr, 70, 80);
        read = [f] { return QVariant(QPointF(f->x(), f->y())); };
        wanted = QPointF(70, 80);
        break;
    case 3:
        command = f->createSetFixtureXCommand(nullptr, 55);
        read = [f] { return QVariant(f->x()); };
        wanted = 55.0;
        break;
    case 4:
        command = f->createSetFixtureYCommand(nullptr, 65);
        read = [f] { return QVariant(f->y()); };
        wanted = 65.0;
        break;
    case 5:
        command = f->createSetFixtureWidthCommand(nullptr, 90);
        read = [f] { return QVariant(f->width()); };
        wanted = 90.0;
        break;
    case 6:
        command = f->createSetFixtureHeightCommand(nullptr, 15);
        read = [f] { return QVariant(f->height()); };
        wanted = 15.0;
        break;
    case 7:
        command = f->createSetFixtureRotationCommand(nullptr, 45);
        read = [f] { return QVariant(f->rotation()); };
        wanted = 45.0;
        break;
    case 8:
        command = f->createSetFixtureNameCommand(nullptr, "Stage left");
        read = [f] { return QVariant(f->name()); };
        wanted = QString("Stage left");
        break;
    case 9:
        command = f->createSetFixtureColorCommand(nullptr, QColor(Qt::magenta));
        read = [f] { return QVariant(f->color()); };
        wanted = QColor(Qt::magenta);
        break;
    case 10:
        command = f->createSetFixtureCurveTypeCommand(nullptr, 2);
        read = [f] { return QVariant(f->curveType()); };
        wanted = 2;
        break;
    case 11:
        command = f->createSetFixtureOnBoardCurveTypeCommand(nullptr, 0);
        read = [f] { return QVariant(f->onBoardCurveType()); };
        wanted = 0;
        break;
    }
    const QVariant old = read();
    // Guards the test itself. If the fixture already had the wanted value, a command that does
    // nothing would pass the checks that follow.
    QVERIFY(old != wanted);
    const Placement before = placement(f);
    QVERIFY(command->execute());
    QCOMPARE(read(), wanted);
    QCOMPARE(command->description(), text);
    QCOMPARE(command->modifiesDocument(), modifies);
    // One user action has to give one undo entry, otherwise the single undo() below would not
    // bring the old value back.
    QCOMPARE(um()->undoCount(), 1);
    // None of these commands may touch addresses or port bitmaps. This is checked again after the
    // undo and the redo.
    QVERIFY(placement(f) == before);
    um()->undo();
    QCOMPARE(read(), old);
    QVERIFY(placement(f) == before);
    um()->redo();
    QCOMPARE(read(), wanted);
    QVERIFY(placement(f) == before);
}

void TestFixtureCommands::nameFactoryRefusesBlankNames()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 0, 0);
    // For a name that is empty or only spaces the factory returns null instead of a command, so a
    // caller has to test the pointer before executing it.
    QVERIFY(!f->createSetFixtureNameCommand(nullptr, ""));
    QVERIFY(!f->createSetFixtureNameCommand(nullptr, "   "));
    // The blank check does not trim what is stored: the spaces around a real name are kept.
    Command* command = f->createSetFixtureNameCommand(nullptr, "  Wash  ");
    QVERIFY(command->execute());
    QCOMPARE(f->name(), QString("  Wash  "));
}

void TestFixtureCommands::nodeAddressThroughThePort()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(2, 0, 10);
    PowerSupplyPort* port = bed.ports().at(0);
    f->setPortUid(port->uid());
    const Placement before = placement(f);
    // The command counts addresses from 1, so 201 is stored as 200. Node 0 stays at 10, and node 1
    // leaves 13 for 200.
    Command* command = f->createSetNodeAddressCommand(nullptr, 1, 201);
    QVERIFY(command);
    // The expected placement is built by a lambda that is called on the spot. It copies the old
    // snapshot and replaces only node 1's address and the first port's bitmap, so any other change
    // fails the comparison.
    cycle(command, f, before, [&] {
        Placement p = before;
        p.nodes[1].second = 200;
        // One flag for each of the 512 slots of a DMX universe. The length matters too, since
        // lists of different sizes compare unequal.
        QList<bool> bitmap(512, false);
        // A node of type 0 takes three bytes: 10 to 12 for node 0 and 200 to 202 for node 1.
        for (int a : {10, 11, 12, 200, 201, 202})
            bitmap[a] = true;
        p.bitmaps[0] = bitmap;
        return p;
    }());
    QCOMPARE(command->description(), QString("Set DMX Address"));
    QCOMPARE(um()->undoCount(), 1);

    // The address the node has already: success, no entry.
    Command* same = f->createSetNodeAddressCommand(nullptr, 0, 11);
    // 11 counted from 1 is the stored address 10, which node 0 has kept throughout.
    QVERIFY(same->execute());
    QCOMPARE(um()->undoCount(), 1);
    // The command was not put on the undo stack, so the test still owns it.
    delete same;
}

void TestFixtureCommands::nodeTypeAndBitsPerChannel_data()
{
    // Chooses between two ways to the same result: naming node type 1 directly, or asking for
    // bits-per-channel index 1, which also leads to node type 1.
    QTest::addColumn<bool>("bits");
    QTest::newRow("node type") << false;
    QTest::newRow("bits per channel") << true;
}

void TestFixtureCommands::nodeTypeAndBitsPerChannel()
{
    QFETCH(bool, bits);
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(3, 0, 100);
    // The second port, so the bitmap to look at below is the one at index 1.
    PowerSupplyPort* port = bed.ports().at(1);
    f->setPortUid(port->uid());
    // Spread the nodes out, so a layout change moves them.
    f->node(1)->setAddress(150);
    f->node(2)->setAddress(300);
    // The addresses were set on the nodes themselves, so the port is told about it before its
    // bitmap goes into the snapshot.
    port->handleNodesMoved();
    const Placement before = placement(f);

    Command* command = bits ? f->createSetFixtureBPCCommand(nullptr, 1) : f->createSetFixtureNodeTypeCommand(nullptr, 1);
    QVERIFY(command->execute());
    QCOMPARE(f->nodeType(), 1);
    // The nodes stood at 100, 150 and 300. The new type packs them again from the first node's
    // address, with 6 bytes each: 100, 106, 112.
    QCOMPARE(addresses(f), consecutive(100, 6, 3));
    const Placement after = placement(f);
    // Three nodes of 6 bytes make 18 used slots, with none left over from the old positions.
    QCOMPARE(after.bitmaps.at(1).count(true), 18);
    QCOMPARE(command->description(), bits ? QString("Set Bits Per Channel") : QString("Set Node Type"));
    um()->undo();
    QCOMPARE(f->nodeType(), 0);
    QVERIFY(placement(f) == before); // every editable node back where it was
    um()->redo();
    QVERIFY(placement(f) == after);

    // The type the fixture has: success, no entry.
    const int entries = um()->undoCount();
    Command* same = bits ? f->createSetFixtureBPCCommand(nullptr, 1) : f->createSetFixtureNodeTypeCommand(nullptr, 1);
    // Asking for the type already in use counts as success but must not add an undo step that
    // would do nothing.
    QVERIFY(same->execute());
    QCOMPARE(um()->undoCount(), entries);
    delete same;
    if (bits) {
        Command* none = f->createSetFixtureBPCCommand(nullptr, 2); // three bytes a channel: no profile
        // A bits-per-channel index without a matching profile is a failure, unlike the request for
        // the current type above.
        QVERIFY(!none->execute());
        delete none;
    }
}

void TestFixtureCommands::nodeTypeRefusalWarns_data()
{
    QTest::addColumn<bool>("bits");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // Both rows describe the same refusal. Only the factory and the wording of the warning differ.
    QTest::newRow("node type") << false << "Set Node Type Error"
                               << "The specified node type could not be set because the fixture would not be able to "
                                  "fit inside its DMX universe.";
    QTest::newRow("bits") << true << "Set Bits Per Channel Error"
                          << "The specified bits per channel could not be set because the fixture would not be able "
                             "to fit inside its DMX universe.";
}

void TestFixtureCommands::nodeTypeRefusalWarns()
{
    QFETCH(bool, bits);
    QFETCH(QString, title);
    QFETCH(QString, text);
    FixtureTestBed bed;
    // Stands in for the message boxes and records them. It has to exist before execute(), which
    // raises the warning.
    ScriptedPrompts prompts;
    // Ten nodes of 3 bytes use 480 to 509 and fit. With 6 bytes each they would reach 539, past
    // the last slot, 511.
    Fixture* f = bed.makeFixture(10, 0, 480);
    const QList<int> before = addresses(f);
    Command* command = bits ? f->createSetFixtureBPCCommand(nullptr, 1) : f->createSetFixtureNodeTypeCommand(nullptr, 1);
    QVERIFY(!command->execute());
    QCOMPARE(prompts.calls.size(), 1);
    QCOMPARE(prompts.lastCall().request.title, title);
    QCOMPARE(prompts.lastCall().request.text, text);
    QCOMPARE(prompts.lastCall().request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A refusal is all or nothing: type, addresses and undo stack are as they were before the
    // attempt.
    QCOMPARE(f->nodeType(), 0);
    QCOMPARE(addresses(f), before);
    QCOMPARE(um()->undoCount(), 0);
    delete command;
}

void TestFixtureCommands::portUidCommand()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(2, 0, 30);
    PowerSupplyPort* port = bed.ports().at(1);
    // Taken while the fixture has no port yet, so undo has to take it off the port again and not
    // just move it.
    const Placement before = placement(f);
    Command* command = f->createSetFixturePortUidCommand(nullptr, port->uid());
    QVERIFY(command->execute());
    QCOMPARE(command->description(), QString("Change Fixture Port UID"));
    const Placement after = placement(f);
    // Only the port changes. Node 1 keeps address 33, three bytes after node 0 at 30.
    QCOMPARE(after.nodes.at(1), qMakePair(port->uid(), 33));
    // Two nodes of 3 bytes occupy 30 to 35 on the new port.
    QCOMPARE(after.bitmaps.at(1).count(true), 6);
    um()->undo();
    QVERIFY(placement(f) == before);
    um()->redo();
    QVERIFY(placement(f) == after);
}

void TestFixtureCommands::removeFixtureFromPort()
{
    FixtureTestBed bed;
    PowerSupplyPort* port = bed.ports().at(0);
    // A second fixture on the same port, using slots 0 to 8. It shows that removing the other one
    // leaves its neighbour's 9 bits alone.
    Fixture* other = bed.makeFixture(3, 0, 0);
    other->setPortUid(port->uid());
    Fixture* f = bed.makeFixture(2, 0, 100);
    f->setPortUid(port->uid());
    // Setting the port directly keeps the addresses given to makeFixture().
    QCOMPARE(addresses(f), QList<int>({100, 103}));

    Command* command = port->createRemoveFixtureCommand(nullptr, f);
    QCOMPARE(command->description(), QString("Remove Fixture from Power Supply Port"));
    QVERIFY(command->execute());
    const Placement removed = placement(f);
    // Nodes taken off a port have an empty port UID.
    QCOMPARE(removed.nodes.at(0).first, QString());
    QCOMPARE(removed.bitmaps.at(0).count(true), 9);
    QCOMPARE(port->listFixtures(), QList<Fixture*>({other}));

    // Undo places the fixture again at the port's first free run.
    const int base = port->baseAddressForNewFixture(*f);
    // The base is asked for while the fixture is off the port. After the undo its own slots would
    // be taken and the answer could differ.
    QVERIFY(base >= 0);
    um()->undo();
    // Undo does not promise the old addresses 100 and 103, so the expectation is built from base,
    // with 3 bytes for each node.
    QCOMPARE(addresses(f), consecutive(base, 3, 2));
    QCOMPARE(f->node(0)->portUid(), port->uid());
    // 9 bits of the neighbour plus 6 of the fixture that came back.
    QCOMPARE(port->addressBitmap().count(true), 15);
    QCOMPARE(port->listFixtures().size(), 2);
    um()->redo();
    QVERIFY(placement(f).nodes.at(1).first.isEmpty());
    QCOMPARE(port->addressBitmap().count(true), 9);
}

void TestFixtureCommands::ioModeCommand()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(3, 0, 200);
    f->setHuelockProfileID(ColorUtils::TESMOR_MV4_RGBA); // modes 0, 5, 1
    f->setIOModeID(ColorUtils::IO_RGB);
    f->setHueLockEnabled(1);
    f->setPortUid(bed.ports().at(0)->uid());
    const Placement before = placement(f);

    // The factory takes a position in the profile's list of modes and not a mode ID, so the ID is
    // turned into an index first.
    const auto modes = ColorUtils::ioModesForHuelockProfileID(f->huelockProfileID());
    Command* command = f->createSetFixtureIOModeIDCommand(nullptr, int(modes.indexOf(ColorUtils::IO_RGBA)));
    QVERIFY(command->execute());
    QCOMPARE(command->description(), QString("Set Input / Output Mode"));
    QCOMPARE(f->ioMode(), int(ColorUtils::IO_RGBA));
    // The node type follows the I/O mode: type 0 with 3 bytes a node for IO_RGB, type 10 with 4
    // bytes for IO_RGBA. The addresses therefore go from 200, 203, 206 to 200, 204, 208.
    QCOMPARE(f->nodeType(), 10);
    QCOMPARE(addresses(f), consecutive(200, 4, 3));
    const Placement after = placement(f);
    um()->undo();
    QCOMPARE(f->ioMode(), int(ColorUtils::IO_RGB));
    QCOMPARE(f->nodeType(), 0);
    QVERIFY(placement(f) == before); // laid out again from the first node's address
    um()->redo();
    QVERIFY(placement(f) == after);

    // Undo lays the nodes out from the first node's address, also where they
    // were spread before.
    f->node(2)->setAddress(400);
    // As in nodeTypeAndBitsPerChannel(), the port is told after a node's address was set directly.
    bed.ports().at(0)->handleNodesMoved();
    Command* back = f->createSetFixtureIOModeIDCommand(nullptr, -1); // the first mode of the list
    QVERIFY(back->execute());
    QCOMPARE(f->ioMode(), int(modes.first()));
    um()->undo();
    QCOMPARE(f->ioMode(), int(ColorUtils::IO_RGBA));
    // Node 2 comes back at 208 and not at 400. The node type command, in contrast, puts spread
    // nodes back exactly.
    QCOMPARE(addresses(f), consecutive(200, 4, 3));
}

void TestFixtureCommands::ioModeRefusalWarns()
{
    FixtureTestBed bed;
    ScriptedPrompts prompts;
    // Ten nodes of 3 bytes fill 482 to 511, the very end of the universe. The 4 bytes a node
    // needed for IO_RGBA would run to 521.
    Fixture* f = bed.makeFixture(10, 0, 482);
    f->setHuelockProfileID(ColorUtils::TESMOR_MV4_RGBA);
    const auto modes = ColorUtils::ioModesForHuelockProfileID(f->huelockProfileID());
    Command* command = f->createSetFixtureIOModeIDCommand(nullptr, int(modes.indexOf(ColorUtils::IO_RGBA)));
    QVERIFY(!command->execute());
    QCOMPARE(prompts.lastCall().request.title, QString("Set I/O Mode Error"));
    QCOMPARE(prompts.lastCall().request.text,
             QString("The specified I/O mode could not be set because the fixture would not be able to fit inside "
                     "its DMX universe."));
    // The mode is checked together with the node type, since a refusal must not leave one changed
    // without the other.
    QCOMPARE(f->ioMode(), int(ColorUtils::IO_RGB));
    QCOMPARE(f->nodeType(), 0);
    QCOMPARE(um()->undoCount(), 0);
    delete command;
}

void TestFixtureCommands::hueLockStateCommand()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 0, 0);
    f->setHuelockProfileID(ColorUtils::TESMOR_MV4_RGBA);
    f->setIOModeID(ColorUtils::IO_RGBA);
    const auto states = IOModeFactory::instance()->availableHueLockEnabled(ColorUtils::IO_RGBA);
    QVERIFY(states.size() >= 1);
    // A known starting value that the last undo has to bring back.
    f->setHueLockEnabled(-1);
    const Placement before = placement(f);
    Command* command = f->createSetFixtureHueLockEnabledCommand(nullptr, 0);
    // The state has no influence on addresses, so the same snapshot is expected before and after.
    cycle(command, f, before, before);
    // Index 0 given to the factory means the first entry of the available states, not the state 0.
    QCOMPARE(f->huelockEnabled(), int(states.first()));
    // cycle() ended with a redo, so one more undo is needed to see the starting value.
    um()->undo();
    QCOMPARE(f->huelockEnabled(), -1);
    QCOMPARE(command->description(), QString("Set HueLock State"));
    // states.size() is one past the last valid index and is the smallest index that must be
    // refused.
    Command* outside = f->createSetFixtureHueLockEnabledCommand(nullptr, states.size());
    QVERIFY(!outside->execute());
    delete outside;
}

void TestFixtureCommands::huelockProfileCommand()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(3, 0, 60);
    f->setHuelockProfileID(ColorUtils::GENERIC_RGB);
    f->setIOModeID(ColorUtils::IO_RGB);
    // Starts at 0, so the undo check further down has a definite state to find.
    f->setHueLockEnabled(0);
    f->setPortUid(bed.ports().at(0)->uid());
    const Placement before = placement(f);

    const auto profile = ColorUtils::TESMOR_MV4_RGBA;
    const auto defaultMode = ColorUtils::defaultIOModeIDForHuelockProfileID(profile);
    QCOMPARE(defaultMode, ColorUtils::IO_RGBA);
    Command* command = f->createSetHuelockProfileIDCommand(nullptr, int(profile));
    // One command changes the profile, switches to the profile's default I/O mode and sets the
    // HueLock state that goes with both.
    QVERIFY(command->execute());
    QCOMPARE(f->huelockProfileID(), profile);
    QCOMPARE(f->ioMode(), int(defaultMode));
    // The default mode needs 4 bytes a node, so the nodes move from 60, 63, 66 to 60, 64, 68.
    QCOMPARE(addresses(f), consecutive(60, 4, 3));
    const Placement after = placement(f);
    // The profile command has to lie above the parts it pushed. Otherwise the single undo() below
    // would take back just one part.
    QCOMPARE(um()->lastCommand(), command);
    QCOMPARE(command->description(), QString("Change Huelock Profile"));
    QVERIFY(um()->undoCount() >= 2); // the IO-mode part pushed itself as well

    um()->undo(); // the profile command replays its parts
    QCOMPARE(int(f->huelockProfileID()), int(ColorUtils::GENERIC_RGB));
    QCOMPARE(f->ioMode(), int(ColorUtils::IO_RGB));
    QCOMPARE(f->huelockEnabled(), 0);
    QVERIFY(placement(f) == before);
    um()->redo();
    QVERIFY(placement(f) == after);
    // The expected state is looked up for this profile and mode, so the test does not fix it to 0
    // or 1.
    QCOMPARE(f->huelockEnabled(), ColorUtils::defaultHueLockEnabled(profile, defaultMode) ? 1 : 0);
}

void TestFixtureCommands::huelockProfileAlreadyInDefaultMode()
{
    FixtureTestBed bed;
    // Node type 10 is the one that belongs to IO_RGBA, so the fixture already matches the
    // profile's default mode.
    Fixture* f = bed.makeFixture(1, 10, 0);
    const auto profile = ColorUtils::TESMOR_MV4_RGBA;
    f->setIOModeID(ColorUtils::IO_RGBA);
    f->setHueLockEnabled(1);
    Command* command = f->createSetHuelockProfileIDCommand(nullptr, int(profile));
    QVERIFY(command->execute());
    // With the mode already right there is no I/O mode part to push. Compare
    // huelockProfileCommand(), where the count is at least 2.
    QCOMPARE(um()->undoCount(), 1);
}

void TestFixtureCommands::portAssociation()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(2, 0, 12);
    const QList<PowerSupplyPort*> ports = bed.ports();
    const Placement unpatched = placement(f);

    // Port numbers count from 1, with 0 for no port, so 2 means ports.at(1).
    Command* second = f->createSetFixturePortAssociationCommand(nullptr, 2);
    QVERIFY(second->execute());
    QCOMPARE(second->description(), QString("Set Port Association"));
    QCOMPARE(f->portUid(), ports.at(1)->uid());
    const Placement patched = placement(f);
    // Two nodes of 3 bytes, at 12 to 17.
    QCOMPARE(patched.bitmaps.at(1).count(true), 6);
    um()->undo();
    QVERIFY(placement(f) == unpatched);
    um()->redo();
    QVERIFY(placement(f) == patched);

    // The port it has already: success, no entry.
    const int entries = um()->undoCount();
    Command* same = f->createSetFixturePortAssociationCommand(nullptr, 2);
    QVERIFY(same->execute());
    QCOMPARE(um()->undoCount(), entries);
    delete same;

    // Past the last port: nothing changes, the entry is still recorded.
    Command* past = f->createSetFixturePortAssociationCommand(nullptr, 9);
    QVERIFY(past->execute());
    // Unlike the request for the current port, this one adds an entry even though the placement
    // stays the same.
    QCOMPARE(um()->undoCount(), entries + 1);
    QVERIFY(placement(f) == patched);

    Command* none = f->createSetFixturePortAssociationCommand(nullptr, 0);
    // Number 0 takes the fixture off its port. The result equals the first snapshot, so the
    // addresses survive being patched and unpatched.
    cycle(none, f, patched, unpatched);
    // Holds because cycle() leaves the command redone.
    QCOMPARE(f->portNameIndex(), 0);
}

LP_TEST_MAIN(TestFixtureCommands)
#include "tst_fixturecommands.moc"
