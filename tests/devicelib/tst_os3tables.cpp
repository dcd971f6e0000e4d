/*
 * Runs a device link against an emulated player and checks both ends: the status and data the link
 * returns, and the files and request log the player ends up with. A typical test loads a file or
 * value into the player, makes one or two link calls, then compares bytes, file sizes and the
 * count or payload of requests by command number. Tests share the rig that init() starts and
 * cleanup() stops, so request counts begin from an empty log for each test or data row. A slot
 * ending in _data supplies the rows for the slot of the same name.
 */
#include "support/os3rig.h"
#include "support/testmain.h"

#include <QTest>

#include <cstring>
#include <ctime>
#include <memory>

using namespace ZqDeviceLib;
using Fault = Os3PlayerEmulator::Fault;
using Target = Os3PlayerEmulator::Target;

namespace {

// Fills a buffer with bytes that tell one place from another. k * 13 alone repeats after 256
// bytes, which would make the 1024-byte blocks of a table identical; k / 251 shifts them, so byte
// 1024 is seed + 4 where byte 0 is seed. Misplaced blocks therefore show up in a comparison.
QByteArray pattern(int size, int seed)
{
    QByteArray b(size, 0);
    for (int k = 0; k < size; ++k)
        b[k] = char(k * 13 + seed + k / 251);
    return b;
}

// Copies the raw bytes array of a record, so records can be compared with slices of a file without
// naming their fields.
template <typename Record>
QByteArray bytesOf(const Record& r)
{
    return QByteArray(reinterpret_cast<const char*>(r.bytes), int(sizeof r.bytes));
}

// The reverse of bytesOf. The source must hold at least sizeof r.bytes bytes, since the copy
// length comes from the record and not from b: 64 for a trigger, 12 for an alarm, 18 for an
// extended alarm.
template <typename Record>
Record recordOf(const QByteArray& b)
{
    Record r;
    std::memcpy(r.bytes, b.constData(), sizeof r.bytes);
    return r;
}

// Picks the link call a row of unreadableRecordFailsTheWholeTable exercises. The Listed values go
// through getAllAlarmsExtended, which takes a count; the plain ones use the calls without one.
enum Reader { Triggers, Alarms, AlarmsEx, AlarmsListed, AlarmsExListed };

} // namespace

// The player's tables, clock, preferences, buttons, tests and bootloader entry.
class TestOs3Tables : public Os3RigTest
{
    Q_OBJECT

private:

    // Offsets of the records the player was asked to write, in order.
    QList<quint32> writeOffsets()
    {
        // Rebuilds the offsets from the log. A 0x03 request sets the position from a 24-bit
        // little-endian value in payload bytes 4 to 6; a 0x05 request writes at that position and
        // moves it on by its data length, the payload less 4 leading bytes. Writes that follow one
        // another without a new 0x03 are thus still placed correctly.
        QList<quint32> out;
        quint32 at = 0;
        for (const auto& r : player().requests()) {
            if (r.command == 0x03)
                at = quint8(r.payload[4]) | quint8(r.payload[5]) << 8 | quint8(r.payload[6]) << 16;
            if (r.command == 0x05) {
                out << at;
                at += quint32(r.payload.size() - 4);
            }
        }
        return out;
    }

private slots:
    void init()
    {
        // When this check fails, Qt Test skips the test function, so no test runs on a rig that
        // did not start.
        QVERIFY(startRig());
    }

    void cleanup() { stopRig(); }

    void indicesBeyondTheTablesSendNothing()
    {
        // The first index past each table is used: 256 triggers and 64 alarms of the 12-byte form.
        // The refusal must come before any traffic, so the request log stays empty.
        engine_state trigger{};
        engine_alarm alarm{};
        QCOMPARE(link()->getTrigger(256, &trigger), 14);
        QCOMPARE(link()->setTrigger(256, &trigger), 14);
        QCOMPARE(link()->getAlarm(64, &alarm), 15);
        QCOMPARE(link()->setAlarm(64, &alarm), 15);
        QVERIFY(player().requests().isEmpty());
    }

    void triggerRecordRoundTrip()
    {
        // The file has its full size of 256 records of 64 bytes beforehand, so record 5 lands at 5
        // * 64 = 320 and the size must not change.
        player().setFile("TRIGGER.OS3", QByteArray(16384, '\0'));
        const engine_state written = recordOf<engine_state>(pattern(64, 1));
        QCOMPARE(link()->setTrigger(5, &written), 0);
        QCOMPARE(player().file("TRIGGER.OS3").mid(320, 64), bytesOf(written));
        QCOMPARE(player().file("TRIGGER.OS3").size(), 16384);
        engine_state read{};
        QCOMPARE(link()->getTrigger(5, &read), 0);
        QCOMPARE(bytesOf(read), bytesOf(written));
        // Opened for overwriting in place, and closed.
        QCOMPARE(quint8(player().requests(0x02).first().payload[0]), quint8(1));
        // One close for the write and one for the read.
        QCOMPARE(player().requests(0x06).size(), 2);
    }

    void missingTableFiles()
    {
        engine_state trigger{};
        std::vector<engine_state> all(256);
        engine_alarmEx alarms[16];
        // The status depends on the call as well as on the cause: a missing trigger file gives 14
        // for one record but 30 for the whole table, and alarms give 15 or 23.
        QCOMPARE(link()->getTrigger(0, &trigger), 14);
        QCOMPARE(link()->getAllTriggers(all.data(), nullptr), 30);
        QCOMPARE(link()->getAllAlarms(alarms), 15);
        int count = 64;
        QCOMPARE(link()->getAllAlarmsExtended(alarms, count), 23);
    }

    void readsWholeTables()
    {
        const QByteArray triggers = pattern(16384, 3);
        player().setFile("TRIGGER.OS3", triggers);
        std::vector<engine_state> all(256);
        unsigned got = 0;
        QCOMPARE(link()->getAllTriggers(all.data(), &got), 0);
        // The count reported is 1024, the size of one block, although 16384 bytes arrive in 16
        // reads.
        QCOMPARE(got, 1024u);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(all.data()), 16384), triggers);
        QCOMPARE(player().requests(0x04).size(), 16);
    }

    // A record or block that cannot be read keeps what its place held, the
    // rest is read into its own places, and the call fails once the file is
    // closed: a table with a hole never passes as read.
    void unreadableRecordFailsTheWholeTable_data()
    {
        QTest::addColumn<int>("reader");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("status");
        QTest::newRow("triggers") << int(Triggers) << 0 << 14;
        QTest::newRow("alarms") << int(Alarms) << 0 << 15;
        QTest::newRow("extended alarms") << int(AlarmsEx) << 0 << 15;
        // The directory listing reads two entries first.
        QTest::newRow("alarms of either form") << int(AlarmsListed) << 2 << 15;
        QTest::newRow("extended alarms, up to capacity") << int(AlarmsExListed) << 2 << 15;
    }
    void unreadableRecordFailsTheWholeTable()
    {
        QFETCH(int, reader);
        QFETCH(int, skip);
        const bool triggers = reader == Triggers;
        const bool extended = reader == AlarmsEx || reader == AlarmsExListed;
        // For triggers the unit lost is a 1024-byte block of 16 triggers, as that is what one read
        // fetches; for alarms it is a single record.
        const int recordSize = triggers ? 1024 : extended ? 18 : 12;
        const int records = triggers ? 16 : (reader == Alarms || reader == AlarmsEx) ? 16 : 64;
        const QString file = triggers ? "TRIGGER.OS3" : extended ? "ALARMEX.OS3" : "ALARM.OS3";
        const QByteArray content = pattern(triggers ? 16384 : extended ? 1170 : 768, 5);
        player().setFile(file, content);
        // Loses one read reply after letting skip replies through, so the fault hits the first
        // record of the table and not the directory listing.
        player().addFault(0x04, Target::Reply, Fault::Lose, 0, 1, skip);

        // The filler 0xAA differs from the start of the pattern, so an untouched first slot can be
        // told from one that was read or cleared.
        QByteArray table(recordSize * records, char(0xAA));
        int count = records;
        int status = -1;
        switch (reader) {
        case Triggers: status = link()->getAllTriggers(reinterpret_cast<engine_state*>(table.data()), nullptr); break;
        case Alarms: status = link()->getAllAlarms(reinterpret_cast<engine_alarm*>(table.data())); break;
        case AlarmsEx: status = link()->getAllAlarms(reinterpret_cast<engine_alarmEx*>(table.data())); break;
        case AlarmsListed:
            status = link()->getAllAlarmsExtended(reinterpret_cast<engine_alarm*>(table.data()), count);
            break;
        case AlarmsExListed:
            status = link()->getAllAlarmsExtended(reinterpret_cast<engine_alarmEx*>(table.data()), count);
            break;
        }
        QTEST(status, "status");
        QCOMPARE(table.left(recordSize), QByteArray(recordSize, char(0xAA)));
        // Later records must sit at their own offsets; had they moved down to close the hole, this
        // comparison would fail.
        QCOMPARE(table.mid(recordSize), content.mid(recordSize, table.size() - recordSize));
        QCOMPARE(player().requests(0x06).size(), 1); // closed all the same
        if (reader == AlarmsListed || reader == AlarmsExListed)
            QCOMPARE(count, records);
    }

    void growsTheOldAlarmFile()
    {
        // 192 bytes is the short form, 16 records of 12 bytes. Index 20 lies beyond it, so the
        // file first grows to 64 records, 768 bytes, and the record then goes to 20 * 12 = 240.
        player().setFile("ALARM.OS3", pattern(192, 7));
        const engine_alarm alarm = recordOf<engine_alarm>(pattern(12, 9));
        QCOMPARE(link()->setAlarmExtended(20, &alarm), 0);
        const QByteArray file = player().file("ALARM.OS3");
        QCOMPARE(file.size(), 768);
        QCOMPARE(file.left(192), pattern(192, 7));
        // Records 16 to 19, between the old end and the new alarm, are zeros.
        QCOMPARE(file.mid(192, 48), QByteArray(48, '\0'));
        QCOMPARE(file.mid(240, 12), bytesOf(alarm));
        QCOMPARE(file.mid(252), QByteArray(768 - 252, '\0'));
        QCOMPARE(writeOffsets().last(), 240u);
        // Growth takes (768 - 192) / 12 = 48 writes of empty records, and the alarm itself is the
        // 49th and last.
        QCOMPARE(writeOffsets().size(), 49);
    }

    void oldAlarmBelowSixteenNeedsNoListing()
    {
        player().setFile("ALARM.OS3", QByteArray(192, '\0'));
        const engine_alarm alarm = recordOf<engine_alarm>(pattern(12, 2));
        // Index 3 fits even the short form, so the file size does not matter and one write at 3 *
        // 12 = 36 is enough. A 0x03 request starting with FF FF would mean the directory was
        // consulted.
        QCOMPARE(link()->setAlarmExtended(3, &alarm), 0);
        QCOMPARE(writeOffsets(), QList<quint32>({36}));
        for (const auto& r : player().requests(0x03))
            QVERIFY(r.payload.left(2) != QByteArray("\xFF\xFF"));
    }

    void oldAlarmFileOfAnotherSizeIsRefused_data()
    {
        QTest::addColumn<int>("size");
        // -1 stands for no file, which is different from an empty one; the test body then skips
        // setFile.
        QTest::newRow("missing") << -1;
        QTest::newRow("300 bytes") << 300;
    }
    void oldAlarmFileOfAnotherSizeIsRefused()
    {
        QFETCH(int, size);
        if (size >= 0)
            player().setFile("ALARM.OS3", QByteArray(size, '\0'));
        const engine_alarm alarm{};
        // Index 20 makes the size matter, and neither row has 192 or 768 bytes. The call must fail
        // before its first write, leaving a file of unknown layout as it was.
        QCOMPARE(link()->setAlarmExtended(20, &alarm), 15);
        QCOMPARE(player().requests(0x05).size(), 0);
    }

    void makesRoomForExtendedAlarms_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("grown");
        QTest::addColumn<int>("writes");
        // The file must reach at least 65 records of 18 bytes, 1170 in total, or index + 1 records
        // if that is more: index 70 needs 71 * 18 = 1278. One write is sent per missing record, so
        // 1152 bytes, 64 records, needs just one.
        QTest::newRow("empty file") << 0 << 0 << 1170 << 65;
        QTest::newRow("64 records") << 1152 << 0 << 1170 << 1;
        QTest::newRow("index 70") << 0 << 70 << 1278 << 71;
        QTest::newRow("room enough") << 1170 << 63 << 1170 << 0;
    }
    void makesRoomForExtendedAlarms()
    {
        QFETCH(int, size);
        QFETCH(int, index);
        const QByteArray before = pattern(size, 4);
        player().setFile("ALARMEX.OS3", before);
        QCOMPARE(link()->ensureSpaceForAlarmEntry(index), 0);
        QFETCH(int, grown);
        const QByteArray file = player().file("ALARMEX.OS3");
        QCOMPARE(file.size(), grown);
        // Growth only appends: the old content stays and the added part is zeros.
        QCOMPARE(file.left(size), before);
        QCOMPARE(file.mid(size), QByteArray(grown - size, '\0'));
        QTEST(int(player().requests(0x05).size()), "writes");
        // The size is known now: a record below 64 needs no more traffic.
        player().clearRequests();
        QCOMPARE(link()->ensureSpaceForAlarmEntry(12), 0);
        QVERIFY(player().requests().isEmpty());
    }

    void extendedAlarmRecordRoundTrip()
    {
        player().setFile("ALARMEX.OS3", QByteArray());
        const engine_alarmEx alarm = recordOf<engine_alarmEx>(pattern(18, 8));
        // The file starts empty, so setting record 70 has to make the room itself. The record is
        // the last of 71, at 70 * 18 = 1260. Index 70 is valid here, while the 12-byte form stops
        // at 63.
        QCOMPARE(link()->setAlarmExtended(70, &alarm), 0);
        QCOMPARE(player().file("ALARMEX.OS3").size(), 1278);
        QCOMPARE(player().file("ALARMEX.OS3").mid(1260), bytesOf(alarm));
        engine_alarmEx back{};
        QCOMPARE(link()->getAlarm(70, &back), 0);
        QCOMPARE(bytesOf(back), bytesOf(alarm));
    }

    void alarmsOfEitherForm_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        // 200 bytes hold 16 records of 12 and 8 spare bytes, which are ignored. 300 bytes would
        // divide evenly into 25 records but are still refused. When the file holds more than the
        // capacity the call fails instead of cutting the list short, and on failure count keeps
        // the value passed in.
        QTest::newRow("16 and trailing bytes") << 200 << 64 << 0 << 16;
        QTest::newRow("64") << 768 << 64 << 0 << 64;
        QTest::newRow("neither form") << 300 << 64 << 15 << 64;
        QTest::newRow("more than capacity") << 768 << 16 << 15 << 16;
        QTest::newRow("empty") << 0 << 64 << 15 << 64;
    }
    void alarmsOfEitherForm()
    {
        QFETCH(int, size);
        QFETCH(int, capacity);
        const QByteArray content = pattern(size, 6);
        player().setFile("ALARM.OS3", content);
        std::vector<engine_alarm> alarms(static_cast<size_t>(capacity));
        int count = capacity;
        QTEST(link()->getAllAlarmsExtended(alarms.data(), count), "status");
        QTEST(count, "count");
        QFETCH(int, status);
        if (status == 0)
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(alarms.data()), count * 12), content.left(count * 12));
    }

    void extendedAlarmsUpToCapacity_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("count");
        // Unlike the 12-byte form, a longer file is cut to the capacity without an error: 1170
        // bytes hold 65 records, of which 64 are returned. A short file lowers count to what is
        // there, 36 / 18 = 2.
        QTest::newRow("touched file") << 1170 << 64 << 64;
        QTest::newRow("two records") << 36 << 64 << 2;
        QTest::newRow("capacity below") << 1170 << 10 << 10;
    }
    void extendedAlarmsUpToCapacity()
    {
        QFETCH(int, size);
        QFETCH(int, capacity);
        const QByteArray content = pattern(size, 2);
        player().setFile("ALARMEX.OS3", content);
        std::vector<engine_alarmEx> alarms(static_cast<size_t>(capacity));
        int count = capacity;
        QCOMPARE(link()->getAllAlarmsExtended(alarms.data(), count), 0);
        QTEST(count, "count");
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(alarms.data()), count * 18), content.left(count * 18));
    }

    void daylightSavingRulesAreRewritten()
    {
        // The old file is longer than the 54 bytes of three new rules, so leftovers would show if
        // it were overwritten in place. The open mode is 6 here, against 1 for a trigger record.
        player().setFile("DSTEX.OS3", QByteArray(100, 'x'));
        const QByteArray rules = pattern(54, 1);
        QCOMPARE(link()->setDSTInfo(reinterpret_cast<const engine_alarmEx*>(rules.constData()), 3), 0);
        QCOMPARE(player().file("DSTEX.OS3"), rules);
        QCOMPARE(quint8(player().requests(0x02).last().payload[0]), quint8(6));
        // No rules at all empties the file but does not delete it.
        QCOMPARE(link()->setDSTInfo(nullptr, 0), 0);
        QCOMPARE(player().file("DSTEX.OS3"), QByteArray());
        QVERIFY(player().hasFile("DSTEX.OS3"));
    }

    void clock()
    {
        struct tm time = {};
        time.tm_year = 121;
        time.tm_mon = 6;
        time.tm_mday = 14;
        time.tm_wday = 3; // a Wednesday
        time.tm_hour = 14;
        time.tm_min = 5;
        time.tm_sec = 9;
        QCOMPARE(link()->setDateTime(&time), 0);
        // The payload is year - 100, month + 1, day, weekday + 1, hour, minute, second and a zero:
        // 121 becomes 0x15, month 6 becomes 07 and weekday 3 becomes 04.
        QCOMPARE(player().requests(0x0C).last().payload, QByteArray::fromHex("15070e040e050900"));

        struct tm back = {};
        // These two fields are not part of the clock's answer, so they are given odd values to
        // show that reading leaves them alone.
        back.tm_isdst = 1;
        back.tm_yday = 77;
        QCOMPARE(link()->getDateTime(&back), 0);
        QCOMPARE(back.tm_year, 121);
        QCOMPARE(back.tm_mon, 6);
        QCOMPARE(back.tm_mday, 14);
        QCOMPARE(back.tm_wday, 3);
        QCOMPARE(back.tm_hour, 14);
        QCOMPARE(back.tm_min, 5);
        QCOMPARE(back.tm_sec, 9);
        QCOMPARE(back.tm_isdst, 1);
        QCOMPARE(back.tm_yday, 77);
    }

    void preferences()
    {
        QCOMPARE(link()->setPref(3, -12), 0);
        QCOMPARE(player().pref(3), short(-12));
        // The preference number and the value go out low byte first: -12 is 0xFFF4, sent as f4 ff.
        QCOMPARE(player().requests(0x12).last().payload, QByteArray::fromHex("0300f4ff"));
        short value = 0;
        QCOMPARE(link()->getPref(3, &value), 0);
        QCOMPARE(value, short(-12));
        // An answer for another preference is refused at once.
        player().addFault(0x13, Target::Reply, Fault::OtherId, 3);
        value = 99;
        QCOMPARE(link()->getPref(7, &value), 21);
        QCOMPARE(value, short(99));
        // One request for each getPref call, so the refused answer was not asked for again; value
        // also kept its 99.
        QCOMPARE(player().requests(0x13).size(), 2);
    }

    void expansionPort()
    {
        player().setExpansionPortData(2, "ABCDEF");
        unsigned char data[8] = {};
        // length is the buffer's capacity going in and the number of bytes received coming out.
        // With 4 allowed out of 6, the fifth byte must still be zero.
        int length = 4;
        QCOMPARE(link()->getExpansionPortData(2, data, &length), 0);
        QCOMPARE(length, 4);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(data), 5), QByteArray("ABCD\0", 5));
        length = 8;
        QCOMPARE(link()->getExpansionPortData(2, data, &length), 0);
        QCOMPARE(length, 6);
        // An answer for another port: its acknowledgement is taken, the call fails.
        player().addFault(0x14, Target::Reply, Fault::OtherId, 1);
        QCOMPARE(link()->getExpansionPortData(2, data, &length), 20);
        // A following command succeeds, which shows that the failed call left the exchange in
        // step.
        QCOMPARE(link()->testSpeaker(), 0);
    }

    void buttonsAndTests()
    {
        player().setButtonData("0123456789");
        // Sized for the calibration answer, which fills 21 bytes; the button data checked before
        // it needs only the first 10.
        unsigned char data[21] = {};
        QCOMPARE(link()->getButtonData(data), 0);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(data), 10), QByteArray("0123456789"));
        QCOMPARE(link()->getButtonCal(data), 0);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(data), 21), QByteArray(21, 0x21));
        QCOMPARE(link()->buttonAutoCal(9), 0);
        QCOMPARE(link()->setButtonCal(1, 2, 3), 0);
        QCOMPARE(link()->setButtonThresh(4, 5), 0);
        QCOMPARE(link()->testLCD(6), 0);
        QCOMPARE(link()->testLEDs(7), 0);
        QCOMPARE(link()->testSpeaker(), 0);
        // Arguments take one byte each and are padded with zeros to four bytes, while the speaker
        // test carries no payload.
        QCOMPARE(player().requests(0x0B).last().payload, QByteArray::fromHex("09000000"));
        QCOMPARE(player().requests(0x11).last().payload, QByteArray::fromHex("01020300"));
        QCOMPARE(player().requests(0x19).last().payload, QByteArray::fromHex("04050000"));
        QCOMPARE(player().requests(0x16).last().payload, QByteArray::fromHex("06000000"));
        QCOMPARE(player().requests(0x17).last().payload, QByteArray::fromHex("07000000"));
        QCOMPARE(player().requests(0x15).last().payload, QByteArray());
        QCOMPARE(player().speakerTests(), 1);
    }

    void entersTheBootloader()
    {
        QCOMPARE(link()->enterBootLoader(), 0);
        QVERIFY(player().inBootloader());
        // The command must go out exactly once; a resend would make this 2.
        QCOMPARE(player().requests(0xDEAD).size(), 1);
    }
};

// The class is declared in a source file with Q_OBJECT, so the generated .moc has to be included
// after it; without that the meta-object that lists the test slots would be undefined at link
// time.
LP_TEST_MAIN(TestOs3Tables)
#include "tst_os3tables.moc"
