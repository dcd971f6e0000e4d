/*
 * Opens controllers on emulated players and compares three views of the outcome: the requests a
 * player received, the trigger and alarm lists in the models, and the signals and boxes a user
 * would meet. A test prepares its players' files, faults and prompt answers first, since opening
 * the connection already reads the tables and may ask which player to take. Live frames leave on
 * another thread, so tests call liveFramesSent() before they look at the requests. The controller
 * model is shared between tests; those that build on it clean it up before and after.
 */
#include "support/arrives.h"
#include "support/countingkeepawake.h"
#include "support/fakevisualizer.h"
#include "support/faketimers.h"
#include "support/os3commands.h"
#include "support/os3players.h"
#include "support/showfiletesting.h"
#include "support/slotmodels.h"
#include "support/testmain.h"
#include "support/whenready.h"

#include "controllers/abstractconfigaction.h"
#include "controllers/alarmitem.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "controllers/rainbowconfigaction.h"
#include "player3/os3controller.h"
#include "player3/visualizerclient.h"
#include "shell/preferences.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QtEndian>

#include <memory>

using Fault = Os3PlayerEmulator::Fault;
using Target = Os3PlayerEmulator::Target;

namespace {
// Connect requests a player received (enumeration pings it with the same command).
int connects(Os3PlayerEmulator& player)
{
    const QList<Os3PlayerEmulator::Request> requests = player.requests(ConnectCommand);
    // A real connect carries four bytes of payload. The size is what keeps the pings of the
    // enumeration out of the count.
    return int(std::count_if(requests.cbegin(), requests.cend(),
                             [](const Os3PlayerEmulator::Request& request) { return request.payload.size() == 4; }));
}

// Alarm n of a table plays trigger n every day at n minutes past n o'clock,
// from 2024 to 2025 where the record holds dates: written byte by byte as
// the player keeps it (every day is 2 in byte 0, the hour and minute at 4
// and 5, the years at 10 and 13, the trigger last, little-endian).
QByteArray alarmRecord(int n, int size)
{
    // Serves both record sizes, 12 bytes for the old table and 18 for the new one. Alarm 25 plays
    // at 1:25, alarm 63 at 15:03.
    QByteArray record(size, '\0');
    record[0] = char(2);
    record[4] = char(n % 24);
    record[5] = char(n % 60);
    // Only the longer record has years. In the 12-byte one, byte 10 already belongs to the trigger
    // number, so writing a year there would spoil it.
    if (size == engine_alarmEx::Size) {
        record[10] = char(24);
        record[13] = char(25);
    }
    // The last two bytes are 10 and 11 of a short record, 16 and 17 of a long one.
    qToLittleEndian<quint16>(quint16(n), record.data() + size - 2);
    return record;
}

QByteArray alarmTable(int records, int size)
{
    // Records follow each other without a header, so alarm n starts at n times the record size,
    // and its number is given by nothing but that position.
    QByteArray table;
    for (int n = 0; n < records; ++n)
        table += alarmRecord(n, size);
    return table;
}

// Live frames go out on the link's thread; an exchange queued behind them
// (a directory lookup) comes back only once they went.
void liveFramesSent(Os3Controller& controller)
{
    unsigned long length = 0;
    controller.fileExists(QStringLiteral("NONE.XXX"), length);
}

// Exposes the flag the rendering sets.
class RenderingOs3 : public Os3Controller
{
public:
    using Os3Controller::Os3Controller;
    using Os3Controller::rendering;
};
} // namespace

// The third-generation player's controller against emulated players on a
// simulated USB bus: choosing and connecting a player, reading its tables by
// firmware, the connection summary, live frames, and the port tree.
class TestOs3Controller : public Os3ControllerTest
{
    Q_OBJECT

private:
    // Gives a controller that is tied to no serial number and takes whichever player is found,
    // asking when there are several. m_controller owns it; a later call deletes it, and the
    // reference returned here ends with it.
    RenderingOs3& placeholder()
    {
        auto* controller = new RenderingOs3(nullptr, ControllerType::Os3);
        m_controller.reset(controller);
        return *controller;
    }

    // Both properties must be set before the connection is opened. They make the controller look
    // for this one serial number and never show the chooser.
    RenderingOs3& discovered(quint32 serialNumber)
    {
        RenderingOs3& controller = placeholder();
        controller.setConnectable(true);
        controller.setSerialNumber(serialNumber);
        return controller;
    }

    // Counts the list prompts, which boxes() does not report: a test that expects a chooser can
    // still expect no boxes.
    int choosers() const
    {
        return int(std::count_if(m_prompts->calls.cbegin(), m_prompts->calls.cend(),
                                 [](const ScriptedPrompts::Call& call) { return call.kind == QLatin1String("list"); }));
    }

private slots:
    void init() { startPlayers(); }
    void cleanup() { stopPlayers(); }

    void constructionBuildsTheFixedPortTree()
    {
        // The model is shared, so leftovers of another test would break the check below that it
        // lists exactly this one controller.
        ControllerModel::cleanup();
        Controller* made = ControllerModel::Instance()->createController(ControllerType::Os3);
        auto* controller = qobject_cast<Os3Controller*>(made);
        QVERIFY(controller);
        QCOMPARE(controller->type(), ControllerType::Os3);
        QCOMPARE(controller->controllerName(), QString("Ostrel3 Controller"));
        QVERIFY(!controller->connectable());
        QVERIFY(!controller->pixmap().isNull());
        QVERIFY(!controller->isConnected());
        QCOMPARE(ControllerModel::Instance()->listControllers(), QList<Controller*>{controller});

        const QStringList ports{"Ostrel3 Output Port 1", "Ostrel3 Output Port 2"};
        const QStringList supplies{"DMX Supply on Output 1", "DMX Supply on Output 2"};
        QCOMPARE(controller->portList().size(), 2);
        for (int i = 0; i < 2; ++i) {
            ControllerPort* port = controller->portList().at(i);
            QCOMPARE(port->portName(), ports.at(i));
            QCOMPARE(port->supplyList().size(), 1);
            QCOMPARE(port->supplyList().first()->supplyName(), supplies.at(i));
            QCOMPARE(port->supplyList().first()->type(), QString("DMXPowerSupply"));
            QCOMPARE(port->supplyList().first()->portList().size(), 1);
        }
        QCOMPARE(controller->supplyPortNameList(), QStringList({"Ostrel3 DMX 1", "Ostrel3 DMX 2"}));
        QCOMPARE(controller->getMaxBufferSize(0), 512);
        QCOMPARE(controller->getMaxBufferSize(1), 512);
        // Ports count from 0. An index past the last or below 0 is answered with a size of 0, so
        // callers can ask without checking the range first.
        QCOMPARE(controller->getMaxBufferSize(2), 0);
        QCOMPARE(controller->getMaxBufferSize(-1), 0);
        QVERIFY(controller->supportsTriggers());
        QVERIFY(controller->supportsAlarms());
        QVERIFY(controller->supportsDateTimeChanges());
        QVERIFY(!controller->supportsConfigurations());
        QCOMPARE(controller->createNewControllerPort(), nullptr);
        QCOMPARE(controller->devLibUID(), ~0u);
        // Without a player every file question has its quiet answer.
        unsigned long length = 7;
        QVERIFY(!controller->fileExists("SUNSET.SHO", length));
        // The answer no leaves the length as it was; callers must not read it as a size of 0.
        QCOMPARE(length, 7ul);
        // Closing a connection that was never opened counts as a success.
        QVERIFY(controller->closeConnection());
        ControllerModel::cleanup();
    }

    void timeConversions_data()
    {
        QTest::addColumn<qulonglong>("frames");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        // The player counts 40 frames to the second, and a started second is cut off: 2479 / 40 is
        // 61.975, so 61 seconds, or 1:01.
        QTest::newRow("a minute and a second, and most of one more") << 2479ull << 1 << 1;
        QTest::newRow("nothing") << 0ull << 0 << 0;
        // 143999 / 40 is 3599.975, the last frame before the hour; one more makes 3600 seconds,
        // which is 60:00 and not one hour.
        QTest::newRow("59:59") << 143999ull << 59 << 59;
        QTest::newRow("an hour") << 144000ull << 60 << 0;
    }
    void timeConversions()
    {
        QFETCH(qulonglong, frames);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        // Values no row expects, so an output left unset is noticed.
        int m = -1;
        int s = -1;
        Os3Controller::framesToMinutesSeconds(ulong(frames), &m, &s);
        QCOMPARE(m, minutes);
        QCOMPARE(s, seconds);
        const QTime time = Os3Controller::framesToTime(ulong(frames));
        // The player knows no hours: from 60 minutes on there is no time of day.
        QCOMPARE(time.isValid(), minutes < 60);
        if (time.isValid()) {
            QCOMPARE(time, QTime(0, minutes, seconds));
            // The way back gives the first frame of the second, so 2479 frames come back as 2440.
            QCOMPARE(Os3Controller::timeToFrames(time), Os3Controller::minutesSecondsToFrames(minutes, seconds));
        }
        QCOMPARE(Os3Controller::minutesSecondsToFrames(1, 1), 2440);
        // Hours are ignored on the way to frames: 5:01:01 gives the same 61 x 40 = 2440 as 1:01.
        QCOMPARE(Os3Controller::timeToFrames(QTime(5, 1, 1)), 2440);
    }

    // --- Connecting -----------------------------------------------------------

    void onePlayerIsTakenWithoutAsking()
    {
        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        // Trigger 5 plays a rainbow of 77 frames: the record written byte by
        // byte, as the player keeps it (action code 4, the time at byte 8).
        QByteArray table = TriggerTable::emptyTable();
        QByteArray rainbow(engine_state::Size, '\0');
        rainbow[0] = char(4);
        qToLittleEndian<quint32>(77, rainbow.data() + 8);
        // The record replaces one of equal size at its place, so the table keeps its length and
        // the other triggers stay empty.
        table.replace(5 * engine_state::Size, engine_state::Size, rainbow);
        player.setFile(TriggerTable::FileName, table);
        player.setFile("ALARMEX.OS3", alarmTable(64, engine_alarmEx::Size));

        RenderingOs3& controller = placeholder();
        // The spies must exist before the connection is opened, because the tables are read and
        // these signals sent inside that call.
        QSignalSpy connected(&controller, &Controller::connected);
        QSignalSpy status(&controller, &Controller::status);
        QSignalSpy steps(&controller, &Controller::triggersRead);
        QSignalSpy alarmSteps(&controller, &Controller::alarmsRead);
        QCOMPARE(controller.openConnection(), 0);
        QVERIFY(controller.isConnected());
        QCOMPARE(choosers(), 0);
        QCOMPARE(boxes(), QStringList());
        QCOMPARE(connects(player), 1);
        QCOMPARE(steps.count(), 1);
        QCOMPARE(alarmSteps.count(), 1);
        QVERIFY(status.contains(QVariantList{"All Triggers Read"}));
        QVERIFY(status.contains(QVariantList{"All Alarms Read"}));

        QCOMPARE(connected.count(), 1);
        const QString summary = connected.first().first().toString();
        // 65,536K is 64 MiB. The comparison stops at the bracket, since what follows depends on
        // the space the files take up.
        QVERIFY2(summary.startsWith("<TABLE><TR><TD><B>Controller </B></TD><TD>Ostrel3</TD></TR>"
                                    "<TR><TD><B>Memory </B></TD><TD>65,536K ("),
                 qPrintable(summary));
        // The driver's version is left open here, while those of firmware and library are fixed.
        QVERIFY2(summary.contains("<TR><TD><B>Firmware Version </B></TD><TD>1.0.53</TD></TR>"
                                  "<TR><TD><B>Library Version </B></TD><TD>1.0.27</TD></TR>"
                                  "<TR><TD><B>Driver Version </B></TD><TD>"),
                 qPrintable(summary));
        QVERIFY(summary.endsWith("</TD></TR></TABLE>"));

        // The player's tables stand on the controller side of the models.
        QVERIFY(triggers()->controllerConnected());
        QCOMPARE(triggers()->controllerItems().size(), 256);
        const auto* played = qobject_cast<const RainbowConfigAction*>(triggers()->controllerItemFromTrigger(5)->action());
        QVERIFY(played);
        QCOMPARE(played->time(), 77u);
        // A trigger whose record is empty still has an item, one that plays no show, so the list
        // always has its 256 entries after a good read.
        QVERIFY(triggers()->controllerItemFromTrigger(6)->actionIsNoShow());
        QCOMPARE(alarms()->controllerItems().size(), 64);
        for (int n = 0; n < 64; ++n) {
            engine_alarmEx read;
            // Turning the item back into a record checks both directions of the conversion. Alarm
            // 61, for example, must give hour 13, minute 1 and show 61.
            alarms()->controllerItemFromNum(n)->fillEngineAlarm(read);
            QCOMPARE(int(read.days), 2);
            QCOMPARE(int(read.timeHr), n % 24);
            QCOMPARE(int(read.timeMin), n % 60);
            QCOMPARE(int(read.startYear), 24);
            QCOMPARE(int(read.endYear), 25);
            QCOMPARE(int(read.showNum), n);
        }

        // Closing gives the lists back empty and drops the link.
        QSignalSpy disconnected(&controller, &Controller::disconnected);
        // Closing also announces that the shows changed, so views listing the player's shows know
        // to drop them.
        QSignalSpy refreshed(&controller, &Controller::showsRefreshed);
        QVERIFY(controller.closeConnection());
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(refreshed.count(), 1);
        QVERIFY(!controller.isConnected());
        QVERIFY(!triggers()->controllerConnected());
        QVERIFY(triggers()->controllerItems().isEmpty());
        QVERIFY(alarms()->controllerItems().isEmpty());
        // A second close succeeds but sends no further signal: listeners hear of each lost
        // connection once.
        QVERIFY(controller.closeConnection());
        QCOMPARE(disconnected.count(), 1);

        // And it connects again; connecting while connected lets the held
        // link go first, so the same player is found again.
        QCOMPARE(controller.openConnection(), 0);
        QCOMPARE(controller.openConnection(), 0);
        // One disconnect came from the explicit close, the second from opening while connected.
        // With the first connect of the test and the two just above, the player has seen three.
        QCOMPARE(disconnected.count(), 2);
        QCOMPARE(connects(player), 3);
        QCOMPARE(triggers()->controllerItems().size(), 256);
    }

    void severalPlayersAreOfferedByTheirSerialNumbers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("chosen");
        // Serial numbers are offered in upper-case hexadecimal without leading zeros, 0xFF as FF,
        // in the order the players were added. The answer is matched by this text.
        QTest::newRow("the second") << "OSTREL3 (SN: FF)" << 1;
        QTest::newRow("the first") << "OSTREL3 (SN: 1A2B)" << 0;
        QTest::newRow("cancelled") << QString() << -1;
    }
    void severalPlayersAreOfferedByTheirSerialNumbers()
    {
        QFETCH(QString, answer);
        QFETCH(int, chosen);
        m_players->add(0x1A2B);
        m_players->add(0xFF);
        // The answer has to be queued before the connection is opened, since the chooser is shown
        // inside that call.
        if (answer.isEmpty())
            m_prompts->answerCancel();
        else
            m_prompts->answerText(answer);
        RenderingOs3& controller = placeholder();
        // Cancelling gives the same answer 1 as a failed connect, but no box: the user knows why
        // nothing was connected.
        QCOMPARE(controller.openConnection(), chosen < 0 ? 1 : 0);
        QCOMPARE(choosers(), 1);
        QCOMPARE(m_prompts->lastCall().items, QStringList({"OSTREL3 (SN: 1A2B)", "OSTREL3 (SN: FF)"}));
        // The three texts are joined so that the test does not depend on which of them carries the
        // sentence; it must appear once and with nothing beside it.
        QCOMPARE(m_prompts->lastCall().title + m_prompts->lastCall().label + m_prompts->lastCall().text,
                 QString("Please Choose an Interface"));
        QCOMPARE(boxes(), QStringList());
        // The player that was not chosen must get no connect at all. After a cancel, chosen is -1
        // and matches neither index, so both counts must be 0.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(connects(m_players->at(i)), i == chosen ? 1 : 0);
        QCOMPARE(controller.isConnected(), chosen >= 0);
    }

    void discoveredControllerConnectsOnlyToItsPlayer()
    {
        m_players->add(0x1A2B);
        m_players->add(0xFF);
        RenderingOs3& controller = discovered(0xFF);
        QCOMPARE(controller.openConnection(), 0);
        QCOMPARE(choosers(), 0);
        QCOMPARE(connects(m_players->at(0)), 0);
        QCOMPARE(connects(m_players->at(1)), 1);
        QVERIFY(controller.closeConnection());

        // Its player unplugged: a quiet failure, the page says so.
        m_players->at(1).chip()->unplug();
        // The other player is still on the bus, but it must be neither connected nor offered in
        // place of the missing one.
        QCOMPARE(controller.openConnection(), 1);
        QVERIFY(!controller.isConnected());
        QCOMPARE(choosers(), 0);
        QCOMPARE(boxes(), QStringList());
        QCOMPARE(connects(m_players->at(0)), 0);
    }

    void noPlayerIsAQuietFailure()
    {
        RenderingOs3& controller = placeholder();
        QCOMPARE(controller.openConnection(), 1);
        QCOMPARE(choosers(), 0);
        QCOMPARE(boxes(), QStringList());
    }

    void refusedConnectIsReported()
    {
        m_players->add(0xFD220001).setRefuseConnect(true);
        RenderingOs3& controller = placeholder();
        QSignalSpy status(&controller, &Controller::status);
        // The refusal is silence: waited for as briefly as the transport allows.
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(Os3Rig::QuickReadTimeoutMs);
        QCOMPARE(controller.openConnection(), 1);
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(Os3Rig::PatientReadTimeoutMs);
        QVERIFY(!controller.isConnected());
        // In words on the status line; said in a box once, by whoever asked
        // for the connection, with the same reason.
        const QString text = QStringLiteral("The player did not answer. Check its cable and power, then try again.");
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toString(), text);
        QCOMPARE(boxes(), QStringList());
        // The reason is kept after the attempt, so that the caller can show it in a box of its
        // own.
        QCOMPARE(controller.connectionFailure(), text);
        QVERIFY(!triggers()->controllerConnected());

        // Show edits meanwhile ask nothing of the link kept from the failed connect.
        controller.setProjectShows({});
        QCOMPARE(boxes(), QStringList());
        // With no player connected there is nothing to remove, and that counts as a success.
        // Asking the kept link instead would end in an error box or a wait.
        QVERIFY(controller.removeFile("SUNSET.SHO"));

        // The next attempt replaces the kept link.
        m_players->at(0).setRefuseConnect(false);
        QCOMPARE(controller.openConnection(), 0);
    }

    // A controller that goes (as the program ends) waits for nothing of its
    // player on the window's thread: a player that answers gets its
    // farewell, a silent one is cut off after a moment, and the devices
    // close, on the link's thread; the program's end waits for that.
    void goingWaitsForNothingOfThePlayer_data()
    {
        QTest::addColumn<QString>("player");
        QTest::newRow("connected") << "answering";
        QTest::newRow("connected, fallen silent") << "silent";
        QTest::newRow("kept from a failed connect") << "refusing";
    }
    void goingWaitsForNothingOfThePlayer()
    {
        QFETCH(QString, player);
        Os3PlayerEmulator& emulated = m_players->add(0xFD220001);
        // The refusal must be in place before the connect, while the silence is set only after it:
        // a player silent from the start could not be connected, and the second row would turn
        // into the third.
        emulated.setRefuseConnect(player == QLatin1String("refusing"));
        RenderingOs3& controller = placeholder();
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(Os3Rig::QuickReadTimeoutMs);
        QCOMPARE(controller.openConnection(), player == QLatin1String("refusing") ? 1 : 0);
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(Os3Rig::PatientReadTimeoutMs);
        emulated.setSilent(player == QLatin1String("silent"));
        // From here on the player's list holds just what the controller's end sends.
        emulated.clearRequests();
        const int closedHere = m_bus.closesOnThisThread();
        // Destroys the controller while its link may still be busy; the reference above must not
        // be used after this.
        m_controller.reset();
        // The count of devices closed by this thread must not have grown. A close made here would
        // hold up the window for as long as the device takes.
        QCOMPARE(m_bus.closesOnThisThread(), closedHere);
        // The link finishes on its own thread, so the player's requests can be examined only after
        // this wait. It also keeps the link from running on into the next test.
        QVERIFY(Os3Link::waitForRetired(ArrivesMs));
        if (player == QLatin1String("answering")) {
            // Just one request may follow: the farewell, and no queries or repeats before it.
            QCOMPARE(emulated.requests().size(), 1);
            QCOMPARE(emulated.requests().first().command, quint16(0x09));
        }
    }

    // --- Tables and summary by firmware ------------------------------------------

    void firmwareDecidesTablesAndQueries_data()
    {
        QTest::addColumn<uint>("firmware");
        QTest::addColumn<QString>("alarmFile");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("recordSize");
        QTest::addColumn<bool>("oldFirmwareBox");
        QTest::addColumn<bool>("extendedMemory");
        QTest::addColumn<QString>("version");
        // The low byte 0x34 is 52, the last patch here with the old alarm table and the box about
        // old firmware; with 0x35, 53, the new table begins.
        QTest::newRow("1.0.52, sixteen old alarms") << 0x00010034u << "ALARM.OS3" << 16 << 12 << true << false
                                                    << "1.0.52";
        QTest::newRow("1.0.52, sixty-four old alarms") << 0x00010034u << "ALARM.OS3" << 64 << 12 << true << false
                                                       << "1.0.52";
        QTest::newRow("1.0.53") << 0x00010035u << "ALARMEX.OS3" << 64 << 18 << false << false << "1.0.53";
        QTest::newRow("1.0.63") << 0x0001003Fu << "ALARMEX.OS3" << 64 << 18 << false << false << "1.0.63";
        // From patch 64 on (0x40) the extended memory query is used; 63 in the row before still
        // gets the plain one.
        QTest::newRow("1.0.64") << 0x00010040u << "ALARMEX.OS3" << 64 << 18 << false << true << "1.0.64";
        // The two choices go by different rules. The alarm table goes by the whole version, so
        // 2.0.5 has the new one; the memory query looks at the patch number, and 5 is below 64.
        QTest::newRow("2.0.5") << 0x00020005u << "ALARMEX.OS3" << 20 << 18 << false << false << "2.0.5";
        // No major version: the plain query, whatever the patch.
        QTest::newRow("0.1.70") << 0x00000146u << "ALARM.OS3" << 64 << 12 << true << false << "0.1.70";
    }
    void firmwareDecidesTablesAndQueries()
    {
        QFETCH(uint, firmware);
        QFETCH(QString, alarmFile);
        QFETCH(int, records);
        QFETCH(int, recordSize);
        QFETCH(bool, oldFirmwareBox);
        QFETCH(bool, extendedMemory);
        QFETCH(QString, version);
        Os3PlayerEmulator& player = m_players->add(0xFD220001, firmware);
        player.setMemory(8u * 1024 * 1024, 0);
        // The tables are read while connecting, so the file must be in place before that, under
        // the name this firmware is asked for.
        player.setFile(alarmFile, alarmTable(records, recordSize));

        RenderingOs3& controller = placeholder();
        QSignalSpy connected(&controller, &Controller::connected);
        QCOMPARE(controller.openConnection(), 0);
        const QStringList oldBox{
            "Old Firmware|The firmware on this Ostrel is out of date.\n\nAlarms and date/time settings may not work "
            "properly.\n\nPlease update to the latest firmware."};
        QCOMPARE(boxes(), oldFirmwareBox ? oldBox : QStringList());

        // The list has 64 items however many records the file holds. With 20 records, items 0 to
        // 19 come from the file and 20 to 63 must be present but off.
        QCOMPARE(alarms()->controllerItems().size(), 64);
        for (int n = 0; n < 64; ++n) {
            AlarmItem* item = alarms()->controllerItemFromNum(n);
            QVERIFY(item);
            if (n >= records) {
                QVERIFY2(item->isOff(), qPrintable(QString::number(n)));
                continue;
            }
            const QByteArray bytes = alarmRecord(n, recordSize);
            AlarmItem expected(nullptr);
            if (recordSize == engine_alarm::Size)
                expected = AlarmItem(nullptr, engine_alarm::fromBytes(bytes));
            else
                expected = AlarmItem(nullptr, engine_alarmEx::fromBytes(bytes));
            // A record does not hold its own number, so the expected item has to be given it
            // before the two can be equal.
            expected.setNum(n);
            QVERIFY2(*item == expected, qPrintable(QString::number(n)));
        }

        // Exactly one of the two queries is sent. Firmware that knows the extended one is not
        // asked the plain one as well.
        QCOMPARE(player.requests(MemoryExCommand).size(), extendedMemory ? 1 : 0);
        QCOMPARE(player.requests(MemoryCommand).size(), extendedMemory ? 0 : 1);
        const QString summary = connected.first().first().toString();
        // Both queries see the same 8 MiB store; the files take a little of it.
        QVERIFY2(summary.contains("<TR><TD><B>Memory </B></TD><TD>8,192K ("), qPrintable(summary));
        QVERIFY2(summary.contains("<TD>" + version + "</TD>"), qPrintable(summary));
    }

    // A table the player cannot give leaves its list empty, and the
    // connection stands.
    void unreadableTablesAreReported_data()
    {
        QTest::addColumn<uint>("firmware");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("triggerItems");
        QTest::addColumn<int>("alarmItems");
        // The text after the colon differs by table: an empty new table is reported as none at
        // all, an empty old one as missing or damaged.
        const QString alarms = QStringLiteral("The alarms on the player could not be read: %1. Its alarm list stays "
                                              "empty; write the project's alarms to the player to fill it.");
        QTest::newRow("no alarm file") << uint(Os3Players::Firmware1_0_53) << "ALARMEX.OS3"
                                       << alarms.arg("the player holds no alarm table") << 256 << 0;
        QTest::newRow("no old alarm file") << uint(Os3Players::Firmware1_0_52) << "ALARM.OS3"
                                           << alarms.arg("the player's alarm table is missing or damaged") << 256
                                           << 0;
        // The tables fail independently: without triggers the 64 alarms are still read, and
        // without alarms the 256 triggers are.
        QTest::newRow("empty trigger table")
            << uint(Os3Players::Firmware1_0_53) << "TRIGGER.OS3"
            << "The triggers on the player could not be read: the player's trigger table is missing or damaged. Its "
               "trigger list stays empty; write the project's triggers to the player to fill it."
            << 0 << 64;
    }
    void unreadableTablesAreReported()
    {
        QFETCH(uint, firmware);
        QFETCH(QString, emptied);
        QFETCH(QString, text);
        QFETCH(int, triggerItems);
        QFETCH(int, alarmItems);
        // The file exists but has no bytes. It is emptied before the connect, where the tables are
        // read.
        m_players->add(0xFD220001, firmware).setFile(emptied, QByteArray());
        RenderingOs3& controller = placeholder();
        QSignalSpy status(&controller, &Controller::status);
        QCOMPARE(controller.openConnection(), 0);
        QVERIFY(controller.isConnected());
        QStringList shown = boxes();
        // The row with firmware 1.0.52 also brings the box about old firmware. It is taken out so
        // that one comparison serves the three rows.
        shown.removeAll("Old Firmware|The firmware on this Ostrel is out of date.\n\nAlarms and date/time settings "
                        "may not work properly.\n\nPlease update to the latest firmware.");
        QCOMPARE(shown, QStringList{"error|" + text});
        QVERIFY(status.contains(QVariantList{text}));
        QCOMPARE(triggers()->controllerItems().size(), triggerItems);
        QCOMPARE(alarms()->controllerItems().size(), alarmItems);
    }

    void failedMemoryQueryIsShownInTheSummary()
    {
        // The damaged reply costs one line of the summary and not the connection: opening still
        // answers 0, with no figures where the memory would stand.
        m_players->add(0xFD220001).addFault(MemoryCommand, Target::Reply, Fault::BadChecksum);
        RenderingOs3& controller = placeholder();
        QSignalSpy connected(&controller, &Controller::connected);
        QCOMPARE(controller.openConnection(), 0);
        QVERIFY(connected.first().first().toString().contains(
            "<TR><TD><B>Memory </B></TD><TD>Can't read memory info</TD></TR>"));
    }

    // --- Live frames --------------------------------------------------------------

    void liveFramesGoToPlayerAndVisualizer()
    {
        FakeVisualizer visualizer;
        QVERIFY(visualizer.listenToTheProgram());

        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        RenderingOs3& controller = placeholder();
        QByteArray universe(512, '\0');
        // The bytes run from 1 to 250 and start over, so none is 0 and a missing or shifted part
        // of the universe would show in the comparison.
        for (int i = 0; i < universe.size(); ++i)
            universe[i] = char(1 + i % 250);
        // The list has data for the first output only. The second is still sent, as a message
        // without data, to the visualizer and to the player alike.
        QList<char*> one{universe.data()};

        // Without a player only the visualizer hears it.
        QVERIFY(controller.writeLivePlayFrame(one));
        QTRY_COMPARE(visualizer.visDatagrams(), QList<QByteArray>({FakeVisualizer::visDataMessage(0, universe),
                                                                   FakeVisualizer::visDataMessage(1, QByteArray())}));
        visualizer.clearVisDatagrams();

        QCOMPARE(controller.openConnection(), 0);
        player.clearRequests();
        // Live play off: the player hears nothing.
        QVERIFY(controller.writeLivePlayFrame(one));
        QCOMPARE(player.requests(LivePlayCommand).size(), 0);
        controller.setLivePlayEnabled(true);
        QVERIFY(controller.writeLivePlayFrame(one));
        liveFramesSent(controller);
        QList<Os3PlayerEmulator::Request> sent = player.requests(LivePlayCommand);
        // One frame makes two requests, one for each output: the output's number in four bytes,
        // low byte first, then its data.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).payload, QByteArray::fromHex("00000000") + universe);
        QCOMPARE(sent.at(1).payload, QByteArray::fromHex("01000000"));
        // Two messages came from the frame with live play off and two from the one with it on.
        // Both pairs must be equal, since the setting concerns the player alone.
        QTRY_COMPARE(visualizer.visDatagrams().size(), 4);
        QCOMPARE(visualizer.visDatagrams().mid(2), visualizer.visDatagrams().mid(0, 2));

        // While a show renders the player still plays, the visualizer waits.
        visualizer.clearVisDatagrams();
        player.clearRequests();
        {
            // The rendering lasts as long as this object, so the braces decide when it ends; the
            // check after them relies on that.
            ShowFileTesting::RenderingUnderWay rendering(controller);
            QVERIFY(rendering.prepared);
            QVERIFY(controller.rendering());
            // This form sends the same data to both outputs, which is why the second request below
            // carries the full universe too.
            QVERIFY(controller.writeLivePlayFrame(universe.constData(), 512));
        }
        QVERIFY(!controller.rendering());
        liveFramesSent(controller);
        sent = player.requests(LivePlayCommand);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).payload, QByteArray::fromHex("01000000") + universe);
        const QByteArray marker(3, char(0x44));
        QVERIFY(controller.writeLivePlayFrame(marker.constData(), nullptr, 3, 0));
        liveFramesSent(controller);
        // Datagrams keep their order: one sent while rendering would come first.
        QTRY_COMPARE(visualizer.visDatagrams().size(), 2);
        QCOMPARE(visualizer.visDatagrams().first(), FakeVisualizer::visDataMessage(0, marker));

        // A length beyond the universe is cut to it; a negative one is none.
        player.clearRequests();
        QByteArray longer(600, char(0x11));
        // 600 bytes become 512, and -5 becomes 0, which sends the second output's number with no
        // data after it.
        QVERIFY(controller.writeLivePlayFrame(longer.constData(), longer.constData(), 600, -5));
        liveFramesSent(controller);
        sent = player.requests(LivePlayCommand);
        QCOMPARE(sent.at(0).payload, QByteArray::fromHex("00000000") + longer.left(512));
        QCOMPARE(sent.at(1).payload, QByteArray::fromHex("01000000"));

        // Live play on with no player to take the frame: it went nowhere.
        QVERIFY(controller.closeConnection());
        controller.setLivePlayEnabled(true);
        // Without a player the same call answered true while live play was off. Once it is on, a
        // frame that reaches no player has to be reported as false.
        QVERIFY(!controller.writeLivePlayFrame(one));
        // The visualizer's client is a single shared object, so it is switched off again for the
        // tests that follow.
        VisualizerClient::Instance()->setEnabled(false);
    }

    // A connect asked for from inside another one's wait (an event it served)
    // joins it: that one goes on with its link, the second answers 1 and
    // starts nothing.
    void aConnectUnderWayIsNotStartedAgain()
    {
        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        RenderingOs3& controller = placeholder();
        constexpr quint16 FirmwareCommand = 0x0E;
        // Holding back one answer keeps the first connect waiting, and during that wait it serves
        // events. That gives the second call its chance to come from inside the first.
        player.holdNext(FirmwareCommand);
        // Stays -1 if the inner call never happens, and the check for 1 below would then fail.
        int second = -1;
        WhenReady again([&] {
            if (player.requests(FirmwareCommand).isEmpty())
                return false;
            // The inner call must return before the held answer is let go, so that the first
            // connect is certain to be still under way. Without the release after it, the first
            // connect would go on waiting for its answer.
            second = controller.openConnection();
            player.releaseHeld();
            return true;
        });
        QCOMPARE(controller.openConnection(), 0);
        QCOMPARE(second, 1);
        QVERIFY(controller.isConnected());
        QCOMPARE(boxes(), QStringList());
        // One connect reached the player, so the inner call neither sent its own nor replaced the
        // link in use.
        QCOMPARE(connects(player), 1);
        QCOMPARE(triggers()->controllerItems().size(), 256);
        controller.setLivePlayEnabled(true);
        player.clearRequests();
        const QByteArray frame(512, char(0x33));
        QVERIFY(controller.writeLivePlayFrame(frame.constData(), 512));
        liveFramesSent(controller);
        // A frame on both outputs shows that the first connect's link still works after the inner
        // call.
        QCOMPARE(player.requests(LivePlayCommand).size(), 2);
    }

    void refusedFirstPortEndsTheFrame()
    {
        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        RenderingOs3& controller = placeholder();
        QCOMPARE(controller.openConnection(), 0);
        controller.setLivePlayEnabled(true);
        player.clearRequests();
        player.addFault(LivePlayCommand, Target::Ack, Fault::BadChecksum, 0, 10);
        const QByteArray frame(512, char(0x22));
        // Taken at once; the player's answer comes later.
        QVERIFY(controller.writeLivePlayFrame(frame.constData(), 512));
        liveFramesSent(controller);
        // The number of requests is left open, since a refused one may be repeated. What matters
        // is that each begins with output 0: once the first output is refused, the second is not
        // sent.
        const QList<Os3PlayerEmulator::Request> sent = player.requests(LivePlayCommand);
        QVERIFY(!sent.isEmpty());
        for (const Os3PlayerEmulator::Request& request : sent)
            QCOMPARE(request.payload.left(1), QByteArray(1, '\0'));
        // One refused frame loses no player.
        QVERIFY(controller.isConnected());
    }

    void projectOutputsArePlayed()
    {
        ControllerModel::cleanup();
        Controller* project = ControllerModel::Instance()->fakeController();
        PowerSupplyPort* output1 = project->firstSupplyPort(0);
        PowerSupplyPort* output2 = project->firstSupplyPort(1);
        // The outputs have different sizes on purpose: each request must be as long as its own
        // buffer, 4 + 512 bytes for the first and 4 + 100 for the second.
        output1->setBufferSize(512, true);
        output2->setBufferSize(100, true);
        // Marking the first and last byte shows that the whole buffer is sent in place; they
        // appear at 4 and 4 + 511, behind the output's number.
        output1->setBufferValue(0, 0x31);
        output1->setBufferValue(511, 0x32);
        output2->setBufferValue(99, 0x33);

        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        RenderingOs3& controller = placeholder();
        QCOMPARE(controller.openConnection(), 0);
        controller.setLivePlayEnabled(true);
        player.clearRequests();
        QVERIFY(controller.writeLivePlayFrame());
        liveFramesSent(controller);
        const QList<Os3PlayerEmulator::Request> sent = player.requests(LivePlayCommand);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).payload.size(), 4 + 512);
        QCOMPARE(sent.at(0).payload.at(4), char(0x31));
        QCOMPARE(sent.at(0).payload.at(4 + 511), char(0x32));
        QCOMPARE(sent.at(1).payload, QByteArray::fromHex("01000000") + QByteArray(99, '\0') + char(0x33));

        // Without its own ports the controller plays nothing.
        controller.clear(true, false);
        QVERIFY(controller.portList().isEmpty());
        QVERIFY(!controller.writeLivePlayFrame());
        QCOMPARE(controller.getMaxBufferSize(0), 0);
        ControllerModel::cleanup();
    }

    void liveFramesKeepTheComputerAwake()
    {
        FakeTimers timers;
        // The simulated timers are put in place before the controller exists, so that the minute
        // below passes without real waiting.
        timers.install();
        CountingKeepAwake keepAwake;
        m_players->add(0xFD220001);
        RenderingOs3& controller = placeholder();
        const QByteArray frame(512, char(0x55));
        // Nothing streams to a player yet.
        controller.writeLivePlayFrame(frame.constData(), 512);
        QCOMPARE(keepAwake.calls, 0);

        QCOMPARE(controller.openConnection(), 0);
        controller.setLivePlayEnabled(true);
        // A minute of frames, ten seconds apart: once at the start, once 50 s on.
        for (int second = 0; second <= 60; second += 10) {
            QVERIFY(controller.writeLivePlayFrame(frame.constData(), 512));
            // The frame must have gone out before the time moves on, or it would be counted at a
            // later second than the one it was written in.
            liveFramesSent(controller);
            timers.advance(10000);
        }
        // Seven frames went out, at 0, 10 and so on up to 60 seconds, but the computer is asked to
        // stay awake just twice: the request is spaced out and not made for each frame.
        QCOMPARE(keepAwake.calls, 2);
    }

    // --- Document -------------------------------------------------------------------

    void elementCarriesBothTables()
    {
        Os3Controller controller(nullptr, ControllerType::Os3);
        QDomDocument doc;
        bool ok = false;
        QDomElement element = controller.createElement(doc, ok);
        QVERIFY(ok);
        QCOMPARE(element.tagName(), QString("Controller"));
        QCOMPARE(element.attribute("type"), QString("0"));
        QCOMPARE(element.attribute("name"), QString("Ostrel3 Controller"));
        QCOMPARE(element.elementsByTagName("ControllerPort").size(), 2);
        QVERIFY(!element.firstChildElement("ConfigurationListModel").isNull());
        QVERIFY(!element.firstChildElement("AlarmsModel").isNull());

        Os3Controller loaded(nullptr, ControllerType::Os3);
        // A new controller already has its fixed ports. Removing them first makes sure that the
        // names and sizes checked below come from the element.
        loaded.clear(true, false);
        QString error;
        QVERIFY2(loaded.loadElement(element, error), qPrintable(error));
        QCOMPARE(loaded.supplyPortNameList(), QStringList({"Ostrel3 DMX 1", "Ostrel3 DMX 2"}));
        QCOMPARE(loaded.getMaxBufferSize(1), 512);
    }

    void loadRefusesAnotherPortTree_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        // Each row breaks one level of the tree, outputs, then supplies, then supply ports, and
        // each level has its own message, so the text tells how far the check got.
        QTest::newRow("one output") << "drop output 2" << "Os3Controller::loadElement() -- Invalid number of ports";
        QTest::newRow("second supply") << "add supply" << "Os3Controller::loadElement() -- Invalid number of power supplies";
        QTest::newRow("no supply port") << "drop supply port"
                                        << "Os3Controller::loadElement() -- Invalid number of power supply ports";
    }
    void loadRefusesAnotherPortTree()
    {
        QFETCH(QString, change);
        QFETCH(QString, error);
        Os3Controller controller(nullptr, ControllerType::Os3);
        QDomDocument doc;
        bool ok = false;
        QDomElement element = controller.createElement(doc, ok);
        QVERIFY(ok);
        QDomElement output2 = element.elementsByTagName("ControllerPort").at(1).toElement();
        // These handles refer to nodes inside the element and are not copies, so the changes below
        // alter what is loaded afterwards. The extra supply has to be a clone, because appending
        // the existing node would merely move it and leave the count at one.
        QDomElement supply = output2.firstChildElement("PowerSupply");
        if (change == "drop output 2")
            element.removeChild(output2);
        else if (change == "add supply")
            output2.appendChild(supply.cloneNode(true));
        else
            supply.removeChild(supply.firstChildElement("PowerSupplyPort"));

        Os3Controller loaded(nullptr, ControllerType::Os3);
        loaded.clear(true, false);
        QString message;
        // Only the second output was changed, so the refusal also shows that the check does not
        // stop at the first one.
        QVERIFY(!loaded.loadElement(element, message));
        QCOMPARE(message, error);
    }
};

LP_TEST_MAIN(TestOs3Controller)
#include "tst_os3controller.moc"
