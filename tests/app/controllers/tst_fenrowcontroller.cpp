/*
 * Drives a FenrowController through connecting, reading triggers, file commands, live frames and
 * XML storage, and checks return codes, signals, message boxes and what reached the device. Most
 * tests use a FenrowRig, which puts either a fake transfer object or an emulated UDP device behind
 * the controller; the usual order is to place files or failures on the rig, connect, act, and then
 * inspect. The trigger list, DeviceLib2 and ControllerModel are singletons that outlive a test, so
 * init() resets the first two and tests that depend on the model clean it themselves. Calls such
 * as connect() block while events are processed, so anything that must happen meanwhile is
 * arranged beforehand with timers or signals.
 */
#include "support/fakevisualizer.h"
#include "support/fenrowrig.h"
#include "support/showfiletesting.h"
#include "support/testmain.h"
#include "support/tftpdeviceemulator.h"

#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/enginestate.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "controllers/rainbowconfigaction.h"
#include "devicelib/devicelib2.h"
#include "player3/visualizerclient.h"
#include "shell/preferences.h"

#include <QDomDocument>
#include <QSignalSpy>

using Backend = FenrowRig::Backend;
using ZqDeviceLib::DeviceLib2;

namespace {
// Compared as a whole with the text of the prompt, so the double spaces after the full stops count
// too.
const QString FirmwareText =
    QStringLiteral("The firmware for this Kestova ZRT is out of date.  Please update the firmware and reconnect.");

FenrowConfigurationListModel* fenrowTriggers()
{
    return FenrowConfigurationListModel::Instance();
}

// A table whose record n plays a rainbow of n + 1 frames.
QByteArray rainbowTable()
{
    QByteArray table = TriggerTable::emptyTable();
    // Giving each record its own duration makes a shifted or swapped slot visible: record 0 runs 1
    // frame, record 41 runs 42 and the last one 256.
    for (int n = 0; n < TriggerTable::RecordCount; ++n) {
        RainbowConfigAction action(nullptr);
        action.setTime(ulong(n + 1));
        engine_state record;
        action.fillEngineState(record);
        TriggerTable::setRecord(table, n, record);
    }
    return table;
}

bool allNoShow(const QList<ConfigItem*>& items)
{
    // This is also true for an empty list, so callers check the number of items first.
    return std::all_of(items.cbegin(), items.cend(), [](const ConfigItem* item) { return item->actionIsNoShow(); });
}

void addBackends()
{
    // Adds the column alone. The rows must then start with a backend value, before the columns the
    // test adds itself.
    QTest::addColumn<Backend>("backend");
}

// Exposes the render flag the render steps set.
class RenderingFenrow : public FenrowController
{
public:
    using FenrowController::FenrowController;
    using FenrowController::rendering;
};
} // namespace

class TestFenrowController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so triggers and
    // recorded frames from one row do not count in the next. Recording is switched on because the
    // live-play tests read the frames back from the library.
    void init()
    {
        fenrowTriggers()->resetItems();
        DeviceLib2::instance()->setFrameRecording(true);
        DeviceLib2::instance()->clearSentFrames();
    }

    void constructionBuildsOneUniverse()
    {
        // The model may still hold controllers from an earlier test. Emptying it first is what
        // allows the last check to expect a list with just this one.
        ControllerModel::cleanup();
        Controller* made = ControllerModel::Instance()->createController(ControllerType::Fenrow);
        auto* controller = qobject_cast<FenrowController*>(made);
        QVERIFY(controller);
        QCOMPARE(controller->controllerName(), QString("Fenrow Controller"));
        QVERIFY(controller->connectable());
        QVERIFY(!controller->pixmap().isNull());
        QCOMPARE(controller->portList().size(), 1);
        ControllerPort* port = controller->portList().first();
        QCOMPARE(port->portName(), QString("Fenrow Output Port 1"));
        QCOMPARE(port->supplyList().size(), 1);
        QCOMPARE(port->supplyList().first()->supplyName(), QString("Fenrow Supply on Output 1"));
        QCOMPARE(port->supplyList().first()->portList().size(), 1);
        QCOMPARE(port->supplyList().first()->portList().first()->portName(), QString("Fenrow 1"));
        QVERIFY(controller->supportsTriggers());
        QVERIFY(!controller->supportsAlarms());
        QVERIFY(!controller->supportsDateTimeChanges());
        // The single output is fixed: asking for another gives null, which fits the loader
        // refusing an element with two ports.
        QCOMPARE(controller->createNewControllerPort(), nullptr);
        QCOMPARE(ControllerModel::Instance()->listControllers(), QList<Controller*>{controller});
    }

    void revisionDecidesWhetherToConnect_data()
    {
        addBackends();
        QTest::addColumn<QString>("revision");
        QTest::addColumn<int>("result");
        for (Backend backend : {Backend::Fake, Backend::Real}) {
            const char* name = backend == Backend::Fake ? "fake" : "udp";
            // Text that is not a number is treated like a revision that is too low: "abc" and an
            // empty string are refused just as 15 is, and 16 connects.
            QTest::addRow("%s 15", name) << backend << "15" << 1;
            QTest::addRow("%s abc", name) << backend << "abc" << 1;
            QTest::addRow("%s empty", name) << backend << "" << 1;
            QTest::addRow("%s 16", name) << backend << "16" << 0;
        }
    }

    void revisionDecidesWhetherToConnect()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, revision);
        QFETCH(int, result);
        FenrowRig rig(backend);
        rig.controller->setRevision(revision);
        // The spy has to exist before the call, because the signal is emitted while openConnection
        // is still running.
        QSignalSpy connected(rig.controller.get(), &Controller::connected);
        QCOMPARE(rig.controller->openConnection(), result);
        QCOMPARE(rig.controller->isConnected(), result == 0);
        QCOMPARE(connected.size(), result == 0 ? 1 : 0);
        if (result == 0) {
            // The signal carries HTML for display, with the revision in a table cell of its own.
            QVERIFY(connected.first().first().toString().contains("<TD>16</TD>"));
            QVERIFY(rig.boxes().isEmpty());
        } else {
            QCOMPARE(rig.boxes().size(), 1);
            QCOMPARE(rig.prompts.lastCall().text, FirmwareText);
            QCOMPARE(rig.prompts.lastCall().request.icon, QMessageBox::Critical);
            // The revision is judged before any traffic: the fake saw no connect command, and the
            // emulator received no packet at all.
            if (rig.fake())
                QCOMPARE(rig.fake()->countOf(FakeFileTransfer::Connect), 0);
            else
                QCOMPARE(rig.emulator()->receivedCount(), 0);
        }
    }

    void deviceRefusalsAnswerTheirCodes_data()
    {
        addBackends();
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("answer"); // to the force question
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("connects");
        for (Backend backend : {Backend::Fake, Backend::Real}) {
            const char* name = backend == Backend::Fake ? "fake" : "udp";
            // Of the three refusals, code 16 alone leads to a question. Cancel ends with result 1
            // after one attempt; Yes makes a second, forced attempt that succeeds, hence 0 and two
            // connects. Codes 17 and 18 go straight to results 2 and 3.
            QTest::addRow("%s busy, cancel", name) << backend << 16 << int(QMessageBox::Cancel) << 1 << 1;
            QTest::addRow("%s busy, force", name) << backend << 16 << int(QMessageBox::Yes) << 0 << 2;
            QTest::addRow("%s write protected", name) << backend << 17 << 0 << 2 << 1;
            QTest::addRow("%s no card", name) << backend << 18 << 0 << 3 << 1;
        }
    }

    void deviceRefusalsAnswerTheirCodes()
    {
        QFETCH(Backend, backend);
        QFETCH(int, code);
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(int, connects);
        FenrowRig rig(backend);
        // The refusal applies to the next attempt alone, so the forced one after it can get
        // through.
        rig.failNextConnect(code);
        // An answer is prepared just for the rows that expect a question; 0 in the table means no
        // box should appear.
        if (answer)
            rig.prompts.answerButton(QMessageBox::StandardButton(answer));
        QCOMPARE(rig.connect(), result);
        QCOMPARE(rig.controller->isConnected(), result == 0);

        const QStringList boxes = rig.boxes();
        if (code == 16) {
            QCOMPARE(boxes.size(), 1);
            QVERIFY(boxes.first().startsWith("Connection Warning|The Fenrow reports that it already has an active"));
            // Cancel is the default, so pressing Enter leaves the session that is already active
            // alone.
            QCOMPARE(rig.prompts.lastCall().request.defaultButton, QMessageBox::Cancel);
        } else {
            QVERIFY(boxes.isEmpty());
        }
        if (rig.fake()) {
            QCOMPARE(rig.fake()->countOf(FakeFileTransfer::Connect), connects);
        } else {
            // On the wire a forced connect has its own opcode, 10 instead of 8, whereas the fake
            // counts both as Connect. Two connects thus appear here as one plain and one forced
            // packet, and a single connect as one plain and none forced.
            const int plain = int(rig.emulator()->receivedWithOpcode(8).size());
            const int forced = int(rig.emulator()->receivedWithOpcode(10).size());
            QCOMPARE(plain, 1);
            QCOMPARE(forced, connects - 1);
        }
    }

    void connectTimesOutAfterFiveSeconds()
    {
        FenrowRig rig(Backend::Fake);
        // The connect command never reports its end, and with ticking stopped the rig's clock
        // moves only through the advance() calls below.
        rig.fake()->silenceCommands(FakeFileTransfer::Connect);
        rig.stopTicking();
        bool returned = false;
        bool waitingAt4999 = false;
        // rig.connect() does not return until the wait is over, so the clock has to be moved from
        // inside its event loop. The start of the command is the hook for that. The captured
        // locals stay valid because the function is still blocked in connect() at that time.
        QObject::connect(rig.fake(), &FakeFileTransfer::commandStarted, [&](int, quint32 type) {
            if (type != FakeFileTransfer::Connect)
                return;
            // The short real delays give the waiting code a chance to look at the clock: 10 ms to
            // enter the wait, then 20 ms to react to 4999. If it is still waiting then, one more
            // millisecond makes the full 5000 and must end it.
            QTimer::singleShot(10, [&] {
                rig.clock.advance(4999);
                QTimer::singleShot(20, [&] {
                    // returned is set after connect() comes back, so this records true only if the
                    // timer fires during the wait.
                    waitingAt4999 = !returned;
                    rig.clock.advance(1);
                    rig.startTicking();
                });
            });
        });
        QCOMPARE(rig.connect(), 1);
        returned = true;
        QVERIFY(waitingAt4999);
        // A timeout aborts the pending command and fails with 1, without showing a box.
        QCOMPARE(rig.fake()->abortCount(), 1);
        QVERIFY(rig.boxes().isEmpty());
    }

    void connectingTwiceLeavesTheDeviceAlone()
    {
        FenrowRig rig(Backend::Fake);
        QCOMPARE(rig.connect(), 0);
        const int commands = int(rig.fake()->commands().size());
        // A second connect answers 1, the same code as a refusal, but sends nothing to the device.
        QCOMPARE(rig.connect(), 1);
        QCOMPARE(rig.fake()->commands().size(), commands);
        // Every wait kept the computer awake; within 50 s that is one call.
        QCOMPARE(rig.keepAwake.calls, 1);
    }

    void firstDeviceOfTheProcessIsADevice()
    {
        // Device uids count from 0: a controller given uid 0 talks to that device.
        FenrowRig rig(Backend::Fake);
        // The rig's fake is registered under uid 0 as well as its usual uid, and the controller is
        // then pointed there.
        DeviceLib2::instance()->setFileTransferObject(0, rig.fake());
        rig.controller->setdevLibUID(0);
        QCOMPARE(rig.connect(), 0);
        QCOMPARE(rig.fake()->countOf(FakeFileTransfer::Connect), 1);
        // The connection is closed while uid 0 still leads to the fake. The entry is then removed,
        // because the library outlives the rig and later tests would otherwise find this fake
        // under uid 0.
        rig.controller->closeConnection();
        DeviceLib2::instance()->setFileTransferObject(0, nullptr);
    }

    void connectReadsTheTriggerTable_data()
    {
        addBackends();
        QTest::addColumn<QByteArray>("table"); // "-" for none
        QTest::addColumn<bool>("fromDevice");
        for (Backend backend : {Backend::Fake, Backend::Real}) {
            const char* name = backend == Backend::Fake ? "fake" : "udp";
            // A table is accepted only in its full length. One cut to 100 bytes or extended by 64
            // is dropped as a whole and replaced by an empty table, exactly as if the file were
            // absent.
            QTest::addRow("%s table", name) << backend << rainbowTable() << true;
            QTest::addRow("%s no table", name) << backend << QByteArray("-") << false;
            QTest::addRow("%s short table", name) << backend << rainbowTable().left(100) << false;
            QTest::addRow("%s long table", name) << backend << rainbowTable() + QByteArray(64, '\0') << false;
        }
    }

    void connectReadsTheTriggerTable()
    {
        QFETCH(Backend, backend);
        QFETCH(QByteArray, table);
        QFETCH(bool, fromDevice);
        FenrowRig rig(backend);
        if (table != "-")
            rig.setFile("TRIGGER.OS3", table);
        // Both spies are created before connecting, since the triggers are read as part of the
        // connection.
        QSignalSpy read(rig.controller.get(), &Controller::triggersRead);
        QSignalSpy status(rig.controller.get(), &Controller::status);
        QCOMPARE(rig.connect(), 0);
        QCOMPARE(read.size(), 1);
        QCOMPARE(status.last().first().toString(), QString("All Triggers Read"));
        QVERIFY(fenrowTriggers()->controllerConnected());

        const QList<ConfigItem*> items = fenrowTriggers()->controllerItems();
        QCOMPARE(items.size(), 256);
        // An item's place in the list is its trigger number, whether the table came from the
        // device or was made new.
        for (int n = 0; n < 256; ++n)
            QCOMPARE(items.at(n)->trigNum(), n);
        if (fromDevice) {
            QCOMPARE(rig.file("TRIGGER.OS3"), table);
            engine_state record;
            // The item is encoded again and compared with the raw record, which checks that
            // decoding lost nothing. Slot 41 is the rainbow of 42 frames, so a neighbour's record
            // would not match.
            items.at(41)->fillEngineState(record);
            QCOMPARE(record, TriggerTable::record(table, 41));
        } else {
            // The device got a fresh table of empty records.
            QCOMPARE(rig.file("TRIGGER.OS3"), TriggerTable::emptyTable());
            QVERIFY(allNoShow(items));
        }
    }

    void unwritableDefaultTableGivesEmptyTriggers()
    {
        FenrowRig rig(Backend::Fake);
        // There is no table on the device, so the controller tries to write an empty one, and that
        // write fails. This is not fatal: the connection still succeeds with 256 empty triggers in
        // memory, unlike a listed table that cannot be read.
        rig.fake()->failCommands(FakeFileTransfer::BufferToDevice);
        QSignalSpy status(rig.controller.get(), &Controller::status);
        QCOMPARE(rig.connect(), 0);
        QVERIFY(status.contains(QVariantList{QString("Error reading triggers")}));
        const QList<ConfigItem*> items = fenrowTriggers()->controllerItems();
        QCOMPARE(items.size(), 256);
        // Empty slots play nothing: no fixed colour for a copy to spread.
        QVERIFY(allNoShow(items));
        QCOMPARE(items.last()->trigNum(), 255);
    }

    void unreadableTableRefusesTheConnection_data()
    {
        addBackends();
        QTest::newRow("fake") << Backend::Fake;
        QTest::newRow("udp") << Backend::Real;
    }

    void unreadableTableRefusesTheConnection()
    {
        QFETCH(Backend, backend);
        FenrowRig rig(backend);
        rig.setFile("SHOW1.SHO", "frames");
        // Listed, but every read of it fails.
        if (rig.fake()) {
            rig.setFile("TRIGGER.OS3", TriggerTable::emptyTable());
            rig.fake()->failCommands(FakeFileTransfer::FileFromDeviceToBuffer);
        } else {
            // The emulator has no file behind the TRIGGER.OS3 entry, so the read fails although
            // the listing promises 16384 bytes. Entries are separated by semicolons and a zero
            // byte ends the listing.
            rig.emulator()->setListing("FILELIST.DIR;TRIGGER.OS3,16384;SHOW1.SHO,6" + QByteArray(1, '\0'));
        }
        QSignalSpy disconnected(rig.controller.get(), &Controller::disconnected);
        // Result 4 comes after the device had accepted the connection, so everything gained so far
        // must be undone: the trigger list, the file names and the session itself.
        QCOMPARE(rig.connect(), 4);
        QVERIFY(!rig.controller->isConnected());
        // The last box is examined because the failed read may already have reported an error of
        // its own.
        QVERIFY(rig.boxes().last().startsWith("Connection Error|The triggers could not be read from the controller."));
        QVERIFY(fenrowTriggers()->controllerItems().isEmpty());
        QVERIFY(!fenrowTriggers()->controllerConnected());
        QVERIFY(rig.controller->getShowFilenames().isEmpty());
        QVERIFY(!rig.controller->fileExists("SHOW1.SHO"));
        if (rig.fake())
            QVERIFY(!rig.fake()->connectedForFileTransfer());
    }

    void unreadableDirectoryGivesSix()
    {
        FenrowRig rig(Backend::Fake);
        // The listing is needed before the controller can know which files exist. If it fails the
        // result is 6, and the session on the device is closed again.
        rig.fake()->failCommands(FakeFileTransfer::Listing);
        QCOMPARE(rig.connect(), 6);
        QVERIFY(!rig.controller->isConnected());
        QVERIFY(rig.boxes().contains(
            "Directory List Error|The directory list could not be read from the controller.  If any other Kestova ZRT "
            "devices are connected to this unit and are set to Master mode, set them to Slave mode and reconnect.  If "
            "this device is playing a show, stop the show and reconnect."));
        QVERIFY(!rig.fake()->connectedForFileTransfer());
    }

    void abortFromTheDialogWinsOverTheCommandsEnd_data()
    {
        // The user's abort must decide the outcome however the command ends afterwards: with an
        // error caused by the abort, or with success because the device finished anyway. Both rows
        // expect the copy to return false.
        QTest::addColumn<bool>("abortEndsCommand");
        QTest::newRow("abort ends it with an error") << true;
        QTest::newRow("it succeeds after the abort") << false;
    }

    void abortFromTheDialogWinsOverTheCommandsEnd()
    {
        QFETCH(bool, abortEndsCommand);
        FenrowRig rig(Backend::Fake);
        rig.setFile("NOTES.TXT", "0123456789");
        QCOMPARE(rig.connect(), 0);
        // Holding the command keeps the copy running long enough for the progress dialog to
        // appear. It is set after connecting, so the connection itself is not held up.
        rig.fake()->holdCommands(FakeFileTransfer::FileFromDevice);
        rig.fake()->setAbortEndsCommands(abortEndsCommand);
        // The callback chooses when to press; returning true presses Abort at the first
        // opportunity.
        AbortPresser presser([](QProgressDialog*) { return true; });
        if (!abortEndsCommand) {
            // The device finishes the copy after the user pressed Abort.
            QTimer release;
            // The timer runs inside the event loop of the blocked copy and checks every 2 ms. It
            // lets the command succeed only after a press has been counted, which fixes the order
            // of abort and success.
            QObject::connect(&release, &QTimer::timeout, [&] {
                if (presser.presses && rig.fake()->heldCount())
                    rig.fake()->releaseHeld(false);
            });
            release.start(2);
            QTemporaryDir dir;
            QVERIFY(!rig.controller->copyFileFromController("NOTES.TXT", dir.filePath("notes.txt")));
        } else {
            QTemporaryDir dir;
            QVERIFY(!rig.controller->copyFileFromController("NOTES.TXT", dir.filePath("notes.txt")));
        }
        QCOMPARE(presser.presses, 1);
        QCOMPARE(presser.label, QString("Fenrow File Operation..."));
        QCOMPARE(rig.fake()->abortCount(), 1);
        // An abort asked for by the user is not reported as an error, even where the command
        // itself ended with one.
        QVERIFY(rig.boxes().isEmpty());
    }

    void failedCommandNamesItsFile()
    {
        FenrowRig rig(Backend::Fake);
        rig.setFile("SHOW1.SHO", "frames");
        QCOMPARE(rig.connect(), 0);
        rig.fake()->failCommands(FakeFileTransfer::DeleteFile, "TFTP: receiveAck got error code 2");
        QVERIFY(!rig.controller->removeFile("SHOW1.SHO"));
        // The box joins the device's own text, the number of the command type and the file
        // concerned; 13 is the delete command here.
        QCOMPARE(rig.boxes(), QStringList{"Error|Fenrow returned the following error: TFTP: receiveAck got error "
                                          "code 2 for command type 13-SHOW1.SHO"});
    }

    void disconnectingEmptiesTheLists()
    {
        FenrowRig rig(Backend::Real);
        rig.setFile("SHOW1.SHO", "frames");
        QCOMPARE(rig.connect(), 0);
        QCOMPARE(rig.controller->getShowFilenames(), QStringList{"SHOW1.SHO"});
        // Created after connecting, so the one signal counted below belongs to closeConnection().
        QSignalSpy disconnected(rig.controller.get(), &Controller::disconnected);
        QVERIFY(rig.controller->closeConnection());
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!rig.controller->isConnected());
        QVERIFY(fenrowTriggers()->controllerItems().isEmpty());
        QVERIFY(!fenrowTriggers()->controllerConnected());
        QVERIFY(rig.controller->getShowFilenames().isEmpty());
        QVERIFY(!rig.controller->fileExists("SHOW1.SHO"));
        // The device must be told of the close exactly once; over UDP that is the packet with
        // opcode 9.
        QCOMPARE(rig.emulator()->receivedWithOpcode(9).size(), 1);
        // And it connects again.
        QCOMPARE(rig.connect(), 0);
    }

    void liveFrameIsOneUniverse_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("short frame") << 100;
        QTest::newRow("one universe") << 512;
        QTest::newRow("long frame") << 600;
    }

    void liveFrameIsOneUniverse()
    {
        QFETCH(int, length);
        FenrowRig rig(Backend::Fake);
        QCOMPARE(rig.connect(), 0);
        rig.controller->setLivePlayEnabled(true);
        QByteArray data(length, '\0');
        // The pattern runs from 1 to 250 and starts over, so it fits a byte and contains no zero.
        // Any zero in the sent frame is therefore padding.
        for (int i = 0; i < length; ++i)
            data[i] = char(1 + i % 250);
        QVERIFY(rig.controller->writeLivePlayFrame(data.constData(), length));

        const QList<DeviceLib2::SentFrame> frames = DeviceLib2::instance()->sentFrames();
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().uid, rig.uid());
        QCOMPARE(frames.first().port, 0);
        QCOMPARE(frames.first().value, 0xFFFFFFFFu);
        QVERIFY(!frames.first().flag);
        const QVector<unsigned char>& sent = frames.first().buffer;
        // The frame sent is always 512 bytes here. With 100 bytes of input, byte 99 is 100 and
        // bytes 100 to 511 are zero; with 600, the last 88 are dropped.
        QCOMPARE(sent.size(), 512);
        for (int i = 0; i < 512; ++i)
            QCOMPARE(int(sent.at(i)), i < length ? 1 + i % 250 : 0);
    }

    void liveFramesReachTheVisualizerUnlessRendering()
    {
        FakeVisualizer visualizer;
        QVERIFY(visualizer.listenToTheProgram());

        RenderingFenrow controller(nullptr, ControllerType::Fenrow);
        const QByteArray frame(512, char(0x33));
        // Not connected and live play off: only the visualizer hears it.
        QVERIFY(!controller.writeLivePlayFrame(frame.constData(), 512));
        // Datagrams arrive through the event loop, so the check has to retry instead of looking
        // once.
        QTRY_COMPARE(visualizer.visDatagrams(), QList<QByteArray>{FakeVisualizer::visDataMessage(0, frame)});
        QVERIFY(DeviceLib2::instance()->sentFrames().isEmpty());

        visualizer.clearVisDatagrams();
        {
            // The object marks the controller as rendering for as long as it lives, and the
            // closing brace ends that state.
            ShowFileTesting::RenderingUnderWay rendering(controller);
            QVERIFY(rendering.prepared);
            QVERIFY(controller.rendering());
            QVERIFY(!controller.writeLivePlayFrame(frame.constData(), 512));
        }
        QVERIFY(!controller.rendering());
        // A different fill byte tells this frame from the 0x33 one sent during rendering. Silence
        // cannot be waited for, so a later frame is sent and must be the first to arrive.
        const QByteArray after(512, char(0x44));
        controller.writeLivePlayFrame(after.constData(), 512);
        // Datagrams keep their order: the one sent while rendering would come first.
        QTRY_COMPARE(visualizer.visDatagrams(), QList<QByteArray>{FakeVisualizer::visDataMessage(0, after)});
        // The visualizer client is a singleton, so it is switched off to keep later tests from
        // sending to it.
        VisualizerClient::Instance()->setEnabled(false);
    }

    void projectsFirstUniverseIsPlayed()
    {
        ControllerModel::cleanup();
        ControllerModel::Instance()->createFakeController();
        FenrowRig rig(Backend::Fake);
        QCOMPARE(rig.connect(), 0);
        // Being connected is not enough: without live play the call returns false and sends
        // nothing, which is why a single recorded frame is expected after the second call.
        QVERIFY(!rig.controller->writeLivePlayFrame()); // live play off
        rig.controller->setLivePlayEnabled(true);
        QVERIFY(rig.controller->writeLivePlayFrame());
        QCOMPARE(DeviceLib2::instance()->sentFrames().size(), 1);
        // With no universe buffers to play, a full universe of zeros still goes out.
        QList<char*> none;
        QVERIFY(rig.controller->writeLivePlayFrame(none));
        QCOMPARE(DeviceLib2::instance()->sentFrames().last().buffer, QVector<unsigned char>(512, 0));
    }

    void elementCarriesTheTriggers()
    {
        FenrowController controller(nullptr, ControllerType::Fenrow);
        QDomDocument doc;
        bool ok = false;
        QDomElement element = controller.createElement(doc, ok);
        QVERIFY(ok);
        QCOMPARE(element.tagName(), QString("Controller"));
        // The controller type is stored as a number, 2 for Fenrow, so renumbering the enum would
        // change how existing elements are read.
        QCOMPARE(element.attribute("type"), QString("2"));
        QVERIFY(!element.firstChildElement("FenrowConfigurationListModel").isNull());

        FenrowController loaded(nullptr, ControllerType::Fenrow);
        QString error;
        // Loading takes over the uid from the element, replacing the one this controller got when
        // it was constructed.
        QVERIFY2(loaded.loadElement(element, error), qPrintable(error));
        QCOMPARE(loaded.uid(), controller.uid());

        // A second output is not this controller's.
        QDomElement port = element.firstChildElement("ControllerPort");
        // A deep copy of the port element is added, so the controller element now holds two
        // outputs and the load is refused as a whole with its own message.
        element.appendChild(port.cloneNode(true));
        QVERIFY(!loaded.loadElement(element, error));
        QCOMPARE(error, QString("FenrowController::loadElement() -- Invalid number of ports"));
    }
};

LP_TEST_MAIN(TestFenrowController)
#include "tst_fenrowcontroller.moc"
