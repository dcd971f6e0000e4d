/*
 * Runs Os3File against an emulated player and checks both sides of each call: what the QIODevice
 * interface returns, and which requests the emulator recorded. Before each test, init() starts the
 * rig and attaches a new Os3Link to it; the test then opens files through that shared link, and
 * cleanup() drops the link before the rig stops. Failures are provoked by queuing faults on the
 * emulator for a given command, after which return value, position, error text and request counts
 * are compared.
 */
#include "support/fakeclock.h"
#include "support/os3commands.h"
#include "support/os3rig.h"
#include "support/testmain.h"
#include "support/whenready.h"

#include "player3/os3file.h"
#include "player3/os3link.h"

#include <QTest>

#include <memory>

using Fault = Os3PlayerEmulator::Fault;
using Target = Os3PlayerEmulator::Target;
using ZqDeviceLib::COs3USBInterface;

namespace {
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    // The values run 3, 10, 17 and so on, wrapping at 256. As 7 and 256 share no factor, they
    // repeat only after 256 bytes, so data taken from a slightly wrong offset doesn't compare
    // equal.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

QString errorText(int code)
{
    return QString("Ostrel3 Error (%1)").arg(code);
}
} // namespace

// A file on the player as a QIODevice: which player commands each call sends,
// and what a failing player leaves behind.
class TestOs3File : public Os3RigTest
{
    Q_OBJECT

private:
    // Takes the first payload byte of each recorded open request, in the order sent. The list
    // covers everything since the requests were last cleared, so a create followed by a reopen
    // shows as two entries.
    QList<int> openModes() const
    {
        QList<int> modes;
        for (const Os3PlayerEmulator::Request& request : m_rig->player().requests(OpenCommand))
            modes << quint8(request.payload.at(0));
        return modes;
    }

    // The rig's link on a thread of its own, as the controller holds it.
    std::shared_ptr<Os3Link> m_link;

private slots:
    void init()
    {
        // A failed QVERIFY returns from init() at once, so no link is attached to a rig that
        // didn't start.
        QVERIFY(startRig());
        m_link = std::make_shared<Os3Link>();
        m_link->attach(link(), false);
    }
    void cleanup()
    {
        m_link.reset();
        stopRig();
    }

    void writingCreatesThenReopensForWriting_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("write only") << int(QIODevice::WriteOnly);
        QTest::newRow("read and write") << int(QIODevice::ReadWrite);
    }
    void writingCreatesThenReopensForWriting()
    {
        QFETCH(int, mode);
        player().setFile("SHOW1.SHO", QByteArray("old content, longer than the new"));
        const QByteArray block = pattern(4096);
        {
            // The inner scope destroys the file before the last checks, so the second close must
            // come from the destructor; the first belongs to the create step.
            Os3File file(m_link, "SHOW1.SHO", -1);
            QVERIFY(file.open(QIODevice::OpenMode(mode)));
            // Created (emptied), closed, reopened for writing; never opened for reading.
            QCOMPARE(openModes(), QList<int>({4, 2}));
            QCOMPARE(player().requests(CloseCommand).size(), 1);
            QCOMPARE(file.write(block), qint64(block.size()));
            QCOMPARE(file.pos(), qint64(4096));
            QCOMPARE(file.write(block.left(10)), qint64(10));
            QCOMPARE(file.pos(), qint64(4106));
        }
        // The file closes when it goes.
        QCOMPARE(player().requests(CloseCommand).size(), 2);
        QCOMPARE(player().requests(ReadCommand).size(), 0);
        QCOMPARE(player().file("SHOW1.SHO"), block + block.left(10));
    }

    void readingReadsAndSeeks()
    {
        const QByteArray content = pattern(3000);
        player().setFile("SHOW1.SHO", content);
        Os3File file(m_link, "SHOW1.SHO", -1);
        file.setListedSize(content.size());
        // Unbuffered keeps QIODevice from reading ahead into its own buffer, so the sizes asked
        // for here are what reaches the file class.
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QCOMPARE(openModes(), QList<int>({1}));
        QCOMPARE(file.size(), qint64(3000));
        QCOMPARE(file.read(60), content.left(60));
        QCOMPARE(file.pos(), qint64(60));
        QVERIFY(file.seek(2990));
        QCOMPARE(file.pos(), qint64(2990));
        // The player delivers what is left.
        QCOMPARE(file.read(100), content.mid(2990));
        QCOMPARE(file.pos(), qint64(3000));
        file.close();
        QVERIFY(!file.isOpen());
        QCOMPARE(player().requests(CloseCommand).size(), 1);
        // Closing again sends nothing.
        file.close();
        QCOMPARE(player().requests(CloseCommand).size(), 1);
    }

    void openWithoutReadOrWriteSendsNothing()
    {
        Os3File file(m_link, "SHOW1.SHO", -1);
        // NotOpen carries no flags, and Unbuffered alone names no direction; both must be refused
        // before anything is sent.
        QVERIFY(!file.open(QIODevice::NotOpen));
        QVERIFY(!file.open(QIODevice::Unbuffered));
        QVERIFY(!file.isOpen());
        QVERIFY(player().requests().isEmpty());
    }

    void refusedOpenSetsTheError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        // The lengths fit, eight characters and three, which leaves the space as the reason for
        // refusal.
        QTest::newRow("not an 8.3 name") << "BAD NAME.SHO" << int(QIODevice::WriteOnly)
                                         << int(COs3USBInterface::BadFileName);
        QTest::newRow("a letter outside ASCII") << QString::fromUtf8("\xc3\xa9T\xc3\xa9.SHO")
                                                << int(QIODevice::ReadOnly) << int(COs3USBInterface::BadFileName);
    }
    void refusedOpenSetsTheError()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(int, code);
        Os3File file(m_link, name, -1);
        QVERIFY(!file.open(QIODevice::OpenMode(mode)));
        QVERIFY(!file.isOpen());
        QCOMPARE(file.errorString(), errorText(code));
    }

    void readThatFailsThreeTimesDeliversNothing()
    {
        player().setFile("SHOW1.SHO", pattern(200));
        Os3File file(m_link, "SHOW1.SHO", -1);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QCOMPARE(file.read(50), pattern(50));
        // Drops the open and the first read from the record, so the counts below cover only the
        // failing read.
        player().clearRequests();
        // Three bad replies use up all the attempts one read makes; with fewer, the read would
        // recover as in readThatFailsOnceIsTriedAgain().
        player().addFault(ReadCommand, Target::Reply, Fault::BadChecksum, 0, 3);
        char buffer[60];
        // The overload taking a buffer returns a count, so 0 can be told from -1; the QByteArray
        // one would be empty for both.
        QCOMPARE(file.read(buffer, 60), qint64(0));
        QCOMPARE(file.errorString(), errorText(COs3USBInterface::ReadReplyBadChecksum));
        QCOMPARE(file.pos(), qint64(50));
        QCOMPARE(player().requests(ReadCommand).size(), 3);
        // Each failure put the player back where the file stands.
        const QList<Os3PlayerEmulator::Request> seeks = player().requests(SeekCommand);
        // Three attempts have two gaps between them, so at least two seeks are needed; one more
        // after the last failure is allowed. Payload bytes 4 to 7 hold the target, low byte first:
        // 32000000 is 0x32, or 50, the position after the first read.
        QVERIFY(seeks.size() >= 2);
        for (const Os3PlayerEmulator::Request& seek : seeks)
            QCOMPARE(seek.payload.mid(4, 4), QByteArray::fromHex("32000000"));
    }

    void readThatFailsOnceIsTriedAgain()
    {
        player().setFile("SHOW1.SHO", pattern(200));
        Os3File file(m_link, "SHOW1.SHO", -1);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        // Starting away from zero makes a retry that resumes at the wrong place visible in the
        // data.
        QVERIFY(file.seek(100));
        player().addFault(ReadCommand, Target::Reply, Fault::BadChecksum);
        QCOMPARE(file.read(60), pattern(200).mid(100, 60));
        QCOMPARE(file.pos(), qint64(160));
    }

    void failedSeekKeepsTheRequestedPosition()
    {
        player().setFile("SHOW1.SHO", pattern(200));
        Os3File file(m_link, "SHOW1.SHO", -1);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        player().addFault(SeekCommand, Target::Ack, Fault::BadChecksum, 0, 10);
        QVERIFY(!file.seek(120));
        // pos() gives the requested 120 although seek() returned false, so after a failure it
        // doesn't tell where the player stands.
        QCOMPARE(file.pos(), qint64(120));
        QVERIFY(file.errorString().startsWith("Ostrel3 Error ("));
    }

    // The player falls silent: the write that waited in vain is the last
    // thing sent; neither its retries nor the close reach the wire.
    void nothingIsTriedAgainOnAPlayerGoneSilent()
    {
        FakeClock clock;
        clock.install();
        const QByteArray block = pattern(4096);
        Os3File file(m_link, "SHOW1.SHO", -1);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(block), qint64(block.size()));
        // Needed for the callback below as well as for the final counts: the first block's write
        // would otherwise still be on record, and the clock would advance before the second one
        // was sent.
        player().clearRequests();
        player().addFault(WriteCommand, Target::Ack, Fault::Silence);
        // Once the write has reached the player, its answer's time runs out.
        WhenReady timeOut([&] {
            if (!player().requests(WriteCommand).isEmpty())
                clock.advance(Os3Rig::QuickReadTimeoutMs);
            return false;
        });
        // The callback has to be in place before this call, which doesn't return until the wait
        // for the answer has ended.
        QCOMPARE(file.write(block), qint64(0));
        QVERIFY(m_link->lost());
        QCOMPARE(m_link->loss(), Os3Link::Loss::Silent);
        file.close();
        // One request in total, and that one a write, proves that close() sent nothing on the lost
        // link.
        QCOMPARE(player().requests().size(), 1);
        QCOMPARE(player().requests(WriteCommand).size(), 1);
    }

    void writeOverThePlayersLimitFails()
    {
        Os3File file(m_link, "SHOW1.SHO", -1);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 8172 bytes is the largest block accepted, and it goes out as a single write command; one
        // byte more is refused whole, with no request sent and the position and stored content
        // unchanged.
        QCOMPARE(file.write(pattern(8172)), qint64(8172));
        QCOMPARE(file.write(pattern(8173)), qint64(0));
        QCOMPARE(file.errorString(), errorText(COs3USBInterface::DataTooLong));
        QCOMPARE(file.pos(), qint64(8172));
        QCOMPARE(player().requests(WriteCommand).size(), 1);
        QCOMPARE(player().file("SHOW1.SHO"), pattern(8172));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the definition.
LP_TEST_MAIN(TestOs3File)
#include "tst_os3file.moc"
