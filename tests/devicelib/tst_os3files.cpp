/*
 * Runs the link's file calls against the emulated player and checks both ends: the status and data
 * a call returns, and the files and requests the player then holds. Tests put content into the
 * player directly or write it through the link, then work with the handle that open() gave. Where
 * a call has to finish without traffic, an empty request log is the proof, so tests that have
 * already talked to the player clear the log first.
 */
#include "support/os3rig.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace ZqDeviceLib;

namespace {
const unsigned char* bytes(const QByteArray& b)
{
    // The pointer is good only while the array lives unchanged; a temporary passed in lasts to the
    // end of the full expression, which covers the call using it.
    return reinterpret_cast<const unsigned char*>(b.constData());
}

// A raw FAT directory entry.
QByteArray entry(const QByteArray& name11, quint8 attributes, quint32 size = 0)
{
    // Pads the name with blanks to 11 bytes and cuts a longer one, so the fields after it keep
    // their offsets: 11 + 1 + 16 + 4 makes the 32 bytes of an entry, with the size stored low byte
    // first.
    QByteArray e = name11.leftJustified(11, ' ', true);
    e.append(char(attributes));
    e.append(QByteArray(16, '\0'));
    for (int k = 0; k < 4; ++k)
        e.append(char(size >> (8 * k)));
    return e;
}
}

// The player's file calls against the emulator's store.
class TestOs3Files : public Os3RigTest
{
    Q_OBJECT

private:

    // Gives one text of name and size per entry. A failed listing yields a text no test expects,
    // so it can't pass for an empty directory.
    QStringList listed()
    {
        std::vector<Os3USB_FileInfo> files;
        if (link()->ls(-1, files) != 0)
            return {QStringLiteral("failed")};
        QStringList out;
        for (const Os3USB_FileInfo& f : files)
            out << QStringLiteral("%1 %2").arg(QString::fromStdString(f.name)).arg(f.size);
        return out;
    }

private slots:
    void init()
    {
        // The player here always answers; the time-out only ends a failing test.
        m_readTimeoutMs = Os3Rig::PatientReadTimeoutMs;
        QVERIFY(startRig());
    }

    void cleanup() { stopRig(); }

    void fileNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("valid");
        // The valid rows have a base of at most eight characters, one dot and an extension of at
        // most three; letters of either case and digits pass.
        QTest::newRow("show") << QByteArray("SHOW1.OS3") << true;
        QTest::newRow("lower case") << QByteArray("show1.os3") << true;
        QTest::newRow("eight and three") << QByteArray("ABCDEFGH.XYZ") << true;
        QTest::newRow("no base") << QByteArray(".OS3") << false;
        QTest::newRow("no extension") << QByteArray("SHOW1.") << false;
        QTest::newRow("no dot") << QByteArray("SHOW1") << false;
        QTest::newRow("underscore") << QByteArray("SHOW_1.OS3") << false;
        QTest::newRow("base too long") << QByteArray("TOOLONGNAME.OS3") << false;
        QTest::newRow("two dots") << QByteArray("A.B.C") << false;
        QTest::newRow("extension too long") << QByteArray("SHOW1.ABCD") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void fileNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, valid);
        QCOMPARE(COs3USBInterface::verifyFileName(name.constData()), valid);
        if (valid)
            return;
        // A bad name must be stopped before the wire, with 2 from both calls. The log isn't
        // cleared here, so the check also counts on startRig() leaving it empty.
        int handle = 0;
        QCOMPARE(link()->open(1, -1, name.constData(), &handle), 2);
        QCOMPARE(link()->rm(-1, name.constData()), 2);
        QVERIFY(player().requests().isEmpty());
    }

    void writeLimit()
    {
        int handle = 0;
        QCOMPARE(link()->open(6, -1, "BIG.OS3", &handle), 0);
        player().clearRequests();
        const QByteArray most(8172, 'm');
        // One byte over the limit is refused with 11. Its 'x' bytes differ from the accepted 'm'
        // bytes, so the comparison of the stored file would show any that got through.
        QCOMPARE(link()->write(handle, 8173, bytes(QByteArray(8173, 'x'))), 11);
        QVERIFY(player().requests().isEmpty());
        QCOMPARE(link()->write(handle, 8172, bytes(most)), 0);
        QCOMPARE(link()->close(handle), 0);
        QCOMPARE(player().file("BIG.OS3"), most);
    }

    void readEndsWithTheFile_data()
    {
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("count");
        QTest::newRow("shorter than asked") << 40 << 512 << 100;
        // 100 bytes in packets of 16 take six full ones and one of 4; the 70 bytes of the next row
        // take four and one of 6, and the read ends short of the 100 asked.
        QTest::newRow("several packets") << 100 << 16 << 100;
        QTest::newRow("several packets, short") << 70 << 16 << 100;
        QTest::newRow("nothing left") << 0 << 512 << 100;
    }
    void readEndsWithTheFile()
    {
        QFETCH(int, fileSize);
        QFETCH(int, chunk);
        QFETCH(int, count);
        QByteArray content(fileSize, 0);
        // Multiples of 7 don't repeat within 256 bytes, so a packet lost, doubled or out of place
        // changes the result.
        for (int k = 0; k < fileSize; ++k)
            content[k] = char(k * 7);
        player().setFile("DATA.BIN", content);
        player().setReadChunk(chunk);
        int handle = 0;
        QCOMPARE(link()->open(1, -1, "DATA.BIN", &handle), 0);
        std::vector<unsigned char> buffer(static_cast<size_t>(count));
        // Starts at a value no row expects, so the empty file shows whether read() really sets the
        // count to 0.
        unsigned got = 999;
        QCOMPARE(link()->read(handle, unsigned(count), buffer.data(), &got), 0);
        QCOMPARE(int(got), fileSize);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer.data()), int(got)), content);
        QCOMPARE(link()->close(handle), 0);
    }

    void showRoundTrip()
    {
        QByteArray show(100 * 1024, 0);
        // The fixed seed gives the same show in each run, and the values are drawn from the whole
        // byte range, the stuffing byte 0xBC included.
        QRandomGenerator random(26);
        for (char& c : show)
            c = char(random.bounded(256));
        int handle = 0;
        // As a show is downloaded: create, close, open for writing, write in pieces, close.
        QCOMPARE(link()->open(4, -1, "SHOW1.OS3", &handle), 0);
        QCOMPARE(link()->close(handle), 0);
        QCOMPARE(link()->open(2, -1, "SHOW1.OS3", &handle), 0);
        for (int at = 0; at < show.size(); at += 4096) {
            const QByteArray piece = show.mid(at, 4096);
            QCOMPARE(link()->write(handle, unsigned(piece.size()), bytes(piece)), 0);
        }
        QCOMPARE(link()->close(handle), 0);
        QCOMPARE(player().file("SHOW1.OS3"), show);

        QByteArray back;
        QCOMPARE(link()->open(1, -1, "SHOW1.OS3", &handle), 0);
        QCOMPARE(link()->seek(handle, 0), 0);
        // A count below the size asked marks the end. The show's 102,400 bytes fill exactly 25
        // pieces of 4096, so the 26th read returns 0 bytes and ends the loop.
        for (;;) {
            unsigned char piece[4096];
            unsigned got = 0;
            QCOMPARE(link()->read(handle, sizeof piece, piece, &got), 0);
            back.append(reinterpret_cast<char*>(piece), int(got));
            if (got < sizeof piece)
                break;
        }
        QCOMPARE(link()->close(handle), 0);
        QCOMPARE(back, show);
    }

    void seekMovesTheReadPosition()
    {
        player().setFile("DATA.BIN", "0123456789");
        int handle = 0;
        QCOMPARE(link()->open(1, -1, "DATA.BIN", &handle), 0);
        QCOMPARE(link()->seek(handle, 6), 0);
        unsigned char data[4];
        unsigned got = 0;
        QCOMPARE(link()->read(handle, 4, data, &got), 0);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(data), int(got)), QByteArray("6789"));
        const auto seeks = player().requests(0x03);
        // Handle 1 and position 6, each as four bytes, low byte first.
        QCOMPARE(seeks.last().payload.toHex(), QByteArray("0100000006000000"));
    }

    void listsTheDirectory()
    {
        // In a FAT directory a first byte of E5 marks a deleted entry and attribute 0F a piece of
        // a long name; these and the two dot entries are left out. Attribute 10 is a directory,
        // which is listed.
        player().addDirectoryEntry(entry("\xE5OLD    OS3", 0x20, 5));
        player().addDirectoryEntry(entry(".", 0x10));
        player().addDirectoryEntry(entry("..", 0x10));
        player().addDirectoryEntry(entry("ALONGNAME  ", 0x0F));
        player().addDirectoryEntry(entry("SUB        ", 0x10));
        player().setFile("README", "hello");
        player().setFile("SHOW1.OS3", QByteArray(300, 's'));
        QCOMPARE(listed(), QStringList({"SUB. 0", "README. 5", "SHOW1.OS3 300"}));
        // One request of 32 bytes per entry, the end entry included.
        QCOMPARE(player().requests(0x04).size(), 8);
    }

    void listingEnds_data()
    {
        QTest::addColumn<bool>("endEntry");
        QTest::newRow("end entry") << true;
        QTest::newRow("directory full, no end entry") << false;
    }
    void listingEnds()
    {
        QFETCH(bool, endEntry);
        // Without an end entry the listing has to stop when nothing is left to read, and still
        // count as a success.
        player().setDirectoryEndEntry(endEntry);
        QCOMPARE(listed(), QStringList());
        player().setFile("A.B", "1");
        QCOMPARE(listed(), QStringList({"A.B 1"}));
    }

    void listingLearnsTheAlarmFileSize()
    {
        player().setFile("ALARMEX.OS3", QByteArray(1170, '\0'));
        QCOMPARE(listed(), QStringList({"ALARMEX.OS3 1170"}));
        // The listing has to come first, as it teaches the link the file's size: 1170 bytes are 65
        // records of 18. Its own requests are cleared here.
        player().clearRequests();
        // Room for the first 65 records is known to be there: nothing is asked.
        QCOMPARE(link()->ensureSpaceForAlarmEntry(10), 0);
        QVERIFY(player().requests().isEmpty());
    }

    void removesFiles()
    {
        player().setFile("SHOW1.OS3", "x");
        QCOMPARE(link()->rm(-1, "SHOW1.OS3"), 0);
        QVERIFY(!player().hasFile("SHOW1.OS3"));
        const auto removes = player().requests(0x0A);
        // The -1 goes out as ffff in 16 bits, then the name's nine characters, filled with zeros
        // to 14 bytes.
        QCOMPARE(removes.last().payload.toHex(), QByteArray("ffff53484f57312e4f53330000000000"));
    }

    void memoryInformation()
    {
        player().setMemory(8 * 1024 * 1024, 4096);
        player().setFile("SHOW1.OS3", QByteArray(1000, 's'));
        Os3USB_MemoryInfo memory;
        QCOMPARE(link()->getMemoryInfo(&memory), 0);
        QCOMPARE(memory.total, 8u * 1024 * 1024);
        QCOMPARE(memory.used, 5096u);
        Os3USB_MemoryExInfo ex;
        QCOMPARE(link()->getMemoryExInfo(&ex), 0);
        QCOMPARE(ex.sectorSize, quint16(512));
        QCOMPARE(ex.sectorsPerCluster, quint8(8));
        // 512 times 8 gives clusters of 4096 bytes, and 8 MiB hold 2048 of them.
        QCOMPARE(ex.totalClusters, 2048u);
        QCOMPARE(ex.freeClusters, 2047u);
    }

    void fastCallsDoNothing()
    {
        unsigned char data[4] = {};
        // A result of 0 from these calls doesn't mean that data moved: no request leaves, and the
        // file named here was never put on the player.
        QCOMPARE(link()->fastOpen(1, -1, "SHOW1.OS3", 4), 0);
        QCOMPARE(link()->fastWrite(4, data), 0);
        QCOMPARE(link()->fastRead(4, data), 0);
        QCOMPARE(link()->fastClose(), 0);
        QVERIFY(player().requests().isEmpty());
    }
};

LP_TEST_MAIN(TestOs3Files)
#include "tst_os3files.moc"
