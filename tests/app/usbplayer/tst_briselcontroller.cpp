/*
 * Drives a BriselController through connecting, configuring, live play and file transfer, and
 * checks its return values, signals, message boxes and the shared configuration model. Scripted
 * tests queue replies in a Replier, which emits them on the library's own signals while the
 * controller waits and runs a fake clock when none are left. The other tests call usePlayer(),
 * which drops the Replier and the fake clock and points the controller at an emulated player found
 * by the library's discovery. Replies must be queued before the call that awaits them, or from a
 * timer that fires during its wait, and in the order the controller asks.
 */
#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "player3/os3showfilereader.h"
#include "shows/show.h"
#include "devicelib/brxfactory.h"
#include "devicelib/dorvmodule.h"
#include "devicelib/playerdevice.h"
#include "devicelib/devicelib2.h"
#include "support/arrives.h"
#include "support/brxplayeremulator.h"
#include "support/devicelogspy.h"
#include "support/fakeclock.h"
#include "support/fakeserialportlister.h"
#include "support/fakevisualizer.h"
#include "support/fenrowrig.h"
#include "support/messagecatcher.h"
#include "support/scriptedprompts.h"
#include "support/showfiletesting.h"
#include "support/testmain.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"
#include "usbplayer/briselcontroller.h"
#include "usbplayer/brxeffect.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QQueue>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using ZqDeviceLib::Device;
using ZqDeviceLib::DeviceLib2;

namespace {
// No device has this uid: the library drops every call, and the test
// answers in its place.
constexpr quint32 PlayerUid = 4242;
// A second uid whose replies must leave the controller under test alone.
constexpr quint32 OtherUid = 4343;

// One message of the library. An empty name turns it into a device fault, with the fault code in
// value; otherwise it is a property value under that name.
struct Reply
{
    quint32 uid;
    QString name;
    QVariant value;
};

// Answers in the library's place: each batch is emitted in one pass of the
// controller's wait loop, the next batch in a later pass. Passes with nothing
// left to say move the fake clock, so limits pass when nobody answers.
class Replier : public QObject
{
public:
    // A timer of 0 ms fires on each pass of the event loop, including the nested loop the
    // controller runs while it waits. That is how replies arrive although the test itself is
    // blocked inside a controller call.
    explicit Replier(FakeClock& clock) : m_clock(clock)
    {
        connect(&m_timer, &QTimer::timeout, this, &Replier::tick);
        m_timer.start(0);
    }
    // Replies that must be seen together go into one batch; separate calls give the controller a
    // pass of its loop between them, in which it may end its wait.
    void add(const QList<Reply>& batch) { m_batches.enqueue(batch); }
    void add(const QString& name, const QVariant& value) { add({{PlayerUid, name, value}}); }
    // The library's report that the player's link closed, as a batch of its own.
    void addFault(quint32 fault) { add({{PlayerUid, QString(), fault}}); }
    // Batches not yet emitted. Zero after a call proves that its wait lasted to the end of the
    // script.
    int pending() const { return m_batches.size(); }
    // Fake milliseconds for each idle pass. At 50 a limit of 5000 ms passes after 100 passes, so a
    // silent player costs hardly any real time.
    qint64 stepMs = 50;

private:
    // Emits at most one batch a pass. Outside a wait nothing is taken from the queue and the clock
    // stands still, so a script may be queued well ahead of its command.
    void tick()
    {
        // Replies come only to a command: while a wait runs (its wait cursor).
        if (!QGuiApplication::overrideCursor())
            return;
        // Time moves only once the script has run out, so a queued reply can't lose a race against
        // a time limit.
        if (m_batches.isEmpty()) {
            m_clock.advance(stepMs);
            return;
        }
        // The batch leaves the queue before its first signal goes out. A slot that queues more
        // replies, or runs the event loop again, therefore finds only the later batches.
        for (const Reply& reply : m_batches.dequeue()) {
            if (reply.name.isEmpty())
                emit DeviceLib2::instance()->dorvDeviceFault(reply.uid, reply.value.toUInt());
            else
                emit DeviceLib2::instance()->devicePropertyValue(Device::Category::Dorv, reply.uid, reply.name,
                                                                reply.value);
        }
    }
    // Held by reference, so the clock has to outlive the Replier. This is why the Replier is reset
    // before the clock wherever both go.
    FakeClock& m_clock;
    QTimer m_timer;
    QQueue<QList<Reply>> m_batches;
};

// The one box of a configuration the player refused, with the reason.
const QString WriteFailed = QStringLiteral("Error|Could not write the configuration to the player: %1\nTry again. "
                                           "Should it fail again, switch the player off and on, connect it again "
                                           "and retry.");

// The value of a "usb_got_file_list" reply that lists a single show with its size in bytes. A size
// of 0 stands for a show that is listed but empty.
QVariantMap oneFile(const QString& name, int size)
{
    QVariantMap files;
    files.insert(name, size);
    return files;
}
} // namespace

// The fixture. init() builds prompts, clock, Replier and controller anew for each test and data
// row, while the port lister and the emulated player stay for the whole run because the library
// remembers the device it discovered.
class TestBriselController : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Declared before the Replier that refers to it: members are destroyed in reverse order, so
    // the Replier would go first even without cleanup().
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<Replier> m_replier;
    std::unique_ptr<BriselController> m_controller;
    FakeSerialPortLister m_ports;
    std::unique_ptr<BrxPlayerEmulator> m_player;

    // The emulated player found by the library's discovery, and the
    // controller pointed at it; the program's own clock from here on.
    bool usePlayer(const QString& activeEffect)
    {
        // From here the emulated player answers, in real time. The Replier has to go before the
        // clock its ticks would advance.
        m_replier.reset();
        m_clock.reset();
        // One player for the whole run: the library keeps what it found.
        if (!m_player) {
            m_player = std::make_unique<BrxPlayerEmulator>();
            m_player->setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("9A0B0C0E")));
            m_ports.addPlayer(m_player->portName());
        }
        m_player->setActiveEffect(activeEffect);
        // The player is shared between tests, so the show of the test before is taken off. A test
        // that wants one sets it after this call and before it connects, since connecting reads
        // the file list.
        m_player->setShowFile(QByteArray());
        ZqDeviceLib::DorvModule* module = DeviceLib2::instance()->dorvModule();
        // Already known from the second use on, and then discovery is skipped.
        ZqDeviceLib::PlayerDevice* found = module->brxFactory()->deviceBySerialNumber(0x9A0B0C0E);
        if (!found)
            DeviceLib2::instance()->discoverDorvDevices();
        // The condition assigns found on each try, so after a successful wait it holds the device
        // whose uid is needed below.
        if (!QTest::qWaitFor([&] { return (found = module->brxFactory()->deviceBySerialNumber(0x9A0B0C0E)); },
                             ArrivesMs))
            return false;
        // Replaces the made-up uid from init(), so that commands reach the emulated player.
        m_controller->setdevLibUID(found->uid());
        return true;
    }

    BriselController& controller() { return *m_controller; }

    // The replies of a connection whose player plays activeEffect.
    void scriptConnect(const QString& activeEffect, const QVariantMap& files = QVariantMap())
    {
        // The replies stand in the order the connection asks for them: link, file list, headers,
        // active effect. One show of 1000 bytes makes four batches; one of 0 bytes makes three,
        // because no header is read for it.
        m_replier->add(QStringLiteral("usb_connected"), true);
        m_replier->add(QStringLiteral("usb_got_file_list"), files);
        // The header of a listed show, for its icon: too short to be one.
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (it.value().toInt() != 0)
                m_replier->add(QStringLiteral("usb_got_file"), true);
        }
        m_replier->add(QStringLiteral("usb_got_active_effect"), activeEffect);
    }

    // True when the connection opened. It scripts no effect parameters, so it suits "fixed_black"
    // and "custom_show"; an effect such as "color_wash" needs a "usb_got_qobject" reply queued as
    // well.
    bool connectPlaying(const QString& activeEffect)
    {
        scriptConnect(activeEffect);
        return controller().openConnection() == 0;
    }

private slots:
    void initTestCase()
    {
        // The usual wait for the whole run. The test that pauses a download raises it and has to
        // put this same value back.
        FakeSerialPortLister::setByteWaitMs(1000);
        m_ports.install();
    }

    void init()
    {
        // Stands ready before the controller exists, so that its message boxes are answered and
        // recorded by the script.
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_clock = std::make_unique<FakeClock>();
        m_clock->install();
        m_replier = std::make_unique<Replier>(*m_clock);
        // The model is a single instance shared by all tests. Without clearing it, the player's
        // configuration from one test would still be there in the next.
        BriselConfigurationModel::Instance()->clear();
        BriselConfigurationModel::Instance()->initConfigurationList();
        m_controller = std::make_unique<BriselController>(nullptr, ControllerType::Brisel);
        m_controller->setUid(QStringLiteral("brisel-under-test"));
        // The uid Replier::add(name, value) and addFault() speak for. With another one the
        // controller would take the scripted replies for a foreign player's.
        m_controller->setdevLibUID(PlayerUid);
        // A revision the controller accepts; it comes back in the text of the connected signal.
        // connectRefused() sets "-1" to be turned away as out of date.
        m_controller->setRevision(QStringLiteral("12"));
    }

    void cleanup()
    {
        // A test may end connected, or leave early through a failed check. Closing here takes the
        // player out of the shared model before the controller goes.
        if (m_controller && m_controller->isConnected()) {
            // After usePlayer() there is no Replier, and the emulated player answers by itself.
            if (m_replier)
                m_replier->add(QStringLiteral("usb_live_play_enabled"), true);
            m_controller->closeConnection();
        }
        // The controller goes first, while what it may still call on is there. The Replier
        // follows, then the clock it refers to, and the prompts last.
        m_controller.reset();
        m_replier.reset();
        m_clock.reset();
        m_prompts.reset();
    }

    // What holds before any connection: one port named "Brisel 1", configurations supported, a
    // single show, and no way to add a further port.
    void constructedAsTheUsbPlayer()
    {
        QCOMPARE(controller().controllerName(), QStringLiteral("BriselController"));
        QVERIFY(controller().connectable());
        QCOMPARE(controller().supplyPortNameList(), QStringList{QStringLiteral("Brisel 1")});
        QVERIFY(controller().supportsConfigurations());
        QVERIFY(!controller().supportsMultipleShows());
        QVERIFY(!controller().createNewControllerPort());
    }

    void connectReadsTheConfiguration_data()
    {
        // In the expected columns -1 means none. For effectType it also means that no parameters
        // are read. For playType it means the effect name is unknown, so the player's side of the
        // model stays empty.
        QTest::addColumn<QString>("activeEffect");
        QTest::addColumn<int>("playType");
        QTest::addColumn<int>("effectType");
        QTest::newRow("nothing") << "fixed_black" << int(BriselConfiguration::Nothing) << -1;
        QTest::newRow("rendered show") << "custom_show" << int(BriselConfiguration::RenderedShow) << -1;
        QTest::newRow("colour wash, .json dropped")
            << "color_wash.json" << int(BriselConfiguration::Effect) << int(BrxEffect::ColorWash);
        QTest::newRow("unknown effect") << "disco_ball" << -1 << -1;
    }

    // The connection succeeds in every row, even with an effect the program does not know. That
    // row differs by one error box and by the missing controller item.
    void connectReadsTheConfiguration()
    {
        QFETCH(QString, activeEffect);
        QFETCH(int, playType);
        QFETCH(int, effectType);

        QSignalSpy status(&controller(), &Controller::status);
        QStringList connectedText;
        // Starts as true, so the check below also fails if the connected signal never comes.
        bool flagSetBeforeSignal = true;
        connect(&controller(), &Controller::connected, this, [&](const QString& text) {
            connectedText.append(text);
            // Fixes the order the controller keeps: isConnected() is still false while the signal
            // is out and turns true by the time openConnection() returns.
            flagSetBeforeSignal = controller().isConnected();
        });
        scriptConnect(activeEffect);
        // Only an effect has parameters to fetch. With "color_wash.json" the connection asks for
        // them after the active effect, which makes this the last reply of the script.
        if (effectType >= 0)
            m_replier->add(QStringLiteral("usb_got_qobject"), true);

        QCOMPARE(controller().openConnection(), 0);
        QVERIFY(controller().isConnected());
        QVERIFY(!flagSetBeforeSignal);
        QCOMPARE(connectedText.size(), 1);
        QVERIFY(connectedText.first().contains(QStringLiteral("<TD>12</TD>")));
        QVERIFY(connectedText.first().startsWith(QStringLiteral("<TABLE>")));
        QCOMPARE(status.first().first().toString(), QStringLiteral("Configuration Read"));
        QVERIFY(BriselConfigurationModel::Instance()->controllerConnected());

        BriselConfiguration* read = BriselConfigurationModel::Instance()->getControllerItem();
        // For "disco_ball" the configuration is missing but the link stands, so the box advises
        // connecting again instead of reporting a failed connection.
        if (playType < 0) {
            QVERIFY(!read);
            QCOMPARE(m_prompts->messageBoxes(),
                     QStringList{"Error|Could not read the player's configuration: The player plays an effect this "
                                 "program does not know (\"disco_ball\").\nDisconnect the player and connect it "
                                 "again to try once more."});
            return;
        }
        QVERIFY(read);
        QCOMPARE(int(read->playType()), playType);
        if (effectType >= 0) {
            QVERIFY(read->effect());
            QCOMPARE(int(read->effect()->effectType()), effectType);
        }
        QVERIFY(m_prompts->messageBoxes().isEmpty());
    }

    // The page says why a connect failed, in one box, from connectionFailure().
    void connectRefused_data()
    {
        // In each row exactly one of box and why is filled: a refusal is told either by the
        // controller's own message box or through connectionFailure(), never twice.
        QTest::addColumn<QString>("revision");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("why");
        // The fault the library reports with a link it did not open.
        QTest::addColumn<quint32>("fault");
        const QString silent = QStringLiteral("The player did not answer. Check its cable and power, then try again.");
        // The firmware is judged by the revision alone. No reply is scripted, and this is the one
        // row in which the controller opens a box itself.
        QTest::newRow("old firmware") << "-1" << true
                                      << "Lumaplot 3 Error|The firmware for this Brisel is out of date.\nPlease update "
                                         "the firmware and reconnect."
                                      << "" << quint32(0);
        // No fault and no reply: the idle passes of the Replier run the clock up to the connect
        // limit. The text is the same as for SilentFault, where the library itself reports the
        // silence.
        QTest::newRow("player silent") << "12" << false << "" << silent << quint32(0);
        QTest::newRow("player refuses")
            << "12" << true << ""
            << "The player's USB link could not be opened; another program may hold it. Close that program, or "
               "unplug the player and plug it in again, then press Refresh."
            << quint32(Device::LinkGoneFault);
        QTest::newRow("silent to who it is") << "12" << true << "" << silent << quint32(Device::SilentFault);
        QTest::newRow("another player where it was")
            << "12" << true << ""
            << "The chosen player was not found: another player, or none, answers where it was. Check that it is "
               "plugged in, then press Refresh."
            << quint32(Device::NotFoundFault);
        QTest::newRow("not among the players that answered")
            << "12" << true << ""
            << "The chosen player was not found among the players that answered, and some players did not answer: "
               "it may be one of them. Check that it is plugged in, switch the players that do not answer off and "
               "on, then press Refresh."
            << quint32(Device::NotAmongAnswersFault);
    }

    void connectRefused()
    {
        QFETCH(QString, revision);
        // Sends nothing by itself. It only says whether the time limit is what ended the connect,
        // and so whether the elapsed time is checked.
        QFETCH(bool, answer);
        QFETCH(QString, box);
        QFETCH(QString, why);
        QFETCH(quint32, fault);
        controller().setRevision(revision);
        // A link the library did not open: its answer, and the fault with it.
        if (fault) {
            // Two batches, because the false answer alone does not end the wait. The fault in the
            // next pass does, and it also supplies the reason.
            m_replier->add(QStringLiteral("usb_connected"), false);
            m_replier->addFault(fault);
        }
        // The limit is measured as a difference, so the reading the fake clock starts from does
        // not matter.
        const qint64 start = m_clock->elapsedMs();
        QSignalSpy connectedSpy(&controller(), &Controller::connected);

        // openConnection() returns 0 for success and 1 for failure, so it must not be read as a
        // bool.
        QCOMPARE(controller().openConnection(), 1);
        QVERIFY(!controller().isConnected());
        QVERIFY(connectedSpy.isEmpty());
        if (!answer) // the limit of 5000 ms ended the wait
            QVERIFY(m_clock->elapsedMs() - start >= BriselController::ConnectTimeLimitMs);
        QCOMPARE(m_prompts->messageBoxes(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(controller().connectionFailure(), why);
    }

    // Only the awaited reply of this player ends a wait or changes its outcome.
    void foreignRepliesTouchNothing()
    {
        // Another player's success, a stray name and a link closed (the
        // answer to a disconnect asked before) do not end the connect; the
        // fault of a link the library cannot open does, and a success of
        // another device in the same pass does not clear it.
        m_replier->add({{OtherUid, QStringLiteral("usb_connected"), true}});
        // The right player but the wrong name: a success belonging to some other command must not
        // count as the connection.
        m_replier->add({{PlayerUid, QStringLiteral("usb_wrote_file"), true}});
        m_replier->add({{PlayerUid, QStringLiteral("usb_connected"), false}});
        // One batch, so all three arrive before the wait loop can look at the outcome. The fault
        // has to survive the two successes that follow it.
        m_replier->add({{PlayerUid, QString(), quint32(Device::LinkGoneFault)},
                        {OtherUid, QStringLiteral("usb_connected"), true},
                        {PlayerUid, QStringLiteral("usb_live_play_enabled"), true}});
        QCOMPARE(controller().openConnection(), 1);
        // All four batches were used up. Had one of the first three ended the wait, at least one
        // would still be queued here.
        QCOMPARE(m_replier->pending(), 0);
        QVERIFY(!controller().isConnected());
        QVERIFY(controller().connectionFailure().startsWith(QStringLiteral("The player's USB link could not be opened")));
    }

    // A reply must match the awaited name, not merely arrive during the wait. Otherwise a late
    // answer would pass for the answer to the next command.
    void lateReplyDoesNotEndTheNextWait()
    {
        QVERIFY(connectPlaying(QStringLiteral("fixed_black")));
        // The answer to switching live play on comes during the next command.
        m_replier->add(QStringLiteral("usb_live_play_enabled"), true);
        // The real answer is a refusal. If the late success before it were taken instead, the
        // write would go on to its next step and the box would not name this reason.
        m_replier->add(QStringLiteral("usb_active_effect_set"), false);
        BriselConfiguration configuration(nullptr);
        configuration.setPlayType(BriselConfiguration::RenderedShow);
        QVERIFY(!controller().writeConfiguration(&configuration));
        QCOMPARE(m_prompts->messageBoxes(), QStringList{WriteFailed.arg("The player did not take what it is to play.")});
    }

    // An upload has two steps, the active effect and then its parameters. Here the first is
    // accepted and the second refused, and the box has to name the second.
    void failedUploadIsReported()
    {
        QVERIFY(connectPlaying(QStringLiteral("custom_show")));
        QSignalSpy status(&controller(), &Controller::status);
        bool shownAsFailure = false;
        // Asked during each status signal and overwritten each time, so the value left at the end
        // belongs to the last status text checked below.
        connect(&controller(), &Controller::status, this, [&] { shownAsFailure = controller().reportingFailure(); });
        QSignalSpy written(&controller(), &Controller::configurationWritten);
        m_replier->add(QStringLiteral("usb_active_effect_set"), true);
        m_replier->add(QStringLiteral("usb_sent_qobject"), false);
        BriselConfiguration configuration(nullptr);
        configuration.setPlayType(BriselConfiguration::Nothing);

        QVERIFY(!controller().writeConfiguration(&configuration));
        // One failure, one box: what failed and what to do.
        QCOMPARE(m_prompts->messageBoxes(), QStringList{WriteFailed.arg("The player did not take the effect's settings.")});
        QCOMPARE(status.last().first().toString(), QStringLiteral("Configuration not written: try again"));
        QVERIFY(shownAsFailure);
        // The signal marks the end of the attempt, not its success. A listener has to learn the
        // outcome from elsewhere.
        QCOMPARE(written.size(), 1);
        // The player's side keeps what was read.
        QCOMPARE(BriselConfigurationModel::Instance()->getControllerItem()->playType(),
                 BriselConfiguration::RenderedShow);
        // A null configuration is turned down with false instead of being dereferenced.
        QVERIFY(!controller().writeConfiguration(nullptr));
    }

    // A player lost in the middle of a command: the command fails without a
    // box of its own, and the loss is said once, with why.
    void lostDuringACommand_data()
    {
        // 0 scripts no reply at all, so the loss is found by the controller's own time limit. The
        // reason is then the same as for SilentFault.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("why");
        QTest::newRow("the library finds it silent") << int(Device::SilentFault) << "The player stopped answering.";
        QTest::newRow("the library finds it gone")
            << int(Device::LinkGoneFault) << "The player was unplugged or switched off.";
        QTest::newRow("the library never answers") << 0 << "The player stopped answering.";
    }

    // The loss goes out through playerLost with its reason, followed up by one disconnected
    // signal. A box for the failed command on top would tell the user the same thing twice.
    void lostDuringACommand()
    {
        QFETCH(int, fault);
        QFETCH(QString, why);
        QVERIFY(connectPlaying(QStringLiteral("custom_show")));
        QSignalSpy lost(&controller(), &Controller::playerLost);
        QSignalSpy disconnected(&controller(), &Controller::disconnected);
        // The fault comes a pass before the failed answer, the order in which the command must
        // still be put down to the lost player and not to a refusal.
        if (fault) {
            m_replier->addFault(quint32(fault));
            m_replier->add(QStringLiteral("usb_active_effect_set"), false);
        }
        BriselConfiguration configuration(nullptr);
        configuration.setPlayType(BriselConfiguration::Nothing);
        QVERIFY(!controller().writeConfiguration(&configuration));
        QCOMPARE(m_prompts->messageBoxes(), QStringList());
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.first().first().toString(), why);
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!controller().isConnected());
        QVERIFY(!BriselConfigurationModel::Instance()->controllerConnected());
        // Nothing more is sent to it or said of it.
        QByteArray frame(512, '\x11');
        // With the player gone both calls fail at once. No reply is scripted for them, and neither
        // may report the loss a second time.
        QVERIFY(!controller().writeLivePlayFrame(frame.data(), frame.size()));
        QVERIFY(!controller().removeFile(QStringLiteral("SUNSET.SHO")));
        QCOMPARE(m_prompts->messageBoxes(), QStringList());
        QCOMPARE(lost.size(), 1);
    }

    // The counterpart of failedUploadIsReported(): only when both steps are accepted does the
    // player's side of the model change, here from the rendered show to nothing.
    void uploadUpdatesThePlayerSide()
    {
        QVERIFY(connectPlaying(QStringLiteral("custom_show")));
        QSignalSpy written(&controller(), &Controller::configurationWritten);
        m_replier->add(QStringLiteral("usb_active_effect_set"), true);
        m_replier->add(QStringLiteral("usb_sent_qobject"), true);
        BriselConfiguration configuration(nullptr);
        configuration.setPlayType(BriselConfiguration::Nothing);
        QVERIFY(controller().writeConfiguration(&configuration));
        QCOMPARE(written.size(), 1);
        QCOMPARE(BriselConfigurationModel::Instance()->getControllerItem()->playType(), BriselConfiguration::Nothing);
    }

    // Abort ends a dialog wait: with the library's answer, or after our own
    // limit when it stays silent.
    void abortEndsTheWait_data()
    {
        // False leaves out the reply to the abort, so that the controller has to give up by its
        // own limit.
        QTest::addColumn<bool>("answered");
        QTest::newRow("library answers") << true;
        QTest::newRow("library silent") << false;
    }

    void abortEndsTheWait()
    {
        QFETCH(bool, answered);
        QVERIFY(connectPlaying(QStringLiteral("custom_show")));
        // The dialog is picked by its label, so the button is pressed in the file operation's
        // dialog and in no other.
        AbortPresser presser([](QProgressDialog* dialog) {
            return dialog->labelText() == QLatin1String("Brisel File Operation...");
        });
        // The answer to the abort, once the button has been pressed.
        QTimer answer;
        // Polls for the press. Queued in advance, the replies would end the wait before the button
        // was ever pressed.
        connect(&answer, &QTimer::timeout, this, [&] {
            if (!presser.presses)
                return;
            // Stopped before anything is queued, so that the replies are added once however long
            // the wait goes on.
            answer.stop();
            // Without this reply the queue soon runs dry, and the idle passes move the clock to
            // the controller's limit.
            if (answered)
                m_replier->add(QStringLiteral("usb_wrote_file"), false);
            m_replier->add(QStringLiteral("usb_got_file_list"), QVariantMap());
        });
        answer.start(1);

        QVERIFY(!controller().removeFile(QStringLiteral("ANY.SHO")));
        QCOMPARE(presser.presses, 1);
        // No error box for a cancelled command.
        QVERIFY(!m_prompts->messageBoxes().join('\n').contains(QStringLiteral("returned the following error")));
    }

    void removeFileAnswersTheWrite_data()
    {
        QTest::addColumn<bool>("written");
        QTest::newRow("written") << true;
        QTest::newRow("refused") << false;
    }

    // The outcome follows the answer to the write, not the name: "OTHER.SHO" is passed while
    // "SUNSET.SHO" is listed, and a successful write still clears the one show.
    void removeFileAnswersTheWrite()
    {
        QFETCH(bool, written);
        scriptConnect(QStringLiteral("custom_show"), oneFile(QStringLiteral("SUNSET.SHO"), 1000));
        QCOMPARE(controller().openConnection(), 0);
        QCOMPARE(controller().getShowFilenames(), QStringList{QStringLiteral("SUNSET.SHO")});

        m_replier->add(QStringLiteral("usb_wrote_file"), written);
        // The list is read again after either answer. Once written it is empty. After a refusal
        // the show is still in it, so its header is read again and needs one more reply.
        m_replier->add(QStringLiteral("usb_got_file_list"), written ? QVariantMap() : oneFile("SUNSET.SHO", 1000));
        if (!written)
            m_replier->add(QStringLiteral("usb_got_file"), true);
        QCOMPARE(controller().removeFile(QStringLiteral("OTHER.SHO")), written);
        QCOMPARE(controller().fileExists(QStringLiteral("SUNSET.SHO")), !written);
    }

    // No answer to the disconnect is scripted. Closing must still succeed, and before the ordinary
    // command limit, so that pulling the plug does not leave the user waiting.
    void disconnectingAnUnpluggedPlayerEnds()
    {
        QVERIFY(connectPlaying(QStringLiteral("fixed_black")));
        QSignalSpy disconnected(&controller(), &Controller::disconnected);
        const qint64 start = m_clock->elapsedMs();
        QVERIFY(controller().closeConnection());
        QVERIFY(m_clock->elapsedMs() - start < BriselController::CommandTimeLimitMs);
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!controller().isConnected());
        QVERIFY(!BriselConfigurationModel::Instance()->controllerConnected());
        QVERIFY(!BriselConfigurationModel::Instance()->getControllerItem());
    }

    // A length of 0 means there is no show to offer. scriptConnect() adds no header reply for it,
    // since the connection does not ask for one.
    void emptyShowLeavesTheListEmpty()
    {
        scriptConnect(QStringLiteral("custom_show"), oneFile(QStringLiteral("SUNSET.SHO"), 0));
        QCOMPARE(controller().openConnection(), 0);
        QVERIFY(controller().getShowFilenames().isEmpty());
        QVERIFY(!controller().fileExists(QStringLiteral("SUNSET.SHO")));
    }

    // A copy back cancelled with Abort; the library answers the abort.
    void cancelledDownloads_data()
    {
        // Chooses between the two ways to copy back, which report an abort differently.
        QTest::addColumn<bool>("wholeFile");
        QTest::newRow("copy of the file") << true;
        QTest::newRow("extraction of the project") << false;
    }

    void cancelledDownloads()
    {
        QFETCH(bool, wholeFile);
        QVERIFY(connectPlaying(QStringLiteral("custom_show")));
        // Accepts whatever progress dialog comes up, since the copy and the extraction are both
        // run through here.
        AbortPresser presser([](QProgressDialog*) { return true; });
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            if (presser.presses) {
                // Stops itself first, so a single failed answer is queued and none is left for a
                // later wait.
                answer.stop();
                m_replier->add(QStringLiteral("usb_got_file"), false);
            }
        });
        answer.start(1);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copy"));
        QVERIFY(writeLocalFile(path, "kept"));
        if (wholeFile) {
            QVERIFY(!controller().copyFileFromController(QStringLiteral("SUNSET.SHO"), path));
            // Only the plain copy is reported as cancelled. The extraction merely returns false
            // and leaves canceledTransfer() unset, so a caller can't tell an abort from a failure
            // there.
            QVERIFY(controller().canceledTransfer());
        } else {
            QVERIFY(!controller().copyProjectFromController(QStringLiteral("SUNSET.SHO"), path));
            QVERIFY(!controller().canceledTransfer());
            QCOMPARE(readLocalFile(path), QByteArray("kept"));
        }
        QCOMPARE(presser.presses, 1);
    }

    // A download that brings fewer bytes than a header leaves the local file.
    void shortDownloadExtractsNothing()
    {
        // The reply claims success although no device delivered a byte. The extraction therefore
        // has to check the length it received and not rely on the answer.
        QVERIFY(connectPlaying(QStringLiteral("custom_show")));
        m_replier->add(QStringLiteral("usb_got_file"), true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("extracted.lp3"));
        QVERIFY(writeLocalFile(path, "kept"));
        QVERIFY(!controller().copyProjectFromController(QStringLiteral("SUNSET.SHO"), path));
        QCOMPARE(readLocalFile(path), QByteArray("kept"));
    }

    // What a show file on the player gives back as a project.
    void projectsFromThePlayer_data()
    {
        // An empty project means that the extraction must fail and leave the local file as it was.
        QTest::addColumn<QByteArray>("showFile");
        QTest::addColumn<QByteArray>("project");
        const QByteArray project("<Project name=\"Sunset\"/>");
        QTest::newRow("show with its project") << renderedShow(3, 16, project) << project;
        QTest::newRow("show without one") << renderedShow(3, 16, QByteArray()) << QByteArray();
        // A show of one frame followed by a project length of 0xffffffff, that is 4294967295
        // bytes, with just 64 behind it. The stated length has to be held against what is there
        // before it is used.
        QByteArray huge = renderedShow(1, 16, QByteArray());
        huge += QByteArray::fromHex("ffffffff") + QByteArray(64, '\x55');
        QTest::newRow("4 GiB stated") << huge << QByteArray();
    }

    // Runs against the emulated player, because the Replier can only send answers and no file
    // contents.
    void projectsFromThePlayer()
    {
        QFETCH(QByteArray, showFile);
        QFETCH(QByteArray, project);
        QVERIFY(usePlayer(QStringLiteral("custom_show")));
        m_player->setShowFile(showFile);
        QCOMPARE(controller().openConnection(), 0);
        QCOMPARE(controller().getShowFilenames().size(), 1);
        const QString name = controller().getShowFilenames().first();

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("extracted.lp3"));
        // Existing content shows the difference between a file left alone and one emptied or
        // replaced by a failed extraction.
        QVERIFY(writeLocalFile(path, "kept"));
        QCOMPARE(controller().copyProjectFromController(name, path), !project.isEmpty());
        QCOMPARE(readLocalFile(path), project.isEmpty() ? QByteArray("kept") : project);

        const QString copy = dir.filePath(QStringLiteral("copy.sho"));
        // The plain copy does not look inside the file. It succeeds in all rows, even with the
        // false length, and must match byte for byte.
        QVERIFY(controller().copyFileFromController(name, copy));
        QCOMPARE(readLocalFile(copy), showFile);
        QVERIFY(!controller().canceledTransfer());
    }

    // The card folder: one named Brisel in any case is used as it is.
    void cardFolder_data()
    {
        // "card" is not the expected name, so a Brisel folder is made inside it. The other three
        // match apart from case and are returned as picked, without a second folder inside.
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("used");
        QTest::newRow("Brisel") << "Brisel" << "Brisel";
        QTest::newRow("brisel") << "brisel" << "brisel";
        QTest::newRow("BRISEL") << "BRISEL" << "BRISEL";
        QTest::newRow("other") << "card" << "card/Brisel";
    }

    void cardFolder()
    {
        QFETCH(QString, picked);
        QFETCH(QString, used);
        // A new directory for each row keeps "Brisel", "brisel" and "BRISEL" apart on file systems
        // that ignore case.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(picked));
        // Answers have to be laid out beforehand, as the prompt runs inside the call below. The
        // folder picked is the text answer, and Yes serves for whichever question follows.
        m_prompts->answerText(dir.filePath(picked));
        m_prompts->answerButton(QMessageBox::Yes); // overwrite, or create
        QCOMPARE(controller().promptUserForWriteToDiskPath(), dir.filePath(used));
        QVERIFY(QFileInfo(dir.filePath(used)).isDir());
    }

    // The controller has a single output. A file that states data for a second one can't be its
    // own rendering, so it is not reused.
    void secondOutputAlwaysRendersAgain()
    {
        Show show(nullptr);
        QByteArray file = renderedShow(2, 512, QByteArray());
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadWrite));
        // Stored little-endian whatever the host is. The 16 lands in bytes 12 to 15 of the header,
        // and the rest of the file stays a well-formed show.
        qToLittleEndian<quint32>(16, file.data() + 12); // output2Bytes
        QVERIFY(controller().showNeedsRendering(show, buffer));
    }

    // After a download the player is asked to play it unless it already does;
    // No keeps both configurations and the download's answer.
    void downloadAsksToPlayTheShow_data()
    {
        QTest::addColumn<QString>("playing");
        QTest::addColumn<bool>("asked");
        QTest::newRow("an effect") << "color_wash" << true;
        QTest::newRow("the show") << "custom_show" << false;
    }

    // getItem() is the configuration being edited, getControllerItem() the one on the player.
    // Answering No must change neither, nor turn the finished download into a failure.
    void downloadAsksToPlayTheShow()
    {
        QFETCH(QString, playing);
        QFETCH(bool, asked);
        scriptConnect(playing);
        if (playing == QLatin1String("color_wash"))
            m_replier->add(QStringLiteral("usb_got_qobject"), true);
        QCOMPARE(controller().openConnection(), 0);
        const BriselConfiguration::PlayType before = BriselConfigurationModel::Instance()->getItem()->playType();

        // The download is a write followed by a fresh reading of the list. An empty list needs no
        // header reply after it.
        m_replier->add(QStringLiteral("usb_wrote_file"), true);
        m_replier->add(QStringLiteral("usb_got_file_list"), QVariantMap());
        // Laid out in both rows. Whether the question came up is read from the recorded boxes, not
        // from this answer.
        m_prompts->answerButton(QMessageBox::No);
        QByteArray bytes = renderedShow(2, 16, QByteArray());
        QBuffer show(&bytes);
        QVERIFY(show.open(QIODevice::ReadOnly));
        Controller::DeviceInfo info(QStringLiteral("SUNSET.SHO"), show);
        QSignalSpy busy(&controller(), &Controller::busy);
        QVERIFY(controller().transferFileToController(info));
        // The last busy signal must switch the state off, or the page would stay blocked after the
        // question.
        QCOMPARE(busy.last().first().toBool(), false);
        const bool questionAsked = m_prompts->messageBoxes().join('\n').contains(
            QStringLiteral("Would you like the device to play the rendered show"));
        QCOMPARE(questionAsked, asked);
        QCOMPARE(BriselConfigurationModel::Instance()->getItem()->playType(), before);
        // Starting from "color_wash" the player still has its effect after the No. Starting from
        // "custom_show" it was playing the show already, so there was nothing to ask.
        QCOMPARE(BriselConfigurationModel::Instance()->getControllerItem()->playType() ==
                     BriselConfiguration::RenderedShow,
                 !asked);
    }

    // The player's one show faces the project show it was rendered from.
    void showPairsWithItsProjectShow()
    {
        scriptConnect(QStringLiteral("custom_show"), oneFile(QStringLiteral("SUNSET.SHO"), 200));
        QCOMPARE(controller().openConnection(), 0);

        Show sunset(nullptr);
        sunset.setName(QStringLiteral("Sunset"));
        Show dawn(nullptr);
        dawn.setName(QStringLiteral("Dawn"));
        // Setting the project's shows refreshes the icons, which reads the header of the player's
        // show a second time.
        m_replier->add(QStringLiteral("usb_got_file"), true);
        controller().setProjectShows({&sunset, &dawn});

        QListView project;
        QListView player;
        controller().assignProjectFilesModelToView(&project);
        controller().assignControllerFilesModelToView(&player);
        // Both lists have the same number of rows so that partners stand side by side. Dawn was
        // given second but sorts first, and as the player lacks it, the cell facing it is blank.
        QCOMPARE(project.model()->rowCount(), 2);
        QCOMPARE(player.model()->rowCount(), 2);
        QCOMPARE(project.model()->index(0, 0).data().toString(), QStringLiteral("DAWN.SHO"));
        QCOMPARE(player.model()->index(0, 0).data().toString(), QString());
        QCOMPARE(project.model()->index(1, 0).data().toString(), QStringLiteral("SUNSET.SHO"));
        QCOMPARE(player.model()->index(1, 0).data().toString(), QStringLiteral("SUNSET.SHO"));
    }

    // A refresh started while another waits for a header does nothing.
    void iconRefreshIsNotReentered()
    {
        scriptConnect(QStringLiteral("custom_show"), oneFile(QStringLiteral("SUNSET.SHO"), 1000));
        QCOMPARE(controller().openConnection(), 0);
        // Attached after the connection, so that only refreshes from here on are counted.
        QSignalSpy refreshed(&controller(), &Controller::showsRefreshed);
        // -1 can't come from the spy, so the check also fails if the inner call never happened.
        int seenDuringInner = -1;
        QTimer inner;
        connect(&inner, &QTimer::timeout, this, [&] {
            // The wait cursor shows that the outer refresh has reached its wait. An inner call any
            // earlier would simply be the first one.
            if (!QGuiApplication::overrideCursor())
                return;
            // Stopped before the call, so the timer can't start another refresh should that call
            // run the event loop.
            inner.stop();
            controller().setProjectShows({});
            seenDuringInner = int(refreshed.size());
            m_replier->add(QStringLiteral("usb_got_file"), true); // the outer header comes now
        });
        inner.start(0);
        // No header reply is queued yet, which keeps this call waiting until the inner timer has
        // had its turn and supplies one.
        controller().setProjectShows({});
        QCOMPARE(seenDuringInner, 0);
        // One signal in all, from the outer call. The inner one returned without sending any.
        QCOMPARE(refreshed.size(), 1);
    }

    // The player's show carries project data when the listed length runs
    // past its frames and one frame more.
    void projectMarkFollowsTheListedLength_data()
    {
        QTest::addColumn<QByteArray>("showFile");
        QTest::addColumn<bool>("marked");
        // Three frames of 16 bytes. With 16 bytes added the surplus is exactly one frame and there
        // is no mark; with 17 it is one byte beyond that, and the mark appears.
        const QByteArray frames = renderedShow(3, 16, QByteArray());
        QTest::newRow("with its project") << renderedShow(3, 16, QByteArray("<Project/>")) << true;
        QTest::newRow("frames only") << frames << false;
        QTest::newRow("one frame more") << frames + QByteArray(16, '\x01') << false;
        QTest::newRow("one frame and a byte more") << frames + QByteArray(17, '\x01') << true;
    }

    void projectMarkFollowsTheListedLength()
    {
        QFETCH(QByteArray, showFile);
        QFETCH(bool, marked);
        QVERIFY(usePlayer(QStringLiteral("custom_show")));
        m_player->setShowFile(showFile);
        QCOMPARE(controller().openConnection(), 0);
        QListView player;
        controller().assignControllerFilesModelToView(&player);
        const QStringList names = controller().getShowFilenames();
        QCOMPARE(names.size(), 1);
        // The row is looked up by its text, so the check does not depend on where the show stands
        // in the list.
        const QModelIndexList rows = player.model()->match(player.model()->index(0, 0), Qt::DisplayRole, names.first());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().data(Qt::UserRole).toInt(), int(marked));
    }

    // Abort stops a download on the player half-way: the queue is cleared
    // and the transfer told to stop, which the player sees as a stop.
    void abortStopsADownloadOnThePlayer()
    {
        QVERIFY(usePlayer(QStringLiteral("custom_show")));
        // Forty frames of 512 bytes make 20480 bytes, about 80 chunks of 256. A pause at 4 leaves
        // most of the file still to come when the abort arrives.
        m_player->setShowFile(renderedShow(40, 512, QByteArray()));
        m_player->setChunkSize(256);
        // The link waits for the paused packet however slowly the test runs.
        FakeSerialPortLister::setByteWaitMs(60000);
        // A failed check returns from the function at once. The guard restores the wait even then,
        // so the long one does not carry over into later tests.
        const auto restore = qScopeGuard([] { FakeSerialPortLister::setByteWaitMs(1000); });
        QCOMPARE(controller().openConnection(), 0);
        // value(0) yields an empty string for an empty list, so a missing show fails the next
        // check instead of running past the end.
        const QString name = controller().getShowFilenames().value(0);
        QVERIFY(!name.isEmpty());
        ZqDeviceLib::PlayerDevice* device =
            DeviceLib2::instance()->dorvModule()->brxFactory()->deviceBySerialNumber(0x9A0B0C0E);
        // What reaches the player's port queue, as the supply logs it.
        DeviceLogSpy log(device);

        // Set after connecting, since connecting reads the show's header and must not be held up.
        m_player->pauseDownloadAt(4);
        // Presses only once the player reports the pause, so the abort is certain to fall in the
        // middle of the transfer.
        AbortPresser presser([this](QProgressDialog* dialog) {
            return dialog->labelText() == QLatin1String("Brisel File Operation...") && m_player->isPaused();
        });
        // The player moves on only after the press. Resumed earlier, it could finish the file
        // before the abort takes effect.
        presser.afterPress = [this] { m_player->resume(); };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copy.sho"));
        QVERIFY(writeLocalFile(path, "kept"));

        QVERIFY(!controller().copyFileFromController(name, path));
        QVERIFY(controller().canceledTransfer());
        QCOMPARE(presser.presses, 1);
        QVERIFY(log.lines().contains(QStringLiteral("Dorv[%1] Port[0] receivePortCommand() - %2")
                                         .arg(device->uid())
                                         .arg(int(ASYNCCMD::ClearQueue))));
        // The stop may reach the player after the copy has already returned, so this check is
        // repeated until it holds or times out.
        QTRY_VERIFY(m_player->hostAcks().contains(QByteArray::fromHex("01000000")));
        // The part that did arrive must not replace the local file.
        QCOMPARE(readLocalFile(path), QByteArray("kept"));
    }

    // While a show renders only the player gets live frames; with live play
    // off only the visualizer does, and the frame counts as not played.
    void liveFramesWhileRenderingAndWithLivePlayOff()
    {
        FakeVisualizer visualizer;
        QVERIFY(visualizer.listenToTheProgram());
        QVERIFY(usePlayer(QStringLiteral("fixed_black")));
        QCOMPARE(controller().openConnection(), 0);
        // Frames are dropped, not queued, behind the switch to live play.
        ZqDeviceLib::PlayerDevice* device =
            DeviceLib2::instance()->dorvModule()->brxFactory()->deviceBySerialNumber(0x9A0B0C0E);
        QTRY_VERIFY_WITH_TIMEOUT(device->deviceQueue().isEmpty(), ArrivesMs);
        QCOMPARE(m_player->outputStream(), QStringLiteral("passthrough"));
        controller().setLivePlayEnabled(true);
        // Both records are emptied, so that what is checked below was sent by the two frames of
        // this test.
        visualizer.clearVisDatagrams();
        m_player->clearRecords();

        QByteArray frame(512, '\x21');
        {
            // Lasts for this block only. The state ends with it, before live play is switched off.
            ShowFileTesting::RenderingUnderWay rendering(controller());
            QVERIFY(rendering.prepared);
            QVERIFY(controller().isRendering());
            QVERIFY(controller().writeLivePlayFrame(frame.data(), frame.size()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_player->frameCount() > 0, ArrivesMs);
        // Only the last 512 bytes are compared, because the channel data stands at the end of what
        // the player records.
        QCOMPARE(m_player->lastFrame().right(512), frame);

        controller().setLivePlayEnabled(false);
        m_player->clearRecords();
        // Three bytes of another value can't be mistaken for the full frame sent while rendering.
        QByteArray marker(3, '\x44');
        // False although the visualizer receives it: the result tells whether the player was given
        // the frame.
        QVERIFY(!controller().writeLivePlayFrame(marker.data(), marker.size()));
        // Datagrams keep their order: one sent while rendering would come first.
        QTRY_VERIFY(!visualizer.visDatagrams().isEmpty());
        QCOMPARE(visualizer.visDatagrams().first(), FakeVisualizer::visDataMessage(0, marker));
        QCOMPARE(m_player->frameCount(), 0);
    }

    // The configuration page exports DMX with the controller's port count:
    // one output, so only "_port1.dmx" files are written and removed.
    void dmxExportWritesOnlyItsPort()
    {
        ShowFileTesting::RenderBed bed;
        QVERIFY(controller().renderShow(bed.show, false));
        QTemporaryDir dir;
        const QString show = dir.filePath(QStringLiteral("SUNSET.SHO"));
        // The DMX files are written next to the show and named after it, so the copy gets a
        // directory whose entire content can be compared.
        QVERIFY(QFile::copy(controller().getRenderFilePath(*bed.show), show));
        const int ports = int(controller().portList().size());
        QCOMPARE(ports, 1);

        Os3ShowFileReader reader;
        QVERIFY(reader.setFile(show));
        QCOMPARE(reader.output2Bytes(), 0);
        QVERIFY(reader.writeAsDmx(ports));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"SUNSET.SHO", "SUNSET_port1.dmx"}));
        // Has the name a second port would get. Removal is given the same count of 1 as the
        // export, so it has to leave this file in place.
        QVERIFY(writeLocalFile(dir.filePath(QStringLiteral("SUNSET_port2.dmx")), "someone else's"));
        reader.removeDMXFiles(ports);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"SUNSET.SHO", "SUNSET_port2.dmx"}));
    }

    // The whole road through the library to the emulated player.
    void connectsWritesAndStreamsOnThePlayer()
    {
        QVERIFY(usePlayer(QStringLiteral("color_wash")));
        // The connection fetches the parameters of the active effect, so the player must hold some
        // before it is opened.
        m_player->setEffect(QStringLiteral("color_wash"), R"({"speed": 3})");
        QCOMPARE(controller().openConnection(), 0);
        BriselConfiguration* read = BriselConfigurationModel::Instance()->getControllerItem();
        QVERIFY(read && read->effect());
        QCOMPARE(read->effect()->effectType(), BrxEffect::ColorWash);
        // The output stream switches after openConnection() has returned, which is why it is
        // waited for.
        QTRY_COMPARE_WITH_TIMEOUT(m_player->outputStream(), QStringLiteral("passthrough"), ArrivesMs);

        // Nothing to play: "fixed_black", and still the fixed colour's
        // parameters, less what only the editor shows.
        BriselConfiguration nothing(nullptr);
        nothing.setPlayType(BriselConfiguration::Nothing);
        QVERIFY(controller().writeConfiguration(&nothing));
        QCOMPARE(m_player->activeEffect(), QStringLiteral("fixed_black"));
        // The parameters are stored under the fixed colour's object name while the active effect
        // reads "fixed_black", so the two are checked apart.
        const QString fixed = BrxEffect::BrxEffectTypeToObjectName(BrxEffect::FixedColor);
        QVERIFY(m_player->hasEffect(fixed));
        const QJsonObject sent = QJsonDocument::fromJson(m_player->effect(fixed)).object();
        QVERIFY(!sent.isEmpty());
        QVERIFY(!sent.contains(QStringLiteral("color")));

        // Live frames: zero-padded to a universe.
        controller().setLivePlayEnabled(true);
        m_player->clearRecords();
        // Shorter than a universe: the 100 bytes must be followed by 412 zeros to make 512, or
        // channels of an earlier frame would stay lit.
        QByteArray frame(100, '\x7f');
        QVERIFY(controller().writeLivePlayFrame(frame.data(), frame.size()));
        QTRY_VERIFY_WITH_TIMEOUT(m_player->frameCount() > 0, ArrivesMs);
        QCOMPARE(m_player->lastFrame().right(512), frame + QByteArray(412, '\0'));
        // A null pointer with size 0 is accepted as a blackout and goes out as 512 zeros.
        QVERIFY(controller().writeLivePlayFrame(nullptr, 0));
        QTRY_COMPARE_WITH_TIMEOUT(m_player->lastFrame().right(512), QByteArray(512, '\0'), ArrivesMs);

        // A second of frames goes out without a line on the debug output:
        // the library traces them only when the logging rules ask for it.
        {
            // The scope takes in the wait for the last frame as well, so lines printed while
            // frames are still on their way are caught too.
            MessageCatcher quiet;
            QByteArray moving(512, '\0');
            // Starts at 1, so that even the first frame differs from the blackout before it. Only
            // the last, filled with 40, is waited for; the ones between need not be seen singly.
            for (int i = 1; i <= 40; ++i) {
                moving.fill(char(i));
                QVERIFY(controller().writeLivePlayFrame(moving.data(), moving.size()));
                // Lets the library's queued work run between frames, as the event loop of the
                // program would.
                QCoreApplication::processEvents();
            }
            QTRY_COMPARE_WITH_TIMEOUT(m_player->lastFrame().right(512), moving, ArrivesMs);
            QCOMPARE(quiet.messages(), QStringList());
        }

        // First live play off on an open link, then the closed link: each on its own must turn a
        // frame away.
        controller().setLivePlayEnabled(false);
        QVERIFY(!controller().writeLivePlayFrame(frame.data(), frame.size()));
        QVERIFY(controller().closeConnection());
        QVERIFY(!controller().writeLivePlayFrame(frame.data(), frame.size()));
    }
};

// The test class carries Q_OBJECT inside a .cpp file, so its generated meta-object code has to be
// included here, after the class, or the signals and test slots would not link.
LP_TEST_MAIN(TestBriselController)
#include "tst_briselcontroller.moc"
