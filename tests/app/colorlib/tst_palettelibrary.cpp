/*
 * Checks the palette library and the undoable commands that edit it, along with the commands that
 * add and remove favorite colours. The test slots drive singletons shared by the whole program:
 * the palette library, the undo manager, the colour library and the project. Palettes enter either
 * as project XML handed to loadDocument or through createPalette, and results are read back from
 * the library, its list model and signal spies. Commands go through run(), which confirms that
 * they landed in the undo manager, from where they are undone and redone. The palette name counter
 * outlives clearing, so the slot that checks exact numbers must stay first.
 */
#include "support/domdescribe.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include "colorlib/addcolortofavoritescommand.h"
#include "colorlib/addnewpalettecommand.h"
#include "colorlib/deletecolorfromfavoritescommand.h"
#include "colorlib/palettelibrary.h"
#include "colorlib/palettelibrarymodel.h"
#include "project/project.h"
#include "project/xmltree.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include "zqcolor/zqcolorlibrary.h"

#include <QImage>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

namespace {
PaletteLibrary* palettes()
{
    return PaletteLibrary::Instance();
}

// The file's root as the project reader reads it.
XmlElement parse(const QString& text)
{
    // Text that does not parse yields a null tree and so a default XmlElement, which leaves it to
    // the library to deal with an empty root.
    const std::shared_ptr<const XmlTree> tree = XmlTree::parse(text.toUtf8());
    return tree ? tree->documentElement() : XmlElement();
}

// The names leave a gap at 2 so that automatic numbering has something to fill and something to
// skip. The color entries cover three spellings of a reference: a bare uid, a bare hex colour, and
// a uid followed by a hex colour.
const QString kTwoPalettes = QStringLiteral(
    "<Project>"
    "<PaletteLibrary>"
    "<Palette name=\"Palette 1\" uid=\"{aaaaaaaa-0000-4000-8000-000000000001}\">"
    "<color uid=\"{c0000000-0000-4000-8000-000000000001}\"/><color uid=\"#ff0000\"/>"
    "</Palette>"
    "<Palette name=\"Palette 3\" uid=\"{aaaaaaaa-0000-4000-8000-000000000003}\">"
    "<color uid=\"{c0000000-0000-4000-8000-000000000002}#00ff00\"/>"
    "</Palette>"
    "</PaletteLibrary>"
    "</Project>");
const QString kFirst = QStringLiteral("{aaaaaaaa-0000-4000-8000-000000000001}");
const QString kThird = QStringLiteral("{aaaaaaaa-0000-4000-8000-000000000003}");

// QVERIFY returns only from the function it stands in. If loading fails here, the test is marked
// as failed but the calling slot still runs on.
void load(const QString& text)
{
    const XmlElement root = parse(text);
    QString error;
    QVERIFY(palettes()->loadDocument(root, error));
}

// Runs a command as a maker would; true when it ran and was recorded.
bool run(Command* command)
{
    // Success means exactly one more entry on the undo stack, so a command that executes without
    // being recorded also gives false.
    const int before = UndoManager::Instance()->undoCount();
    const bool ok = command->execute();
    // A command that did not execute is deleted here, so callers must not touch its pointer after
    // a false result. After a true one they go on using it, for instance to read the uid it made.
    if (!ok)
        delete command;
    return ok && UndoManager::Instance()->undoCount() == before + 1;
}
}

// Qt Test runs the slots in the order they are declared and calls init() before each of them, and
// before each data row. A new slot must therefore not go above the first one if it creates
// palettes.
class TestPaletteLibrary : public QObject
{
    Q_OBJECT
private slots:
    // First: new palette numbers count from the start of the program.
    void newNamesSkipLoadedOnesAndAreNeverReused()
    {
        load(kTwoPalettes);
        // With "Palette 1" and "Palette 3" loaded, the first new palette gets number 2. The next
        // candidate, 3, is taken, so the second one gets 4.
        const QString second = palettes()->createPalette({QStringLiteral("#111111")});
        const QString fourth = palettes()->createPalette({QStringLiteral("#222222")});
        QCOMPARE(palettes()->getName(second), QStringLiteral("Palette 2"));
        QCOMPARE(palettes()->getName(fourth), QStringLiteral("Palette 4"));
        // Loaded palettes come first in file order and new ones are appended, whatever number
        // their name carries.
        QCOMPARE(palettes()->list(), (QStringList{kFirst, kThird, second, fourth}));
        QCOMPARE(palettes()->listModel()->stringList(), palettes()->list());
        QCOMPARE(palettes()->numInstances(second), 0);

        palettes()->clear();
        QVERIFY(palettes()->list().isEmpty());
        QCOMPARE(palettes()->listModel()->rowCount(), 0);
        // All names are free again after clear(), yet the number goes on from 4 to 5. Slots
        // further down therefore compare automatic names with a stored name or a prefix, never
        // with a fixed number.
        QCOMPARE(palettes()->getName(palettes()->createPalette({})), QStringLiteral("Palette 5"));
    }

    // Only the palettes and the undo history are reset. The project's change count and the colour
    // library keep their state between slots, so tests that use them compare against a value read
    // beforehand.
    void init()
    {
        palettes()->clear();
        UndoManager::Instance()->clear();
    }

    void elementRoundTripIsIdentical()
    {
        load(kTwoPalettes);
        // The rename makes the written element differ from the loaded text, so the test also shows
        // that the current state is written and not the original input.
        palettes()->rename(kThird, QStringLiteral("Sunset"));
        QDomDocument document;
        bool ok = false;
        const QDomElement written = palettes()->createElement(document, ok);
        QVERIFY(ok);
        // createElement returns an element that is not yet in the tree. Without appending it,
        // toString() below would give a text without the library.
        document.appendChild(written);
        QCOMPARE(written.elementsByTagName("Palette").at(1).toElement().attribute("name"), QStringLiteral("Sunset"));

        // The saved text has the library element as its root, with no project element around it,
        // so this round trip relies on the loader accepting that form.
        load(document.toString());
        QDomDocument again;
        QCOMPARE(describeDomElement(palettes()->createElement(again, ok)), describeDomElement(written));
        // Comparing the two written forms would miss a loss that happens on both passes, so the
        // colours are also checked against the original fixture.
        QCOMPARE(palettes()->get(kFirst),
                 (QStringList{QStringLiteral("{c0000000-0000-4000-8000-000000000001}"), QStringLiteral("#ff0000")}));
    }

    void loading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // How many times the reloaded signal is expected, which depends on the library element
        // being present and not on the number of palettes.
        QTest::addColumn<int>("reloaded");
        QTest::addColumn<bool>("warned");
        // Without a library element the load still succeeds and still removes the palette made
        // beforehand, but reloaded is not emitted. An empty library element, as in the next row,
        // does emit it.
        QTest::newRow("no element") << "<Project/>" << QStringList() << 0 << false;
        QTest::newRow("no palettes") << "<Project><PaletteLibrary/></Project>" << QStringList() << 1 << false;
        // The first "X" keeps its name, the second becomes "X 1", and the third finds both taken
        // and becomes "X 2".
        QTest::newRow("same names")
            << "<Project><PaletteLibrary><Palette name=\"X\" uid=\"{1}\"/><Palette name=\"X\" uid=\"{2}\"/>"
               "<Palette name=\"X\" uid=\"{3}\"/></PaletteLibrary></Project>"
            << QStringList{"X", "X 1", "X 2"} << 1 << false;
        // A palette without a name attribute is kept, under this literal text as its name.
        QTest::newRow("missing name") << "<Project><PaletteLibrary><Palette uid=\"{1}\"/></PaletteLibrary></Project>"
                                      << QStringList{"empty attribute"} << 1 << false;
        // The repeated uid {1} overwrites the first entry in place: "C" takes the position of "A",
        // ahead of "B", and no third palette appears.
        QTest::newRow("a uid met again takes the later name")
            << "<Project><PaletteLibrary><Palette name=\"A\" uid=\"{1}\"/><Palette name=\"B\" uid=\"{2}\"/>"
               "<Palette name=\"C\" uid=\"{1}\"/></PaletteLibrary></Project>"
            << QStringList{"C", "B"} << 1 << false;
        // The library element is searched for at any depth below the root here, not just among the
        // root's children.
        QTest::newRow("nested deeper") << "<Project><Old><PaletteLibrary><Palette name=\"A\" uid=\"{1}\"/>"
                                          "</PaletteLibrary></Old></Project>"
                                       << QStringList{"A"} << 1 << false;
        QTest::newRow("the library as the root") << "<PaletteLibrary><Palette name=\"A\" uid=\"{1}\"/></PaletteLibrary>"
                                                 << QStringList{"A"} << 1 << false;
        // The second library is ignored, but this is a warning and not a failure: loading returns
        // true and fills in the error text.
        QTest::newRow("second library")
            << "<Project><PaletteLibrary><Palette name=\"A\" uid=\"{1}\"/></PaletteLibrary>"
               "<PaletteLibrary><Palette name=\"B\" uid=\"{2}\"/></PaletteLibrary></Project>"
            << QStringList{"A"} << 1 << true;
    }

    void loading()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(int, reloaded);
        QFETCH(bool, warned);
        palettes()->createPalette({QStringLiteral("#333333")}); // replaced by what is loaded
        // The spy is attached after the palette above is made, so that it records the load alone.
        QSignalSpy reloadedSpy(palettes(), &PaletteLibrary::reloaded);
        const XmlElement root = parse(text);
        QString error;
        // The expected message has to be announced before the load. Qt Test also fails the test if
        // the announced warning never arrives.
        if (warned)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("only the first was read"));
        QVERIFY(palettes()->loadDocument(root, error));
        // The error text is the only sign of a warning to the caller, since the return value is
        // true in every row.
        QCOMPARE(error.isEmpty(), !warned);
        QStringList loadedNames;
        // Names are collected in list order, so each row checks the order of the palettes as well
        // as their names.
        for (const QString& uid : palettes()->list())
            loadedNames << palettes()->getName(uid);
        QCOMPARE(loadedNames, names);
        QCOMPARE(reloadedSpy.count(), reloaded);
    }

    void colorsWithoutUidAreSkipped()
    {
        // An empty uid and a missing one are both dropped. The remaining "#fff" stays as written
        // and is not widened to six digits.
        load("<P><PaletteLibrary><Palette name=\"A\" uid=\"{1}\"><color uid=\"\"/><color/><color uid=\"#fff\"/>"
             "</Palette></PaletteLibrary></P>");
        QCOMPARE(palettes()->get("{1}"), QStringList{"#fff"});
    }

    void unknownUidsAreNoError()
    {
        const QString unknown = QStringLiteral("{99999999-0000-4000-8000-000000000000}");
        // An unknown uid resolves to a single black colour, and colorCount and toEdit agree with
        // that, so a caller asking for colours does not get an empty list.
        QCOMPARE(palettes()->get(unknown), QStringList{"#000000"});
        QCOMPARE(palettes()->colorCount(unknown), 1);
        QCOMPARE(palettes()->toEdit(unknown).toString(), QStringLiteral("#000000"));
        // The uid itself stands in for the missing name, whereas rename reports that nothing was
        // renamed by returning an empty string.
        QCOMPARE(palettes()->getName(unknown), unknown);
        QCOMPARE(palettes()->numInstances(unknown), 0);
        QCOMPARE(palettes()->rename(unknown, "X"), QString());
        QVERIFY(!palettes()->contains(unknown));
        // Neither call may bring a palette into being for a uid that the library does not hold.
        palettes()->setDeleted(unknown, true);
        palettes()->removeInstance(unknown);
        QVERIFY(palettes()->list().isEmpty());
    }

    void renameAvoidsTakenNames()
    {
        const QString a = palettes()->createPalette({});
        const QString b = palettes()->createPalette({});
        QCOMPARE(palettes()->rename(a, "Warm"), QStringLiteral("Warm"));
        QCOMPARE(palettes()->rename(b, "Warm"), QStringLiteral("Warm 1"));
        // The palette's own current name counts as taken too. "Warm" belongs to a itself and "Warm
        // 1" to b, so a becomes "Warm 2", which leaves "Warm" free again.
        QCOMPARE(palettes()->rename(a, "Warm"), QStringLiteral("Warm 2"));
        // Given and compared as saved, without what a project file cannot
        // hold.
        const QString c = palettes()->createPalette({});
        // The lone surrogate is dropped, which leaves "Warm", free since the rename above.
        QCOMPARE(palettes()->rename(c, QStringLiteral("Wa") + QChar(0xD800) + QStringLiteral("rm")),
                 QStringLiteral("Warm"));
        const QString d = palettes()->createPalette({});
        // The control character is dropped before the name is compared. "Warm" is now held by c,
        // "Warm 1" by b and "Warm 2" by a, so the result is "Warm 3".
        QCOMPARE(palettes()->rename(d, QStringLiteral("Wa") + QChar(0x1) + QStringLiteral("rm")),
                 QStringLiteral("Warm 3"));
    }

    void deleteThenUndoPutsThePaletteBack()
    {
        const QString a = palettes()->createPalette({"#010101"});
        const QString b = palettes()->createPalette({"#020202"});
        palettes()->rename(a, "Keep");
        // A use is counted before the deletion so that the check after undo can tell a kept count
        // from one that was reset to zero.
        palettes()->addInstance(a);
        QVERIFY(run(palettes()->createDeletePaletteCommand(nullptr, a)));
        QCOMPARE(palettes()->list(), QStringList{b});
        QCOMPARE(palettes()->get(a), QStringList{"#010101"}); // still resolves
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Delete Palette"));
        QVERIFY(UndoManager::Instance()->lastCommand()->modifiesDocument());

        UndoManager::Instance()->undo();
        // Undo does not restore the old row. The palette was first and returns last, while its
        // name and use count are unchanged.
        QCOMPARE(palettes()->list(), (QStringList{b, a})); // back at the end
        QCOMPARE(palettes()->listModel()->stringList(), palettes()->list());
        QCOMPARE(palettes()->getName(a), QStringLiteral("Keep"));
        QCOMPARE(palettes()->numInstances(a), 1);
        UndoManager::Instance()->redo();
        QCOMPARE(palettes()->list(), QStringList{b});
    }

    void duplicateUndoAndAbandon()
    {
        const QString source = palettes()->createPalette({"#0a0a0a", "#0b0b0b"});
        // Both commands are created before either runs, so the test covers whether two pending
        // duplicates still end up with different names.
        auto* first = palettes()->createDuplicatePaletteCommand(nullptr, source);
        auto* second = palettes()->createDuplicatePaletteCommand(nullptr, source);
        QVERIFY(run(first));
        QVERIFY(run(second));
        // The factory's result is cast down to reach paletteUid(). The pointers are still usable
        // because run() deletes a command only when it fails.
        const QString one = static_cast<AddNewPaletteCommand*>(first)->paletteUid();
        const QString two = static_cast<AddNewPaletteCommand*>(second)->paletteUid();
        QCOMPARE(palettes()->get(two), palettes()->get(source));
        QVERIFY(palettes()->getName(one).startsWith("Palette "));
        QVERIFY(palettes()->getName(two) != palettes()->getName(one));
        const int changes = Project::Instance()->changeCount();

        UndoManager::Instance()->undo();
        QCOMPARE(palettes()->list(), (QStringList{source, one}));
        // Undo takes its own change back off the project's count instead of adding another one.
        QCOMPARE(Project::Instance()->changeCount(), changes - 1);
        // A new edit drops the undone duplicate for good.
        QVERIFY(run(palettes()->createDeletePaletteCommand(nullptr, one)));
        // Undeleting would bring the palette back if the library still held it as deleted. That it
        // stays out of the list shows that it was removed entirely.
        palettes()->setDeleted(two, false);
        QVERIFY(!palettes()->list().contains(two));
    }

    void deleteUnusedPalettes()
    {
        const QString used = palettes()->createPalette({"#0c0c0c"});
        const QString unused = palettes()->createPalette({"#0d0d0d"});
        const QString gone = palettes()->createPalette({"#0e0e0e"});
        palettes()->addInstance(used);
        // This palette is deleted by a command of its own first, so that undoing the bulk deletion
        // can be seen to leave it alone.
        QVERIFY(run(palettes()->createDeletePaletteCommand(nullptr, gone)));
        QVERIFY(run(palettes()->createDeleteUnusedPalettesCommand(nullptr)));
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Delete All Unused Palettes"));
        QCOMPARE(palettes()->list(), QStringList{used});
        UndoManager::Instance()->undo();
        // Only what this edit deleted comes back.
        QCOMPARE(palettes()->list(), (QStringList{used, unused}));

        // Now both palettes are in use and the command finds nothing to delete. It still executes
        // and is recorded, as run() returning true shows, and the list stays as it was.
        palettes()->addInstance(unused);
        QVERIFY(run(palettes()->createDeleteUnusedPalettesCommand(nullptr)));
        QCOMPARE(palettes()->list(), (QStringList{used, unused}));
    }

    void renameCommand()
    {
        const QString uid = palettes()->createPalette({});
        const QString old = palettes()->getName(uid);
        ScriptedPrompts prompts;
        // Cancelling makes the command fail, so no undo step is left behind. The recorded call
        // then shows that the prompt was offered the current name as its starting text.
        prompts.answerCancel();
        QVERIFY(!run(palettes()->createRenamePaletteCommand(nullptr, uid)));
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
        QCOMPARE(prompts.lastCall().title, QStringLiteral("Palette Name"));
        QCOMPARE(prompts.lastCall().label, QStringLiteral("Name:"));
        QCOMPARE(prompts.lastCall().text, old);

        // Accepting the name unchanged is treated like a cancel: run() gives false.
        prompts.answerText(old);
        QVERIFY(!run(palettes()->createRenamePaletteCommand(nullptr, uid)));

        prompts.answerText("Ocean");
        QVERIFY(run(palettes()->createRenamePaletteCommand(nullptr, uid)));
        QCOMPARE(palettes()->getName(uid), QStringLiteral("Ocean"));
        UndoManager::Instance()->undo();
        QCOMPARE(palettes()->getName(uid), old);
        UndoManager::Instance()->redo();
        QCOMPARE(palettes()->getName(uid), QStringLiteral("Ocean"));
    }

    void setPaletteCommand()
    {
        const QString uid = palettes()->createPalette({"#101010"});
        // Attached after creation, so the count below belongs to the command alone. Replacing one
        // colour by two still gives a single signal.
        QSignalSpy changed(palettes(), &PaletteLibrary::paletteChanged);
        QVERIFY(run(palettes()->createSetPaletteCommand(nullptr, uid, {"#202020", "#303030"})));
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Modify Palette"));
        QCOMPARE(palettes()->colorCount(uid), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), uid);
        UndoManager::Instance()->undo();
        QCOMPARE(palettes()->get(uid), QStringList{"#101010"});
        UndoManager::Instance()->redo();
        QVERIFY(palettes()->colorsMatchContents(uid, {"#202020", "#303030"}));
    }

    void instanceCountsRepaintOnlyWhileUsed()
    {
        const QString uid = palettes()->createPalette({});
        palettes()->addInstance(uid);
        palettes()->addInstance(uid);
        QSignalSpy repaint(palettes(), &PaletteLibrary::dataChanged);
        // The count falls from 2 to 1 with a repaint, then from 1 to 0 without one. The third
        // removal finds 0 and leaves it there, so the count does not go negative.
        palettes()->removeInstance(uid);
        QCOMPARE(repaint.count(), 1);
        palettes()->removeInstance(uid);
        palettes()->removeInstance(uid);
        QCOMPARE(repaint.count(), 1);
        QCOMPARE(palettes()->numInstances(uid), 0);
    }

    // A use counted repaints the palette's own row, whatever the list went
    // through: rows added, runs deleted from the middle and the end, a row
    // dragged elsewhere, a palette undeleted, a project loaded.
    void useRepaintsThePalettesRow()
    {
        QStringList uids;
        // The index is padded to two digits, so 5 gives "#000005". Each palette has its own
        // colour, and its place in uids equals its first row.
        for (int i = 0; i < 8; ++i)
            uids.append(palettes()->createPalette({QStringLiteral("#0000%1").arg(i, 2, 10, QChar('0'))}));
        PaletteLibraryModel* model = palettes()->listModel();
        QSignalSpy repaint(palettes(), &PaletteLibrary::dataChanged);
        // Counts one use and gives the row that was repainted. It gives -1 if there was not
        // exactly one signal and -2 if the row belongs to another palette; neither can match an
        // expected row. Each call leaves one more use counted on the palette.
        auto rowRepaintedFor = [&](const QString& uid) {
            repaint.clear();
            palettes()->addInstance(uid);
            if (repaint.count() != 1)
                return -1;
            const QModelIndex index = repaint.first().first().value<QModelIndex>();
            return model->data(index).toString() == uid ? index.row() : -2;
        };
        QCOMPARE(rowRepaintedFor(uids.at(5)), 5);

        // Rows 1 and 2 form a run, 4 stands alone and 7 is the last. Naming 7 twice must not
        // remove a further row. What remains is 0, 3, 5 and 6, so palette 5 is now at row 2.
        palettes()->deletePalettes({uids.at(1), uids.at(2), uids.at(4), uids.at(7), uids.at(7)});
        const QStringList left{uids.at(0), uids.at(3), uids.at(5), uids.at(6)};
        QCOMPARE(palettes()->list(), left);
        QCOMPARE(model->stringList(), left);
        for (int row = 0; row < left.size(); ++row)
            QCOMPARE(rowRepaintedFor(left.at(row)), row);

        // Row 3, holding palette 6, moves to the top, and the order becomes 6, 0, 3, 5. Palette 0
        // slides down to row 1.
        QVERIFY(model->moveRows(QModelIndex(), 3, 1, QModelIndex(), 0)); // a drag to the top
        QCOMPARE(rowRepaintedFor(uids.at(6)), 0);
        QCOMPARE(rowRepaintedFor(uids.at(0)), 1);

        // An undeleted palette is appended, not put back at its former row, so palette 2 lands at
        // row 4, after the four that are left.
        palettes()->setDeleted(uids.at(2), false);
        QCOMPARE(model->stringList().last(), uids.at(2));
        QCOMPARE(rowRepaintedFor(uids.at(2)), 4);
        palettes()->setDeleted(uids.at(2), true);
        repaint.clear();
        palettes()->addInstance(uids.at(2)); // deleted: no row to repaint
        QCOMPARE(repaint.count(), 0);

        load(kTwoPalettes);
        QCOMPARE(rowRepaintedFor(kThird), 1);
    }

    // New palettes are no effect's yet: only the list's views hear of them.
    void newPaletteTellsOnlyTheViews()
    {
        QSignalSpy changed(palettes(), &PaletteLibrary::paletteChanged);
        QSignalSpy repaint(palettes(), &PaletteLibrary::dataChanged);
        const QString uid = palettes()->createPalette({"#121212"});
        QCOMPARE(changed.count(), 0);
        QCOMPARE(repaint.count(), 1);
        // Changing the colours emits both signals, which brings the view count to 2, while
        // creation had raised only that one.
        palettes()->set(uid, {"#131313"});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(repaint.count(), 2);
        QCOMPARE(palettes()->list(), QStringList{uid});
    }

    void findFollowsTheColours()
    {
        load("<Project><PaletteLibrary>"
             "<Palette name=\"A\" uid=\"{3}\"><color uid=\"#010101\"/></Palette>"
             "<Palette name=\"B\" uid=\"{1}\"><color uid=\"#010101\"/></Palette>"
             "<Palette name=\"C\" uid=\"{2}\"><color uid=\"#020202\"/></Palette>"
             "<Palette name=\"D\" uid=\"{2}\"><color uid=\"#030303\"/></Palette>"
             "</PaletteLibrary></Project>");
        // The first in uid order of those holding the colours; a uid met
        // again in the file holds its later colours only.
        QCOMPARE(palettes()->find({"#010101"}), QStringLiteral("{1}"));
        // Uid {2} was read twice, and its first colours no longer lead to it. No match is reported
        // as an empty string.
        QCOMPARE(palettes()->find({"#020202"}), QString());
        QCOMPARE(palettes()->find({"#030303"}), QStringLiteral("{2}"));

        // Changing {1} must take it out of the lookup under its old colours and enter it under the
        // new ones, so the search for the old colours now falls to {3}.
        palettes()->set(QStringLiteral("{1}"), {"#040404"});
        QCOMPARE(palettes()->find({"#010101"}), QStringLiteral("{3}"));
        QCOMPARE(palettes()->find({"#040404"}), QStringLiteral("{1}"));
        // Deleted palettes are found too; the list shown passes them over.
        palettes()->setDeleted(QStringLiteral("{3}"), true);
        QCOMPARE(palettes()->find({"#010101"}), QStringLiteral("{3}"));
        QCOMPARE(palettes()->fromEdit(QStringLiteral("#030303")).toString(), QStringLiteral("{2}"));

        // The lookup by colours has to be emptied together with the list, or find would return
        // uids of palettes that are gone.
        palettes()->clear();
        QCOMPARE(palettes()->find({"#040404"}), QString());
    }

    void editTextSelectsOrMakesPalettes()
    {
        // The empty entry is kept here, unlike one read from a file, and shows up as the two
        // adjacent bars in the edit text. It has to survive the way back, or the text would not
        // match this palette.
        const QString a = palettes()->createPalette({"#111111", "", "#222222"});
        QCOMPARE(palettes()->toEdit(a).toString(), QStringLiteral("#111111||#222222"));
        QCOMPARE(palettes()->fromEdit(palettes()->toEdit(a)).toString(), a);

        // No palette holds these colours, so the edit text makes a new one and lists it.
        const QString made = palettes()->fromEdit(QStringLiteral("#333333|#444444")).toString();
        QVERIFY(made != a && palettes()->list().contains(made));
        QCOMPARE(palettes()->get(made), (QStringList{"#333333", "#444444"}));
        QCOMPARE(palettes()->find({"#333333", "#444444"}), made);

        // A deleted palette is not picked up again behind its command's back.
        palettes()->setDeleted(made, true);
        // find would still return the deleted palette for these colours, so fromEdit has to check
        // for deletion itself and make a new palette instead.
        const QString fresh = palettes()->fromEdit(QStringLiteral("#333333|#444444")).toString();
        QVERIFY(fresh != made && palettes()->list().contains(fresh));
        QVERIFY(!palettes()->list().contains(made));
    }

    void rowSizeAndPicture()
    {
        const QString empty = palettes()->createPalette({});
        const QString three = palettes()->createPalette({"#ff0000", "#00ff00", "#0000ff"});
        const QStyleOptionViewItem option;
        // Automatic names without users have no description: only swatches.
        QCOMPARE(palettes()->sizeHint(option, empty), QSize(18, 19));
        QCOMPARE(palettes()->sizeHint(option, three), QSize(10 + 53, 19));

        // The picture is one pixel larger than the row on each side: 63 by 19 becomes 65 by 21.
        const QImage image = palettes()->toDisplay(three).value<QImage>();
        QCOMPARE(image.size(), QSize(65, 21));
        // The second swatch, at (15 + 1 .. 30, 1 .. 15) inside the row moved by (1 + 4, 1).
        QCOMPARE(QColor(image.pixel(5 + 23, 1 + 8)), QColor(Qt::green));
        // The corner of the swatch area shows the grey outline and not the red of the first
        // colour.
        QCOMPARE(QColor(image.pixel(5 + 0, 1 + 0)), QColor(Qt::darkGray));

        // With a chosen name and a user the row gains a description, so it must be wider than the
        // 63 pixels of the swatches alone.
        palettes()->rename(three, "Named");
        palettes()->addInstance(three);
        QVERIFY(palettes()->sizeHint(option, three).width() > 63);
    }

    void favoritesCommands()
    {
        ZqColorLibrary* colors = ZqColorLibrary::Instance();
        const QModelIndex project = colors->getIndexOfListId(ZqColorLibrary::kProjectSwatches);
        // The colour library is not cleared between slots, so row counts are checked relative to
        // this one.
        const int before = colors->rowCount(project);
        auto* add = new AddColorToFavoritesCommand(nullptr, ZqColor(Qt::red));
        QVERIFY(run(add));
        const QString first = add->colorUid();
        QCOMPARE(colors->get(first), ZqColor(Qt::red));
        const QString name = colors->getName(first, ZqColorLibrary::NameOnly);
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Add Color to Favorites"));
        // Undo and redo, twice: the swatch comes back under its uid, with its name and colour.
        for (int i = 0; i < 2; ++i) {
            UndoManager::Instance()->undo();
            QCOMPARE(colors->rowCount(project), before);
            QVERIFY(!colors->containsUid(first));
            UndoManager::Instance()->redo();
            QCOMPARE(colors->rowCount(project), before + 1);
            // Redo must reuse the uid and not make a new one, or references to the swatch would
            // break. The second pass shows that what the command stored survives a full cycle.
            QCOMPARE(add->colorUid(), first);
            QVERIFY(colors->containsUid(first));
            QCOMPARE(colors->getIndexOfUid(first).parent(), project);
            QCOMPARE(colors->getName(first, ZqColorLibrary::NameOnly), name);
            QCOMPARE(colors->get(first), ZqColor(Qt::red));
        }

        // Renamed directly and before the delete command is built, so undo has to restore the
        // current name and not the one the swatch was added with.
        colors->rename(first, "Signal", false);
        auto* remove = new DeleteColorFromFavoritesCommand(nullptr, first);
        QVERIFY(run(remove));
        QCOMPARE(colors->rowCount(project), before);
        UndoManager::Instance()->undo();
        QCOMPARE(colors->rowCount(project), before + 1);
        QCOMPARE(remove->colorUid(), first);
        QCOMPARE(colors->getName(first, ZqColorLibrary::NameOnly), QStringLiteral("Signal"));
        QCOMPARE(colors->get(first), ZqColor(Qt::red));
        UndoManager::Instance()->redo();
        QCOMPARE(colors->rowCount(project), before);
    }
};

// The moc include has to follow because the Q_OBJECT class is defined in a source file. Without it
// the class's meta-object code would be missing when linking.
LP_TEST_MAIN(TestPaletteLibrary)
#include "tst_palettelibrary.moc"
