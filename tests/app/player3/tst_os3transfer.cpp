/*
 * Drives an Os3Controller against an emulated player and checks both ends of a transfer: the
 * player's store and request log on one side, a temporary local folder, message boxes and signals
 * on the other. QTest calls init before each test and each data row, so no row sees another's
 * files. Except in the last test, connectedPlayer then adds a player, connects and empties the
 * logs, so later counts cover the transfer alone. Prompt answers, faults and memory sizes have to
 * be set before the transfer call, because the transfer runs to its end inside it.
 */
#include "support/countingkeepawake.h"
#include "support/faketimers.h"
#include "support/fenrowrig.h"
#include "support/filesizelimit.h"
#include "support/os3commands.h"
#include "support/os3players.h"
#include "support/testmain.h"

#include "controllers/showhdr.h"

#include <QBuffer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

using Fault = Os3PlayerEmulator::Fault;
using Target = Os3PlayerEmulator::Target;

namespace {
// The version is packed with the last part in the low byte and the middle part in the byte above:
// 0x3F is 63, and 0x0105 is 1.5.
constexpr quint32 Firmware1_0_63 = 0x0001003F;
constexpr quint32 Firmware1_0_64 = 0x00010040;
constexpr quint32 Firmware1_1_5 = 0x00010105;
// What the fixture player's tables take of its store.
constexpr int TableBytes = 256 * 64 + 64 * 18;
// Boxes are compared as title, a bar, then the text. The 4096 is one full chunk, so a test
// expecting this text must fail on a full chunk and not on a shorter last one.
const QString WriteError =
    QStringLiteral("Write Error|Tried to write 4096 bytes, but only wrote 0 bytes. Please disconnect from the Ostrel3 "
                   "and try again.");

// The low byte of i * 13 repeats every 256 bytes, so the block number is mixed in. Byte 0 is 0x00
// while byte 4096 is 0x10, which makes a lost, repeated or swapped chunk change the content. The
// pattern itself repeats only after 65536 bytes.
QByteArray transferPattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13) ^ (i >> 8));
    return bytes;
}
} // namespace

// Whole files between the computer and the emulated player: rendered shows
// going down after the free-space check, player files and the projects that
// show files carry coming back, and local files added under player names.
class TestOs3Transfer : public Os3ControllerTest
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    // The firmware matters to tests that depend on which commands the controller picks; the others
    // take the default.
    Os3PlayerEmulator& connectedPlayer(quint32 firmware = Os3Players::Firmware1_0_53)
    {
        Os3PlayerEmulator& player = m_players->add(0xFD220001, firmware);
        m_controller = std::make_unique<Os3Controller>(nullptr, ControllerType::Os3);
        // qFatal stands in for QVERIFY here, since QVERIFY returns without a value and this method
        // has to return a reference.
        if (m_controller->openConnection() != 0)
            qFatal("the emulated player does not connect");
        // Connecting sends requests of its own. Clearing them lets a test count commands exactly
        // or demand that none were sent.
        player.clearRequests();
        m_prompts->calls.clear();
        return player;
    }

    // QBuffer needs a pointer to a non-const array, hence the copy. The copy and the buffer live
    // until the transfer has returned its result.
    bool download(const QString& name, const QByteArray& bytes)
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        Controller::DeviceInfo info(name, buffer);
        return m_controller->transferFileToController(info);
    }

    // Builds a path without creating anything, so a name such as missing/show.sho gives a path
    // whose folder does not exist.
    QString local(const QString& name) const { return m_dir->filePath(name); }

private slots:
    void init()
    {
        startPlayers();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    // Resetting m_dir deletes the folder together with every file the test wrote into it.
    void cleanup()
    {
        stopPlayers();
        m_dir.reset();
    }

    // --- Down to the player ---------------------------------------------------

    void downloadNeedsTheFreeSpace_data()
    {
        QTest::addColumn<int>("extra"); // bytes beyond the free space
        QTest::addColumn<bool>("replacing"); // a file of the name is there, as large as the new one
        QTest::newRow("exactly the free space") << 0 << false;
        QTest::newRow("one byte more") << 1 << false;
        QTest::newRow("the old file's space counts as free") << 0 << true;
    }
    void downloadNeedsTheFreeSpace()
    {
        QFETCH(int, extra);
        QFETCH(bool, replacing);
        Os3PlayerEmulator& player = connectedPlayer();
        const int free = 60000;
        // 60000 + 17536 = 77536 bytes in all, which leaves exactly 60000 for files once the tables
        // are taken off.
        player.setMemory(quint32(free + TableBytes), 0);
        // The old file fills the 60000 bytes completely. The new one fits only if the check adds
        // the space of the file it replaces.
        if (replacing) {
            player.setFile("SHOW1.SHO", QByteArray(free, 'o'));
            m_prompts->answerButton(QMessageBox::Yes);
        }
        const QByteArray show = transferPattern(free + extra);
        QSignalSpy started(m_controller.get(), &Controller::startDownloading);
        QSignalSpy finished(m_controller.get(), &Controller::finishDownloading);

        // No row combines a replacement with extra bytes, so the size alone decides the outcome.
        const bool fits = extra == 0;
        QCOMPARE(download("SHOW1.SHO", show), fits);
        // The finish signal comes once even when the check refuses the show, while the start
        // signal comes only after the check has passed.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(started.count(), fits ? 1 : 0);
        QStringList expected;
        if (replacing)
            expected << "File exists|SHOW1.SHO already exists. Do you want to replace it?";
        if (!fits)
            expected << "Controller Full|Unable to write the show SHOW1.SHO because the controller disk is full.";
        QCOMPARE(boxes(), expected);
        QCOMPARE(player.file("SHOW1.SHO"), fits ? show : QByteArray());
        // An absent file and an empty one could both compare equal to an empty array, so existence
        // is checked separately.
        QCOMPARE(player.hasFile("SHOW1.SHO"), fits);
        QCOMPARE(m_controller->getShowFilenames().contains("SHOW1.SHO"), fits);
        // Chunks of at most 4096 bytes.
        for (const Os3PlayerEmulator::Request& write : player.requests(WriteCommand))
            QVERIFY(write.payload.size() - 4 <= 4096);
    }

    void declinedReplacementSendsNothing()
    {
        Os3PlayerEmulator& player = connectedPlayer();
        player.setFile("SHOW1.SHO", "old");
        m_prompts->answerButton(QMessageBox::No);
        QVERIFY(!download("SHOW1.SHO", transferPattern(100)));
        QCOMPARE(player.file("SHOW1.SHO"), QByteArray("old"));
        // Yes is the preselected button, so the refusal above comes from the No that was queued
        // and not from the default.
        QCOMPARE(m_prompts->lastCall().request.defaultButton, QMessageBox::Yes);
    }

    void firmwareChoosesTheMemoryQuery_data()
    {
        QTest::addColumn<quint32>("firmware");
        QTest::addColumn<bool>("extended");
        QTest::newRow("1.0.64") << Firmware1_0_64 << true;
        QTest::newRow("1.0.63") << Firmware1_0_63 << false;
        // 1.1.5 is numerically above 1.0.64 yet uses the plain query, so a simple comparison
        // against 1.0.64 would fail this row.
        QTest::newRow("1.1.5") << Firmware1_1_5 << false;
    }
    void firmwareChoosesTheMemoryQuery()
    {
        QFETCH(quint32, firmware);
        QFETCH(bool, extended);
        Os3PlayerEmulator& player = connectedPlayer(firmware);
        player.setMemory(1 << 20, 0);
        QVERIFY(download("SHOW1.SHO", transferPattern(8 * 4096)));
        // The free-space check, then the memory line shown after the download.
        QCOMPARE(player.requests(MemoryExCommand).size(), extended ? 2 : 0);
        QCOMPARE(player.requests(MemoryCommand).size(), extended ? 0 : 2);
    }

    void brokenDownloadLeavesNoFile_data()
    {
        QTest::addColumn<bool>("abort");
        // The player's answer to the delete of the part comes garbled: the
        // part may still be there, for all the program knows.
        QTest::addColumn<bool>("stuck");
        QTest::newRow("a chunk the player refuses") << false << false;
        QTest::newRow("Abort") << true << false;
        QTest::newRow("a refused chunk, the part kept") << false << true;
        QTest::newRow("Abort, the part kept") << true << true;
    }
    void brokenDownloadLeavesNoFile()
    {
        QFETCH(bool, abort);
        QFETCH(bool, stuck);
        Os3PlayerEmulator& player = connectedPlayer();
        if (!abort)
            player.addFault(WriteCommand, Target::Ack, Fault::BadChecksum, 0, 1000, 1);
        if (stuck)
            player.addFault(RemoveCommand, Target::Ack, Fault::BadChecksum, 0, 1000);
        // Abort waits until the progress reaches 4096, one chunk, so that there is a part on the
        // player to clean up.
        AbortPresser presser([abort](QProgressDialog* dialog) { return abort && dialog->value() >= 4096; });
        QSignalSpy finished(m_controller.get(), &Controller::finishDownloading);
        QVERIFY(!download("SHOW1.SHO", transferPattern(5 * 4096)));
        QCOMPARE(presser.presses, abort ? 1 : 0);
        if (abort)
            QCOMPARE(presser.label, QString("Writing \"SHOW1.SHO\" to controller..."));
        QCOMPARE(finished.count(), 1);
        if (!stuck)
            QVERIFY(!player.hasFile("SHOW1.SHO"));
        // One box at most, naming the part the player still holds.
        const QString left =
            QStringLiteral("The incomplete file SHOW1.SHO is still on the player: delete it, or copy the show again.");
        // Four outcomes: a refused chunk gives the write error, with the leftover notice on a
        // second line if the delete is not confirmed. Abort gives the notice alone, or no box at
        // all when the delete succeeds.
        QStringList expected;
        if (!abort && !stuck)
            expected << WriteError;
        else if (!abort)
            expected << WriteError + QLatin1Char('\n') + left;
        else if (stuck)
            expected << QStringLiteral("Write Error|") + left;
        QCOMPARE(boxes(), expected);
        // The file has five chunks. After Abort fewer than five writes may be seen, so sending
        // really stopped; a refused chunk may bring the count up to seven, which leaves room for
        // repeats.
        QVERIFY(player.requests(WriteCommand).size() < 5 + (abort ? 0 : 3));
        // The player still answers: it is not taken for lost.
        QVERIFY(m_controller->isConnected());
    }

    void sizeMismatchIsReported()
    {
        Os3PlayerEmulator& player = connectedPlayer();
        // The file grows once its size was taken: the player gets more than was checked.
        QByteArray bytes = transferPattern(5000);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The start signal comes after the size was taken, and the slot runs inside the emit. The
        // source grows from 5000 to 5100 bytes before the data is sent.
        connect(m_controller.get(), &Controller::startDownloading, this,
                [&buffer] { buffer.buffer().append(QByteArray(100, 'g')); });
        Controller::DeviceInfo info("SHOW1.SHO", buffer);
        QVERIFY(!m_controller->transferFileToController(info));
        QVERIFY(!player.hasFile("SHOW1.SHO"));
        QCOMPARE(boxes(), QStringList{"Write Error|Unable to write the file SHOW1.SHO. Please disconnect from the "
                                      "Ostrel3 and try again."});
    }

    void transfersKeepTheComputerAwake()
    {
        FakeTimers timers;
        timers.install();
        CountingKeepAwake keepAwake;
        Os3PlayerEmulator& player = connectedPlayer();
        Q_UNUSED(player);
        // Every chunk takes six seconds: a report at the first, then each 50 s.
        int chunks = 0;
        // The presser serves as a hook into the progress dialog: it returns false and so never
        // presses Abort. The fake clock moves only when a new chunk shows, because the same value
        // may be seen more than once.
        AbortPresser never([&](QProgressDialog* dialog) {
            if (dialog->value() / 4096 > chunks) {
                chunks = dialog->value() / 4096;
                timers.advance(6000);
            }
            return false;
        });
        QVERIFY(download("SHOW1.SHO", transferPattern(20 * 4096)));
        // Nine chunks take 54 s, the first step past 50 s. Reports at chunks 1, 10 and 19 make
        // three within the twenty.
        QCOMPARE(keepAwake.calls, 3);

        // Copies from the player report every 5 s.
        keepAwake.calls = 0;
        // The download left this counter at its high mark. Without the reset the copy's progress
        // would not exceed it and the clock would stand still.
        chunks = 0;
        QVERIFY(m_controller->copyFileFromController("SHOW1.SHO", local("copy.sho")));
        // Each step of six seconds is longer than the five-second interval, so all twenty chunks
        // report.
        QCOMPARE(keepAwake.calls, 20);
    }

    // --- Local files to the player ---------------------------------------------

    void addedFilesTakeTheirPlayerName()
    {
        Os3PlayerEmulator& player = connectedPlayer();
        QVERIFY(writeLocalFile(local("My Show Backup.sho"), "backup bytes"));
        QVERIFY(m_controller->copyFileToController(local("My Show Backup.sho")));
        // Spaces go, letters become capitals and the base name is cut to eight: MYSHOWBACKUP
        // becomes MYSHOWBA.
        QCOMPARE(player.file("MYSHOWBA.SHO"), QByteArray("backup bytes"));
        QVERIFY(m_controller->getShowFilenames().contains("MYSHOWBA.SHO"));
    }

    void unreadableLocalFileTouchesNothing()
    {
        Os3PlayerEmulator& player = connectedPlayer();
        QSignalSpy status(m_controller.get(), &Controller::status);
        const QString path = local("missing/show.sho");
        QVERIFY(!m_controller->copyFileToController(path));
        QCOMPARE(boxes(), QStringList{"Copy File Error|Cannot open file " + path + ":\nNo such file or directory."});
        QCOMPARE(status.last().first().toString(), "Failed to copy file to controller: " + path);
        // The local file is opened before anything is sent, so a bad path costs the player no
        // request.
        QVERIFY(player.requests().isEmpty());
    }

    // --- Player files back to the computer ----------------------------------------

    void copyBackReplacesOnlyWhenComplete_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("complete") << "";
        QTest::newRow("the player's read fails") << "read";
        QTest::newRow("the local disk fills") << "disk";
        QTest::newRow("Abort") << "abort";
        QTest::newRow("the folder is missing") << "folder";
        QTest::newRow("the player lacks the file") << "missing";
    }
    void copyBackReplacesOnlyWhenComplete()
    {
        QFETCH(QString, trouble);
        Os3PlayerEmulator& player = connectedPlayer();
        // 20490 bytes make five full chunks and a last one of 10 bytes, so the complete row also
        // covers a short final chunk.
        const QByteArray bytes = transferPattern(5 * 4096 + 10);
        player.setFile("SHOW1.SHO", bytes);
        const QString path = trouble == "folder" ? local("missing/SHOW1.SHO") : local("SHOW1.SHO");
        QVERIFY(trouble == "folder" || writeLocalFile(path, "the old copy"));
        if (trouble == "read")
            player.addFault(ReadCommand, Target::Reply, Fault::BadChecksum, 0, 1000, 12);
        AbortPresser presser([&trouble](QProgressDialog* dialog) { return trouble == "abort" && dialog->value() > 0; });
        const QString name = trouble == "missing" ? "OTHER.SHO" : "SHOW1.SHO";

        bool copied = false;
        {
            // The limit of 12288 bytes lets three chunks through before local writing fails. The
            // inner block ends it before the checks below run; the other rows hold a null pointer
            // and no limit.
            std::unique_ptr<FileSizeLimit> limit(trouble == "disk" ? new FileSizeLimit(3 * 4096) : nullptr);
            copied = m_controller->copyFileFromController(name, path);
        }
        QCOMPARE(copied, trouble.isEmpty());
        // Only Abort counts as canceled; the failures return false without setting it.
        QCOMPARE(m_controller->canceledTransfer(), trouble == "abort");
        if (trouble == "folder") {
            // Only the start is compared, as the error number that follows is left open. The
            // missing read requests show that the local file is opened first.
            QVERIFY(boxes().value(0).startsWith("Copy File Error|Cannot open file " + path + "\n(error= "));
            QVERIFY(player.requests(ReadCommand).isEmpty());
            return;
        }
        QCOMPARE(readLocalFile(path), trouble.isEmpty() ? bytes : QByteArray("the old copy"));
        // Nothing is left beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"SHOW1.SHO"});
    }

    void projectComesBackFromAShowFile()
    {
        Os3PlayerEmulator& player = connectedPlayer();
        // The hex text is 18000 characters, 18019 with the tags, so the project spans several
        // chunks unless it compresses well.
        const QByteArray project = "<project>" + transferPattern(9000).toHex() + "</project>";
        player.setFile("SHOW1.SHO", renderedShow(200, 300, project));
        QVERIFY(m_controller->copyProjectFromController("SHOW1.SHO", local("SHOW1.proj")));
        QCOMPARE(readLocalFile(local("SHOW1.proj")), project);
        // Only the header and what follows the 60,000 bytes of frames are read.
        qint64 asked = 0;
        for (const Os3PlayerEmulator::Request& read : player.requests(ReadCommand))
            asked += qFromLittleEndian<quint16>(read.payload.constData() + 2);
        // Even uncompressed, the project would keep this bound near 26 KB, far below the 60000
        // bytes of frames. Reading the frames as well would break it; 8192 allows two chunks of
        // surplus.
        QVERIFY2(asked < 60 + qCompress(project).size() + 8192, qPrintable(QString::number(asked)));
    }

    void showsWithoutAProjectGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QByteArray stated4GiB = renderedShow(2, 100, QByteArray());
        // qCompress puts the uncompressed size in four big-endian bytes ahead of the stream. They
        // are replaced by 0xFFFFFFFF while the stream holds only 5000 bytes, so the stated size
        // must not decide an allocation.
        stated4GiB += QByteArray::fromHex("FFFFFFFF") + qCompress(QByteArray(5000, 'p')).mid(4);
        QByteArray pastTheEnd = renderedShow(2, 100, "a project");
        // The project stays in the file, but two header values now place it far beyond the end.
        // Multiplied in 32 bits they would wrap to 16, a position inside the file.
        qToLittleEndian<quint32>(0xFFFFFFFF, pastTheEnd.data() + 4);
        qToLittleEndian<quint32>(0xFFFFFFF0, pastTheEnd.data() + 8);
        QTest::newRow("frames only") << renderedShow(3, 100, QByteArray());
        QTest::newRow("a stated size of 4 GiB") << stated4GiB;
        QTest::newRow("an offset past the end") << pastTheEnd;
        // One byte short of the 60-byte header.
        QTest::newRow("shorter than a header") << QByteArray(59, 'h');
        // The stated size of 16 is plausible, so this row gets past a size check and fails only
        // when the data is unpacked.
        QTest::newRow("no zlib stream") << renderedShow(2, 100, QByteArray()) + QByteArray::fromHex("00000010") +
                                               QByteArray(16, 'z');
    }
    void showsWithoutAProjectGiveNothing()
    {
        QFETCH(QByteArray, file);
        Os3PlayerEmulator& player = connectedPlayer();
        player.setFile("SHOW1.SHO", file);
        QVERIFY(writeLocalFile(local("SHOW1.proj"), "older project"));
        QVERIFY(!m_controller->copyProjectFromController("SHOW1.SHO", local("SHOW1.proj")));
        QCOMPARE(readLocalFile(local("SHOW1.proj")), QByteArray("older project"));
        // A show without a usable project is no error for the user: the call returns false, shows
        // no box and leaves the older local project as it was.
        QVERIFY(boxes().isEmpty());
    }

    void nothingMovesWithoutAPlayer()
    {
        // The controller is built but openConnection is not called, so each of the four transfers
        // has to refuse by itself, without a box and without creating a local file.
        m_controller = std::make_unique<Os3Controller>(nullptr, ControllerType::Os3);
        QVERIFY(writeLocalFile(local("a.sho"), "bytes"));
        QVERIFY(!download("A.SHO", "bytes"));
        QVERIFY(!m_controller->copyFileToController(local("a.sho")));
        QVERIFY(!m_controller->copyFileFromController("A.SHO", local("b.sho")));
        QVERIFY(!m_controller->copyProjectFromController("A.SHO", local("a.proj")));
        QVERIFY(!QFile::exists(local("b.sho")));
        QVERIFY(boxes().isEmpty());
    }
};

// The class with Q_OBJECT sits in a source file, so its moc output has to be included here, after
// the class definition.
LP_TEST_MAIN(TestOs3Transfer)
#include "tst_os3transfer.moc"
