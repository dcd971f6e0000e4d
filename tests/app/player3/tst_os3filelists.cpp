/*
 * Checks how the controller lists a player's files beside the project's shows, against an emulated
 * player. A test that needs a player fills it through playerWith() first, then opens the
 * connection, so the files are there to be listed when the controller connects. Shows go in
 * through setProjectShows(), and rows() or playerRowData() read back what the two list models
 * hold. Messages to the user are read with boxes(), and signal spies tell whether the lists were
 * announced as refreshed. The name tests need no player: they only ask the controller to turn one
 * name into another.
 */
#include "support/os3commands.h"
#include "support/os3players.h"
#include "support/testmain.h"

#include "controllers/showhdr.h"
#include "shows/show.h"

#include <QIcon>
#include <QListView>
#include <QSignalSpy>

#include <memory>

using Fault = Os3PlayerEmulator::Fault;
using Target = Os3PlayerEmulator::Target;
using ZqDeviceLib::COs3USBInterface;

namespace {
// Each row of the two lists as "project|player".
QStringList rows(Os3Controller& controller)
{
    // Throwaway views receive the two models, so the rows are read from whatever the controller
    // assigns at this moment.
    QListView left;
    QListView right;
    controller.assignProjectFilesModelToView(&left);
    controller.assignControllerFilesModelToView(&right);
    const int count = left.model()->rowCount();
    // Row n of one list faces row n of the other, so the counts must agree. If they differ, one
    // explanatory row comes back, which matches no expected list and puts both counts into the
    // failure message.
    if (right.model()->rowCount() != count)
        return {QStringLiteral("rows differ: %1 and %2").arg(count).arg(right.model()->rowCount())};
    QStringList out;
    for (int row = 0; row < count; ++row)
        out << left.model()->index(row, 0).data().toString() + '|' + right.model()->index(row, 0).data().toString();
    return out;
}

// The data of the player's row holding name.
QVariant playerRowData(Os3Controller& controller, const QString& name, int role)
{
    // The match is exact, case included, and the first matching row wins. A name that is not
    // listed gives an invalid QVariant.
    QListView right;
    controller.assignControllerFilesModelToView(&right);
    for (int row = 0; row < right.model()->rowCount(); ++row) {
        const QModelIndex index = right.model()->index(row, 0);
        if (index.data().toString() == name)
            return index.data(role);
    }
    return QVariant();
}

bool showsIcon(const QVariant& value, const QString& resource)
{
    // QIcon has no comparison of its own, so both icons are drawn at 16 by 16 and compared pixel
    // by pixel. The null check keeps a row without an icon from matching a resource that failed to
    // load.
    const QImage shown = value.value<QIcon>().pixmap(16, 16).toImage();
    const QImage expected = QIcon(resource).pixmap(16, 16).toImage();
    return !shown.isNull() && shown == expected;
}

// A directory entry the player lists as it stands, case and all.
QByteArray rawEntry(const QByteArray& base, const QByteArray& extension, quint32 size)
{
    // The entry adds up to 32 bytes: 8 for the base, 3 for the extension, 1, 16 zeros and 4 for
    // the size. Short names are filled with spaces and longer ones cut, so the later fields stay
    // at their offsets.
    QByteArray entry = base.leftJustified(8, ' ', true) + extension.leftJustified(3, ' ', true);
    entry.append(char(0x20));
    entry.append(QByteArray(16, '\0'));
    // The size goes in lowest byte first: 200 becomes C8 00 00 00.
    for (int i = 0; i < 4; ++i)
        entry.append(char((size >> (8 * i)) & 0xFF));
    return entry;
}

// A rendered show's header over frames of frameBytes bytes, padded to size.
QByteArray showFile(quint32 frameCount, quint32 output1Bytes, quint32 output2Bytes, qint64 size)
{
    // The header may state more frames than the file has room for, because size alone decides the
    // length. A size below the header's own cuts the header off; a larger one is filled up with
    // 0x5A bytes.
    const QByteArray header = show_hdr::make(frameCount, output1Bytes, output2Bytes, 0, 0, "show").toBytes();
    return size < header.size() ? header.left(int(size)) : header + QByteArray(int(size) - header.size(), '\x5A');
}
} // namespace

// The player's file list beside the project's shows: the names the player
// gets, the alignment of the two lists, the project-data marks, and the
// questions the rest of the controller asks about the player's files.
class TestOs3FileLists : public Os3ControllerTest
{
    Q_OBJECT

private:
    // Parent of the shows made by shows(). It keeps them alive after that function returns, while
    // the controller's list still refers to them.
    QObject m_showOwner;

    // Made at the first call and the same one afterwards, so a test can prepare its player before
    // the controller exists.
    Os3Controller& controller()
    {
        if (!m_controller)
            m_controller = std::make_unique<Os3Controller>(nullptr, ControllerType::Os3);
        return *m_controller;
    }

    // A player holding the given files beside its tables (the old alarm file
    // and the daylight-saving table too).
    Os3PlayerEmulator& playerWith(const QMap<QString, QByteArray>& files)
    {
        // The emulated player stays with m_players; the reference lets a test add entries, set
        // faults or look at requests later on.
        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        player.setFile("DSTEX.OS3", QByteArray(18, '\0'));
        // The old alarm file in its short form: 16 records of 12 bytes.
        player.setFile("ALARM.OS3", QByteArray(192, '\0'));
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            player.setFile(it.key(), it.value());
        return player;
    }

    // The shows come back in the order of the names, unsorted, so a test can tell the project's
    // order from the list's order.
    QList<Show*> shows(const QStringList& names)
    {
        QList<Show*> made;
        for (const QString& name : names) {
            auto* show = new Show(&m_showOwner);
            show->setName(name);
            made << show;
        }
        return made;
    }

private slots:
    void init() { startPlayers(); }

    void cleanup()
    {
        stopPlayers();
        qDeleteAll(m_showOwner.children());
    }

    // --- Names ----------------------------------------------------------------

    void showFileNames_data()
    {
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "Sunset" << "SUNSET.SHO";
        QTest::newRow("space") << "my show" << "MYSHOW.SHO";
        // Spaces go before the cut to eight: "HolidayLights" gives HOLIDAYL. Cutting first would
        // leave just HOLIDAY.
        QTest::newRow("removed spaces let letters in") << "Holiday Lights" << "HOLIDAYL.SHO";
        // The base ends at the first dot, so "2 final" is lost and two shows may end up with one
        // file name.
        QTest::newRow("up to the first dot") << "Scene1.2 final" << "SCENE1.SHO";
        QTest::newRow("operators") << "a+b=c?" << "ABC.SHO";
        // Nothing is left before the first dot, and the result is the bare extension, not a
        // substitute name.
        QTest::newRow("only dots") << "..." << ".SHO";
        QTest::newRow("other punctuation stays") << "Go-on_now" << "GO-ON_NO.SHO";
        // No card takes them, nor a trigger table: the trigger naming the
        // show names its file.
        QTest::newRow("control characters") << "Dusk\tEve\x01ning\u0085" << "DUSKEVEN.SHO";
    }
    void showFileNames()
    {
        QFETCH(QString, show);
        QFETCH(QString, file);
        QCOMPARE(controller().showName2FileName(show), file);
    }

    void localFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("valid");
        QTest::newRow("space, case kept") << "Big Show.sho" << "BigShow.sho";
        // Local names keep at most eight characters of the base and three of the extension,
        // without changing case.
        QTest::newRow("long base") << "background music.mp3" << "backgrou.mp3";
        // The first piece gives the base and the last piece the extension; whatever stands between
        // two dots is dropped.
        QTest::newRow("middle pieces dropped") << "notes.backup.txt" << "notes.txt";
        QTest::newRow("no extension") << "README" << "README";
        QTest::newRow("trailing dot") << "archive." << "archive";
        QTest::newRow("no base") << ".profile" << ".pro";
        QTest::newRow("long extension") << "show.json" << "show.jso";
        // Both pieces consist of characters that are taken out. A fixed name stands in, so the
        // caller does not get an empty one.
        QTest::newRow("nothing left") << "?.*" << "~bad";
        QTest::newRow("control characters") << "A\tB\x7f.t\nxt" << "AB.txt";
    }
    void localFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, valid);
        QCOMPARE(controller().getValidFileName(name), valid);
    }

    void showNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("valid");
        QTest::newRow("punctuation") << "My Show!" << QStringList() << "MyShow";
        QTest::newRow("cut to eight") << "Fireworks" << QStringList() << "Firework";
        // Taken names are compared without regard to case, yet the result keeps the case of the
        // name asked for.
        QTest::newRow("taken ignoring case") << "Sunset" << QStringList{"SUNSET"} << "Sunset1";
        QTest::newRow("next number") << "Sunset" << QStringList{"sunset", "Sunset1"} << "Sunset2";
        // The name is first cut to "Firework", which is taken. With eight characters already used,
        // the 1 replaces the k.
        QTest::newRow("number takes the last letter") << "Fireworks" << QStringList{"Firework"} << "Firewor1";
        // A number at the end is counted on from, not appended to: 9 becomes 10, and the extra
        // digit costs the base its r.
        QTest::newRow("number grows") << "Firewor9" << QStringList{"Firewor9"} << "Firewo10";
        // 9999 becomes 10000, whose five digits leave room for three letters.
        QTest::newRow("number grows into the base") << "Show9999" << QStringList{"Show9999"} << "Sho10000";
        QTest::newRow("leading zero goes") << "Show09" << QStringList{"Show09"} << "Show10";
        // There is no letter to keep in front of a number here, so the last digit gives way to a
        // tilde.
        QTest::newRow("all digits") << "12345678" << QStringList{"12345678"} << "1234567~";
        QTest::newRow("nothing valid") << "?!" << QStringList() << "";
    }
    void showNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, valid);
        // Starts as something other than empty, so the row with nothing valid shows that the call
        // really cleared it.
        QString result = "unset";
        controller().getValidShowName(name, taken, result);
        QCOMPARE(result, valid);
    }

    // --- The two lists --------------------------------------------------------------

    void withoutPlayerEveryShowFacesAnEmptyRow()
    {
        // Given out of order on purpose: the list sorts by file name, so row 0 is the second show
        // and row 1 the first.
        const QList<Show*> project = shows({"B", "A"});
        // Spied on before the shows are set. Without a player, setting them aligns the rows but
        // announces no refresh.
        QSignalSpy refreshed(&controller(), &Controller::showsRefreshed);
        controller().setProjectShows(project);
        QCOMPARE(rows(controller()), QStringList({"A.SHO|", "B.SHO|"}));
        QCOMPARE(refreshed.count(), 0);
        QVERIFY(boxes().isEmpty());
        QVERIFY(controller().getShowFilenames().isEmpty());
        // Each project row leads back to its show.
        QListView left;
        controller().assignProjectFilesModelToView(&left);
        QCOMPARE(left.model()->index(0, 0).data(Qt::UserRole + 1).toString(), project.at(1)->uid());
        QCOMPARE(left.model()->index(1, 0).data(Qt::UserRole + 1).toString(), project.at(0)->uid());

        controller().setProjectShows({});
        QCOMPARE(rows(controller()), QStringList());
        // Nothing to remove from: nothing happens.
        QVERIFY(controller().removeFile("A.SHO"));
    }

    void namesPairRowByRow_data()
    {
        QTest::addColumn<QStringList>("showNames");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        // Both sides are merged in name order. A name found on one side alone gets an empty cell
        // opposite; C.SHO, found on both, shares a row.
        QTest::newRow("interleaved")
            << QStringList{"E", "A", "C"} << QStringList{"B.SHO", "C.SHO", "D.SHO", "F.SHO"}
            << QStringList{"A.SHO|", "|B.SHO", "C.SHO|C.SHO", "|D.SHO", "E.SHO|", "|F.SHO"};
        QTest::newRow("other files beside a show")
            << QStringList{"Sunset"} << QStringList{"SUNSET.SHO", "NOTES.TXT"}
            << QStringList{"|NOTES.TXT", "SUNSET.SHO|SUNSET.SHO"};
        // Both shows turn into SUNSET.SHO, but the player has one such file. The first row takes
        // it and the second faces an empty cell.
        QTest::newRow("two shows of one file name")
            << QStringList{"Sunset", "Sunset.2"} << QStringList{"SUNSET.SHO"}
            << QStringList{"SUNSET.SHO|SUNSET.SHO", "SUNSET.SHO|"};
        QTest::newRow("no shows") << QStringList{} << QStringList{"A.SHO", "B.SHO"}
                                  << QStringList{"|A.SHO", "|B.SHO"};
    }
    void namesPairRowByRow()
    {
        QFETCH(QStringList, showNames);
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QMap<QString, QByteArray> content;
        // One byte is enough, as this test looks at names and not at contents.
        for (const QString& file : files)
            content.insert(file, "x");
        playerWith(content);
        // Zero means success. Connecting comes before setProjectShows(), so the shows are aligned
        // against files the player has already given.
        QCOMPARE(controller().openConnection(), 0);
        const QList<Show*> project = shows(showNames);
        controller().setProjectShows(project);
        // The players' own tables never appear.
        QCOMPARE(rows(controller()), expected);
        // Aligning again changes nothing.
        controller().setProjectShows(project);
        QCOMPARE(rows(controller()), expected);
        QVERIFY(boxes().isEmpty());

        // Closing empties the player's side.
        QSignalSpy refreshed(&controller(), &Controller::showsRefreshed);
        QVERIFY(controller().closeConnection());
        QCOMPARE(refreshed.count(), 1);
        // The shows are set again after closing, to prove that the player's files are gone and do
        // not return with a new alignment.
        controller().setProjectShows(project);
        for (const QString& row : rows(controller()))
            QVERIFY2(row.endsWith('|'), qPrintable(row));
    }

    // The player keeps names as it was given them: only the exact name pairs.
    void caseDecidesThePairing()
    {
        Os3PlayerEmulator& player = playerWith({});
        // Put in as raw directory entries so that the lower case reaches the list as it stands.
        player.addDirectoryEntry(rawEntry("sunset", "sho", 200));
        player.addDirectoryEntry(rawEntry("b", "sho", 10));
        player.setFile("A.SHO", "x");
        player.setFile("C.TXT", "x");
        QCOMPARE(controller().openConnection(), 0);
        controller().setProjectShows(shows({"Sunset", "B"}));
        // The order follows character codes, where capitals come before small letters: SUNSET.SHO
        // stands above b.sho. Names differing in case alone get a row each.
        QCOMPARE(rows(controller()),
                 QStringList({"|A.SHO", "B.SHO|", "|C.TXT", "SUNSET.SHO|", "|b.sho", "|sunset.sho"}));
        // Show files are told by their extension in any case; empty rows are none.
        QCOMPARE(controller().getShowFilenames(), QStringList({"A.SHO", "b.sho", "sunset.sho"}));
    }

    void fileLookupIgnoresCase()
    {
        playerWith({{"SUNSET.SHO", QByteArray(1234, 'x')}});
        QCOMPARE(controller().openConnection(), 0);
        unsigned long length = 0;
        QVERIFY(controller().fileExists("sunset.sho", length));
        QCOMPARE(length, 1234ul);
        // Preset to a value no file here has, to show that a failed lookup leaves the caller's
        // length as it was.
        length = 9;
        QVERIFY(!controller().fileExists("SUNRISE.SHO", length));
        QCOMPARE(length, 9ul);
        // The base's question, by name alone, keeps its answer.
        QVERIFY(!static_cast<Controller&>(controller()).fileExists("SUNSET.SHO"));
    }

    void removingAFileListsThePlayerAgain()
    {
        Os3PlayerEmulator& player = playerWith({{"A.SHO", "x"}, {"B.SHO", "y"}});
        QCOMPARE(controller().openConnection(), 0);
        controller().setProjectShows(shows({"A"}));
        QCOMPARE(rows(controller()), QStringList({"A.SHO|A.SHO", "|B.SHO"}));
        QVERIFY(controller().removeFile("A.SHO"));
        QVERIFY(!player.hasFile("A.SHO"));
        // No setProjectShows() lies between the removal and this check, so removeFile() itself
        // brought the rows up to date. The row of A.SHO stays because the project still has the
        // show.
        QCOMPARE(rows(controller()), QStringList({"A.SHO|", "|B.SHO"}));

        // A name the player cannot hold is refused, and nothing is listed again.
        player.clearRequests();
        QVERIFY(!controller().removeFile("NOT VALID.SHO"));
        QVERIFY(player.requests(RemoveCommand).isEmpty());
        QVERIFY(player.requests(ReadCommand).isEmpty());
        QVERIFY(boxes().isEmpty());
    }

    // --- Project-data marks ------------------------------------------------------------

    void filesLongerThanTheirFramesCarryTheProject_data()
    {
        QTest::addColumn<uint>("frameCount");
        QTest::addColumn<uint>("output1Bytes");
        QTest::addColumn<uint>("output2Bytes");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("flag");
        // Held only in part: the header states more frames than follow it.
        QTest::addColumn<bool>("partial");
        // A file counts as carrying the project only past one frame more than it holds.
        QTest::newRow("one frame more exactly") << 10u << 512u << 100u << qint64(60 + 11 * 612) << 0 << false;
        // The limit is 60 + 11 x 612 = 6792 bytes, with 512 + 100 bytes to a frame. 6792 still
        // counts as plain; 6793 is the first size marked.
        QTest::newRow("and a byte") << 10u << 512u << 100u << qint64(60 + 11 * 612 + 1) << 1 << false;
        // With no frames one spare frame is still allowed: 60 + 512 = 572 bytes are plain, and 573
        // are marked.
        QTest::newRow("no frames, a byte") << 0u << 512u << 0u << qint64(60 + 512 + 1) << 1 << false;
        // (frameCount + 1) x frame bytes is 2^32: wrapped in 32 bits it would be nothing.
        QTest::newRow("fields that wrap in 32 bits") << 0xFFFFFFFFu << 1u << 0u << qint64(100) << 0 << true;
        // The two halves add up to 2^32 bytes a frame, which would be 0 in 32 bits and make 100
        // bytes look like too many. No frames are stated, so none is missing either.
        QTest::newRow("frame sizes that wrap in 32 bits")
            << 0u << 0x80000000u << 0x80000000u << qint64(100) << 0 << false;
        // The sizes here count 60 bytes for a header, so 40 hold no complete one. Such a file is
        // neither marked nor called incomplete.
        QTest::newRow("shorter than a header") << 0u << 0u << 0u << qint64(40) << 0 << false;
        // Ten frames need 60 + 10 x 612 = 6180 bytes, and the file has 5568.
        QTest::newRow("a frame short") << 10u << 512u << 100u << qint64(60 + 9 * 612) << 0 << true;
    }
    void filesLongerThanTheirFramesCarryTheProject()
    {
        QFETCH(uint, frameCount);
        QFETCH(uint, output1Bytes);
        QFETCH(uint, output2Bytes);
        QFETCH(qint64, size);
        QFETCH(int, flag);
        QFETCH(bool, partial);
        // The text file is all zeros, so read as a header it states no frames of no bytes, and
        // 4000 bytes lie past that limit.
        playerWith({{"SHOW1.SHO", showFile(frameCount, output1Bytes, output2Bytes, size)},
                       {"NOTES.TXT", QByteArray(4000, '\0')}});
        // Must exist before the connection opens, because the marks are worked out and announced
        // while connecting. No project shows are set in this test.
        QSignalSpy refreshed(&controller(), &Controller::showsRefreshed);
        QCOMPARE(controller().openConnection(), 0);
        QVERIFY(!refreshed.isEmpty());
        QCOMPARE(playerRowData(controller(), "SHOW1.SHO", Qt::UserRole), QVariant(flag));
        // A show held in part is marked so, and offered to no trigger.
        QCOMPARE(showsIcon(playerRowData(controller(), "SHOW1.SHO", Qt::DecorationRole),
                           flag ? ":/misc/zqsoftware.png" : ":/misc/empty.png"),
                 !partial);
        QCOMPARE(playerRowData(controller(), "SHOW1.SHO", Qt::ToolTipRole).toString().startsWith("Incomplete: "),
                 partial);
        QCOMPARE(controller().getShowFilenames().contains("SHOW1.SHO"), !partial);
        // A file that is no show is read all the same: its bytes state no frames.
        QCOMPARE(playerRowData(controller(), "NOTES.TXT", Qt::UserRole), QVariant(1));
    }

    // --- Failing listings ------------------------------------------------------------------

    void failingListingsAreReported()
    {
        Os3PlayerEmulator& player = playerWith({{"A.SHO", "x"}});
        QCOMPARE(controller().openConnection(), 0);
        const QList<Show*> project = shows({"A"});
        controller().setProjectShows(project);
        QCOMPARE(rows(controller()), QStringList({"A.SHO|A.SHO"}));

        // Every read of the directory fails from here on.
        player.addFault(ReadCommand, Target::Reply, Fault::BadChecksum, 0, 1000);
        // Said in words, without the link's code.
        const QString lsError = QStringLiteral("The list of the player's files could not be read: the player's "
                                               "answer was garbled. Disconnect, check the player's cable and "
                                               "power, then connect again.");
        // Created after the first good alignment, so its count covers the failed listing alone: a
        // message appears, but no refresh is announced.
        QSignalSpy refreshed(&controller(), &Controller::showsRefreshed);
        controller().setProjectShows(project);
        QCOMPARE(boxes(), QStringList{"error|" + lsError});
        QCOMPARE(refreshed.count(), 0);

        // A lookup that cannot read the directory answers false, like a file that is not there.
        // The status text and the box are what tell the two apart.
        QSignalSpy status(&controller(), &Controller::status);
        unsigned long length = 0;
        QVERIFY(!controller().fileExists("A.SHO", length));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toString(), lsError);
        QCOMPARE(boxes().last(), "error|" + lsError);

        // A failed reload leaves the player's list empty.
        m_prompts->calls.clear();
        // The standing fault has to go first, or the reads meant to pass below would fail as well.
        player.clearFaults();
        // The last argument lets the first reads through, so the removal works and the listing
        // after it fails.
        player.addFault(ReadCommand, Target::Reply, Fault::BadChecksum, 0, 1000, 3);
        // Still true, since the file itself was removed; the failed listing is reported by the
        // box.
        QVERIFY(controller().removeFile("A.SHO"));
        QCOMPARE(boxes().first(), "error|" + lsError);
        QCOMPARE(rows(controller()), QStringList({"A.SHO|"}));
    }
};

// Q_OBJECT stands in a source file here, so the moc output is included below, after the class it
// needs to see.
LP_TEST_MAIN(TestOs3FileLists)
#include "tst_os3filelists.moc"
