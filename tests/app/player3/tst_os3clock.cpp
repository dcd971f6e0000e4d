/*
 * Drives a controller against one emulated player and compares what lands in the player's clock,
 * preferences and daylight-saving file with bytes worked out by hand, along with what the user is
 * told on failure. For each test init() starts the players and holds the computer's time at 1 June
 * 2025, 9:30; the fallback dates and the choice of daylight-saving changes are reckoned from that
 * moment. connected() then adds the player and opens the link, so a test sets faults and stored
 * values after that call to have them meet the tested request and not the connect.
 */
#include "support/fakeclock.h"
#include "support/os3commands.h"
#include "support/os3players.h"
#include "support/testmain.h"

#include "controllers/enginealarm.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using Fault = Os3PlayerEmulator::Fault;
using Target = Os3PlayerEmulator::Target;
using ZqDeviceLib::COs3USBInterface;

namespace {
// The version is packed with the patch number in the low byte, the minor number above it and the
// major number above that: 0x2F is 47.
constexpr quint32 Firmware1_0_47 = 0x0001002F;
const QString Daylight = QStringLiteral("DSTEX.OS3");
// Boxes are compared as one string of title, a bar and the text; errors have the word "error"
// before the bar.
const QString OldFirmwareBox = QStringLiteral(
    "Old Firmware|The firmware on this Ostrel is out of date.\n\nAlarms and date/time settings may not work "
    "properly.\n\nPlease update to the latest firmware.");

// The record of one change, as the player's table holds it.
QByteArray changeRecord(int year, int month, int day, int hour, quint16 showNum)
{
    // Months and days count from 0 in the record, years keep two digits. 5 October 2025 becomes
    // month 9, day 4, year 25, and the end, month 11 and day 30, is 31 December of the same year.
    // Fields not set here keep the values the record is constructed with.
    engine_alarmEx record;
    record.days = 1;
    record.month = quint8(month - 1);
    record.day = quint8(day - 1);
    record.type = 2;
    record.timeHr = quint8(hour);
    record.startYear = quint8(year % 100);
    record.endYear = quint8(year % 100);
    record.endMonth = 11;
    record.endDay = 30;
    record.showNum = showNum;
    return record.toByteArray();
}
} // namespace

// The player's clock, location and time zone, and its daylight-saving table,
// against an emulated player, with the computer's clock held still.
class TestOs3Clock : public Os3ControllerTest
{
    Q_OBJECT

private:
    std::unique_ptr<FakeClock> m_clock;
    // Holds the table files of the running test. init() replaces it, so a path from daylightFile()
    // must not be kept from one test to the next.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Adds the player and opens the link to it. A failed connect only prints a warning here, and
    // the test then fails at its own first check.
    Os3Controller& connected(quint32 firmware = Os3Players::Firmware1_0_53)
    {
        m_players->add(0xFD220001, firmware);
        m_controller = std::make_unique<Os3Controller>(nullptr, ControllerType::Os3);
        if (m_controller->openConnection() != 0)
            qWarning("the player did not connect");
        // Connecting can show boxes of its own, such as the one for old firmware. They are dropped
        // so that boxes() holds just what the tested call shows.
        m_prompts->calls.clear();
        return *m_controller;
    }

    Os3PlayerEmulator& emulated() { return m_players->at(0); }

    // Writes the lines, each ended by a newline, to one fixed file name. A second call in the same
    // test therefore overwrites the first table, and both calls return the same path.
    QString daylightFile(const QStringList& lines)
    {
        const QString path = m_dir->filePath("Sydney.txt");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(lines.join('\n').toLatin1() + '\n');
        return path;
    }

private slots:
    void init()
    {
        startPlayers();
        // The expected values below depend on this moment: a date the player cannot give becomes 1
        // June 2025, a time it cannot give becomes 9:30, and changes before 2025 are left out of
        // the table.
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2025, 6, 1), QTime(9, 30)));
        m_clock->install();
        m_dir = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        stopPlayers();
        m_clock.reset();
    }

    // --- Clock ---------------------------------------------------------------------

    void readsThePlayersClock_data()
    {
        QTest::addColumn<QByteArray>("clock"); // year - 2000, month, day, weekday + 1, h, m, s
        QTest::addColumn<short>("dst");
        QTest::addColumn<QDateTime>("expected");
        // Byte by byte: 0x13 is 19 for 2019, 0x0a October, 0x1a the 26th, 7 a Saturday, then 0x0c,
        // 0x22 and 0x33 for 12:34:51.
        QTest::newRow("a date") << QByteArray::fromHex("130a1a070c2233") << short(1)
                                << QDateTime(QDate(2019, 10, 26), QTime(12, 34, 51));
        // What the clock cannot hold comes from the computer's.
        QTest::newRow("day 0") << QByteArray::fromHex("1303000117080f") << short(0)
                               << QDateTime(QDate(2025, 6, 1), QTime(23, 8, 15));
        // Date and time are replaced separately and as a whole. Hour 0x19 is 25, so the minute 8
        // and second 15 are dropped with it and 9:30:00 stands, while 10 March 2019 is kept. In
        // the row before, the bad day costs the month and year too, but 23:08:15 stays.
        QTest::newRow("hour 25") << QByteArray::fromHex("13030a0119080f") << short(0)
                                 << QDateTime(QDate(2019, 3, 10), QTime(9, 30));
    }
    void readsThePlayersClock()
    {
        QFETCH(QByteArray, clock);
        QFETCH(short, dst);
        QFETCH(QDateTime, expected);
        Os3Controller& controller = connected();
        emulated().setClock(clock);
        emulated().setPref(2, dst);
        QDateTime read(QDate(2000, 1, 1), QTime(0, 0));
        // Starts as the opposite of the expected answer, so the comparison holds only if the call
        // really sets it. The date above starts at a value no row expects for the same reason.
        bool observing = dst == 0;
        QVERIFY(controller.readDateTime(read, observing));
        QCOMPARE(read, expected);
        QCOMPARE(observing, dst != 0);
    }

    void writesThePlayersClock()
    {
        Os3Controller& controller = connected();
        QDateTime sunday(QDate(2019, 3, 10), QTime(14, 5, 9));
        QVERIFY(controller.writeDateTime(sunday, true));
        // The weekday goes as 0 for Sunday (and 1 on the wire).
        QCOMPARE(emulated().clock(), QByteArray::fromHex("1303 0a 01 0e0509"));
        QCOMPARE(emulated().pref(2), short(1));
        // Writing false after true shows that the preference is cleared, not just left alone.
        QVERIFY(controller.writeDateTime(sunday, false));
        QCOMPARE(emulated().pref(2), short(0));
    }

    void clockFailuresAreReported()
    {
        Os3Controller& controller = connected();
        // The reply to the clock query arrives damaged, and the same sentence must reach both the
        // status line and an error box.
        emulated().addFault(GetDateTimeCommand, Target::Reply, Fault::BadChecksum, 0, 100);
        QSignalSpy status(&controller, &Controller::status);
        QDateTime read;
        bool observing = false;
        QVERIFY(!controller.readDateTime(read, observing));
        const QString text = QStringLiteral("The player's clock could not be read: the player's answer was garbled. "
                                            "Check its cable and power, then try again.");
        QCOMPARE(status.last().first().toString(), text);
        QCOMPARE(boxes(), QStringList{"error|" + text});

        emulated().clearFaults();
        // Now the clock request goes through and just the daylight-saving preference is refused,
        // so the message names that part.
        emulated().addFault(SetPrefCommand, Target::Ack, Fault::BadChecksum, 0, 100);
        QDateTime now(QDate(2024, 2, 29), QTime(1, 2, 3));
        QVERIFY(!controller.writeDateTime(now, true));
        QCOMPARE(boxes().last(), QStringLiteral("error|Whether the player observes daylight saving could not be set: "
                                                "the player did not confirm the request. Check its cable and power, "
                                                "then write the settings again."));
        // The call failed, yet the clock holds the new date: 0x18, 0x02, 0x1d is 29 February 2024.
        // A part already written is not undone.
        QCOMPARE(emulated().clock().left(3), QByteArray::fromHex("18021d"));
    }

    void nothingWithoutAPlayer()
    {
        // Never opened, so each call below must answer false without showing a box.
        Os3Controller controller(nullptr, ControllerType::Os3);
        QDateTime when = QDateTime::currentDateTime();
        bool observing = false;
        double latitude = 0;
        double longitude = 0;
        short zone = 0;
        QVERIFY(!controller.readDateTime(when, observing));
        QVERIFY(!controller.writeDateTime(when, observing));
        QVERIFY(!controller.readLocation(latitude, longitude, zone));
        QVERIFY(!controller.writeLocation(1, 2, 3));
        QVERIFY(boxes().isEmpty());
    }

    // --- Location --------------------------------------------------------------------

    void locationAsTheFirmwareStoresIt_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<uint>("firmware");
        QTest::addColumn<short>("whole");
        QTest::addColumn<short>("hundredths");
        QTest::addColumn<double>("readBack");
        const uint current = Os3Players::Firmware1_0_53;
        // Below zero the whole part is stored as the ones' complement of its magnitude: 33 becomes
        // -34, and 0 becomes -1, so the sign survives even for -0.5. The hundredths stay those of
        // the magnitude, 87 and 50.
        QTest::newRow("south, ones' complement") << -33.87 << current << short(-34) << short(87) << -33.87;
        QTest::newRow("south, cut toward zero") << -33.87 << uint(Firmware1_0_47) << short(-33) << short(87) << -33.87;
        QTest::newRow("just south, ones' complement") << -0.5 << current << short(-1) << short(50) << -0.5;
        // Cut toward zero, -0.5 has the whole part 0, which carries no sign, so it comes back as
        // +0.5. The older firmware's format cannot tell the two apart.
        QTest::newRow("just south, sign lost") << -0.5 << uint(Firmware1_0_47) << short(0) << short(50) << 0.5;
        // The hundredths are rounded without a carry: 0.999 becomes 100 hundredths beside a whole
        // part of 1, and reading adds them up to 2.0.
        QTest::newRow("rounded up to a whole") << 1.999 << current << short(1) << short(100) << 2.0;
        QTest::newRow("north") << 151.21 << current << short(151) << short(21) << 151.21;
    }
    void locationAsTheFirmwareStoresIt()
    {
        QFETCH(double, value);
        QFETCH(uint, firmware);
        QFETCH(short, whole);
        QFETCH(short, hundredths);
        QFETCH(double, readBack);
        Os3Controller& controller = connected(firmware);
        // The longitude gets the opposite sign, so one call covers both signs. Preferences 3 and 4
        // hold the latitude's whole part and hundredths, 7 the time zone.
        QVERIFY(controller.writeLocation(value, -value, 10));
        QCOMPARE(emulated().pref(3), whole);
        QCOMPARE(emulated().pref(4), hundredths);
        QCOMPARE(emulated().pref(7), short(10));

        double latitude = 0;
        double longitude = 0;
        short zone = 0;
        QVERIFY(controller.readLocation(latitude, longitude, zone));
        QVERIFY2(qAbs(latitude - readBack) < 1e-9, qPrintable(QString::number(latitude)));
        QCOMPARE(zone, short(10));
        // The other coordinate goes the same way.
        double lat = 0;
        double lon = 0;
        QVERIFY(controller.readLatLong(lat, lon));
        QCOMPARE(lat, latitude);
        // With the signs swapped the longitude now carries the row's value and must read back as
        // the latitude did.
        QVERIFY(controller.writeLatLong(-value, value));
        QVERIFY(controller.readLatLong(lat, lon));
        QVERIFY2(qAbs(lon - readBack) < 1e-9, qPrintable(QString::number(lon)));
        QVERIFY(boxes().isEmpty());
    }

    void failedPreferenceKeepsTheOnesBefore()
    {
        Os3Controller& controller = connected();
        // Latitude goes through; the longitude's whole part does not.
        emulated().addFault(SetPrefCommand, Target::Ack, Fault::BadChecksum, 0, 100, 2);
        emulated().clearRequests();
        // The preferences go one at a time and the first refusal ends the call. 12.5 is stored as
        // 12 and 50 in preferences 3 and 4, number 5 is refused, and what was stored before it
        // stays.
        QVERIFY(!controller.writeLocation(12.5, 45.25, 2));
        QCOMPARE(emulated().pref(3), short(12));
        QCOMPARE(emulated().pref(4), short(50));
        // Its hundredths and the time zone never went.
        for (const Os3PlayerEmulator::Request& request : emulated().requests(SetPrefCommand))
            QVERIFY(quint8(request.payload.at(0)) <= 5);
        QCOMPARE(emulated().pref(6), short(0));
        QCOMPARE(emulated().pref(7), short(0));
        QVERIFY(boxes().isEmpty());

        // Reading the time zone fails aloud.
        emulated().clearFaults();
        // Four reads, the two parts of both coordinates, are let through; the fifth, for the time
        // zone, fails.
        emulated().addFault(GetPrefCommand, Target::Reply, Fault::BadChecksum, 0, 100, 4);
        double latitude = 0;
        double longitude = 0;
        short zone = 0;
        QVERIFY(!controller.readLocation(latitude, longitude, zone));
        QCOMPARE(boxes(), QStringList{"error|The player's time zone could not be read: the player's answer was "
                                      "garbled. Check its cable and power, then try again."});
    }

    // --- Daylight saving ---------------------------------------------------------------------

    void daylightTableFromThisYearOn()
    {
        Os3Controller& controller = connected();
        // Last year's end of daylight saving, then both changes of 2025..2035.
        QStringList lines{"2024.04.07.03:00:00 end"};
        for (int year = 2025; year <= 2035; ++year)
            lines << QString("%1.10.05.02:00:00 start").arg(year) << QString("%1.04.06.03:00:00 end").arg(year + 1);
        QVERIFY(controller.writeDSTInfo(daylightFile(lines)));
        QByteArray expected;
        for (int line = 1; line <= 20; ++line) {
            const int year = 2025 + (line - 1) / 2;
            // Line numbers count from 1, the skipped line included.
            const quint16 showNum = (line + 1) % 2 == 1 ? 1 : 0;
            expected += line % 2 == 1 ? changeRecord(year, 10, 5, 2, showNum)
                                      : changeRecord(year + 1, 4, 6, 3, showNum);
        }
        // Of 23 lines one is past, which leaves 22 changes, but the table takes 20 records of 18
        // bytes, 360 in all. The later ones are dropped without a message.
        QCOMPARE(emulated().file(Daylight).size(), 20 * 18);
        QCOMPARE(emulated().file(Daylight), expected);
        QVERIFY(boxes().isEmpty());
    }

    void linesThatNameNoChangeStillCount()
    {
        Os3Controller& controller = connected();
        QVERIFY(controller.writeDSTInfo(
            daylightFile({"2025.10.05.02:00:00", "not a date at all, here", "", "2026.04.06.03:00:00"})));
        QCOMPARE(emulated().file(Daylight), changeRecord(2025, 10, 5, 2, 1) + changeRecord(2026, 4, 6, 3, 0));
    }

    void onlyPastChangesEmptyTheTable()
    {
        Os3Controller& controller = connected();
        emulated().setFile(Daylight, QByteArray(36, '\x01'));
        QVERIFY(controller.writeDSTInfo(daylightFile({"2023.10.01.02:00:00", "2024.04.07.03:00:00"})));
        QVERIFY(emulated().hasFile(Daylight));
        // The file remains with no records in it: the two old ones are gone and the write counts
        // as a success.
        QCOMPARE(emulated().file(Daylight), QByteArray());
    }

    // The record keeps two digits of the year: 2126 would reach the player as 2026.
    void yearsTheRecordCannotHoldAreRefused()
    {
        Os3Controller& controller = connected();
        const QByteArray before(18, '\x01');
        emulated().setFile(Daylight, before);
        QVERIFY(controller.writeDSTInfo(daylightFile({"2099.03.29.02:00:00", "2099.10.25.03:00:00"})));
        QCOMPARE(emulated().file(Daylight), changeRecord(2099, 3, 29, 2, 1) + changeRecord(2099, 10, 25, 3, 0));
        QVERIFY(boxes().isEmpty());

        emulated().setFile(Daylight, before);
        const QString path = daylightFile({"2099.10.25.03:00:00", "2126.04.05.03:00:00"});
        // The first line alone would be valid, but one year out of range refuses the whole table,
        // and the player's old one must be left untouched.
        QVERIFY(!controller.writeDSTInfo(path));
        QCOMPARE(emulated().file(Daylight), before);
        QCOMPARE(boxes().size(), 1);
        QVERIFY(boxes().first().startsWith("error|The daylight-saving table "));
        QVERIFY(boxes().first().contains("a change in 2126, but the player keeps changes up to 2099 only"));
    }

    void noFileRemovesTheTable_data()
    {
        QTest::addColumn<uint>("firmware");
        QTest::addColumn<bool>("removed");
        QTest::newRow("1.0.53") << uint(Os3Players::Firmware1_0_53) << true;
        QTest::newRow("1.0.52") << uint(Os3Players::Firmware1_0_52) << false;
    }
    void noFileRemovesTheTable()
    {
        QFETCH(uint, firmware);
        QFETCH(bool, removed);
        Os3Controller& controller = connected(firmware);
        emulated().setFile(Daylight, QByteArray(18, '\x01'));
        // An empty path answers false on both firmwares. The newer one loses its table silently;
        // the older one keeps it, and the box comes from this call, since connected() cleared
        // those of the connect.
        QVERIFY(!controller.writeDSTInfo(QString()));
        QCOMPARE(emulated().hasFile(Daylight), !removed);
        QCOMPARE(boxes(), removed ? QStringList() : QStringList{OldFirmwareBox});
        // Old firmware takes no table, whatever the file.
        if (!removed)
            QVERIFY(!controller.writeDSTInfo(daylightFile({"2025.10.05.02:00:00"})));
    }

    void failedTableWriteIsAFailure()
    {
        Os3Controller& controller = connected();
        const QString path = daylightFile({"2025.10.05.02:00:00"});
        emulated().addFault(OpenCommand, Target::Reply, Fault::BadChecksum, 0, 100);
        QVERIFY(!controller.writeDSTInfo(path));
        emulated().clearFaults();
        // And without a player no table is written at all.
        QVERIFY(controller.closeConnection());
        // Cleared after closing, so that requests sent by the close itself do not count.
        emulated().clearRequests();
        QVERIFY(!controller.writeDSTInfo(path));
        QVERIFY(emulated().requests().isEmpty());
    }
};

LP_TEST_MAIN(TestOs3Clock)
#include "tst_os3clock.moc"
