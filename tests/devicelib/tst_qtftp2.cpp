/*
 * Runs the TFTP worker thread and the client around it against an emulated device on the local
 * host. Most tests go through runWorker, which starts one worker, waits for its thread to end and
 * returns the collected signals with the result code. Steps given to the emulator replace chosen
 * answers with silence, raw bytes, wrong numbers or duplicates, and the tests then compare the
 * datagrams received, the status lines and the data transferred. The last group drives QTFTP2
 * itself, covering signal order, refused connects, and stopping workers by abort() or destruction.
 */
#include "devicelib/qtftp2.h"
#include "devicelib/qtftp2workerthread.h"
#include "support/testmain.h"
#include "support/tftpdeviceemulator.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>

#include <functional>
#include <memory>

using ZqDeviceLib::QTFTP2;
using ZqDeviceLib::QTFTP2WorkerThread;
using Act = TftpDeviceEmulator::Act;
using Step = TftpDeviceEmulator::Step;
using Progress = QList<QPair<qint64, qint64>>;

// The data tables store Step values in QVariant columns, which needs this declaration. It has to
// stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(TftpDeviceEmulator::Step)

namespace {
// The order matters: badInput_data counts from Read to Delete, uses the value as an index into its
// names and treats everything from Write on as waiting for acknowledgements.
enum Op { Read, List, Write, Delete };

// The timeout for tests in which waits are meant to run out. Transfers expected to go smoothly use
// 5000 instead, so that a slow machine does not cause repeats.
constexpr unsigned ShortWait = 300;

// Byte i is (i * 31 + seed) mod 256, so with seed 0 the array starts 0, 31, 62. The largest array
// made here has 33555132 bytes, for which i * 31 still fits in an int.
QByteArray pattern(int size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) & 0xFF);
    return bytes;
}

QByteArray errorPacket(quint16 code, const QByteArray& message = QByteArray())
{
    return TftpDeviceEmulator::packet(5, code, message);
}

// What one worker did, gathered after its thread ended.
struct Outcome
{
    // Starts at 1, a value no test expects, since the expected codes are 0 or negative. A result
    // that was never filled in therefore cannot pass.
    int result = 1;
    // True when commandFinished arrived with the worker's own command id, so tests can tell a
    // missing or foreign report from a good one.
    bool reported = false;
    bool error = false;
    QStringList status;
    Progress progress;
    qint64 elapsedMs = 0;
};

Outcome runWorker(quint16 port, unsigned timeout, const std::function<void(QTFTP2WorkerThread&)>& setUp)
{
    Outcome outcome;
    QTFTP2WorkerThread worker(nullptr, timeout);
    worker.setPort(port);
    // The operation is chosen before the thread starts, since the worker needs its host, name and
    // device by the time it runs.
    setUp(worker);
    // Direct connections: appended on the worker's thread, read after it ended.
    QObject::connect(&worker, &QTFTP2WorkerThread::statusMessage, [&](const QString& s) { outcome.status << s; });
    QObject::connect(&worker, &QTFTP2WorkerThread::dataTransferProgress,
                     [&](qint64 done, qint64 total) { outcome.progress.append({done, total}); });
    QObject::connect(&worker, &QTFTP2WorkerThread::commandFinished, [&](int id, bool error) {
        outcome.reported = id == worker.commandId();
        outcome.error = error;
    });
    QElapsedTimer timer;
    timer.start();
    worker.start();
    // The lambdas write to the outcome from the worker's thread without a lock. Waiting for the
    // thread to end is what makes reading it here correct.
    worker.wait();
    outcome.elapsedMs = timer.elapsed();
    outcome.result = worker.getCommandResult();
    return outcome;
}

// The status lines after "Connected to" and the operation's opening line.
QStringList troubleLines(const QStringList& status)
{
    QStringList lines;
    for (const QString& line : status) {
        if (!line.startsWith(QLatin1String("TFTP: Connected to")) && !line.startsWith(QLatin1String("TFTP: Reading"))
            && !line.startsWith(QLatin1String("TFTP: Writing")) && line != QLatin1String("TFTP: DIR"))
            lines << line;
    }
    return lines;
}

int blockNumber(const QByteArray& packet)
{
    // The number is big-endian in bytes 2 and 3, so 01 02 gives 258. The casts to quint8 keep
    // bytes from 0x80 up from turning negative where char is signed.
    return (quint8(packet.at(2)) << 8) | quint8(packet.at(3));
}

// An I/O device that claims a size it never has to deliver.
class HugeDevice : public QIODevice
{
public:
    // Lets a test claim a source of 2 GiB without allocating it: the size is just a number, and
    // reads deliver zeros.
    explicit HugeDevice(qint64 size) : m_size(size) { open(QIODevice::ReadOnly); }
    qint64 size() const override { return m_size; }
    // Declared as random access so that size() stands for the whole content, as it would for a
    // file.
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        memset(data, 0, size_t(maxSize));
        return maxSize;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_size;
};
} // namespace

// The worker tests come first and the client tests last. Each test makes its own emulator, so
// scripted steps and received datagrams do not carry over.
class TestQTFTP2 : public QObject
{
    Q_OBJECT

private slots:
    void requestLayouts_data();
    void requestLayouts();
    void writes_data();
    void writes();
    void readOf1024Bytes();
    void readRefusedByErrorPackets();
    void blockNumbersWrap_data();
    void blockNumbersWrap();
    void connects_data();
    void connects();
    void deletes_data();
    void deletes();
    void disconnectTreatsErrorsAsFailedWaits();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void localDeviceFailures_data();
    void localDeviceFailures();
    void badInput_data();
    void badInput();
    void abortEndsAWaitingWorker();

    void clientRelaysEveryLineBeforeTheEnd();
    void secondConnectStartsNothing();
    void clientAbortReportsEveryOperation();
    void destroyingTheClientStopsACyclingDisconnect();
};

// --- Wire layouts -------------------------------------------------------------

void TestQTFTP2::requestLayouts_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QByteArray>("request");

    // Builds a request without a name: a zero byte, the opcode, the zero ending the empty name,
    // then "octet" with its own zero, 9 bytes in all. The explicit lengths keep the embedded
    // zeros.
    const auto empty = [](quint16 opcode) { return QByteArray("\0", 1) + char(opcode) + QByteArray("\0octet\0", 7); };
    QTest::newRow("read") << int(QTFTP2WorkerThread::ReadOperation) << false
                          << TftpDeviceEmulator::request(1, "show.bin");
    QTest::newRow("write") << int(QTFTP2WorkerThread::WriteOperation) << false
                           << TftpDeviceEmulator::request(2, "show.bin");
    QTest::newRow("delete") << int(QTFTP2WorkerThread::DeleteOperation) << false
                            << TftpDeviceEmulator::request(6, "show.bin");
    QTest::newRow("directory") << int(QTFTP2WorkerThread::DirectoryOperation) << false << empty(7);
    QTest::newRow("connect") << int(QTFTP2WorkerThread::ConnectOperation) << false << empty(8);
    // Forcing a connect changes nothing but the opcode, from 8 to 10.
    QTest::newRow("forced connect") << int(QTFTP2WorkerThread::ConnectOperation) << true << empty(10);
    QTest::newRow("disconnect") << int(QTFTP2WorkerThread::DisconnectOperation) << false << empty(9);
}

void TestQTFTP2::requestLayouts()
{
    QFETCH(int, operation);
    QFETCH(bool, force);
    QFETCH(QByteArray, request);

    TftpDeviceEmulator device;
    device.setFile(QStringLiteral("show.bin"), pattern(10));
    // One buffer open both ways serves as the source for the write and as the target for the read
    // and the listing. It is empty, so the write sends a single empty block.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const Outcome outcome = runWorker(device.port(), 5000, [&](QTFTP2WorkerThread& w) {
        const QString host = TftpDeviceEmulator::host();
        switch (operation) {
        case QTFTP2WorkerThread::ReadOperation: w.ReadFile(host, QStringLiteral("show.bin"), &buffer); break;
        case QTFTP2WorkerThread::WriteOperation: w.WriteFile(host, QStringLiteral("show.bin"), &buffer); break;
        case QTFTP2WorkerThread::DeleteOperation: w.RemoveFile(host, QStringLiteral("show.bin")); break;
        case QTFTP2WorkerThread::DirectoryOperation: w.ListDir(host, &buffer); break;
        case QTFTP2WorkerThread::ConnectOperation: w.connectToHost(host, force); break;
        default: w.disconnectFromHost(host); break;
        }
    });
    QCOMPARE(outcome.result, 0);
    QVERIFY(outcome.reported);
    QVERIFY(!outcome.error);
    QTRY_VERIFY(device.receivedCount() > 0);
    QCOMPARE(device.received().first().bytes, request);
    // Every acknowledgement the client sends is exactly 4 bytes.
    for (const QByteArray& ack : device.receivedWithOpcode(4))
        QCOMPARE(ack.size(), 4);
}

// --- Writes -------------------------------------------------------------------

void TestQTFTP2::writes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("blocks");
    QTest::addColumn<Progress>("progress");

    // An empty file still needs one data block, because a block shorter than 512 bytes is what
    // ends a transfer. No progress is reported for it.
    QTest::newRow("empty") << 0 << QList<int>{0} << Progress{};
    // A size that is a multiple of 512 needs an extra empty block to mark the end. The progress
    // pairs give the offset reached before each block, here 0 and then 512.
    QTest::newRow("512") << 512 << QList<int>{512, 0} << Progress{{0, 512}, {512, 512}};
    QTest::newRow("1000") << 1000 << QList<int>{512, 488} << Progress{{0, 1000}, {512, 1000}};
    // 1100 bytes make two full blocks and one of 1100 - 1024 = 76. The last report stays at 1024,
    // the offset where the final block begins.
    QTest::newRow("1100") << 1100 << QList<int>{512, 512, 76} << Progress{{0, 1100}, {512, 1100}, {1024, 1100}};
}

void TestQTFTP2::writes()
{
    QFETCH(int, size);
    QFETCH(QList<int>, blocks);
    QFETCH(Progress, progress);

    TftpDeviceEmulator device;
    QByteArray content = pattern(size);
    QBuffer source(&content);
    source.open(QIODevice::ReadOnly);
    source.seek(size / 2); // the client starts from the beginning
    const Outcome outcome = runWorker(device.port(), 5000, [&](QTFTP2WorkerThread& w) {
        w.WriteFile(TftpDeviceEmulator::host(), QStringLiteral("new.bin"), &source);
    });

    QCOMPARE(outcome.result, 0);
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.progress, progress);
    QCOMPARE(troubleLines(outcome.status), QStringList());
    QCOMPARE(device.file(QStringLiteral("new.bin")), content);

    const QList<QByteArray> data = device.receivedWithOpcode(3);
    QCOMPARE(data.size(), blocks.size());
    for (int i = 0; i < blocks.size(); ++i) {
        QCOMPARE(blockNumber(data.at(i)), i + 1);
        // Each data packet carries 4 bytes of opcode and block number ahead of its content.
        QCOMPARE(data.at(i).size(), blocks.at(i) + 4);
    }
    // One request plus one packet for each block: a higher count would mean that something was
    // sent twice.
    QCOMPARE(device.receivedCount(), 1 + blocks.size());
}

// --- Reads --------------------------------------------------------------------

void TestQTFTP2::readOf1024Bytes()
{
    TftpDeviceEmulator device;
    const QByteArray content = pattern(1024, 5);
    device.setFile(QStringLiteral("a.bin"), content);
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    const Outcome outcome = runWorker(device.port(), 5000, [&](QTFTP2WorkerThread& w) {
        w.ReadFile(TftpDeviceEmulator::host(), QStringLiteral("a.bin"), &target);
    });

    QCOMPARE(outcome.result, 0);
    QVERIFY(!outcome.error);
    QCOMPARE(target.data(), content);
    // Full block n reports (n + 1) * 512, so block 1 gives 1024 and block 2 gives 1536. The empty
    // third block reports nothing, and the total stays 0 for a read.
    QCOMPARE(outcome.progress, (Progress{{1024, 0}, {1536, 0}}));
    QCOMPARE(outcome.status, (QStringList{QStringLiteral("TFTP: Connected to 127.0.0.1"),
                                          QStringLiteral("TFTP: Reading a.bin")}));
    // The request and three acknowledgements, the last of them for the empty closing block. The
    // worker can end before the device has recorded that one, hence the retrying comparison.
    QTRY_COMPARE(device.receivedCount(), 4);
    const QList<QByteArray> acks = device.receivedWithOpcode(4);
    QCOMPARE(acks, (QList<QByteArray>{TftpDeviceEmulator::packet(4, 1), TftpDeviceEmulator::packet(4, 2),
                                      TftpDeviceEmulator::packet(4, 3)}));
}

void TestQTFTP2::readRefusedByErrorPackets()
{
    TftpDeviceEmulator device; // has no such file: every request is answered with error 1
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    const Outcome outcome = runWorker(device.port(), 5000, [&](QTFTP2WorkerThread& w) {
        w.ReadFile(TftpDeviceEmulator::host(), QStringLiteral("missing.bin"), &target);
    });

    QCOMPARE(outcome.result, -1);
    QVERIFY(outcome.error);
    // A read makes four attempts, and each refusal leaves its own status line. The error code is
    // not one of those that end an operation at once.
    QCOMPARE(troubleLines(outcome.status), QStringList(4, QStringLiteral("TFTP: receiveData got error code 1")));
    // The request, sent again after each of the four failed attempts.
    QTRY_COMPARE(device.receivedCount(), 5);
    QCOMPARE(device.receivedWithOpcode(1).size(), 5);
    QVERIFY(target.data().isEmpty());
}

void TestQTFTP2::blockNumbersWrap_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("read") << int(Read);
    QTest::newRow("write") << int(Write);
    QTest::newRow("listing") << int(List);
}

void TestQTFTP2::blockNumbersWrap()
{
    QFETCH(int, op);
    const bool write = op == Write;

    TftpDeviceEmulator device;
    // 65536 full blocks are followed by 700 bytes, which make one more full block and one of 188,
    // so the block number passes its 16-bit limit by two.
    QByteArray content = pattern(65536 * 512 + 700, 3); // blocks 1 to 65538
    QBuffer local;
    if (write) {
        // The buffer has to be set before opening, because QBuffer ignores setBuffer while it is
        // open.
        local.setBuffer(&content);
        local.open(QIODevice::ReadOnly);
    } else if (op == List) {
        device.setListing(content);
        local.open(QIODevice::WriteOnly);
    } else {
        device.setFile(QStringLiteral("big.bin"), content);
        local.open(QIODevice::WriteOnly);
    }
    const Outcome outcome = runWorker(device.port(), 5000, [&](QTFTP2WorkerThread& w) {
        if (write)
            w.WriteFile(TftpDeviceEmulator::host(), QStringLiteral("big.bin"), &local);
        else if (op == List)
            w.ListDir(TftpDeviceEmulator::host(), &local);
        else
            w.ReadFile(TftpDeviceEmulator::host(), QStringLiteral("big.bin"), &local);
    });

    QCOMPARE(outcome.result, 0);
    QCOMPARE(troubleLines(outcome.status), QStringList());
    if (write)
        QVERIFY(device.file(QStringLiteral("big.bin")) == content);
    else
        QVERIFY(local.data() == content);
    // Block 65536 travels as 0, 65537 as 1.
    QTRY_COMPARE(device.receivedCount(), 65539);
    const QList<QByteArray> numbered = device.receivedWithOpcode(write ? 3 : 4);
    QCOMPARE(numbered.size(), 65538);
    // The list index is one less than the block count: index 65534 is block 65535, and index 65537
    // is block 65538, which travels as 2.
    QCOMPARE(blockNumber(numbered.at(65534)), 65535);
    QCOMPARE(blockNumber(numbered.at(65535)), 0);
    QCOMPARE(blockNumber(numbered.at(65537)), 2);
}

// --- Connect, delete, disconnect ---------------------------------------------

void TestQTFTP2::connects_data()
{
    QTest::addColumn<bool>("force");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("lastStatus");

    const auto raw = [](const QByteArray& bytes) { return QList<Step>{{0, Act::Raw, bytes, false}}; };
    QTest::newRow("acknowledged") << false << QList<Step>{} << 0 << 1 << "TFTP: Connected to 127.0.0.1";
    QTest::newRow("forced") << true << QList<Step>{} << 0 << 1 << "TFTP: Connected to 127.0.0.1";
    // Neither the block number nor the length of an acknowledgement is checked for a connect:
    // number 7 with extra bytes is accepted.
    QTest::newRow("extra bytes") << false << raw(TftpDeviceEmulator::packet(4, 7, "extra")) << 0 << 1
                                 << "TFTP: Connected to 127.0.0.1";
    // Codes 16, 17 and 18 end a connect after a single request, with the results -3, -4 and -5 so
    // that callers can tell them apart.
    QTest::newRow("code 16") << false << raw(errorPacket(16)) << -3 << 1 << "TFTP: receiveAck got error code 16";
    QTest::newRow("code 17") << false << raw(errorPacket(17, "busy")) << -4 << 1
                             << "TFTP: receiveAck got error code 17";
    QTest::newRow("code 18") << true << raw(errorPacket(18)) << -5 << 1 << "TFTP: receiveAck got error code 18";
    // Any other code is a failed wait: after three the request goes again.
    QTest::newRow("code 2, then asked again") << false << raw(errorPacket(2)) << 0 << 2
                                              << "TFTP: receiveAck got error code 2";
    QTest::newRow("silent, then asked again") << false << QList<Step>{{0, Act::Silence, {}, false}} << 0 << 2
                                              << "TFTP: Connected to 127.0.0.1";
}

void TestQTFTP2::connects()
{
    QFETCH(bool, force);
    QFETCH(QList<Step>, steps);
    QFETCH(int, result);
    QFETCH(int, requests);
    QFETCH(QString, lastStatus);

    TftpDeviceEmulator device;
    for (const Step& step : steps)
        device.addStep(step);
    // A third of the usual short wait, since the rows with a failed wait must sit through several
    // timeouts before the request is repeated.
    const Outcome outcome = runWorker(device.port(), ShortWait / 3, [&](QTFTP2WorkerThread& w) {
        w.connectToHost(TftpDeviceEmulator::host(), force);
    });

    QCOMPARE(outcome.result, result);
    QCOMPARE(outcome.error, result < 0);
    QVERIFY(outcome.reported);
    // The "Connected to" line is given before any answer arrives. After code 2 the connect
    // succeeds on the second request, yet the error line is still the last one.
    QCOMPARE(outcome.status.last(), lastStatus);
    const QByteArray request = TftpDeviceEmulator::request(force ? 10 : 8);
    // Comparing with a list of identical requests checks both their number and that a repeat has
    // exactly the same bytes.
    QCOMPARE(device.receivedWithOpcode(force ? 10 : 8), QList<QByteArray>(requests, request));
    QCOMPARE(device.receivedCount(), requests);
}

void TestQTFTP2::deletes_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("requests");

    const auto raw = [](const QByteArray& bytes, bool every) { return QList<Step>{{0, Act::Raw, bytes, every}}; };
    QTest::newRow("acknowledged") << QList<Step>{} << 0 << 1;
    QTest::newRow("number not checked") << raw(TftpDeviceEmulator::packet(4, 99), false) << 0 << 1;
    QTest::newRow("code 16") << raw(errorPacket(16), false) << -3 << 1;
    QTest::newRow("code 17") << raw(errorPacket(17), false) << -4 << 1;
    QTest::newRow("code 18") << raw(errorPacket(18), false) << -5 << 1;
    // Code 1 counts as a failed attempt, so the delete is sent again and the second request
    // succeeds.
    QTest::newRow("code 1 once") << raw(errorPacket(1), false) << 0 << 2;
    // A delete gives up after three attempts and sends nothing after the last refusal, whereas a
    // refused read sends its request five times.
    QTest::newRow("code 1 every time") << raw(errorPacket(1), true) << -1 << 3;
}

void TestQTFTP2::deletes()
{
    QFETCH(QList<Step>, steps);
    QFETCH(int, result);
    QFETCH(int, requests);

    TftpDeviceEmulator device;
    device.setFile(QStringLiteral("old.bin"), pattern(5));
    for (const Step& step : steps)
        device.addStep(step);
    const Outcome outcome = runWorker(device.port(), ShortWait, [&](QTFTP2WorkerThread& w) {
        w.RemoveFile(TftpDeviceEmulator::host(), QStringLiteral("old.bin"));
    });

    QCOMPARE(outcome.result, result);
    QCOMPARE(outcome.error, result < 0);
    QCOMPARE(device.receivedWithOpcode(6),
             QList<QByteArray>(requests, TftpDeviceEmulator::request(6, "old.bin")));
    // A delete says nothing when it starts.
    QCOMPARE(outcome.status.size(), 1 + (result == 0 ? requests - 1 : requests));
}

void TestQTFTP2::disconnectTreatsErrorsAsFailedWaits()
{
    TftpDeviceEmulator device;
    // Code 16 would end a connect with -3, but a disconnect counts it as one more failed wait and
    // goes on asking.
    device.addStep({0, Act::Raw, errorPacket(16), false});
    device.addStep({1, Act::Silence, {}, false});
    // The very short wait keeps the test quick, because a disconnect repeats its request only
    // after a whole cycle of failed waits.
    const Outcome outcome = runWorker(device.port(), 40, [&](QTFTP2WorkerThread& w) {
        w.disconnectFromHost(TftpDeviceEmulator::host());
    });

    // The refusal and four silent waits end the first cycle; the third request is answered.
    QCOMPARE(outcome.result, 0);
    QVERIFY(!outcome.error);
    QCOMPARE(device.receivedWithOpcode(9), QList<QByteArray>(3, TftpDeviceEmulator::request(9)));
}

// --- Refusals and local trouble -------------------------------------------

void TestQTFTP2::refusedBeforeSending_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("sourceSize");
    QTest::addColumn<QByteArray>("request"); // empty: nothing may be sent
    QTest::addColumn<QString>("line");

    // 503 bytes is the longest name that fits a 512-byte request: 2 for the opcode, 503 and a
    // zero, then "octet" and its zero make 512.
    const QString longest(503, QLatin1Char('n'));
    QTest::newRow("name of 503 bytes") << longest << qint64(10) << TftpDeviceEmulator::request(2, longest.toLatin1())
                                       << "TFTP: doWrite giving up after 3 retries";
    QTest::newRow("name of 504 bytes") << longest + QLatin1Char('n') << qint64(10) << QByteArray()
                                       << "TFTP: sendRequest name too long (504)";
    // The name ends at its first zero byte, so the device is asked for "ab" and the rest is not
    // sent.
    QTest::newRow("name with a 0 byte") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << qint64(10)
                                        << TftpDeviceEmulator::request(2, "ab")
                                        << "TFTP: doWrite giving up after 3 retries";
    // 0x7FFFFFFF is the largest size that fits a signed 32-bit number. One byte more is refused
    // before anything is sent.
    QTest::newRow("source of 2 GiB less one byte") << QStringLiteral("f") << qint64(0x7FFFFFFF)
                                                   << TftpDeviceEmulator::request(2, "f")
                                                   << "TFTP: doWrite giving up after 3 retries";
    QTest::newRow("source of 2 GiB") << QStringLiteral("f") << qint64(0x80000000LL) << QByteArray()
                                     << "TFTP: doWrite source too large (2147483648)";
}

void TestQTFTP2::refusedBeforeSending()
{
    QFETCH(QString, name);
    QFETCH(qint64, sourceSize);
    QFETCH(QByteArray, request);
    QFETCH(QString, line);

    // A device without room refuses every write request.
    TftpDeviceEmulator device;
    device.addStep({0, Act::Raw, errorPacket(3), true});
    HugeDevice source(sourceSize);
    const Outcome outcome = runWorker(device.port(), ShortWait, [&](QTFTP2WorkerThread& w) {
        w.WriteFile(TftpDeviceEmulator::host(), name, &source);
    });

    QCOMPARE(outcome.status.last(), line);
    // The result shows where the write ended: -1 when the worker refused it locally, -2 when the
    // device turned down all three attempts.
    if (request.isEmpty()) {
        QCOMPARE(outcome.result, -1);
        QCOMPARE(device.receivedCount(), 0);
    } else {
        QCOMPARE(outcome.result, -2);
        // Sent, then sent again after the first two refusals only.
        QCOMPARE(device.receivedWithOpcode(2), QList<QByteArray>(3, request));
    }
}

void TestQTFTP2::localDeviceFailures_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("line");

    // The first block of the 700-byte file is full, so the worker tries to store 512 bytes and the
    // unopened buffer answers -1.
    QTest::newRow("read into a closed buffer") << false << "TFTP: doRead write failed (wanted 512 got -1)";
    QTest::newRow("write from a closed buffer") << true << "TFTP: doWrite source read short (wanted 512 got -1)";
}

void TestQTFTP2::localDeviceFailures()
{
    QFETCH(bool, write);
    QFETCH(QString, line);

    TftpDeviceEmulator device;
    QByteArray content = pattern(700);
    device.setFile(QStringLiteral("f.bin"), content);
    QBuffer closed(&content); // never opened: it can be neither read nor written
    // Qt warns about using a device that is not open. This expects that warning, and the test
    // would also fail if it did not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QIODevice::(read|write).*")));
    const Outcome outcome = runWorker(device.port(), 5000, [&](QTFTP2WorkerThread& w) {
        if (write)
            w.WriteFile(TftpDeviceEmulator::host(), QStringLiteral("g.bin"), &closed);
        else
            w.ReadFile(TftpDeviceEmulator::host(), QStringLiteral("f.bin"), &closed);
    });

    QCOMPARE(outcome.result, -1);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.status.last(), line);
    // The write fails while reading its first block, so the device must not end up with an empty
    // or partial file.
    QVERIFY(!device.hasFile(QStringLiteral("g.bin")));
}

// --- Bad input from the device -------------------------------------------

void TestQTFTP2::badInput_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("line");  // the status line each fault gives
    QTest::addColumn<int>("lines");     // how many times it is given
    QTest::addColumn<int>("extra");     // datagrams beyond a clean transfer (-1: not counted)

    struct Kind
    {
        const char* name;
        Act act;
        QByteArray bytes;
        const char* dataLine; // read and listing
        const char* ackLine;  // write and delete
    };
    // With its 4-byte header this packet has 517 bytes, one more than a full data packet. The side
    // waiting for acknowledgements rejects it by its opcode instead.
    const QByteArray longData = TftpDeviceEmulator::packet(3, 2, QByteArray(513, 'L'));
    const QList<Kind> kinds = {
        {"0 bytes", Act::Raw, QByteArray(""), "TFTP: receiveData bytesAvail too short (0)",
         "TFTP: receiveAck bytesAvail too short (0)"},
        {"3 bytes", Act::Raw, QByteArray("\0\3\0", 3), "TFTP: receiveData bytesAvail too short (3)",
         "TFTP: receiveAck bytesAvail too short (3)"},
        {"unknown opcode", Act::Raw, TftpDeviceEmulator::packet(42, 2), "TFTP: receiveData wrong opcode 42",
         "TFTP: receiveAck wrong opcode 42"},
        {"error with a 500-byte message", Act::Raw, errorPacket(1, QByteArray(500, 'm')),
         "TFTP: receiveData got error code 1", "TFTP: receiveAck got error code 1"},
        {"517 bytes", Act::Raw, longData, "TFTP: receiveData bytesAvail too long (517)",
         "TFTP: receiveAck wrong opcode 3"},
        {"numbered behind", Act::Behind, {}, "TFTP: %1 block mismatch (wanted 2 got 1)",
         "TFTP: doWrite block mismatch (wanted 1 got 0)"},
        {"numbered ahead", Act::Ahead, {}, "TFTP: %1 block mismatch (wanted 2 got 3)",
         "TFTP: doWrite block mismatch (wanted 1 got 2)"},
    };
    const char* opNames[] = {"read", "listing", "write", "delete"};
    for (int op = Read; op <= Delete; ++op) {
        const bool ackSide = op >= Write;
        const int at = op == Delete ? 0 : 1; // in place of block 2, or of the acknowledgement of block 1
        // A write that runs out of attempts returns -2, the other three operations -1.
        const int failed = op == Write ? -2 : -1;
        const int attempts = ackSide ? 3 : 4;
        // Reads and listings share their wording except for this name, which replaces the %1 in
        // the mismatch lines. The write lines contain no %1.
        const QString step = QLatin1String(op == Read ? "doRead" : "doDir");
        for (const Kind& kind : kinds) {
            if (op == Delete && kind.act != Act::Raw)
                continue; // a delete's acknowledgement number is not checked
            QString line = QString::fromLatin1(ackSide ? kind.ackLine : kind.dataLine);
            if (line.contains(QLatin1String("%1")))
                line = line.arg(step);
            // A single fault costs one attempt: the transfer still succeeds, with one status line
            // and one repeated datagram.
            QTest::addRow("%s: %s", opNames[op], kind.name)
                << op << Step{at, kind.act, kind.bytes, false} << 0 << line << 1 << 1;
            // If the fault never stops, each attempt leaves the same line, four for reads and
            // listings and three for writes and deletes, before the operation fails.
            QTest::addRow("%s: %s every time", opNames[op], kind.name)
                << op << Step{at, kind.act, kind.bytes, true} << failed << line << attempts << -1;
        }
        // A duplicate answer: the client reads the copy when it wants the next one.
        if (op != Delete) {
            // For a read, the copy of block 2 is met while block 3 is wanted. A write meets the
            // copy of acknowledgement 1 after sending block 2. Either way the client repeats its
            // last packet and then recovers.
            const QString line = op == Write ? QStringLiteral("TFTP: doWrite block mismatch (wanted 2 got 1)")
                                             : QStringLiteral("TFTP: %1 block mismatch (wanted 3 got 2)").arg(step);
            // A write's next block meets the copy of the next acknowledgement too.
            QTest::addRow("%s: twice", opNames[op]) << op << Step{at, Act::Twice, {}, false} << 0 << line << 1
                                                    << (op == Write ? 2 : 1);
        }
        // Another port's datagram is never read, however it looks.
        const QByteArray lure = ackSide ? errorPacket(op == Delete ? 16 : 1)
                                        : TftpDeviceEmulator::packet(3, 2, QByteArray(512, 'F'));
        // Each lure would show if it were read. The data packet has the wanted number but false
        // content, and the error packets would leave a status line or, for a delete, end it with
        // -3.
        QTest::addRow("%s: from another port", opNames[op])
            << op << Step{at, Act::Foreign, lure, false} << 0 << QString() << 0 << 0;
        // Running out of time adds no line of its own for reads, listings and deletes. A write
        // adds one when it gives up.
        QTest::addRow("%s: silence", opNames[op])
            << op << Step{at, Act::Silence, {}, true} << failed
            << (op == Write ? QStringLiteral("TFTP: doWrite giving up after 3 retries") : QString())
            << (op == Write ? 1 : 0) << -1;
        // Neither the lines nor the datagrams are counted in this case, so only the failure itself
        // is checked. A delete has a single answer, so its device vanishes at answer 0.
        QTest::addRow("%s: vanishes after block 2", opNames[op])
            << op << Step{op == Delete ? 0 : 2, Act::Vanish, {}, false} << failed << QString() << -1 << -1;
    }
}

void TestQTFTP2::badInput()
{
    QFETCH(int, op);
    QFETCH(Step, step);
    QFETCH(int, result);
    QFETCH(QString, line);
    QFETCH(int, lines);
    QFETCH(int, extra);

    TftpDeviceEmulator device;
    const QByteArray content = pattern(1100, op);
    const QString name = QStringLiteral("f.bin");
    if (op == List)
        device.setListing(content);
    else if (op != Write)
        device.setFile(name, content);
    device.addStep(step);

    QByteArray source = content;
    // The buffer works directly on source: a write reads its content from there, and for a read or
    // listing the array is emptied first and then holds what arrived.
    QBuffer local(&source);
    if (op == Write) {
        local.open(QIODevice::ReadOnly);
    } else {
        source.clear();
        local.open(QIODevice::WriteOnly);
    }
    const Outcome outcome = runWorker(device.port(), ShortWait, [&](QTFTP2WorkerThread& w) {
        const QString host = TftpDeviceEmulator::host();
        switch (op) {
        case Read: w.ReadFile(host, name, &local); break;
        case List: w.ListDir(host, &local); break;
        case Write: w.WriteFile(host, name, &local); break;
        default: w.RemoveFile(host, name); break;
        }
    });

    QCOMPARE(outcome.result, result);
    QVERIFY(outcome.reported);
    QCOMPARE(outcome.error, result < 0);
    const QStringList trouble = troubleLines(outcome.status);
    // Compares a count rather than the whole list, because other lines may appear beside the
    // expected one, as when a write finally gives up.
    if (!line.isEmpty())
        QCOMPARE(trouble.count(line), lines);
    if (lines == 0)
        QCOMPARE(trouble, QStringList());
    // lines < 0: what a vanished device's port answers is the system's business.

    if (result != 0)
        return;
    switch (op) {
    case Read:
    case List: QCOMPARE(source, content); break;
    case Write: QCOMPARE(device.file(name), content); break;
    default: QVERIFY(!device.hasFile(name)); break;
    }
    if (extra >= 0) {
        // A read's last acknowledgement may still be on its way.
        QTRY_COMPARE(device.receivedCount(), (op == Delete ? 1 : 4) + extra);
        const QList<TftpDeviceEmulator::Datagram> received = device.received();
        // Each failed attempt sent the client's last packet again.
        int repeats = 0;
        // A repeat has the same bytes as the datagram just before it, so comparing neighbours
        // finds the repeats. It also shows that the surplus was not some other packet.
        for (int i = 1; i < received.size(); ++i)
            repeats += received.at(i).bytes == received.at(i - 1).bytes ? 1 : 0;
        QCOMPARE(repeats, extra);
    }
}

void TestQTFTP2::abortEndsAWaitingWorker()
{
    TftpDeviceEmulator device;
    device.setFile(QStringLiteral("f.bin"), pattern(2000));
    // The request is still answered with block 1. Everything after that meets silence, which
    // leaves the worker waiting in the middle of a transfer.
    device.addStep({1, Act::Silence, {}, true});
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    QTFTP2WorkerThread worker(nullptr, 1000);
    worker.setPort(device.port());
    worker.ReadFile(TftpDeviceEmulator::host(), QStringLiteral("f.bin"), &target);
    QSignalSpy finished(&worker, &QTFTP2WorkerThread::commandFinished);
    worker.start();
    QTRY_COMPARE(device.receivedCount(), 2); // now waiting for block 2

    worker.Abort();
    QVERIFY(worker.wait(30000)); // a limit against a hang only
    QVERIFY(device.settle());
    // Told while it waits, it ends with that wait: the request, the first
    // acknowledgement and at most the repeats of the attempts begun before
    // the stop (each 2 s long), where running on would repeat it four times.
    QVERIFY2(device.receivedCount() < 6, qPrintable(QString::number(device.receivedCount())));
    // A stopped read ends like a failed one, with -1 and the error flag set, rather than with a
    // code of its own.
    QCOMPARE(worker.getCommandResult(), -1);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(1).toBool(), true);
}

// --- The client -----------------------------------------------------------

void TestQTFTP2::clientRelaysEveryLineBeforeTheEnd()
{
    TftpDeviceEmulator device;
    device.setFile(QStringLiteral("a.bin"), pattern(1024));
    // The device counts its answers across operations: 0 goes to the connect, 1 to the read
    // request and 2 to the first acknowledgement, where block 2 is due.
    device.addStep({2, Act::Behind, {}, false}); // after the connect and the read request
    QTFTP2 client;
    client.setSettings({device.port(), 1000, 5000});

    QStringList events;
    connect(&client, &QTFTP2::statusMessage, this, [&](const QString& line) { events << line; });
    connect(&client, &QTFTP2::dataTransferProgress, this,
            [&](qint64 done, qint64 total) { events << QStringLiteral("progress %1 %2").arg(done).arg(total); });
    connect(&client, &QTFTP2::commandFinished, this,
            [&](int id, bool error) { events << QStringLiteral("end %1 %2").arg(id).arg(error); });

    const int connectId = client.connectToHost(TftpDeviceEmulator::host(), false);
    QVERIFY(connectId > 0);
    QVERIFY(client.hasPendingCommands());
    // The flag is formatted as a number, so "0" at the end means success.
    QTRY_VERIFY(events.contains(QStringLiteral("end %1 0").arg(connectId)));
    QVERIFY(!client.hasPendingCommands());

    events.clear();
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    const int getId = client.get(QStringLiteral("a.bin"), &target);
    QVERIFY(getId > 0 && getId != connectId);
    QTRY_VERIFY(!client.hasPendingCommands());
    // The order is the point here: lines and progress must arrive in the sequence of the exchange,
    // and the end must come last. The badly numbered block adds one line, and the content is still
    // complete.
    QCOMPARE(events, (QStringList{QStringLiteral("TFTP: Connected to 127.0.0.1"), QStringLiteral("TFTP: Reading a.bin"),
                                  QStringLiteral("progress 1024 0"),
                                  QStringLiteral("TFTP: doRead block mismatch (wanted 2 got 1)"),
                                  QStringLiteral("progress 1536 0"), QStringLiteral("end %1 0").arg(getId)}));
    QCOMPARE(target.data(), pattern(1024));
}

void TestQTFTP2::secondConnectStartsNothing()
{
    TftpDeviceEmulator device;
    QTFTP2 client;
    client.setSettings({device.port(), 1000, 5000});
    QSignalSpy finished(&client, &QTFTP2::commandFinished);

    QVERIFY(client.connectToHost(TftpDeviceEmulator::host(), false) > 0);
    // A second connect is refused with -1 while the first is still running, even when it is
    // forced.
    QCOMPARE(client.connectToHost(TftpDeviceEmulator::host(), true), -1);
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(client.disconnect() > 0);
    QTRY_COMPARE(finished.size(), 2);
    // Having disconnected does not make the client ready for a new connect, not even to another
    // host.
    QCOMPARE(client.connectToHost(QStringLiteral("127.0.0.2"), false), -1);
    // Refused at once: no command waits to go out later.
    QVERIFY(!client.hasPendingCommands());
    QCOMPARE(finished.size(), 2);
    QCOMPARE(device.receivedWithOpcode(8).size(), 1);
    // The count of 0 confirms that the refused forced connect never reached the device.
    QCOMPARE(device.receivedWithOpcode(10).size(), 0);
    QCOMPARE(device.receivedWithOpcode(9).size(), 1);
}

void TestQTFTP2::clientAbortReportsEveryOperation()
{
    TftpDeviceEmulator device;
    device.setFile(QStringLiteral("f.bin"), pattern(2000));
    device.addStep({0, Act::Silence, {}, true});
    QTFTP2 client;
    client.setSettings({device.port(), 400, 400});
    QSignalSpy finished(&client, &QTFTP2::commandFinished);
    client.connectToHost(TftpDeviceEmulator::host(), false);
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    const int read = client.get(QStringLiteral("f.bin"), &target);
    const int removal = client.deleteFile(QStringLiteral("f.bin"));
    // All three requests arrive although the connect was never answered, so the operations run
    // side by side and abort() has three workers to stop.
    QTRY_COMPARE(device.receivedCount(), 3);

    // The connect among them asks a silent device without end: abort()
    // returning at all shows every worker was stopped.
    client.abort();
    QVERIFY(!client.hasPendingCommands());
    QTRY_COMPARE(finished.size(), 3);
    QSet<int> ids;
    for (const QList<QVariant>& end : std::as_const(finished)) {
        // The ends may come in any order, so the ids are gathered in a set and looked up
        // afterwards.
        ids.insert(end.at(0).toInt());
        QCOMPARE(end.at(1).toBool(), true);
    }
    QVERIFY(ids.contains(read) && ids.contains(removal));

    // One stopped before its exchange began reports its end all the same.
    QTFTP2 idle;
    idle.setSettings({device.port(), 400, 400});
    QSignalSpy idleEnds(&idle, &QTFTP2::commandFinished);
    QBuffer listing;
    listing.open(QIODevice::ReadWrite);
    const int early = idle.list(&listing);
    // Called straight after list(), before the worker has had time for its exchange. The end must
    // still arrive with the id that list() returned.
    idle.abort();
    QTRY_COMPARE(idleEnds.size(), 1);
    QCOMPARE(idleEnds.first().at(0).toInt(), early);
}

void TestQTFTP2::destroyingTheClientStopsACyclingDisconnect()
{
    // A device gone from the network answers nothing at all.
    TftpDeviceEmulator device;
    // Answer 0 stays normal so that the connect succeeds. From answer 1 on the device is silent,
    // which affects the disconnect alone.
    device.addStep({1, Act::Silence, {}, true});
    auto client = std::make_unique<QTFTP2>();
    client->setSettings({device.port(), 100, 100});
    QSignalSpy finished(client.get(), &QTFTP2::commandFinished);
    client->connectToHost(TftpDeviceEmulator::host(), false);
    QTRY_COMPARE(finished.size(), 1);
    client->disconnect();
    // The connect is the first datagram, so the third is the disconnect's second request, sent
    // after one full cycle without an answer.
    QTRY_VERIFY(device.receivedCount() >= 3); // asked again: a second cycle
    // Still just the connect's end: the disconnect has not reported, so its worker is running when
    // the client is destroyed.
    QCOMPARE(finished.size(), 1);
    QVERIFY(client->hasPendingCommands());

    // The disconnect would cycle without end: the destructor returning at
    // all shows it was stopped.
    client.reset();
}

LP_TEST_MAIN(TestQTFTP2)
#include "tst_qtftp2.moc"
