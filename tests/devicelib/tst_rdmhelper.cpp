/*
 * Runs RDMHelper against a simulated line and checks the bytes it sends, the replies it accepts
 * and the values it reports. Responders added to a SimRdmLine play the fixtures, reply faults
 * alter what they answer, and a FakeClock records the waits. The tests go from single requests
 * through the discovery search, which splits ranges of UIDs and mutes what it finds, to the
 * property reads built on both. Those reads return a value and also send it out as
 * rdmPropertyValue, which RdmReports collects.
 */
#include "devicelib/rdmhelper.h"
#include "devicelib/unreadpropertyvalue.h"
#include "support/fakeclock.h"
#include "support/simrdmline.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

using ZqDeviceLib::isUnread;
using ZqDeviceLib::RDMHelper;

// Lets a fault function be stored in a QVariant, which the columns of a test table need. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(SimRdmLine::ReplyFault)

namespace {

// Fits in 48 bits, the size of a UID on the line. init() adds bits above them to show that they
// are cut off.
constexpr quint64 kOwnSerial = 0x1234ABCD0001ull;
constexpr quint64 kFixture = 0x4D4E00000017ull;
// Discovery must stop one below this UID, so the highest address it may search is kBroadcast - 1.
constexpr quint64 kBroadcast = RDMHelper::BroadcastUID;

// A reply fault that keeps the reply's checksum right, so the check under
// test is the one that refuses it.
SimRdmLine::ReplyFault andRechecksum(std::function<void(QByteArray&)> change)
{
    // Captures the change by value because the returned function runs later, when a reply is made,
    // after the argument is gone.
    return [change](QByteArray& reply) {
        change(reply);
        // Read after the change, so a fault that alters the message length gets a checksum over
        // the new length.
        const int length = quint8(reply.at(2));
        // The two checksum bytes follow the message, so a length of 24 needs 26 bytes. A reply too
        // short to hold them is left as the change made it.
        if (reply.size() < length + 2)
            return;
        // Sixteen bits wide, so the sum wraps at 65536 like the checksum on the line, and it is
        // stored high byte first.
        quint16 sum = 0;
        for (int i = 0; i < length; ++i)
            sum = quint16(sum + quint8(reply.at(i)));
        reply[length] = char(sum >> 8);
        reply[length + 1] = char(sum);
    };
}

// Works on a copy. Discovery finds UIDs in the order of its search, so tests that care just about
// the set compare sorted lists.
QList<quint64> sorted(QList<quint64> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Names and values of the helper's reports.
struct RdmReports
{
    // The spy records from here on, so this must be built before the call under test. The signal's
    // arguments are the number passed to the read, the property name and the value.
    explicit RdmReports(RDMHelper& helper) : spy(&helper, &RDMHelper::rdmPropertyValue) {}
    QStringList names() const
    {
        QStringList list;
        for (const QList<QVariant>& args : spy)
            list << args.at(1).toString();
        return list;
    }
    QVariant value(int i) const { return spy.at(i).at(2); }
    QSignalSpy spy;
};

} // namespace

class TestRDMHelper : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test, and for each row of a table, so
    // no responder or found UID carries over. Neither counts as a test itself.
    void init();
    void cleanup();

    void uidWireForm();
    void transactionNumbers();
    void goldenGetRequest();
    void setToBroadcastReadsNothing();
    void invalidReplies_data();
    void invalidReplies();
    void negativeAndMissingReplies_data();
    void negativeAndMissingReplies();
    void withoutALineEverythingFails();

    void discoveryAnswerDecoding_data();
    void discoveryAnswerDecoding();
    void discovery_data();
    void discovery();
    void singleUidRangeIsMutedDirectly();
    void branchRepeatsOnSilenceAndSplitsUpperFirst();
    void garbledDiscoveryAnswersSplit_data();
    void garbledDiscoveryAnswersSplit();
    void lineGoingSilentMidDiscovery();

    void dmxAddress();
    void supportedParameters();
    void personalities();
    void personalityListStopsAtTheFirstFailure();
    void modelDescription_data();
    void modelDescription();
    void labelsAndModelId();
    void channelCount_data();
    void channelCount();

private:
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<SimRdmLine> m_line;
    std::unique_ptr<RDMHelper> m_helper;
};

void TestRDMHelper::init()
{
    m_clock = std::make_unique<FakeClock>();
    // Installed before the helper exists, so that its waits are recorded from the first request
    // on.
    m_clock->install();
    // Sets the top 16 bits of the serial number as well. goldenGetRequest() then shows that just
    // the low 48 bits reach the source field.
    m_line = std::make_unique<SimRdmLine>(kOwnSerial | 0xABCD000000000000ull);
    m_helper = std::make_unique<RDMHelper>(m_line.get());
}

void TestRDMHelper::cleanup()
{
    // The helper holds a pointer to the line and so goes first, and the clock outlives both.
    m_helper.reset();
    m_line.reset();
    m_clock.reset();
}

void TestRDMHelper::uidWireForm()
{
    // The top 16 bits, FFFF here, are dropped, and the rest is stored with the most significant
    // byte first. The way back therefore gives the 48-bit number and not the one put in.
    const RDMHelper::RDM_UID uid = RDMHelper::uid_from_uint64(0xFFFF123456789ABCull);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(uid.bytes), 6), QByteArray::fromHex("123456789abc"));
    QCOMPARE(RDMHelper::uint64_from_uid(uid), quint64(0x123456789ABCull));
}

void TestRDMHelper::transactionNumbers()
{
    quint8 buffer[RDMHelper::BufferSize] = {};
    QCOMPARE(m_helper->transactionNumber(), quint8(0));
    m_helper->buildHeader(buffer, 1, kFixture, RDMHelper::GetCommand, RDMHelper::DEVICE_INFO);
    // The counter is raised before it is written, so a helper starting at 0 sends 1 in its first
    // header.
    QCOMPARE(buffer[15], quint8(1));
    // Makes 254 more headers, up to 255. The next one wraps to 0, which is used like any other
    // number.
    for (int i = 2; i <= 255; ++i)
        m_helper->buildHeader(buffer, 1, kFixture, RDMHelper::GetCommand, RDMHelper::DEVICE_INFO);
    QCOMPARE(buffer[15], quint8(255));
    m_helper->buildHeader(buffer, 1, kFixture, RDMHelper::GetCommand, RDMHelper::DEVICE_INFO);
    QCOMPARE(buffer[15], quint8(0));
    // 24 bytes of header without data, plus two for the checksum.
    QCOMPARE(RDMHelper::getPacketLength(buffer), quint16(26));
}

void TestRDMHelper::goldenGetRequest()
{
    m_line->addResponder(kFixture).startAddress = 17;
    // The address on the line counts from 1 and the helper's from 0, so 17 is read as 16.
    QCOMPARE(m_helper->readDMXAddress(9, kFixture), 16);

    // Start code, sub-start, length 24, destination, source (the low 48 bits
    // of the interface's serial number), transaction 1, port 1, no messages,
    // root device, GET, DMX_START_ADDRESS, no data, checksum.
    const QByteArray golden = QByteArray::fromHex("cc0118"
                                                  "4d4e00000017"
                                                  "1234abcd0001"
                                                  "01010000"
                                                  "0020"
                                                  "00f000"
                                                  "0468");
    // The final two bytes are the sum of the 24 before them, 1128 or 0x0468. Comparing hex text
    // makes a mismatch readable in the test output.
    QCOMPARE(m_line->requests().size(), 1);
    QCOMPARE(m_line->requests().first().toHex(), golden.toHex());
    // A GET waits 10 ms before its reply is read, half of what a SET waits.
    QCOMPARE(m_clock->sleeps(), QList<int>{10});
    QVERIFY(!RDMHelper::transactionInProgress());
}

void TestRDMHelper::setToBroadcastReadsNothing()
{
    SimRdmResponder& a = m_line->addResponder(kFixture);
    SimRdmResponder& b = m_line->addResponder(kFixture + 1);
    // Both start as identifying, so that switching it off by broadcast is a visible change.
    a.identifying = b.identifying = true;
    QVERIFY(m_helper->identifyFixture(kBroadcast, false));
    QVERIFY(!a.identifying && !b.identifying);
    // Nobody answers a broadcast, so the helper must neither wait nor count the missing reply as a
    // failure.
    QVERIFY(m_clock->sleeps().isEmpty());
    QVERIFY(!RDMHelper::transactionInProgress());

    // To one fixture a SET waits 20 ms for its answer.
    QVERIFY(m_helper->identifyFixture(kFixture, true));
    QVERIFY(a.identifying);
    QCOMPARE(m_clock->sleeps(), QList<int>{20});
}

// Offsets used by these rows: byte 2 is the message length, 3 to 8 the destination, 9 to 14 the
// source, 15 the transaction, 20 the command class, 21 and 22 the parameter and 23 the data
// length. Rows without andRechecksum() break the checksum itself or cut the reply short.
void TestRDMHelper::invalidReplies_data()
{
    QTest::addColumn<SimRdmLine::ReplyFault>("fault");
    QTest::newRow("wrong checksum") << SimRdmLine::ReplyFault([](QByteArray& r) { r[r.size() - 1] = char(r.at(r.size() - 1) ^ 1); });
    QTest::newRow("another transaction") << andRechecksum([](QByteArray& r) { r[15] = char(r.at(15) + 1); });
    QTest::newRow("another source") << andRechecksum([](QByteArray& r) { r[14] = char(r.at(14) ^ 1); });
    QTest::newRow("another destination") << andRechecksum([](QByteArray& r) { r[8] = char(r.at(8) ^ 1); });
    // 0x31 is the class of an answer to a SET, while the request was a GET.
    QTest::newRow("another class") << andRechecksum([](QByteArray& r) { r[20] = char(0x31); });
    QTest::newRow("another parameter") << andRechecksum([](QByteArray& r) { r[22] = char(0xF1); });
    QTest::newRow("shorter than the header") << SimRdmLine::ReplyFault([](QByteArray& r) { r.truncate(20); });
    // Takes away the two checksum bytes and the last byte of data.
    QTest::newRow("cut inside its data") << SimRdmLine::ReplyFault([](QByteArray& r) { r.chop(3); });
    // The message length stays as it was, so the 255 bytes claimed here would run past the end of
    // the message.
    QTest::newRow("more data than its message length") << andRechecksum([](QByteArray& r) { r[23] = char(255); });
    QTest::newRow("message length past the bytes received")
        << SimRdmLine::ReplyFault([](QByteArray& r) { r[2] = char(255); });
    QTest::newRow("message length shorter than a header") << andRechecksum([](QByteArray& r) {
        r[2] = char(20);
    });
}

void TestRDMHelper::invalidReplies()
{
    QFETCH(SimRdmLine::ReplyFault, fault);
    m_line->addResponder(kFixture).startAddress = 17;
    m_line->addReplyFault(fault);
    RdmReports reports(*m_helper);
    // Failure is -1 because 0 is a valid address. The unread value is still reported, so a
    // listener learns that the read failed.
    QCOMPARE(m_helper->readDMXAddress(9, kFixture), -1);
    QCOMPARE(reports.names(), QStringList{QStringLiteral("fixture_dmx_offset")});
    QVERIFY(isUnread(reports.value(0)));
    QCOMPARE(reports.spy.at(0).at(0).toUInt(), 9u);
    // The flag is asked for without an object, so it is not tied to one helper, and a refused
    // reply must clear it like a good one.
    QVERIFY(!RDMHelper::transactionInProgress());

    // The same reply unaltered is good.
    QCOMPARE(m_helper->readDMXAddress(9, kFixture), 16);
}

void TestRDMHelper::negativeAndMissingReplies_data()
{
    QTest::addColumn<int>("kind"); // 0 NACK, 1 ACK_TIMER, 2 silence, 3 receive error, 4 refused send
    QTest::newRow("NACK") << 0;
    QTest::newRow("ACK_TIMER") << 1;
    QTest::newRow("silence") << 2;
    QTest::newRow("receive error") << 3;
    QTest::newRow("send refused") << 4;
}

void TestRDMHelper::negativeAndMissingReplies()
{
    QFETCH(int, kind);
    SimRdmResponder& r = m_line->addResponder(kFixture);
    r.startAddress = 17;
    const quint16 pid = RDMHelper::DMX_START_ADDRESS;
    if (kind == 0)
        r.responseTypes[pid] = RDMHelper::NackReason;
    else if (kind == 1)
        r.responseTypes[pid] = RDMHelper::AckTimer;
    else if (kind == 2)
        r.silentParameters << pid;

    // Runs each kind twice, first as a GET and then as a SET, since each has its own transaction
    // code.
    for (int isSet = 0; isSet < 2; ++isSet) {
        // Applies to a single receive, so it is armed again for each round.
        if (kind == 3)
            m_line->failNextReceive();
        m_line->setRefuseSends(kind == 4);
        m_line->clearRecords();
        // Just the SET logs an ACK_TIMER. ignoreMessage() also makes the test fail if this exact
        // text does not appear.
        if (kind == 1 && isSet)
            QTest::ignoreMessage(QtDebugMsg, "RDMHelper::doSetCommandTransaction(4d4e:00000017, f0) response type "
                                             "not ACK or NACK (1)");
        // The two calls signal failure differently, false for the write and a negative address for
        // the read.
        const bool ok = isSet ? m_helper->programDMXAddress(kFixture, 99) : m_helper->readDMXAddress(1, kFixture) >= 0;
        QVERIFY(!ok);
        // Only discovery repeats a request.
        QCOMPARE(m_line->requests().size(), 1);
        QVERIFY(!RDMHelper::transactionInProgress());
    }
}

void TestRDMHelper::withoutALineEverythingFails()
{
    RDMHelper helper(nullptr);
    QByteArray data;
    QVERIFY(!helper.doGetCommandTransaction(1, kFixture, RDMHelper::DEVICE_INFO, data));
    QVERIFY(!helper.doSetCommandTransaction(1, kFixture, RDMHelper::IDENTIFY_DEVICE, QByteArray(1, '\1')));
    QCOMPARE(helper.sendDiscoveryMute(1, kFixture), int(RDMHelper::DiscoveryNothing));
    quint64 found = 0;
    QCOMPARE(helper.discoverUniqueBranch(1, 0, kBroadcast - 1, &found), int(RDMHelper::DiscoveryNothing));
    quint8 buffer[RDMHelper::BufferSize];
    // Goes in as the size of the buffer.
    quint16 length = RDMHelper::BufferSize;
    QCOMPARE(helper.readReply(buffer, &length), 2);
    QSignalSpy found_(&helper, &RDMHelper::discoveredRDMFixture);
    // Returns true even without a line, so true does not mean that a fixture was found. The spy
    // shows that none was.
    QVERIFY(helper.discoverFixtures());
    QCOMPARE(found_.size(), 0);
}

void TestRDMHelper::discoveryAnswerDecoding_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("valid");
    const QByteArray good = SimRdmLine::encodeDiscoveryAnswer(0x4D4E12345678ull);
    // Starts at the 0xAA separator, since the bytes before it are optional.
    const QByteArray bare = good.mid(good.indexOf(char(0xAA)));
    QByteArray badSum = good;
    badSum[badSum.size() - 1] = char(0x55);
    QTest::newRow("with preamble") << good << true;
    QTest::newRow("without preamble") << bare << true;
    // 16 bytes with the separator leave 15 after it, one too few. Each of the six UID bytes and
    // two checksum bytes is sent as two, which makes 16.
    QTest::newRow("15 bytes after the separator") << bare.left(16) << false;
    QTest::newRow("bad encoded checksum") << badSum << false;
    // Made up of preamble bytes alone, so the search for the separator reaches the end of the
    // data.
    QTest::newRow("no separator") << QByteArray(24, char(0xFE)) << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestRDMHelper::discoveryAnswerDecoding()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, valid);
    quint64 uid = 0;
    // Decoded over exactly the bytes received: a copy on the heap lets the
    // sanitizer see a read past them.
    std::unique_ptr<quint8[]> bytes(new quint8[size_t(qMax(1, int(answer.size())))]);
    std::copy(answer.cbegin(), answer.cend(), bytes.get());
    QCOMPARE(RDMHelper::validateDiscoverPacket(bytes.get(), int(answer.size()), &uid), valid);
    if (valid)
        QCOMPARE(uid, quint64(0x4D4E12345678ull));
}

void TestRDMHelper::discovery_data()
{
    QTest::addColumn<QList<quint64>>("uids");
    QTest::addColumn<QList<quint64>>("found");
    QTest::newRow("none") << QList<quint64>() << QList<quint64>();
    QTest::newRow("one") << QList<quint64>{kFixture} << QList<quint64>{kFixture};
    QTest::newRow("two adjacent") << QList<quint64>{kFixture, kFixture + 1} << QList<quint64>{kFixture, kFixture + 1};
    // Both ends of the searched space must be found. The responder at the broadcast UID must not
    // be, because the ranges stop just below it.
    QTest::newRow("the ends of the space") << QList<quint64>{0, kBroadcast - 1, kBroadcast}
                                           << QList<quint64>{0, kBroadcast - 1};

    // The fixed seed gives the same fifty UIDs on each run, so a failure can be repeated.
    QRandomGenerator random(32);
    QList<quint64> fifty;
    while (fifty.size() < 50) {
        const quint64 uid = random.generate64() & 0xFFFFFFFFFFFFull;
        // Skips the broadcast UID, which discovery leaves out, and repeats, which could not be
        // found as separate fixtures.
        if (uid != kBroadcast && !fifty.contains(uid))
            fifty << uid;
    }
    QTest::newRow("fifty random") << fifty << fifty;
}

void TestRDMHelper::discovery()
{
    QFETCH(QList<quint64>, uids);
    QFETCH(QList<quint64>, found);
    for (quint64 uid : uids) {
        SimRdmResponder& r = m_line->addResponder(uid);
        r.muted = true; // discovery un-mutes everybody first
    }
    QSignalSpy discovered(m_helper.get(), &RDMHelper::discoveredRDMFixture);

    QVERIFY(m_helper->discoverFixtures());
    QCOMPARE(sorted(m_helper->foundUIDs()), sorted(found));
    // Each fixture is announced once, and the loop below checks that the signals come in the order
    // of foundUIDs().
    QCOMPARE(discovered.size(), found.size());
    for (int i = 0; i < discovered.size(); ++i)
        QCOMPARE(discovered.at(i).at(0).toULongLong(), m_helper->foundUIDs().at(i));

    // Two un-mutes of everybody, each followed by its wait.
    QCOMPARE(m_clock->sleeps().mid(0, 2), (QList<int>{100, 100}));
    // Byte 22 is the low byte of the parameter, so the first request on the line is an un-mute.
    QCOMPARE(quint8(m_line->requests().at(0).at(22)), quint8(RDMHelper::DISC_UN_MUTE));
    for (const auto& range : m_line->branchRanges())
        QVERIFY(range.second < kBroadcast);
    // The search opens with the lower half of the 48-bit space, not with the whole of it.
    QCOMPARE(m_line->branchRanges().first(), qMakePair(quint64(0), quint64(0x7FFFFFFFFFFFull)));
}

void TestRDMHelper::singleUidRangeIsMutedDirectly()
{
    SimRdmResponder& r = m_line->addResponder(kFixture);
    // With equal bounds there is nothing to split, so the helper sends one mute and takes its
    // acknowledgement as proof of the fixture.
    QVERIFY(m_helper->Find_Devices(1, kFixture, kFixture));
    QCOMPARE(m_helper->foundUIDs(), QList<quint64>{kFixture});
    QVERIFY(r.muted);
    QVERIFY(m_line->branchRanges().isEmpty());
    QCOMPARE(m_line->requests().size(), 1);

    // One that never acknowledges is asked ten times, then given up.
    SimRdmResponder& stubborn = m_line->addResponder(kFixture + 5);
    stubborn.acksMute = false;
    m_line->clearRecords();
    // Giving up is not an error: the result is still true, and the list keeps the fixture found by
    // the earlier call.
    QVERIFY(m_helper->Find_Devices(1, kFixture + 5, kFixture + 5));
    QCOMPARE(m_line->requests().size(), 10);
    QCOMPARE(m_helper->foundUIDs(), QList<quint64>{kFixture});
}

void TestRDMHelper::branchRepeatsOnSilenceAndSplitsUpperFirst()
{
    // With nobody on the line the branch is asked three times, and the range is then dropped
    // without being split.
    QVERIFY(m_helper->Find_Devices(1, 0x100, 0x1FF));
    QCOMPARE(m_line->branchRanges().size(), 3);

    m_line->clearRecords();
    // One responder in each half of 0x100 to 0x1FF, so their answers to the first branch collide.
    m_line->addResponder(0x120);
    m_line->addResponder(0x1E0);
    QVERIFY(m_helper->Find_Devices(1, 0x100, 0x1FF));
    QCOMPARE(sorted(m_helper->foundUIDs()), (QList<quint64>{0x120, 0x1E0}));
    // Both answered the first branch: the upper half is searched first.
    QCOMPARE(m_line->branchRanges().at(1), qMakePair(quint64(0x180), quint64(0x1FF)));
}

// These are the ways a collision can look on the line: an answer arrives but does not decode.
void TestRDMHelper::garbledDiscoveryAnswersSplit_data()
{
    QTest::addColumn<SimRdmLine::ReplyFault>("fault");
    QTest::newRow("bad encoded checksum")
        << SimRdmLine::ReplyFault([](QByteArray& a) { a[a.size() - 1] = char(0x55); });
    QTest::newRow("under 16 bytes after 0xAA") << SimRdmLine::ReplyFault([](QByteArray& a) { a.chop(1); });
    QTest::newRow("no separator") << SimRdmLine::ReplyFault([](QByteArray& a) { a.fill(char(0xFE)); });
}

void TestRDMHelper::garbledDiscoveryAnswersSplit()
{
    QFETCH(SimRdmLine::ReplyFault, fault);
    // 0x150 lies in the lower half, so the upper half searched first is empty and the fixture
    // turns up after it.
    m_line->addResponder(0x150);
    m_line->addReplyFault(fault);
    QVERIFY(m_helper->Find_Devices(1, 0x100, 0x1FF));
    // Garbled once: the range is split and the fixture still found.
    QCOMPARE(m_line->branchRanges().at(1), qMakePair(quint64(0x180), quint64(0x1FF)));
    QCOMPARE(m_helper->foundUIDs(), QList<quint64>{0x150});
}

void TestRDMHelper::lineGoingSilentMidDiscovery()
{
    // A responder that answers branches but never acknowledges its mute
    // does not keep the search going.
    m_line->addResponder(kFixture).acksMute = false;
    m_line->addResponder(0x000100000000ull);
    m_line->addResponder(0x900000000001ull);
    QVERIFY(m_helper->discoverFixtures());
    // The responder that never acknowledges is left out, and the search still reaches the other
    // two.
    QCOMPARE(sorted(m_helper->foundUIDs()), (QList<quint64>{0x000100000000ull, 0x900000000001ull}));

    // Silence after any number of replies ends the search with what was found.
    for (int replies = 0; replies < 12; ++replies) {
        // A line and a helper of its own for each round, so that the replies are counted from zero
        // and all responders start afresh.
        SimRdmLine line(kOwnSerial);
        for (quint64 uid : {quint64(0x10), quint64(0x11), quint64(0x800000000000ull), quint64(0x123456789ull)})
            line.addResponder(uid);
        line.setSilentAfter(replies);
        RDMHelper helper(&line);
        QVERIFY(helper.discoverFixtures());
        // Four responders at most can be listed, so a larger number would mean repeats or invented
        // UIDs.
        QVERIFY(helper.foundUIDs().size() <= 4);
        // A listed fixture must have been muted. A UID decoded from a branch answer alone is not
        // enough.
        for (quint64 uid : helper.foundUIDs())
            QVERIFY(line.responder(uid)->muted);
    }
}

void TestRDMHelper::dmxAddress()
{
    SimRdmResponder& r = m_line->addResponder(kFixture);
    RdmReports reports(*m_helper);
    QCOMPARE(m_helper->readDMXAddress(4, kFixture), 0);
    QCOMPARE(reports.names(), QStringList{QStringLiteral("fixture_dmx_offset")});
    QCOMPARE(reports.value(0), QVariant(0));

    // Writing adds the 1 that reading takes off, so 0 is stored as 1 and 99 as 100.
    QVERIFY(m_helper->programDMXAddress(kFixture, 0));
    QCOMPARE(r.startAddress, quint16(1));
    QVERIFY(m_helper->programDMXAddress(kFixture, 99));
    QCOMPARE(r.startAddress, quint16(100));
    // Still the one report from the read, since programming an address reports nothing.
    QCOMPARE(reports.spy.size(), 1);
}

void TestRDMHelper::supportedParameters()
{
    m_line->addResponder(kFixture).supportedParameters = {0x0050, 0x0060};
    RdmReports reports(*m_helper);
    // Each 16-bit parameter becomes two entries, high byte first: 0x0050 gives 0 and 80, 0x0060
    // gives 0 and 96.
    const QVariantList expected{0, 80, 0, 96};
    QCOMPARE(m_helper->getSupportedParametes(2, kFixture), expected);
    QCOMPARE(reports.value(0), QVariant(expected));

    // Failure reports the empty list, not the unread value.
    m_line->responder(kFixture)->silentParameters << RDMHelper::SUPPORTED_PARAMETERS;
    QVERIFY(m_helper->getSupportedParametes(2, kFixture).isEmpty());
    QCOMPARE(reports.value(1), QVariant(QVariantList()));
}

void TestRDMHelper::personalities()
{
    SimRdmResponder& r = m_line->addResponder(kFixture);
    // Each entry is a channel count and a name. The list numbers them from 1 and writes "channel"
    // without the s for a count of one.
    r.personalities = {{1, "Name"}, {4, "X"}};
    RdmReports reports(*m_helper);
    const QStringList expected{QStringLiteral("1: Name (1 channel)"), QStringLiteral("2: X (4 channels)")};
    QCOMPARE(m_helper->getFixturePersonalityList(3, kFixture), expected);
    QCOMPARE(reports.value(0).toStringList(), expected);

    // None at all is an empty list, reported as such.
    r.personalities.clear();
    QVERIFY(m_helper->getFixturePersonalityList(3, kFixture).isEmpty());
    // An empty list means that the fixture answered and has no personalities, which a listener
    // must be able to tell from no answer.
    QVERIFY(!isUnread(reports.value(1)));
    QVERIFY(reports.value(1).toStringList().isEmpty());

    // No personality answer: unread.
    r.silentParameters << RDMHelper::DMX_PERSONALITY;
    QVERIFY(m_helper->getFixturePersonalityList(3, kFixture).isEmpty());
    QVERIFY(isUnread(reports.value(2)));
}

void TestRDMHelper::personalityListStopsAtTheFirstFailure()
{
    SimRdmResponder& r = m_line->addResponder(kFixture);
    r.personalities = {{3, "RGB"}, {4, "RGBW"}, {5, "RGBAW"}};
    // The personality count, the first description, then nothing.
    m_line->setSilentAfter(2);
    RdmReports reports(*m_helper);
    // The part read before the silence is both returned and reported, not replaced by the unread
    // value.
    QCOMPARE(m_helper->getFixturePersonalityList(3, kFixture), QStringList{QStringLiteral("1: RGB (3 channels)")});
    QCOMPARE(reports.value(0).toStringList(), QStringList{QStringLiteral("1: RGB (3 channels)")});

    // A description of fewer than 3 bytes ends the list too.
    m_line->setSilentAfter(-1);
    // Changes nothing but uses up the first reply, the personality count, so that the next fault
    // meets the first description.
    m_line->addReplyFault([](QByteArray&) {});
    m_line->addReplyFault(andRechecksum([](QByteArray& reply) {
        // Two bytes of data make a message of 26 and, with the checksum, a reply of 28 bytes. The
        // cut comes before the checksum is worked out anew.
        reply[2] = char(24 + 2);
        reply[23] = char(2);
        reply.truncate(24 + 2 + 2);
    }));
    QVERIFY(m_helper->getFixturePersonalityList(3, kFixture).isEmpty());
}

void TestRDMHelper::modelDescription_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("trimmed") << QByteArray("  Niche 0028_QUORVEL \t") << "Niche 0028_QUORVEL";
    QTest::newRow("empty") << QByteArray() << "RDM : Unknown";
    // Trimming leaves nothing, so a blank label gets the same text as an empty one.
    QTest::newRow("blank") << QByteArray("   ") << "RDM : Unknown";
}

void TestRDMHelper::modelDescription()
{
    QFETCH(QByteArray, label);
    QFETCH(QString, text);
    m_line->addResponder(kFixture).modelDescription = label;
    RdmReports reports(*m_helper);
    QCOMPARE(m_helper->getFixtureModelDescription(5, kFixture), text);
    // One read makes two reports with the same text, so the description also serves as the device
    // name.
    QCOMPARE(reports.names(), (QStringList{"device_name", "rdm_model_description"}));
    QCOMPARE(reports.value(0), QVariant(text));
    QCOMPARE(reports.value(1), QVariant(text));

    m_line->responder(kFixture)->silentParameters << RDMHelper::DEVICE_MODEL_DESCRIPTION;
    // Without a reply the result is empty, not "RDM : Unknown", which is kept for a fixture that
    // answers with no usable text.
    QVERIFY(m_helper->getFixtureModelDescription(5, kFixture).isEmpty());
    QVERIFY(isUnread(reports.value(2)) && isUnread(reports.value(3)));
}

void TestRDMHelper::labelsAndModelId()
{
    SimRdmResponder& r = m_line->addResponder(kFixture);
    r.manufacturer = " Tavrin ";
    r.softwareVersion = "2.1.7";
    r.modelId = 0x0A0B;
    RdmReports reports(*m_helper);
    // The blanks stay, unlike in the model description, which is trimmed.
    QCOMPARE(m_helper->getFixtureManufacturerDescription(1, kFixture), QStringLiteral(" Tavrin "));
    QCOMPARE(m_helper->getFixtureFirmwareVersion(1, kFixture), QStringLiteral("2.1.7"));
    QCOMPARE(m_helper->getFixtureModelID(1, kFixture), 0x0A0B);
    QCOMPARE(reports.names(), (QStringList{"rdm_manufacturer_description", "rdm_firmware_version", "rdm_model_id"}));
    QCOMPARE(reports.value(2), QVariant(0x0A0B));

    // DEVICE_INFO shorter than 19 bytes.
    m_line->addReplyFault(andRechecksum([](QByteArray& reply) {
        // 18 bytes of data, one short, give a message of 42 and a reply of 44 bytes with its
        // checksum.
        reply[2] = char(24 + 18);
        reply[23] = char(18);
        reply.truncate(24 + 18 + 2);
    }));
    // The returned 0 could also be a model number, so the unread report is what marks the failure.
    QCOMPARE(m_helper->getFixtureModelID(1, kFixture), 0);
    QVERIFY(isUnread(reports.value(3)));
}

void TestRDMHelper::channelCount_data()
{
    QTest::addColumn<bool>("personalityAnswers");
    QTest::addColumn<bool>("descriptionAnswers");
    QTest::addColumn<bool>("infoAnswers");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("requests");
    // Personality 2 has 4 channels, found with one request for the current personality and one for
    // its description. The counts 4, 9 and 3 in this table show which source was used.
    QTest::newRow("from the personality") << true << true << true << 4 << 2;
    // The third request is for the device info, whose footprint of 9 is used instead.
    QTest::newRow("description missing: device info") << true << false << true << 9 << 3;
    // Without a personality number there is no description to ask for, so the device info is the
    // second request.
    QTest::newRow("personality missing: no description asked") << false << true << true << 9 << 2;
    // With no source left the count falls back to 3.
    QTest::newRow("nothing answers") << false << false << false << 3 << 2;
}

void TestRDMHelper::channelCount()
{
    QFETCH(bool, personalityAnswers);
    QFETCH(bool, descriptionAnswers);
    QFETCH(bool, infoAnswers);
    QFETCH(int, count);
    SimRdmResponder& r = m_line->addResponder(kFixture);
    r.personalities = {{3, "RGB"}, {4, "RGBW"}};
    r.personality = 2;
    r.footprint = 9;
    if (!personalityAnswers)
        r.silentParameters << RDMHelper::DMX_PERSONALITY;
    if (!descriptionAnswers)
        r.silentParameters << RDMHelper::DMX_PERSONALITY_DESCRIPTION;
    if (!infoAnswers)
        r.silentParameters << RDMHelper::DEVICE_INFO;

    RdmReports reports(*m_helper);
    QCOMPARE(m_helper->getFixtureChannelCount(6, kFixture), count);
    // The same three reports come in the same order whichever source answers, and even the
    // fallback of 3 is reported as an ordinary value under both channel names.
    QCOMPARE(reports.names(), (QStringList{"rdm_fixturePersonality", "fixture_num_chans_per_pixel", "rdm_footprint"}));
    QCOMPARE(reports.value(1), QVariant(count));
    QCOMPARE(reports.value(2), QVariant(count));
    // QTEST compares with the table's column of that name, so the number of requests needs no
    // QFETCH.
    QTEST(int(m_line->requests().size()), "requests");
}

LP_TEST_MAIN(TestRDMHelper)
#include "tst_rdmhelper.moc"
