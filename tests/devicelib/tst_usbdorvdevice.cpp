/*
 * Checks which requests a USB supply queues, refuses or ignores, depending on its link, its driver
 * and its category. One table pairs each request with its command code, and the tests for a closed
 * link, an open link, the arguments and the proxy all run through it. OpenableUsbSupply lets a
 * test set the link state and the current effect directly, with a RecordingDriver in the place of
 * hardware. Results are read from the device and port queues, the log spy and the driver's
 * counters.
 */
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/usbdorvdevice.h"
#include "devicelib/variantpointer.h"
#include "support/devicelogspy.h"
#include "support/queuecodes.h"
#include "support/recordingdriver.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QPointer>
#include <QSignalSpy>

#include <functional>

using namespace ZqDeviceLib;

namespace {

// A USB supply whose link the test opens, as a player kind does when its
// driver reports the connection.
class OpenableUsbSupply : public USBDorvDevice
{
    Q_OBJECT
public:
    // Without a driver the supply acts as a proxy: driver stays null, so a test that passes false
    // must not use it.
    explicit OpenableUsbSupply(bool withDriver = true)
    {
        setDorvInterface(DORV_INTERFACE::UsbPlayer);
        setDiscovered(true);
        if (withDriver) {
            driver = new RecordingDriver;
            // The supply is given the driver here, and this class never deletes it. The member is
            // kept so that tests can read the driver's counters.
            setDriverThread(driver);
        }
    }
    void openLink(bool open) { setConnected(open); }
    // Plays the player's answer: the effect becomes known without a command being queued.
    void answerEffect(const QString& name) { setCurrentEffectValue(name); }

    RecordingDriver* driver = nullptr;
};

using Request = std::function<void(OpenableUsbSupply&)>;

// Codes come in queue order. A command the driver has already been given can still be at the
// front, so it is counted too.
QList<int> deviceCodes(const DorvDevice& supply)
{
    QList<int> codes;
    for (const ZqCommand* cmd : supply.deviceQueue())
        codes.append(int(cmd->command()));
    return codes;
}

// Commands carry the addresses of these objects, so they live at file scope and outlast every
// supply. The tests compare the address of g_file and never open it.
QBuffer g_file;
QObject g_object;

// One row of the request table: the name labels the test row, the code is what must appear in the
// queue, and call makes the request on a given supply.
struct Operation
{
    const char* name;
    ASYNCCMD code;
    Request call;
};

// Builds the list anew on each call. Test rows carry an index into it, so the order has to be the
// same every time. The last argument of each request is the wait flag, false throughout.
QList<Operation> operations()
{
    return {
        {"getFileList", ASYNCCMD::UsbGetFileList, [](OpenableUsbSupply& s) { s.getFileList(false); }},
        {"writeFile", ASYNCCMD::UsbWriteFile,
         [](OpenableUsbSupply& s) { s.writeFile(&g_file, QStringLiteral("SHOW.BIN"), false); }},
        {"getFile to path", ASYNCCMD::UsbGetFileToPath,
         [](OpenableUsbSupply& s) { s.getFile(QStringLiteral("SHOW.BIN"), QStringLiteral("/tmp/show.bin"), false); }},
        {"getFile to device", ASYNCCMD::UsbGetFileToDevice,
         [](OpenableUsbSupply& s) { s.getFile(QStringLiteral("SHOW.BIN"), &g_file, 3, false); }},
        {"sendQObject", ASYNCCMD::UsbSendObject,
         [](OpenableUsbSupply& s) { s.sendQObject(&g_object, {QStringLiteral("objectName")}, false); }},
        {"getQObject", ASYNCCMD::UsbGetObject,
         [](OpenableUsbSupply& s) { s.getQObject(&g_object, QStringLiteral("settings"), false); }},
        {"getActiveEffect", ASYNCCMD::UsbGetActiveEffect, [](OpenableUsbSupply& s) { s.getActiveEffect(false); }},
        {"setActiveEffect", ASYNCCMD::UsbSetActiveEffect,
         [](OpenableUsbSupply& s) { s.setActiveEffect(QStringLiteral("Rainbow"), false); }},
        {"enableLivePlay", ASYNCCMD::UsbEnableLivePlay, [](OpenableUsbSupply& s) { s.enableLivePlay(true, false); }},
        {"usbConnect", ASYNCCMD::UsbConnect, [](OpenableUsbSupply& s) { s.usbConnect(false); }},
        {"usbDisconnect", ASYNCCMD::UsbDisconnect, [](OpenableUsbSupply& s) { s.usbDisconnect(false); }},
    };
}

// getFileList is queued whatever the link state, usbConnect only while the link is closed, and the
// other nine only while it is open. That gives two queued rows out of 11 for a closed link and ten
// for an open one.
void addOperationRows(bool linkOpen)
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("queued");
    const QList<Operation> ops = operations();
    for (int i = 0; i < ops.size(); ++i) {
        bool queued = linkOpen;
        if (ops[i].code == ASYNCCMD::UsbGetFileList)
            queued = true;
        else if (ops[i].code == ASYNCCMD::UsbConnect)
            queued = !linkOpen;
        QTest::newRow(ops[i].name) << i << queued;
    }
}

} // namespace

class TestUsbDorvDevice : public QObject
{
    Q_OBJECT
private slots:
    void newUsbSupply()
    {
        // Built from the class itself, because the constructor of OpenableUsbSupply already
        // changes the interface, the discovered flag and the driver.
        USBDorvDevice supply;
        QCOMPARE(supply.objectName(), QStringLiteral("USBDorvDevice UID[%1]").arg(supply.uid()));
        QCOMPARE(supply.property("usb_connected").toBool(), false);
        QCOMPARE(supply.getUsbCategory(), int(USBDorvDevice::PlainUsb));
        QCOMPARE(supply.firmwareVersionString(), QStringLiteral("Unknown"));
    }

    void requestsWithTheLinkClosed_data() { addOperationRows(false); }
    void requestsWithTheLinkClosed()
    {
        QFETCH(int, operation);
        QFETCH(bool, queued);
        OpenableUsbSupply supply;
        DeviceLogSpy log(&supply);
        // Copied on purpose: operations() returns a temporary, and a reference into it would
        // dangle after this statement.
        const Operation op = operations().at(operation);
        op.call(supply);
        QCOMPARE(deviceCodes(supply), queued ? QList<int>{int(op.code)} : QList<int>{});
        // An accepted request logs one info line, while a dropped one leaves no trace at any
        // level.
        if (queued)
            QCOMPARE(log.lines(LOG_INFO).size(), 1);
        else
            QVERIFY(log.isEmpty());
    }

    // Connects (C) and disconnects (D) asked in a row, the link open or
    // closed at first: each one the link would not need once the queue is
    // done is dropped, and a connect behind a disconnect, or a disconnect
    // behind a connect, waits for it instead of being refused.
    void linkRequestsFollowTheLastOne_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QList<int>>("queued");
        const int c = int(ASYNCCMD::UsbConnect);
        const int d = int(ASYNCCMD::UsbDisconnect);
        QTest::newRow("connect behind a disconnect") << true << "DC" << QList<int>{d, c};
        // A disconnect alone would be dropped on a closed link. Here the connect ahead of it will
        // have opened the link by then, so both stay.
        QTest::newRow("disconnect behind a connect") << false << "CD" << QList<int>{c, d};
        QTest::newRow("a second disconnect") << true << "DD" << QList<int>{d};
        // Starting open, the link is due to be closed, open and closed again, so each request
        // changes something and all three are kept. In the row above, the second D finds the link
        // already due to close and is dropped.
        QTest::newRow("reconnected, then let go") << true << "DCD" << QList<int>{d, c, d};
        QTest::newRow("connect to an open link") << true << "C" << QList<int>{};
    }
    void linkRequestsFollowTheLastOne()
    {
        QFETCH(bool, open);
        QFETCH(QString, asked);
        OpenableUsbSupply supply;
        supply.openLink(open);
        for (const QChar request : asked) {
            if (request == QLatin1Char('C'))
                supply.usbConnect(false);
            else
                supply.usbDisconnect(false);
        }
        // QTEST fetches the expected column by its name, which is why "queued" has no QFETCH.
        QTEST(deviceCodes(supply), "queued");
    }

    void requestsWithTheLinkOpen_data() { addOperationRows(true); }
    void requestsWithTheLinkOpen()
    {
        QFETCH(int, operation);
        QFETCH(bool, queued);
        OpenableUsbSupply supply;
        // The link is opened before the spy is attached, so the log holds lines of the request
        // alone.
        supply.openLink(true);
        DeviceLogSpy log(&supply);
        const Operation op = operations().at(operation);
        op.call(supply);
        QCOMPARE(deviceCodes(supply), queued ? QList<int>{int(op.code)} : QList<int>{});
        if (!queued)
            QVERIFY(log.isEmpty());
        if (queued) {
            QCOMPARE(log.lines(LOG_INFO).size(), 1);
            // Slot 0 names the supply by its uid, and slot 5 holds the wait flag that the table
            // passes as false.
            const QVector<QVariant>& args = supply.deviceQueue().first()->arguments();
            QCOMPARE(args.at(0).toUInt(), supply.uid());
            QCOMPARE(args.at(5), QVariant(false));
            QVERIFY(supply.driver->waitForCount(1)); // and it went out at once
        }
    }

    void requestsCarryTheirArguments()
    {
        OpenableUsbSupply supply;
        supply.openLink(true);
        // With the link open, usbConnect is dropped and the other ten requests are queued side by
        // side.
        for (const Operation& op : operations())
            op.call(supply);
        QHash<int, QVector<QVariant>> byCode;
        // Codes in the table are unique, so no command overwrites another in the hash.
        for (const ZqCommand* cmd : supply.deviceQueue())
            byCode.insert(int(cmd->command()), cmd->arguments());
        // Returns a copy, since value() yields a temporary. For a code that was never queued, that
        // temporary is an empty vector and at() is out of range.
        auto slot = [&](ASYNCCMD code, int index) { return byCode.value(int(code)).at(index); };
        QCOMPARE(pointerFromVariant(slot(ASYNCCMD::UsbWriteFile, 24)), static_cast<void*>(&g_file));
        QCOMPARE(slot(ASYNCCMD::UsbWriteFile, 14).toString(), QStringLiteral("SHOW.BIN"));
        QCOMPARE(slot(ASYNCCMD::UsbGetFileToPath, 25).toString(), QStringLiteral("SHOW.BIN"));
        // Slot 14 takes the second argument of both calls: the name to write under for writeFile,
        // the local path for getFile. The name of the file to fetch travels in slot 25.
        QCOMPARE(slot(ASYNCCMD::UsbGetFileToPath, 14).toString(), QStringLiteral("/tmp/show.bin"));
        QCOMPARE(pointerFromVariant(slot(ASYNCCMD::UsbGetFileToDevice, 30)), static_cast<void*>(&g_file));
        QCOMPARE(slot(ASYNCCMD::UsbGetFileToDevice, 32).toInt(), 3);
        // The object's values, read when queued; the object stays here.
        QCOMPARE(slot(ASYNCCMD::UsbSendObject, 26).metaType(), QMetaType::fromType<QVariantMap>());
        QCOMPARE(slot(ASYNCCMD::UsbSendObject, 28).toStringList(), QStringList{QStringLiteral("objectName")});
        QCOMPARE(slot(ASYNCCMD::UsbGetObject, 29).toString(), QStringLiteral("settings"));
        QCOMPARE(slot(ASYNCCMD::UsbSetActiveEffect, 27).toString(), QStringLiteral("Rainbow"));
        QCOMPARE(slot(ASYNCCMD::UsbEnableLivePlay, 31), QVariant(true));
    }

    void connectForgetsTheEffectAndKeepsTheWaitFlag()
    {
        OpenableUsbSupply supply;
        // Gives the connect something to forget; without a known effect, the unread check below
        // would pass anyway.
        supply.answerEffect(QStringLiteral("Rainbow"));
        supply.usbConnect(true);
        QCOMPARE(supply.deviceQueue().first()->arguments().at(5), QVariant(true));
        QVERIFY(isUnread(supply.getCurrentEffect())); // link still closed: nothing asked
        QCOMPARE(deviceCodes(supply), QList<int>{int(ASYNCCMD::UsbConnect)});
    }

    void currentEffectAsksThePlayer()
    {
        OpenableUsbSupply supply;
        supply.openLink(true);
        // While the effect is unknown, each read queues its own request (13), so two reads give
        // two commands.
        QVERIFY(isUnread(supply.getCurrentEffect()));
        QVERIFY(isUnread(supply.getCurrentEffect()));
        QCOMPARE(deviceCodes(supply), (QList<int>{13, 13}));

        supply.answerEffect(QStringLiteral("Rainbow"));
        QCOMPARE(supply.getCurrentEffect(), QVariant(QStringLiteral("Rainbow")));
        // A known effect is served from the stored value, and the count stays at two.
        QCOMPARE(deviceCodes(supply).size(), 2);

        // Queues the change (14) and makes the stored effect unread again, so the next read has to
        // ask the player: 13, 13, 14, 13.
        supply.setCurrentEffect(QStringLiteral("Fire"));
        QVERIFY(isUnread(supply.getCurrentEffect()));
        QCOMPARE(deviceCodes(supply), (QList<int>{13, 13, 14, 13}));
        QCOMPARE(supply.deviceQueue().at(2)->arguments().at(27).toString(), QStringLiteral("Fire"));
    }

    void proxyIgnoresEverything()
    {
        OpenableUsbSupply proxy(false);
        // The link is open, so ten of the 11 requests would be queued if there were a driver. Its
        // absence alone must stop them, and without a log line.
        proxy.openLink(true);
        DeviceLogSpy log(&proxy);
        for (const Operation& op : operations())
            op.call(proxy);
        proxy.abortFileTransfer();
        proxy.getCurrentEffect();
        proxy.dorv60DvProgram(0, {1, 2, 3, 4, 5, 6, 7});
        QVERIFY(proxy.deviceQueue().isEmpty());
        QVERIFY(log.isEmpty());
    }

    void abortGoesPastTheQueue()
    {
        OpenableUsbSupply supply;
        supply.abortFileTransfer();
        QCOMPARE(supply.driver->abortCalls(), 0); // link closed
        supply.openLink(true);
        supply.writeFile(&g_file, QStringLiteral("SHOW.BIN"), false);
        // The count is read straight after the call, without waiting, so the abort has to reach
        // the driver directly and not line up behind the write.
        supply.abortFileTransfer();
        QCOMPARE(supply.driver->abortCalls(), 1);
    }

    void fullDeviceQueueRefusesWithOneLine()
    {
        OpenableUsbSupply supply;
        // getFileList suits the filling because it is accepted on a closed link and repeats are
        // not merged.
        for (int i = 0; i < DorvDevice::QueueLimit; ++i)
            supply.getFileList(false);
        // Attached once the queue is full, to leave out the info lines of the accepted requests.
        // lines() without a level then shows that the refusal logs this line and nothing else.
        DeviceLogSpy log(&supply);
        supply.getFileList(false);
        QCOMPARE(supply.deviceQueue().size(), DorvDevice::QueueLimit);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("DEVICE COMMAND QUEUE IS FULL!")});
    }

    void supplyProgramGoesToItsPort()
    {
        OpenableUsbSupply supply;
        supply.addPort(Port::PortTypeUsbPlayer, 0);
        // The same program is sent three times, and only the last has both an open link and an
        // existing port. The second names port 1, and port 0 must not receive it instead.
        supply.dorv60DvProgram(0, {4, 8, 1, 0, 255, 0, 0});
        QVERIFY(supply.portQueue(0).isEmpty()); // link closed
        supply.openLink(true);
        supply.dorv60DvProgram(1, {4, 8, 1, 0, 255, 0, 0});
        QVERIFY(supply.portQueue(0).isEmpty()); // no such port
        supply.dorv60DvProgram(0, {4, 8, 1, 0, 255, 0, 0});
        QCOMPARE(supply.portQueue(0).size(), 1);
        QCOMPARE(supply.portQueue(0).first()->command(), ASYNCCMD::DvDorvProgram);
    }

    void rdmRequestsOnlyForTheInterface()
    {
        OpenableUsbSupply supply;
        // For a player both RDM calls are ignored silently. After the switch to UsbDmxInterface
        // the same read logs one warning, which shows that it got past the category check.
        supply.setUsbCategory(USBDorvDevice::BrxPlayer);
        DeviceLogSpy log(&supply);
        supply.getRDMProperty(1, 2, QStringLiteral("device_name"));
        supply.setRDMProperty(1, 2, QStringLiteral("device_name"), 3);
        QVERIFY(log.isEmpty());
        supply.setUsbCategory(USBDorvDevice::UsbDmxInterface);
        supply.getRDMProperty(1, 2, QStringLiteral("device_name"));
        QCOMPARE(log.lines(LOG_WARNING).size(), 1);
    }

    void destroyingAConnectedSupplyEndsItsDriver()
    {
        // Allocated on the heap so that the test decides when the supply is destroyed.
        auto* supply = new OpenableUsbSupply;
        supply->openLink(true);
        supply->getFileList(false);
        // The second request leaves a command waiting behind the first, so destruction has to deal
        // with a running and a waiting one.
        supply->getActiveEffect(false);
        // Waits until the driver has received the first command; otherwise the delete could come
        // before anything is running.
        QVERIFY(supply->driver->waitForCount(1));
        // A QPointer turns null when its object is destroyed, so the check after the delete proves
        // that the running command was freed too.
        QPointer<ZqCommand> running = supply->deviceQueue().first();
        delete supply; // leak detection proves the rest
        QVERIFY(running.isNull());
    }
};

LP_TEST_MAIN(TestUsbDorvDevice)
#include "tst_usbdorvdevice.moc"
