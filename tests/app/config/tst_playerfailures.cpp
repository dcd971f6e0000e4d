#include "config/configurationwidget.h"
#include "controllers/alarmitem.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/enginealarm.h"
#include "controllers/enginestate.h"
#include "controllers/showhdr.h"
#include "controllers/statusdialog.h"
#include "devicelib/brxdriverthread.h"
#include "devicelib/devicelib2.h"
#include "devicelib/dorvdevice.h"
#include "devicelib/dorvmodule.h"
#include "devicelib/cbrxusbinterface.h"
#include "devicelib/os3usbinterface.h"
#include "player3/os3controller.h"
#include "player3/os3link.h"
#include "shows/show.h"
#include "shows/storedshowchooser.h"
#include "map/configlayer.h"
#include "map/mapwidget.h"
#include "project/project.h"
#include "support/arrives.h"
#include "support/brxplayeremulator.h"
#include "support/configurationpagetest.h"
#include "support/os3commands.h"
#include "support/playerdesk.h"
#include "support/placeholdercontrollers.h"
#include "support/showfiletesting.h"
#include "support/simusbbus.h"
#include "support/slotmodels.h"
#include "support/terminalnames.h"
#include "support/testmain.h"
#include "support/whenready.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"
#include "usbplayer/briselcontroller.h"

#include <QAction>
#include <QElapsedTimer>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using Fault = Os3PlayerEmulator::Fault;
using Target = Os3PlayerEmulator::Target;
using ShowFileTesting::RenderBed;
using ZqDeviceLib::Device;
using ZqDeviceLib::DeviceLib2;

Q_DECLARE_METATYPE(Os3PlayerEmulator::Fault)

namespace {
// What keeps a connect from going through.
enum class Refusal { Connect, Everything, BusHeld };
// A request of the page that writes to the player.
enum class Write { Triggers, Alarms, Settings, FileDeletion };
// What a third-generation connect waits for.
enum class ConnectWait { Bus, Look, Answer };
// What a third-generation player answers late to a connect the user calls off.
enum class LateAnswer { Connect, TriggerTable, AlarmTable };
// How a connected USB show player comes to be lost.
enum class LostBy { LiveFrames, AbortedWrite, CopyTimedOut };
// What answers under the name a lost USB show player had.
enum class OnItsName { Nothing, Answering, Silent, AnsweringOnceThenHanging };

const QString Failed = QStringLiteral("Lumaplot 3|Connection request to controller failed: ");
const QString NotAnswering =
    QStringLiteral("The player did not answer. Check its cable and power, then try again.");
const QString Lost = QStringLiteral("Lumaplot 3|The connection to the player was lost. ");
const QString StoppedAnswering = QStringLiteral("The player stopped answering.");
const QString Unplugged = QStringLiteral("The player was unplugged or switched off.");
const QString LeftBehind =
    QStringLiteral(" The incomplete file SUNSET.SHO is still on the player: delete it, or copy the show again.");

// Takes the players' bus from another thread, as a discovery pass probing
// them does, and keeps it until the holder goes.
class BusHolder
{
public:
    BusHolder()
    {
        m_thread = std::thread([this] {
            ZqDeviceLib::Os3BusTurn turn;
            m_held = true;
            while (!m_release)
                std::this_thread::yield();
        });
        while (!m_held)
            std::this_thread::yield();
    }
    ~BusHolder()
    {
        m_release = true;
        m_thread.join();
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_release{false};
};
// Watches a wait the window goes into on a silent player: once ready()
// holds (the wait is on), an event is posted, and time then runs a second at
// every turn of the event loop until the wait gives up. served: the event
// came in while the window still waited.
class SilentWait
{
public:
    SilentWait(FakeTimers& timers, const std::function<bool()>& ready)
        : m_post([this, ready] {
              if (!ready())
                  return false;
              QMetaObject::invokeMethod(&m_context, [this] { served = m_waiting; }, Qt::QueuedConnection);
              return true;
          }),
          m_time([this, &timers] {
              if (served)
                  timers.advance(1000);
              return false;
          })
    {
    }
    // The call that waited has returned.
    void ended() { m_waiting = false; }
    bool served = false;

private:
    bool m_waiting = true;
    QObject m_context;
    WhenReady m_post;
    WhenReady m_time;
};
// Time moves on its own only for a connect that waits on nothing: once the
// wait has gone on for ArrivesMs of real time, every turn of its event loop
// runs a second, so that it ends, failing, rather than waiting for ever.
class LastResortTime
{
public:
    explicit LastResortTime(FakeTimers& timers)
        : m_step([this, &timers] {
              if (m_stuck.hasExpired(ArrivesMs))
                  timers.advance(1000);
              return false;
          })
    {
        m_stuck.start();
    }

private:
    QElapsedTimer m_stuck;
    WhenReady m_step;
};
} // namespace

Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(ConnectWait)
Q_DECLARE_METATYPE(LateAnswer)
Q_DECLARE_METATYPE(LostBy)
Q_DECLARE_METATYPE(OnItsName)

// The configuration page against players that fall silent, slow to nothing or
// go away at a chosen point: the window keeps serving its events while it
// waits on them, Abort ends a transfer, a lost player is noticed and said
// once, every refused connection says why, and a show the player holds only
// in part is never taken for a whole one.
class TestPlayerFailures : public ConfigurationPageTest, private PlayerDesk
{
    Q_OBJECT

    std::unique_ptr<RenderBed> m_render;
    // A second USB show player, when a test plugs one in.
    std::unique_ptr<BrxPlayerEmulator> m_otherBrx;
    // USB show players that answer nothing, when a test plugs them in.
    std::vector<std::unique_ptr<BrxPlayerEmulator>> m_silentBrx;

    // The page of the map that holds the show, in its window, as the user
    // has it; made with the players plugged in so far, which its discovery
    // finds.
    ConfigurationWidget& page() override
    {
        if (!m_render) {
            m_render = std::make_unique<RenderBed>();
            MapWidget* map = Project::Instance()->mapWidget();
            map->resize(1200, 800);
            map->configLayer()->widget()->show();
            map->show();
        }
        return *Project::Instance()->mapWidget()->configLayer()->widget();
    }
    RenderBed& bed()
    {
        page();
        return *m_render;
    }

    QComboBox* menu() { return child<QComboBox>("controllerMenu"); }
    QPushButton* connectButton() { return child<QPushButton>("connectButton"); }
    QLabel* status() { return child<QLabel>("connectionStatusLabel"); }
    QColor statusColour() { return status()->palette().color(QPalette::Active, QPalette::WindowText); }
    QStringList boxes() const { return m_prompts->messageBoxes(); }
    Os3PlayerEmulator& emulated() { return m_players->at(0); }
    Controller* active() { return ControllerModel::Instance()->activeController(); }

    // The page with the player its discovery found current (menu entry
    // entry), labelled with its serial number.
    bool discovered(int entry = 0)
    {
        page();
        const bool found = QTest::qWaitFor(
            [&] { return menu()->count() > entry && menu()->itemText(entry).contains(QStringLiteral("(SN: ")); },
            20000);
        if (found && menu()->currentIndex() != entry)
            menu()->setCurrentIndex(entry);
        return found && active() && active()->connectable();
    }

    // Found and connected as the user does it.
    bool connected(int entry = 0)
    {
        if (!discovered(entry))
            return false;
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        m_prompts->calls.clear();
        return active()->isConnected();
    }

    // The rendered show copied to the player through the files tab.
    void copyTheShow()
    {
        auto* files = child<QListView>("projectFilesView");
        QAbstractItemModel* model = files->model();
        QVERIFY(model);
        const QModelIndexList rows =
            model->match(model->index(0, 0), Qt::UserRole + 1, bed().show->uid(), 1, Qt::MatchExactly);
        QVERIFY(!rows.isEmpty());
        files->selectionModel()->clearSelection();
        files->selectionModel()->select(rows.first(), QItemSelectionModel::Select);
        for (QAction* action : files->actions()) {
            if (action->text() == QStringLiteral("Copy Selected Shows to Controller")) {
                action->trigger();
                return;
            }
        }
        QFAIL("no copy action");
    }

    // A frame of the show as its playback paints it: the active
    // controller sends it as the live frame.
    void playFrame(qint64 frame)
    {
        QImage canvas(64, 64, QImage::Format_ARGB32);
        QPainter painter(&canvas);
        bed().show->paintSimulation(&painter, frame, true);
    }

    template <class T>
    static T* shown()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<T*>(widget);
            if (dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
    static QProgressDialog* shownProgress() { return shown<QProgressDialog>(); }

    // How often the library has reported a USB show player's link closed.
    int m_linkClosings = 0;
    QMetaObject::Connection m_linkWatch;

    // Time passes until the library has let the USB show player's link go
    // (more than closings times in all): whatever it still waited for on the
    // player has timed out. Every test that leaves the player silent ends
    // so, or the library would still wait on it when the next test begins.
    bool linkLetGo(int closings)
    {
        return QTest::qWaitFor(
            [&] {
                if (m_linkClosings <= closings)
                    m_timers->advance(1000);
                return m_linkClosings > closings;
            },
            ArrivesMs);
    }

    // The connected USB show player falls silent in a copy, and the link's
    // read time-out finds it so while the window is busy: the window then
    // hears all the library says of it at once. True when the library, not
    // only the page, counts the player gone.
    bool lostInACopyWhileTheWindowIsBusy()
    {
        const quint32 uid = qobject_cast<BriselController*>(active())->devLibUID();
        ZqDeviceLib::DorvDevice* device = DeviceLib2::instance()->dorvModule()->getDorvDeviceByUID(uid);
        auto* driver = device ? qobject_cast<ZqDeviceLib::BrxDriverThread*>(device->driverThread()) : nullptr;
        if (!driver)
            return false;
        // Heard on the driver's thread, as it is said.
        const auto faulted = std::make_shared<QSemaphore>();
        const QMetaObject::Connection heard = connect(
            driver, &ZqDeviceLib::BrxDriverThread::dorvDeviceFault, driver, [faulted] { faulted->release(); },
            Qt::DirectConnection);
        bool faultHeard = false;
        m_brx->hangAt(5, BrxPlayerEmulator::Hang::Silent);
        // Time runs a second at a turn up to the read time-out; the window
        // is then busy until the library has found the player silent.
        qint64 hungAt = -1;
        WhenReady time([&] {
            if (!m_brx->hasHung())
                return false;
            if (hungAt < 0)
                hungAt = m_clock->elapsedMs();
            m_timers->advance(1000);
            if (m_clock->elapsedMs() - hungAt < ZqDeviceLib::CBrxUSBInterface::DefaultByteWaitMs)
                return false;
            // Asleep, not serving events, until the driver's thread says
            // the player is gone (the limit only ends a failing test).
            faultHeard = faulted->tryAcquire(1, ArrivesMs);
            return true;
        });
        copyTheShow();
        disconnect(heard);
        return time.done() && faultHeard && !DeviceLib2::instance()->isDiscovered(uid);
    }

    // Live frames of the show playing reach player within a while.
    bool framesReach(const BrxPlayerEmulator& player, qint64& frame)
    {
        const int before = player.frameCount();
        return QTest::qWaitFor(
            [&] {
                playFrame(++frame);
                return player.frameCount() > before;
            },
            ArrivesMs);
    }

    // What the system lists: the players plugged in, by the names it gave
    // them, ttyACM0 on (null: the name is free).
    void listPlayers(TerminalNames& names, const QList<const BrxPlayerEmulator*>& players)
    {
        m_ports.clear();
        for (int i = 0; i < players.size(); ++i) {
            const QString name = QStringLiteral("ttyACM%1").arg(i);
            if (players.at(i))
                m_ports.addPlayer(names.give(name, players.at(i)->portName()));
            else
                names.free(name);
        }
    }

    // The USB show player, found alone as ttyACM0 and connected, is
    // unplugged during Live Play, and the page says so. chosen: its menu
    // entry.
    bool connectedThenUnplugged(TerminalNames& names, QString& chosen, qint64& frame)
    {
        plugInTheUsbShowPlayer();
        listPlayers(names, {m_brx.get()});
        if (!connected(1))
            return false;
        chosen = menu()->currentText();
        if (!chosen.contains(QStringLiteral("9A0B0C0E")))
            return false;
        ControllerModel::Instance()->toggleLivePlay();
        if (!framesReach(*m_brx, frame))
            return false;
        const int closings = m_linkClosings;
        m_brx->addFault(BrxPlayerEmulator::FaultSpec(BrxPlayerEmulator::Fault::Close, 1, "passthrough"));
        const bool stopped = QTest::qWaitFor(
            [&] {
                playFrame(++frame);
                return !ControllerModel::Instance()->isLivePlayEnabled();
            },
            ArrivesMs);
        return stopped && boxes() == QStringList{Lost + Unplugged} && linkLetGo(closings);
    }

    // A table of one bool column: the row without, then the row with.
    static void addTwoRows(const char* column, const char* without, const char* with)
    {
        QTest::addColumn<bool>(column);
        QTest::newRow(without) << false;
        QTest::newRow(with) << true;
    }

    // The USB show player connected; from now on it answers nothing
    // (silent), or answers garbled what it is asked about playing. The
    // count of links closed so far, for linkLetGo(); -1 when it did not
    // connect.
    int connectedThenFailing(bool silent)
    {
        plugInTheUsbShowPlayer();
        if (!connected(1))
            return -1;
        const int closings = m_linkClosings;
        if (silent)
            m_brx->hangAt(0, BrxPlayerEmulator::Hang::Silent);
        else
            m_brx->addFault(BrxPlayerEmulator::FaultSpec(BrxPlayerEmulator::Fault::ReplyBadChecksum, -1, "playback"));
        return closings;
    }

    // The page once a connection ended or failed: not connected (or why),
    // in red, with Connect, the menu and Refresh given back.
    bool givenBack(const QString& said = QStringLiteral("Not Connected"))
    {
        return status()->text() == said && statusColour() == QColor(Qt::red)
               && connectButton()->text() == QStringLiteral("Connect")
               && connectButton()->isEnabled() && menu()->isEnabled() && child<QPushButton>("refreshButton")->isEnabled();
    }

    void clickWriteSettings()
    {
        page().findChild<QTabWidget*>()->setCurrentIndex(3);
        QVERIFY(QTest::qWaitForWindowExposed(&page()));
        QTest::mouseClick(child<QPushButton>("writeSettingsButton"), Qt::LeftButton);
    }

    // Runs the write as the user asks for it, with what it needs in place:
    // a project trigger or alarm that the player lacks, a file to delete.
    void prepare(Write write)
    {
        if (write == Write::Triggers) {
            ConfigItem* old = triggers()->itemFromTrigger(3);
            triggers()->removeItem(old);
            delete old;
            triggers()->addItem(new ConfigItem(triggers(), 3, AbstractConfigAction::Rainbow));
        } else if (write == Write::Alarms) {
            AlarmItem* old = alarms()->itemFromNum(5);
            alarms()->removeItem(old);
            delete old;
            engine_alarmEx record;
            record.days = 2;
            record.timeHr = 7;
            auto* alarm = new AlarmItem(alarms(), record);
            alarm->setNum(5);
            alarms()->addItem(alarm);
        } else if (write == Write::FileDeletion) {
            emulated().setFile("OLD.SHO", QByteArray(100, 'o'));
        }
    }
    void start(Write write)
    {
        switch (write) {
        case Write::Triggers:
            triggerAction(child<QListView>("projectTriggersView"), QStringLiteral("Copy All Triggers to Controller"));
            break;
        case Write::Alarms:
            triggerAction(child<QListView>("projectAlarmsView"), QStringLiteral("Copy All Alarms to Controller"));
            break;
        case Write::Settings:
            clickWriteSettings();
            break;
        case Write::FileDeletion: {
            auto* files = child<QListView>("controllerFilesView");
            const QModelIndexList rows =
                files->model()->match(files->model()->index(0, 0), Qt::DisplayRole, "OLD.SHO", 1, Qt::MatchExactly);
            QVERIFY(!rows.isEmpty());
            files->selectionModel()->select(rows.first(), QItemSelectionModel::ClearAndSelect);
            m_prompts->answerButton(QMessageBox::Yes);
            triggerAction(files, QStringLiteral("&Delete"));
            break;
        }
        }
    }

    bool notConnectedInRed() { return status()->text() == QStringLiteral("Not Connected") && statusColour() == QColor(Qt::red); }

private slots:
    void initTestCase()
    {
        FakeSerialPortLister::setByteWaitMs(1000);
        installDesk();
        PlaceholderControllers::create();
    }

    void init()
    {
        QSettings().clear();
        setUpDesk();
        m_linkClosings = 0;
        m_linkWatch = connect(DeviceLib2::instance(), &DeviceLib2::devicePropertyValue, this,
                              [this](Device::Category, quint32, const QString& name, const QVariant& value) {
                                  if (name == QLatin1String("usb_connected") && !value.toBool())
                                      ++m_linkClosings;
                              });
    }

    void cleanup()
    {
        disconnect(m_linkWatch);
        ControllerModel* model = ControllerModel::Instance();
        QList<Controller*> found;
        for (Controller* listed : model->listControllers()) {
            if (listed->connectable())
                found << listed;
        }
        for (Controller* controller : std::as_const(found)) {
            if (controller->isConnected())
                controller->closeConnection();
        }
        m_render.reset();
        PlaceholderControllers::reset();
        // Their links go before the players do.
        qDeleteAll(found);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clearDesk();
        m_otherBrx.reset();
        m_silentBrx.clear();
    }

    // ------------------------------------------------------ waiting on a player

    void connectingServesTheWindowUntilItGivesUp_data()
    {
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("box");
        QTest::newRow("the player does not answer the connect") << Refusal::Connect << NotAnswering;
        // Listed in the menu, but silent since: it is there, it does not answer.
        QTest::newRow("the player has fallen silent") << Refusal::Everything << NotAnswering;
        QTest::newRow("the bus stays held")
            << Refusal::BusHeld
            << QStringLiteral("The bus is busy: the players are still being looked for. Try again in a moment.");
    }
    void connectingServesTheWindowUntilItGivesUp()
    {
        QFETCH(Refusal, refusal);
        QFETCH(QString, box);
        m_players->add(0xFD220001);
        QVERIFY(discovered());
        emulated().setRefuseConnect(refusal == Refusal::Connect);
        emulated().setSilent(refusal == Refusal::Everything);
        emulated().clearRequests();
        std::unique_ptr<BusHolder> bus(refusal == Refusal::BusHeld ? new BusHolder : nullptr);

        // Once the wait is on (the connect or a look for the player reached
        // it, or the bus is held anyway), an event is posted; then time runs
        // on until the wait gives up.
        const auto connectSent = [&] {
            for (const Os3PlayerEmulator::Request& request : emulated().requests(ConnectCommand)) {
                if (request.payload.size() == 4 || refusal == Refusal::Everything)
                    return true;
            }
            return false;
        };
        SilentWait wait(*m_timers, [&] { return refusal == Refusal::BusHeld || connectSent(); });
        const QRect button = connectButton()->geometry();
        const int menuAt = menu()->mapTo(&page(), QPoint()).x();
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        wait.ended();
        QVERIFY2(wait.served, "the window served no event while it waited");
        QVERIFY(!active()->isConnected());
        QCOMPARE(boxes(), QStringList{Failed + box});
        QCOMPARE(connectButton()->text(), QStringLiteral("Connect"));
        QVERIFY(connectButton()->isEnabled());
        QVERIFY(menu()->isEnabled());
        // The status line says why in words; however long, it moves nothing.
        if (refusal == Refusal::Connect)
            QCOMPARE(status()->text(), box);
        QVERIFY(!status()->text().contains(QStringLiteral("Code")));
        // Laid out again, child column first.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(connectButton()->geometry(), button);
        QCOMPARE(menu()->mapTo(&page(), QPoint()).x(), menuAt);
    }

    void disconnectingServesTheWindow()
    {
        m_players->add(0xFD220001);
        QVERIFY(connected());
        emulated().addFault(0x09, Target::Ack, Fault::Silence);
        SilentWait wait(*m_timers, [&] { return !emulated().requests(0x09).isEmpty(); });
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        wait.ended();
        QVERIFY2(wait.served, "the window served no event while it waited");
        QVERIFY(!active()->isConnected());
        QVERIFY(notConnectedInRed());
        QCOMPARE(boxes(), QStringList());
    }

    // The player falls silent at its third chunk; the window serves events
    // meanwhile; Abort ends the transfer a second later at the most, and
    // the part left on the player is named.
    void abortEndsADownloadThePlayerDoesNotAnswer()
    {
        m_players->add(0xFD220001);
        bed().setLength(3000);
        QVERIFY(connected());
        emulated().addFault(WriteCommand, Target::Ack, Fault::Silence, 0, 1, 2);
        bool served = false;
        qint64 abortedAt = -1;
        // Abort is pressed while the third chunk's write waits for its answer
        // (the progress still stands at two chunks); the event posted with it
        // must come in before that write has ended, that is before the
        // progress moves on to the third chunk.
        bool thirdChunkEnded = false;
        WhenReady abort([&] {
            QProgressDialog* dialog = shownProgress();
            if (!dialog || !dialog->labelText().contains("Writing") || dialog->value() != 2 * 4096
                || emulated().requests(WriteCommand).size() != 3)
                return false;
            connect(dialog->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this,
                    [&](int value) { thirdChunkEnded = thirdChunkEnded || value >= 3 * 4096; });
            QMetaObject::invokeMethod(this, [&] { served = !thirdChunkEnded; }, Qt::QueuedConnection);
            abortedAt = m_clock->elapsedMs();
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            return true;
        });
        // A second passes once Abort was pressed.
        WhenReady time([&] {
            if (!served)
                return false;
            m_timers->advance(1000);
            return true;
        });
        qint64 endedAt = -1;
        connect(active(), &Controller::finishDownloading, this, [&] { endedAt = m_clock->elapsedMs(); });
        copyTheShow();
        QVERIFY2(served, "the window served no event while it waited");
        QVERIFY(abortedAt >= 0 && endedAt >= abortedAt);
        QVERIFY2(endedAt - abortedAt <= 1000, qPrintable(QString::number(endedAt - abortedAt)));
        QCOMPARE(boxes(), QStringList{Lost + StoppedAnswering + LeftBehind});
        QVERIFY(notConnectedInRed());
        // Nothing was sent after the write that went unanswered.
        QCOMPARE(emulated().requests().last().command, WriteCommand);
        QCOMPARE(emulated().requests(WriteCommand).size(), 3);
    }

    // ------------------------------------------------------ a broken download

    void aBrokenDownloadNamesWhatItLeaves_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("why");
        QTest::newRow("the player falls silent") << Fault::Silence << StoppedAnswering;
        QTest::newRow("the player is unplugged") << Fault::Unplug << Unplugged;
    }
    void aBrokenDownloadNamesWhatItLeaves()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, why);
        m_players->add(0xFD220001);
        bed().setLength(3000);
        QVERIFY(connected());
        emulated().addFault(WriteCommand, Target::Ack, fault, 0, 1, 2);
        // Time passes only for the silent player: an unplugged one is found
        // gone by its link, and must not be taken for silent meanwhile.
        WhenReady time([&] {
            if (fault == Fault::Silence && emulated().requests(WriteCommand).size() >= 3)
                m_timers->advance(1000);
            return false;
        });
        copyTheShow();
        // One box: the player is gone, and what it keeps is named. Nothing
        // was tried again on it.
        QCOMPARE(boxes(), QStringList{Lost + why + LeftBehind});
        QVERIFY(notConnectedInRed());
        QCOMPARE(emulated().requests().last().command, WriteCommand);
        QVERIFY(!ControllerModel::Instance()->isLivePlayEnabled());
    }

    void aShowHeldInPartIsMarkedAndNotOffered()
    {
        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        // The header promises 48,899 frames of 48 bytes; 819,200 bytes came.
        const show_hdr header = show_hdr::make(48899, 24, 24, 0, 1000, QStringLiteral("Sunset"));
        player.setFile("SUNSET.SHO", (header.toBytes() + QByteArray(819200, 'f')).left(819200));
        const QByteArray whole = show_hdr::make(2, 3, 3, 0, 1000, QStringLiteral("Other")).toBytes() + QByteArray(12, 'o');
        player.setFile("OTHER.SHO", whole);
        QVERIFY(connected());

        auto* files = child<QListView>("controllerFilesView");
        QAbstractItemModel* model = files->model();
        const QModelIndexList broken = model->match(model->index(0, 0), Qt::DisplayRole, "SUNSET.SHO", 1, Qt::MatchExactly);
        const QModelIndexList fine = model->match(model->index(0, 0), Qt::DisplayRole, "OTHER.SHO", 1, Qt::MatchExactly);
        QVERIFY(!broken.isEmpty() && !fine.isEmpty());
        const QLocale locale;
        QCOMPARE(broken.first().data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Incomplete: the player holds %1 of the %2 bytes this show needs. Copy the show again.")
                     .arg(locale.toString(819200), locale.toString(60 + 48899 * 48)));
        QVERIFY(!broken.first().data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(fine.first().data(Qt::ToolTipRole).toString().isEmpty());
        QVERIFY(broken.first().data(Qt::DecorationRole).value<QIcon>().cacheKey()
                != fine.first().data(Qt::DecorationRole).value<QIcon>().cacheKey());

        // A trigger offered the player's shows takes the broken one for a
        // copy still to make, never for a show the player holds.
        QCOMPARE(active()->getShowFilenames(), QStringList{"OTHER.SHO"});
        StoredShowChooser chooser;
        const int other = chooser.findText("OTHER.SHO");
        const int sunset = chooser.findText("SUNSET.SHO");
        QVERIFY(other >= 0 && sunset >= 0);
        QVERIFY(!chooser.itemData(other).toBool());
        QVERIFY(chooser.itemData(sunset).toBool());
    }

    void replacingChecksTheSpaceBeforeDeleting()
    {
        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        bed().setLength(3000);
        // Rendered first, to learn the file's size.
        QVERIFY(discovered());
        Controller* controller = active();
        QVERIFY(controller->renderShow(bed().show, false));
        QFile rendered(controller->getRenderFilePath(*bed().show));
        const qint64 size = rendered.size();
        QVERIFY(size > 3 * 4096);
        // The old copy and the free space together fall one byte short.
        const QByteArray old(1000, 'o');
        player.setFile("SUNSET.SHO", old);
        const quint32 tables = quint32(player.file(TriggerTable::FileName).size() + player.file("ALARMEX.OS3").size());
        player.setMemory(tables + quint32(size) - 1, 0);
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QVERIFY(controller->isConnected());
        m_prompts->calls.clear();
        m_prompts->answerButton(QMessageBox::Yes);
        copyTheShow();
        QCOMPARE(boxes(), (QStringList{"File exists|SUNSET.SHO already exists. Do you want to replace it?",
                                       "Controller Full|Unable to write the show SUNSET.SHO because the controller "
                                       "disk is full."}));
        QCOMPARE(player.file("SUNSET.SHO"), old);
        QVERIFY(player.requests(RemoveCommand).isEmpty());
    }

    void theMemoryLineFollowsADownload()
    {
        m_players->add(0xFD220001);
        bed().setLength(3000);
        QVERIFY(connected());
        auto* info = child<QLabel>("controllerInfoLabel");
        const QString before = info->text();
        QVERIFY(before.contains("avail"));
        copyTheShow();
        QCOMPARE(boxes(), QStringList());
        QVERIFY(emulated().hasFile("SUNSET.SHO"));
        QVERIFY(info->text().contains("avail"));
        QVERIFY2(info->text() != before, qPrintable(info->text()));
    }

    // ------------------------------------------------------ a player lost

    // A show playing at 40 frames a second loses a player that is unplugged
    // or falls silent, whether frame 0 was answered first or reaches the
    // player only once it is silent: the frames fail from the moment one
    // finds it gone or waits for an answer that does not come, and within a
    // second of the program's clock from there live play ends, with one
    // box that says which.
    void livePlayEndsWhenThePlayerIsLost_data()
    {
        QTest::addColumn<bool>("unplug");
        QTest::addColumn<bool>("frameZeroHeld");
        QTest::newRow("unplugged") << true << false;
        QTest::newRow("fallen silent") << false << false;
        QTest::newRow("fallen silent as frame 0 reaches it") << false << true;
    }
    void livePlayEndsWhenThePlayerIsLost()
    {
        QFETCH(bool, unplug);
        QFETCH(bool, frameZeroHeld);
        m_players->add(0xFD220001);
        QVERIFY(connected());
        ControllerModel::Instance()->toggleLivePlay();
        QVERIFY(ControllerModel::Instance()->isLivePlayEnabled());
        // Held, frame 0 is taken but answered only once the player has
        // fallen silent: never.
        if (frameZeroHeld)
            emulated().holdNext(LivePlayCommand);
        playFrame(0);
        if (frameZeroHeld)
            QVERIFY(emulated().waitUntilHeld());
        if (unplug)
            emulated().unplug();
        else
            emulated().setSilent(true);

        qint64 frame = 1;
        playFrame(frame);
        if (unplug) {
            // The answer that the player is gone takes no time.
            QVERIFY(QTest::qWaitFor([&] { return !ControllerModel::Instance()->isLivePlayEnabled(); }, ArrivesMs));
        } else {
            // Frame 0 or frame 1 reaches the silent player, however the
            // machine's load orders them: its wait for the answer has begun,
            // and from here only the program's clock decides.
            QVERIFY(QTest::qWaitFor([&] { return emulated().unanswered(LivePlayCommand) > 0; }, ArrivesMs));
        }
        const qint64 failingFrom = m_clock->elapsedMs();
        while (ControllerModel::Instance()->isLivePlayEnabled() && frame < 100) {
            m_timers->advance(25);
            playFrame(++frame);
            QCoreApplication::processEvents();
        }
        QVERIFY(!ControllerModel::Instance()->isLivePlayEnabled());
        QVERIFY2(m_clock->elapsedMs() - failingFrom <= 1000, qPrintable(QString::number(m_clock->elapsedMs() - failingFrom)));
        QVERIFY(!active()->isConnected());
        QVERIFY(notConnectedInRed());
        QCOMPARE(boxes(), QStringList{Lost + (unplug ? Unplugged : StoppedAnswering)});
        // Frames played on are not sent, and nothing more is said.
        playFrame(++frame);
        QCOMPARE(boxes().size(), 1);
    }

    // ------------------------------------------------------ the USB show player

    // A USB show player that stops answering is lost as one that is
    // unplugged: in a second of failing live frames, or one read time-out
    // of an exchange, with one box that says which, the page not
    // connected, Live Play off and Refresh given back.
    void theUsbShowPlayerLostDuringLivePlay_data() { addTwoRows("unplug", "fallen silent", "unplugged"); }
    void theUsbShowPlayerLostDuringLivePlay()
    {
        QFETCH(bool, unplug);
        // Requests wait as long as the link lets them by default (the
        // settings are cleared for every test).
        QVERIFY(!QSettings().contains(ZqDeviceLib::CBrxUSBInterface::byteWaitSettingKey()));
        plugInTheUsbShowPlayer();
        QVERIFY(connected(1));
        ControllerModel::Instance()->toggleLivePlay();
        QVERIFY(ControllerModel::Instance()->isLivePlayEnabled());
        // Frames reach the player once it plays them live.
        qint64 frame = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                playFrame(++frame);
                return m_brx->frameCount() > 0;
            },
            ArrivesMs));
        if (unplug)
            m_brx->addFault(BrxPlayerEmulator::FaultSpec(BrxPlayerEmulator::Fault::Close, 1, "passthrough"));
        else
            m_brx->hangAt(0, BrxPlayerEmulator::Hang::Silent);
        const int closings = m_linkClosings;
        playFrame(++frame);
        QVERIFY(QTest::qWaitFor([&] { return unplug ? !m_brx->isOpen() : m_brx->hasHung(); }, ArrivesMs));

        // The show plays on at 40 frames a second for a second; then, with
        // the clock held there, the player's silence is known.
        const qint64 failingFrom = m_clock->elapsedMs();
        while (ControllerModel::Instance()->isLivePlayEnabled() && m_clock->elapsedMs() - failingFrom < 1000) {
            m_timers->advance(25);
            playFrame(++frame);
            QCoreApplication::processEvents();
        }
        QVERIFY(QTest::qWaitFor([] { return !ControllerModel::Instance()->isLivePlayEnabled(); }, ArrivesMs));
        QVERIFY2(m_clock->elapsedMs() - failingFrom <= 1000, qPrintable(QString::number(m_clock->elapsedMs() - failingFrom)));
        QVERIFY(!active()->isConnected());
        QVERIFY(givenBack());
        QCOMPARE(boxes(), QStringList{Lost + (unplug ? Unplugged : StoppedAnswering)});
        // Frames played on are not sent, and nothing more is said.
        playFrame(++frame);
        QCoreApplication::processEvents();
        QCOMPARE(boxes().size(), 1);
        QVERIFY(linkLetGo(closings));
    }

    // A connect to a USB show player that does not answer shows that
    // player's picture with Cancel, and ends not connected after one read
    // time-out, or at once on Cancel, saying why once (a cancel needs no
    // word).
    void connectingToASilentUsbShowPlayer_data() { addTwoRows("cancel", "the read times out", "Cancel pressed"); }
    void connectingToASilentUsbShowPlayer()
    {
        QFETCH(bool, cancel);
        plugInTheUsbShowPlayer();
        QVERIFY(discovered(1));
        const int closings = m_linkClosings;
        m_brx->hangAt(0, BrxPlayerEmulator::Hang::Silent);
        const QImage brisel = QPixmap(QStringLiteral(":/images/src/connectToBrisel.png")).toImage();
        bool pictured = false;
        bool pressed = false;
        WhenReady watch([&] {
            StatusDialog* connecting = shown<StatusDialog>();
            if (!connecting || !m_brx->hasHung())
                return false;
            auto* picture = connecting->findChild<QLabel*>();
            pictured = picture && picture->pixmap().toImage() == brisel;
            auto* button = connecting->findChild<QPushButton*>(QStringLiteral("cancelConnectButton"));
            if (cancel && button) {
                QTest::mouseClick(button, Qt::LeftButton);
                pressed = true;
            }
            return true;
        });
        SilentWait wait(*m_timers, [&] { return !cancel && watch.done(); });
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        wait.ended();
        QVERIFY(watch.done());
        QVERIFY2(pictured, "the connecting picture is not the USB show player's");
        QCOMPARE(pressed, cancel);
        QVERIFY(!active()->isConnected());
        QCOMPARE(boxes(), cancel ? QStringList() : QStringList{Failed + NotAnswering});
        QVERIFY(givenBack(cancel ? QStringLiteral("Not Connected") : NotAnswering));
        QVERIFY(!shown<StatusDialog>());
        QVERIFY(linkLetGo(closings));
    }

    // Cancel 0.7 s into a connect whose question the USB show player has
    // not answered yet, then Connect again at once: whatever the first
    // connect still hears (the player's late answer, or its failure to
    // find the player) is that connect's, and is dropped; the second one
    // connects as soon as the player answers it, within the connect's
    // limit. Time is the program's clock: the player answers when the test
    // lets it.
    void connectingAgainAtOnceAfterCancel_data()
    {
        addTwoRows("lost", "its first answer 3 s late", "its first question left unanswered");
    }
    void connectingAgainAtOnceAfterCancel()
    {
        QFETCH(bool, lost);
        plugInTheUsbShowPlayer();
        QVERIFY(discovered(1));
        if (lost)
            m_brx->hangAt(0, BrxPlayerEmulator::Hang::Silent);
        else
            m_brx->pauseUploadAt(0);
        const qint64 first = m_clock->elapsedMs();
        bool pressed = false;
        {
            WhenReady cancel([&] {
                StatusDialog* connecting = shown<StatusDialog>();
                if (!connecting || !(lost ? m_brx->hasHung() : m_brx->isPaused()))
                    return false;
                m_timers->advance(700);
                if (auto* button = connecting->findChild<QPushButton*>(QStringLiteral("cancelConnectButton"))) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    pressed = true;
                }
                return true;
            });
            QTest::mouseClick(connectButton(), Qt::LeftButton);
        }
        QVERIFY(pressed);
        QVERIFY(!active()->isConnected());
        QVERIFY(givenBack());
        QCOMPARE(boxes(), QStringList());

        // At once, Connect again. Meanwhile the player answers the first
        // question 3 s after the first Connect, or that question is given up
        // after its wait and the player answers again from then on.
        const qint64 again = m_clock->elapsedMs();
        {
            WhenReady answer([&] {
                if (!shown<StatusDialog>())
                    return false;
                if (lost) {
                    m_brx->recover();
                    m_timers->advance(ZqDeviceLib::CBrxUSBInterface::IdentifyWaitMs);
                } else {
                    m_timers->advance(first + 3000 - m_clock->elapsedMs());
                    m_brx->resume();
                }
                return true;
            });
            LastResortTime lastResort(*m_timers);
            QTest::mouseClick(connectButton(), Qt::LeftButton);
            QVERIFY(answer.done());
        }
        const qint64 took = m_clock->elapsedMs() - again;
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        QVERIFY(active()->isConnected());
        QCOMPARE(status()->text(), QStringLiteral("Connected"));
        QVERIFY2(took < BriselController::ConnectTimeLimitMs, qPrintable(QString::number(took)));
        // The connection carries what the user asks of it.
        BriselConfigurationModel::Instance()->getItem()->setPlayType(BriselConfiguration::RenderedShow);
        const auto projectPlaysNothing = qScopeGuard([] {
            BriselConfigurationModel::Instance()->getItem()->setPlayType(BriselConfiguration::Nothing);
        });
        triggerAction(child<QTableView>("projectBrxConfigurationView"),
                      QStringLiteral("Copy configuration to Controller"));
        QCOMPARE(m_brx->activeEffect(), QStringLiteral("custom_show"));
        QCOMPARE(boxes(), QStringList());
    }

    // Connect to the USB show player, which holds its answer to what the
    // connect asks (who it is, which show it holds, what it plays); Cancel
    // 0.5 s later, Refresh at once. However late the player answers (the
    // moment the Refresh asks it, 2 s after the Connect, or only after the
    // request's own wait), the Refresh lists it with its serial number and
    // Connect reaches it: an answer to a request called off is never taken
    // for another's.
    void refreshAtOnceAfterCancelListsThePlayer_data()
    {
        // When the player answers, after the Connect: 0 the moment the
        // Refresh asks it, -1 only once the request has given up waiting.
        QTest::addColumn<int>("answerMs");
        QTest::addColumn<int>("tries");
        QTest::newRow("answering at once") << 0 << 16;
        QTest::newRow("answering 2 s late") << 2000 << 16;
        QTest::newRow("answering after the request's wait") << -1 << 3;
    }
    void refreshAtOnceAfterCancelListsThePlayer()
    {
        QFETCH(int, answerMs);
        QFETCH(int, tries);
        plugInTheUsbShowPlayer();
        QVERIFY(discovered(1));
        auto* refresh = child<QPushButton>("refreshButton");
        const QString entry = QStringLiteral("Brisel (SN: 9A0B0C0E)");
        const auto listed = [&] { return menu()->count() > 1 && menu()->itemText(1) == entry; };
        // The player's link as the library lists it.
        const auto link = [&] {
            for (const auto& listedLink : ZqDeviceLib::CBrxUSBInterface::getControllerList(false)) {
                if (listedLink->portInfo().portName == m_brx->portName())
                    return listedLink;
            }
            return ZqDeviceLib::CBrxUSBInterface::Handle();
        };
        for (int attempt = 0; attempt < tries; ++attempt) {
            // The host packet whose answer the player holds: the question
            // who it is, the read of its show, the read of what it plays.
            const int held = attempt % 3;
            const QByteArray row = QByteArray::number(attempt);
            auto* chosen = qobject_cast<BriselController*>(active());
            QVERIFY2(chosen, row);
            const quint32 uid = chosen->devLibUID();
            m_brx->pauseUploadAt(held);
            const qint64 connecting = m_clock->elapsedMs();
            bool pressed = false;
            {
                WhenReady cancel([&] {
                    StatusDialog* dialog = shown<StatusDialog>();
                    if (!dialog || !m_brx->isPaused())
                        return false;
                    m_timers->advance(500);
                    if (auto* button = dialog->findChild<QPushButton*>(QStringLiteral("cancelConnectButton"))) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        pressed = true;
                    }
                    return true;
                });
                QTest::mouseClick(connectButton(), Qt::LeftButton);
            }
            QVERIFY2(pressed, row);
            QVERIFY2(givenBack(), row);
            QCOMPARE(boxes(), QStringList());
            // The request called off either goes on, holding the port, or
            // was cut short and its link let go.
            QVERIFY2(QTest::qWaitFor([&] { return link() && (!link()->isClaimed() || !link()->isCut()); },
                                     ArrivesMs),
                     row);

            QTest::mouseClick(refresh, Qt::LeftButton);
            // The player answers once the Refresh has asked it, or has found
            // the port held by the connect called off.
            QVERIFY2(QTest::qWaitFor([&] { return listed() || m_brx->hostBytesWaiting() > 0; }, ArrivesMs), row);
            if (answerMs < 0) {
                // The request gives up first, and its link is let go.
                m_timers->advance(ZqDeviceLib::CBrxUSBInterface::DefaultByteWaitMs + 1000);
                QVERIFY2(QTest::qWaitFor([&] { return !link()->isClaimed() && DeviceLib2::instance()->linkSettled(uid); },
                                         ArrivesMs),
                         row);
                // Its late answer has all come before anything more is asked.
                const qint64 sent = m_brx->bytesSent();
                const int answered = m_brx->answered();
                m_brx->resume();
                QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 return m_brx->answered() > answered
                                        && m_brx->playerBytesWaiting() == m_brx->bytesSent() - sent;
                             },
                             ArrivesMs),
                         row);
            } else {
                if (answerMs > 0)
                    m_timers->advance(connecting + answerMs - m_clock->elapsedMs());
                m_brx->resume();
            }
            QVERIFY2(QTest::qWaitFor(listed, ArrivesMs), qPrintable(row + ": " + menu()->itemText(1)));
            m_timers->advance(ConfigurationWidget::RefreshWaitMs);
            QVERIFY2(refresh->isEnabled(), row);

            m_prompts->calls.clear();
            menu()->setCurrentIndex(1);
            QTest::mouseClick(connectButton(), Qt::LeftButton);
            QVERIFY2(active()->isConnected(), qPrintable(row + ": " + boxes().join(QLatin1Char('\n'))));
            QCOMPARE(status()->text(), QStringLiteral("Connected"));
            QVERIFY2(boxes().isEmpty(), row);
            QTest::mouseClick(connectButton(), Qt::LeftButton);
            QVERIFY2(!active()->isConnected(), row);
        }
    }

    // A copy that meets a silent USB show player loses it (after one read
    // time-out, or a second after Abort), and the page says so once; the
    // player keeps the whole show it held, which the list shows once it is
    // back and connected again.
    void aUsbShowPlayerFallingSilentDuringACopy_data() { addTwoRows("abort", "the read times out", "Abort pressed"); }
    void aUsbShowPlayerFallingSilentDuringACopy()
    {
        QFETCH(bool, abort);
        const QByteArray held = BrxPlayerEmulator::showFileNamed("old", 5000);
        plugInTheUsbShowPlayer();
        m_brx->setShowFile(held);
        m_brx->setActiveEffect(QStringLiteral("custom_show"));
        bed().setLength(3000);
        QVERIFY(connected(1));
        QCOMPARE(active()->getShowFilenames(), QStringList{"OLD.SHO"});

        const int closings = m_linkClosings;
        m_brx->hangAt(5, BrxPlayerEmulator::Hang::Silent);
        {
            int presses = 0;
            WhenReady press([&] {
                QProgressDialog* dialog = shownProgress();
                if (!abort || !m_brx->hasHung() || !dialog
                    || dialog->labelText() != QLatin1String("Brisel File Operation..."))
                    return false;
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
                ++presses;
                return true;
            });
            SilentWait wait(*m_timers, [&] { return m_brx->hasHung() && (!abort || press.done()); });
            copyTheShow();
            wait.ended();
            QCOMPARE(presses, int(abort));
        }
        QCOMPARE(boxes(), QStringList{Lost + StoppedAnswering});
        QVERIFY(givenBack());
        QVERIFY(!ControllerModel::Instance()->isLivePlayEnabled());

        // Time passes until the request the player swallowed has timed out
        // and the library has let the link go; the player is back, and the
        // user connects again: the list shows the show it holds.
        QVERIFY(linkLetGo(closings));
        m_brx->recover();
        m_prompts->calls.clear();
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QVERIFY(active()->isConnected());
        QCOMPARE(boxes(), QStringList());
        QCOMPARE(m_brx->showFile(), held);
        QCOMPARE(active()->getShowFilenames(), QStringList{"OLD.SHO"});
    }

    // A USB show player falling silent in the middle of a copy or of a
    // configuration write is told lost after one read time-out of the
    // exchange, as the third-generation player is; the progress stays up
    // with its Abort meanwhile, and is closed before the loss is told.
    void aSilentUsbShowPlayerIsLostAfterOneReadTimeOut_data() { addTwoRows("copy", "configuration write", "copy"); }
    void aSilentUsbShowPlayerIsLostAfterOneReadTimeOut()
    {
        // The third-generation player's read time-out.
        constexpr int ReadTimeOutMs = 6000;
        QFETCH(bool, copy);
        plugInTheUsbShowPlayer();
        if (copy)
            bed().setLength(3000);
        QVERIFY(connected(1));
        m_brx->hangAt(copy ? 5 : 0, BrxPlayerEmulator::Hang::Silent);
        qint64 hungAt = -1;
        qint64 lostAt = -1;
        bool abortOffered = false;
        QString behindTheBox;
        // Heard after the page's box, as it stands then.
        connect(active(), &Controller::playerLost, this, [&] {
            lostAt = m_clock->elapsedMs();
            if (QProgressDialog* dialog = shownProgress())
                behindTheBox = dialog->labelText();
        });
        // Time runs in quarters of a second up to one read time-out after
        // the player fell silent, and is held there: only a test that fails
        // sees it move on.
        QElapsedTimer held;
        WhenReady time([&] {
            if (lostAt >= 0 || !m_brx->hasHung())
                return false;
            if (hungAt < 0)
                hungAt = m_clock->elapsedMs();
            if (QProgressDialog* dialog = shownProgress()) {
                auto* abort = dialog->findChild<QPushButton*>();
                abortOffered = abortOffered || (abort && abort->isEnabled() && abort->text() == QStringLiteral("Abort"));
            }
            if (m_clock->elapsedMs() - hungAt < ReadTimeOutMs) {
                m_timers->advance(250);
                return false;
            }
            if (!held.isValid())
                held.start();
            if (held.hasExpired(ArrivesMs))
                m_timers->advance(1000);
            return false;
        });
        if (copy)
            copyTheShow();
        else
            triggerAction(child<QTableView>("projectBrxConfigurationView"),
                          QStringLiteral("Copy configuration to Controller"));
        QVERIFY(hungAt >= 0 && lostAt >= hungAt);
        QVERIFY2(lostAt - hungAt <= ReadTimeOutMs, qPrintable(QString::number(lostAt - hungAt)));
        QVERIFY(abortOffered);
        QCOMPARE(boxes(), QStringList{Lost + StoppedAnswering});
        QCOMPARE(behindTheBox, QString());
        QVERIFY(givenBack());
    }

    // A USB show player lost, during Live Play, as Abort ended a
    // configuration write it did not answer, or by the library's own read
    // time-out in a copy, answers again: Connect on the same menu entry,
    // without Refresh, opens a fresh link that carries live frames.
    void aLostUsbShowPlayerConnectsAgainAndPlays_data()
    {
        QTest::addColumn<LostBy>("lostBy");
        QTest::newRow("lost during Live Play") << LostBy::LiveFrames;
        QTest::newRow("a silent write aborted") << LostBy::AbortedWrite;
        QTest::newRow("a copy's read timed out") << LostBy::CopyTimedOut;
    }
    void aLostUsbShowPlayerConnectsAgainAndPlays()
    {
        QFETCH(LostBy, lostBy);
        plugInTheUsbShowPlayer();
        if (lostBy == LostBy::CopyTimedOut)
            bed().setLength(3000);
        QVERIFY(connected(1));
        qint64 frame = 0;
        if (lostBy == LostBy::CopyTimedOut) {
            QVERIFY(lostInACopyWhileTheWindowIsBusy());
        } else if (lostBy == LostBy::AbortedWrite) {
            m_brx->hangAt(0, BrxPlayerEmulator::Hang::Silent);
            // Abort is pressed three seconds into the write; a little more
            // than a second passes after it, far less than the link's own
            // wait for the player.
            qint64 hungAt = -1;
            qint64 abortedAt = -1;
            WhenReady abort([&] {
                QProgressDialog* dialog = shownProgress();
                if (!dialog || dialog->labelText() != QLatin1String("Writing configuration...") || !m_brx->hasHung())
                    return false;
                if (hungAt < 0)
                    hungAt = m_clock->elapsedMs();
                if (m_clock->elapsedMs() - hungAt < 3000) {
                    m_timers->advance(500);
                    return false;
                }
                abortedAt = m_clock->elapsedMs();
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
                return true;
            });
            WhenReady time([&] {
                if (abortedAt >= 0 && m_clock->elapsedMs() - abortedAt < 1200)
                    m_timers->advance(100);
                return false;
            });
            triggerAction(child<QTableView>("projectBrxConfigurationView"),
                          QStringLiteral("Copy configuration to Controller"));
            QVERIFY(abort.done());
        } else {
            ControllerModel::Instance()->toggleLivePlay();
            QVERIFY(QTest::qWaitFor(
                [&] {
                    playFrame(++frame);
                    return m_brx->frameCount() > 0;
                },
                ArrivesMs));
            m_brx->hangAt(0, BrxPlayerEmulator::Hang::Silent);
            playFrame(++frame);
            QVERIFY(QTest::qWaitFor([&] { return m_brx->hasHung(); }, ArrivesMs));
            // A second of frames at 40 a second; then, the clock held, the
            // player's silence is known.
            const qint64 hungAt = m_clock->elapsedMs();
            while (m_clock->elapsedMs() - hungAt < 1000) {
                m_timers->advance(25);
                playFrame(++frame);
                QCoreApplication::processEvents();
            }
            QVERIFY(QTest::qWaitFor([] { return !ControllerModel::Instance()->isLivePlayEnabled(); }, ArrivesMs));
        }
        QCOMPARE(boxes(), QStringList{Lost + StoppedAnswering});
        QVERIFY(givenBack());
        QVERIFY(!ControllerModel::Instance()->isLivePlayEnabled());

        // Back at once; the user connects from the entry still chosen.
        m_brx->recover();
        m_brx->clearRecords();
        m_prompts->calls.clear();
        QCOMPARE(menu()->currentIndex(), 1);
        {
            LastResortTime lastResort(*m_timers);
            QTest::mouseClick(connectButton(), Qt::LeftButton);
        }
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        QVERIFY(active()->isConnected());
        QCOMPARE(status()->text(), QStringLiteral("Connected"));
        QVERIFY(!m_brx->requests().isEmpty());

        // Live frames reach the player again.
        ControllerModel::Instance()->toggleLivePlay();
        QVERIFY(ControllerModel::Instance()->isLivePlayEnabled());
        QVERIFY(QTest::qWaitFor(
            [&] {
                playFrame(++frame);
                return m_brx->frameCount() > 0;
            },
            ArrivesMs));
        QCOMPARE(boxes(), QStringList());
    }

    // The USB show player is unplugged during Live Play; another one takes
    // the terminal name it had (answering, silent, or answering once and
    // hanging then), or the name stays free, and it is back under another
    // name, or not back. Connect on its menu entry, without Refresh, reaches
    // only the player chosen, within the connect's limit: found under its
    // new name, it plays and takes the configuration; not found, the page
    // says why and what to do. The other player is only asked who it is.
    void aConnectReachesOnlyThePlayerChosen_data()
    {
        QTest::addColumn<OnItsName>("other");
        // What the page says when the chosen player is not back; empty: it is back.
        QTest::addColumn<QString>("why");
        const QString notFound = QStringLiteral("The chosen player was not found: another player, or none, answers "
                                                "where it was. Check that it is plugged in, then press Refresh.");
        const QString notOpened =
            QStringLiteral("The player's USB link could not be opened; another program may hold it. Close that "
                           "program, or unplug the player and plug it in again, then press Refresh.");
        QTest::newRow("another player under its name, it not back") << OnItsName::Answering << notFound;
        QTest::newRow("another player under its name, it back under another") << OnItsName::Answering << QString();
        QTest::newRow("its name free, it not back") << OnItsName::Nothing << notOpened;
        QTest::newRow("its name free, it back under another") << OnItsName::Nothing << QString();
        QTest::newRow("a silent player under its name, it not back") << OnItsName::Silent << NotAnswering;
        QTest::newRow("a silent player under its name, it back under another") << OnItsName::Silent << QString();
        QTest::newRow("a player under its name that answers once and hangs, it back under another")
            << OnItsName::AnsweringOnceThenHanging << QString();
    }
    void aConnectReachesOnlyThePlayerChosen()
    {
        QFETCH(OnItsName, other);
        QFETCH(QString, why);
        const bool back = why.isEmpty();
        TerminalNames names;
        const auto list = [&](const QList<const BrxPlayerEmulator*>& players) { listPlayers(names, players); };
        QString chosen;
        qint64 frame = 0;
        QVERIFY(connectedThenUnplugged(names, chosen, frame));

        if (other != OnItsName::Nothing) {
            m_otherBrx = std::make_unique<BrxPlayerEmulator>();
            m_otherBrx->setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("5E6F7A8B")));
            m_otherBrx->setActiveEffect(QStringLiteral("fixed_black"));
            if (other == OnItsName::Silent)
                m_otherBrx->hangAt(0, BrxPlayerEmulator::Hang::Silent);
            else if (other == OnItsName::AnsweringOnceThenHanging)
                m_otherBrx->hangAt(1, BrxPlayerEmulator::Hang::Silent);
        }
        if (back)
            plugInTheUsbShowPlayer();
        list({m_otherBrx.get(), back ? m_brx.get() : nullptr});
        const auto projectPlaysNothing = qScopeGuard([] {
            BriselConfigurationModel::Instance()->getItem()->setPlayType(BriselConfiguration::Nothing);
        });
        m_prompts->calls.clear();
        QCOMPARE(menu()->currentText(), chosen);
        {
            // Each question the other player leaves unanswered is given up
            // after the question's wait, on the program's clock.
            int swallowed = 0;
            WhenReady questions([&] {
                const int taken = m_otherBrx ? m_otherBrx->swallowed() : 0;
                if (taken > swallowed) {
                    swallowed = taken;
                    m_timers->advance(ZqDeviceLib::CBrxUSBInterface::IdentifyWaitMs);
                }
                return false;
            });
            LastResortTime lastResort(*m_timers);
            const qint64 start = m_clock->elapsedMs();
            QTest::mouseClick(connectButton(), Qt::LeftButton);
            const qint64 took = m_clock->elapsedMs() - start;
            QVERIFY2(took < BriselController::ConnectTimeLimitMs, qPrintable(QString::number(took)));
        }
        if (back) {
            QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
            QVERIFY(active()->isConnected());
            QCOMPARE(status()->text(), QStringLiteral("Connected"));
            ControllerModel::Instance()->toggleLivePlay();
            QVERIFY(framesReach(*m_brx, frame));
            BriselConfigurationModel::Instance()->getItem()->setPlayType(BriselConfiguration::RenderedShow);
            triggerAction(child<QTableView>("projectBrxConfigurationView"),
                          QStringLiteral("Copy configuration to Controller"));
            QCOMPARE(m_brx->activeEffect(), QStringLiteral("custom_show"));
            QCOMPARE(boxes(), QStringList());
        } else {
            QCOMPARE(boxes(), QStringList{Failed + why});
            QVERIFY(!active()->isConnected());
            QVERIFY(givenBack(why));
        }
        QCOMPARE(menu()->currentText(), chosen);
        if (m_otherBrx) {
            QVERIFY(!m_otherBrx->hostPackets().isEmpty());
            for (const BrxPlayerEmulator::Request& request : m_otherBrx->requests())
                QCOMPARE(request.method + ' ' + request.path, QByteArray("GET /v1/descriptor.json"));
            QCOMPARE(m_otherBrx->frameCount(), 0);
        }
    }

    // The USB show player is unplugged during Live Play and plugged in again
    // under another name, with players that answer nothing listed before it
    // (the first of them under the name it had, or that name free). Connect
    // on its menu entry asks the ports at once: it reaches the chosen player
    // within the connect's limit however many are silent, and asks them no
    // more than who they are. Not back, the page says that it was not among
    // the players that answered and what to do, within the limit too.
    void silentPlayersBeforeTheChosenOneKeepNoConnectFromIt_data()
    {
        QTest::addColumn<int>("silent");
        QTest::addColumn<bool>("onItsName");
        QTest::addColumn<bool>("back");
        for (int silent = 0; silent <= 3; ++silent) {
            QTest::addRow("%d silent, its name free", silent) << silent << false << true;
            if (silent > 0) {
                QTest::addRow("%d silent, the first under its name", silent) << silent << true << true;
                QTest::addRow("%d silent, its name free, it not back", silent) << silent << false << false;
            }
        }
        QTest::newRow("3 silent, the first under its name, it not back") << 3 << true << false;
    }
    void silentPlayersBeforeTheChosenOneKeepNoConnectFromIt()
    {
        QFETCH(int, silent);
        QFETCH(bool, onItsName);
        QFETCH(bool, back);
        TerminalNames names;
        QString chosen;
        qint64 frame = 0;
        QVERIFY(connectedThenUnplugged(names, chosen, frame));

        QList<const BrxPlayerEmulator*> listed;
        if (!onItsName)
            listed << nullptr;
        for (int i = 0; i < silent; ++i) {
            m_silentBrx.push_back(std::make_unique<BrxPlayerEmulator>());
            BrxPlayerEmulator& player = *m_silentBrx.back();
            player.setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("5E6F7A0%1").arg(i)));
            player.hangAt(0, BrxPlayerEmulator::Hang::Silent);
            listed << &player;
        }
        if (back)
            plugInTheUsbShowPlayer();
        listed << (back ? m_brx.get() : nullptr);
        listPlayers(names, listed);
        const auto projectPlaysNothing = qScopeGuard([] {
            BriselConfigurationModel::Instance()->getItem()->setPlayType(BriselConfiguration::Nothing);
        });
        m_prompts->calls.clear();
        QCOMPARE(menu()->currentText(), chosen);
        const qint64 start = m_clock->elapsedMs();
        {
            // Time runs only where nothing can answer any more: the question
            // to the player under its old name is given up after its wait,
            // and, the chosen one not back, the look after its limit once
            // every port it asks holds a question it swallowed.
            bool oldNameAsked = !onItsName;
            bool lookEnded = back;
            WhenReady time([&] {
                if (!oldNameAsked && m_silentBrx.front()->swallowed() > 0) {
                    oldNameAsked = true;
                    m_timers->advance(ZqDeviceLib::CBrxUSBInterface::IdentifyWaitMs);
                }
                const bool allAsked = std::all_of(m_silentBrx.cbegin() + (onItsName ? 1 : 0), m_silentBrx.cend(),
                                                  [](const auto& player) { return player->swallowed() > 0; });
                if (oldNameAsked && !lookEnded && allAsked) {
                    lookEnded = true;
                    m_timers->advance(start + ZqDeviceLib::CBrxUSBInterface::ConnectLookLimitMs
                                      - m_clock->elapsedMs());
                }
                return oldNameAsked && lookEnded;
            });
            LastResortTime lastResort(*m_timers);
            QTest::mouseClick(connectButton(), Qt::LeftButton);
        }
        const qint64 took = m_clock->elapsedMs() - start;
        QVERIFY2(took < BriselController::ConnectTimeLimitMs, qPrintable(QString::number(took)));
        if (back) {
            QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
            QVERIFY(active()->isConnected());
            QCOMPARE(status()->text(), QStringLiteral("Connected"));
            ControllerModel::Instance()->toggleLivePlay();
            QVERIFY(framesReach(*m_brx, frame));
        } else {
            const QString why = QStringLiteral(
                "The chosen player was not found among the players that answered, and some players did not "
                "answer: it may be one of them. Check that it is plugged in, switch the players that do not "
                "answer off and on, then press Refresh.");
            QCOMPARE(boxes(), QStringList{Failed + why});
            QVERIFY(!active()->isConnected());
            QVERIFY(givenBack(why));
        }
        QCOMPARE(menu()->currentText(), chosen);
        for (const auto& player : m_silentBrx) {
            for (const BrxPlayerEmulator::HostPacket& packet : player->hostPackets())
                QVERIFY2(packet.payload.startsWith("GET /v1/descriptor.json "), packet.payload.constData());
            QCOMPARE(player->frameCount(), 0);
        }
    }

    // Writing a configuration shows what is done; one failure is one box
    // that says what failed and what to do, and the status line says it in
    // red. A silent player is lost.
    void writingAConfigurationToAUsbShowPlayer_data()
    {
        addTwoRows("silent", "the player refuses", "the player falls silent");
    }
    void writingAConfigurationToAUsbShowPlayer()
    {
        QFETCH(bool, silent);
        const int closings = connectedThenFailing(silent);
        QVERIFY(closings >= 0);
        int shownValue = -1;
        int shownMaximum = -1;
        WhenReady look([&] {
            QProgressDialog* dialog = shownProgress();
            if (!dialog || dialog->labelText() != QLatin1String("Writing configuration..."))
                return false;
            shownValue = dialog->value();
            shownMaximum = dialog->maximum();
            return true;
        });
        SilentWait wait(*m_timers, [&] { return silent && m_brx->hasHung() && look.done(); });
        auto* view = child<QTableView>("projectBrxConfigurationView");
        QVERIFY(view);
        triggerAction(view, QStringLiteral("Copy configuration to Controller"));
        wait.ended();
        QVERIFY(look.done());
        // Nothing was done while the player was asked what to play.
        QVERIFY2(shownMaximum > 0 && shownValue == 0, qPrintable(QStringLiteral("%1 of %2").arg(shownValue).arg(shownMaximum)));
        if (silent) {
            QCOMPARE(boxes(), QStringList{Lost + StoppedAnswering});
            QVERIFY(givenBack());
            QVERIFY(linkLetGo(closings));
            return;
        }
        QCOMPARE(boxes(), QStringList{"Error|Could not write the configuration to the player: The player did not take "
                                      "what it is to play.\nTry again. Should it fail again, switch the player off "
                                      "and on, connect it again and retry."});
        QCOMPARE(status()->text(), QStringLiteral("Configuration not written: try again"));
        QCOMPARE(statusColour(), QColor(Qt::red));
        QVERIFY(active()->isConnected());
    }

    // The user asked for it: a USB show player that does not answer, or
    // answers garbled, is disconnected without a word.
    void disconnectingAUsbShowPlayerThatDoesNotAnswer_data() { addTwoRows("silent", "garbled", "silent"); }
    void disconnectingAUsbShowPlayerThatDoesNotAnswer()
    {
        QFETCH(bool, silent);
        const int closings = connectedThenFailing(silent);
        QVERIFY(closings >= 0);
        SilentWait wait(*m_timers, [&] { return !silent || m_brx->hasHung(); });
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        wait.ended();
        QVERIFY2(wait.served, "the window served no event while it waited");
        QVERIFY(!active()->isConnected());
        QVERIFY(givenBack());
        QCOMPARE(boxes(), QStringList());
        QVERIFY(linkLetGo(closings));
    }

    void aLostPlayersFailedWriteIsSaidOnce()
    {
        m_players->add(0xFD220001);
        QVERIFY(connected());
        emulated().unplug();
        clickWriteSettings();
        QCOMPARE(boxes(), QStringList{Lost + Unplugged});
        QVERIFY(notConnectedInRed());
    }

    // The player answers, wrongly: one box and the status line say in words
    // what was not written and what to do.
    void aRefusedWriteShowsItsFailureInRed_data()
    {
        QTest::addColumn<quint16>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("clock") << SetDateTimeCommand
                               << "The player's clock could not be set: the player did not confirm the request. "
                                  "Check its cable and power, then write the settings again.";
        QTest::newRow("daylight saving")
            << SetPrefCommand
            << "Whether the player observes daylight saving could not be set: the player did not confirm the "
               "request. Check its cable and power, then write the settings again.";
    }
    void aRefusedWriteShowsItsFailureInRed()
    {
        QFETCH(quint16, command);
        QFETCH(QString, text);
        m_players->add(0xFD220001);
        QVERIFY(connected());
        emulated().addFault(command, Target::Ack, Fault::BadChecksum, 0, 100);
        clickWriteSettings();
        QCOMPARE(status()->text(), text);
        QCOMPARE(statusColour(), QColor(Qt::red));
        // The player answered, wrongly: it is not lost.
        QVERIFY(active()->isConnected());
        QCOMPARE(boxes(), QStringList{"error|" + text});
    }

    // ------------------------------------------------------ one request at a time

    // A player falls silent as a write begins: the write waits for it once,
    // not once per retry of the device library, under a progress with Abort,
    // and nothing more is sent to it.
    void writesEndAfterOneSilentRead_data()
    {
        QTest::addColumn<Write>("write");
        QTest::newRow("triggers") << Write::Triggers;
        QTest::newRow("alarms") << Write::Alarms;
        QTest::newRow("settings") << Write::Settings;
        QTest::newRow("file deletion") << Write::FileDeletion;
    }
    void writesEndAfterOneSilentRead()
    {
        QFETCH(Write, write);
        m_players->add(0xFD220001);
        prepare(write);
        QVERIFY(connected());
        if (write == Write::Settings)
            clickWriteSettings(); // shows the tab, and writes once while the player answers
        m_prompts->calls.clear();
        emulated().setSilent(true);
        emulated().clearRequests();
        qint64 firstRequestAt = -1;
        bool progressWithAbort = false;
        WhenReady time([&] {
            if (QProgressDialog* dialog = shownProgress()) {
                auto* abort = dialog->findChild<QPushButton*>();
                progressWithAbort = progressWithAbort || (abort && abort->text() == QStringLiteral("Abort"));
            }
            if (emulated().requests().isEmpty())
                return false;
            if (firstRequestAt < 0)
                firstRequestAt = m_clock->elapsedMs();
            // Time for one read to run out (the read may start a little after
            // its request was seen), not for a second one.
            if (m_clock->elapsedMs() - firstRequestAt < Os3Rig::PatientReadTimeoutMs * 3 / 2)
                m_timers->advance(1000);
            return false;
        });
        start(write);
        QVERIFY(firstRequestAt >= 0);
        QCOMPARE(emulated().requests().size(), 1);
        QVERIFY(progressWithAbort);
        // Said once: the loss, and nothing about the write it ended.
        QCOMPARE(boxes().filter(QStringLiteral("|")).size() - boxes().filter(QStringLiteral("?")).size(), 1);
        QCOMPARE(boxes().last(), Lost + StoppedAnswering);
        QVERIFY(notConnectedInRed());
    }

    // Abort on the settings' progress ends a write the player does not
    // answer a second later, as it ends a download.
    void abortEndsASettingsWriteThePlayerDoesNotAnswer()
    {
        m_players->add(0xFD220001);
        // Only Abort can end the wait: the player's read would take ten
        // minutes on any clock.
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(10 * 60 * 1000);
        QVERIFY(connected());
        clickWriteSettings();
        m_prompts->calls.clear();
        emulated().setSilent(true);
        emulated().clearRequests();
        qint64 abortedAt = -1;
        WhenReady abort([&] {
            QProgressDialog* dialog = shownProgress();
            if (!dialog || emulated().requests(SetDateTimeCommand).isEmpty())
                return false;
            abortedAt = m_clock->elapsedMs();
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            return true;
        });
        // Time runs on in tenths of a second once Abort was pressed (the
        // wait looks at Abort at its next turn), a second and a little more.
        WhenReady time([&] {
            if (abortedAt >= 0 && m_clock->elapsedMs() - abortedAt < 1200)
                m_timers->advance(100);
            return false;
        });
        clickWriteSettings();
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(Os3Rig::PatientReadTimeoutMs);
        QVERIFY(abortedAt >= 0);
        QVERIFY(!active()->isConnected());
        QCOMPARE(emulated().requests().size(), 1);
        QCOMPARE(boxes(), QStringList{Lost + StoppedAnswering});
    }

    // While a write waits on the player, pressing Write Settings again
    // starts nothing: its button sits under the write's progress. A request
    // that reaches the page all the same is refused in words.
    void aSecondRequestWaitsForNone()
    {
        m_players->add(0xFD220001);
        prepare(Write::Triggers);
        QVERIFY(connected());
        clickWriteSettings();
        m_prompts->calls.clear();
        emulated().setSilent(true);
        emulated().clearRequests();
        WhenReady again([&] {
            if (emulated().requests(SetDateTimeCommand).isEmpty())
                return false;
            QTest::mouseClick(child<QPushButton>("writeSettingsButton"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>("writeSettingsButton"), Qt::LeftButton);
            // As a script or a shortcut would.
            QMetaObject::invokeMethod(&page(), "on_projectTriggersContextMenu_copyAllRight");
            return true;
        });
        WhenReady time([&] {
            if (again.done())
                m_timers->advance(1000);
            return false;
        });
        clickWriteSettings();
        QVERIFY(again.done());
        QCOMPARE(emulated().requests().size(), 1);
        QCOMPARE(boxes(), (QStringList{"Lumaplot 3|The player is busy with another request. Wait for it to finish, "
                                       "then try again.",
                                       Lost + StoppedAnswering}));
    }

    // Disconnect pressed while a request waits on a player that does not
    // answer: the request ends at once, the player gets a second to say
    // goodbye, and nothing is said about the request that was cut.
    void disconnectEndsARequestThatWaits()
    {
        m_players->add(0xFD220001);
        QVERIFY(connected());
        page().findChild<QTabWidget*>()->setCurrentIndex(3);
        QVERIFY(QTest::qWaitForWindowExposed(&page()));
        emulated().setSilent(true);
        emulated().clearRequests();
        qint64 pressedAt = -1;
        WhenReady disconnect([&] {
            if (emulated().requests(GetDateTimeCommand).isEmpty())
                return false;
            pressedAt = m_clock->elapsedMs();
            QTest::mouseClick(connectButton(), Qt::LeftButton);
            return true;
        });
        // A second passes once Disconnect was pressed; the player's read
        // would need a minute. The farewell travels on a writer thread of its
        // own: the second starts once it reached the player, so a loaded
        // machine cannot close the device before it was written.
        QElapsedTimer farewellWait;
        WhenReady time([&] {
            if (pressedAt < 0 || m_clock->elapsedMs() - pressedAt >= 1000)
                return false;
            if (!farewellWait.isValid())
                farewellWait.start();
            if (emulated().requests().size() >= 2 || farewellWait.hasExpired(ArrivesMs))
                m_timers->advance(100);
            return false;
        });
        qint64 endedAt = -1;
        connect(active(), &Controller::disconnected, this, [&] { endedAt = m_clock->elapsedMs(); });
        QTest::mouseClick(child<QPushButton>("readSettingsButton"), Qt::LeftButton);
        QVERIFY(pressedAt >= 0 && endedAt >= pressedAt);
        QVERIFY(!active()->isConnected());
        QVERIFY2(endedAt - pressedAt <= 1000, qPrintable(QString::number(endedAt - pressedAt)));
        QVERIFY(notConnectedInRed());
        QCOMPARE(boxes(), QStringList());
        QCOMPARE(connectButton()->text(), QStringLiteral("Disconnecting..."));
        // The read, then the farewell: nothing tried again.
        QCOMPARE(emulated().requests().size(), 2);
        QCOMPARE(emulated().requests().last().command, quint16(0x09));
    }

    // After a loss the page offers Connect at once, the device is left to
    // close on a thread of the link's own (closing a chip that went away
    // takes its driver half a second), and connecting again says what is
    // wrong with the player.
    void aLostPlayerLeavesConnectAtHand_data()
    {
        QTest::addColumn<bool>("unplug");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("again");
        QTest::newRow("unplugged") << true << Unplugged
                                   << QStringLiteral("No player was found. Plug one in and press Refresh.");
        QTest::newRow("fallen silent") << false << StoppedAnswering << NotAnswering;
    }
    void aLostPlayerLeavesConnectAtHand()
    {
        QFETCH(bool, unplug);
        QFETCH(QString, why);
        QFETCH(QString, again);
        m_players->add(0xFD220001);
        QVERIFY(connected());
        if (unplug)
            emulated().unplug();
        else
            emulated().setSilent(true);
        const int closedHere = m_bus.closesOnThisThread();
        WhenReady time([&] {
            if (!unplug && !emulated().requests().isEmpty())
                m_timers->advance(1000);
            return false;
        });
        emulated().clearRequests();
        clickWriteSettings();
        QCOMPARE(boxes(), QStringList{Lost + why});
        QVERIFY(notConnectedInRed());
        QCOMPARE(m_bus.closesOnThisThread(), closedHere);
        QVERIFY(Os3Link::waitForRetired(ArrivesMs));

        QCOMPARE(connectButton()->text(), QStringLiteral("Connect"));
        QVERIFY(connectButton()->isEnabled());
        QVERIFY(child<QPushButton>("refreshButton")->isEnabled());
        QVERIFY(menu()->isEnabled());
        m_prompts->calls.clear();
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QCOMPARE(boxes(), QStringList{Failed + again});
        QCOMPARE(connectButton()->text(), QStringLiteral("Connect"));
        QVERIFY(connectButton()->isEnabled());
    }

    // Refresh lets the third-generation player's controller go without
    // waiting on its device, however long the device takes to close (its
    // driver may take half a second): after a failed connect, whose device
    // the controller still holds, or after a loss, which let the device go.
    // The window serves its events while the close is held; the look at
    // the bus that Refresh starts waits for the close, finds the player
    // again, and it connects.
    void refreshWaitsOnNoDevice_data()
    {
        addTwoRows("lost", "after a failed connect", "after a loss");
    }
    void refreshWaitsOnNoDevice()
    {
        QFETCH(bool, lost);
        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        if (lost) {
            QVERIFY(connected());
            player.setSilent(true);
            player.clearRequests();
            WhenReady time([&] {
                if (!player.requests().isEmpty())
                    m_timers->advance(1000);
                return false;
            });
            m_bus.holdCloses(true);
            clickWriteSettings();
            QCOMPARE(boxes(), QStringList{Lost + StoppedAnswering});
            player.setSilent(false);
        } else {
            QVERIFY(discovered());
            player.addFault(OpenCommand, Target::Reply, Fault::Silence);
            SilentWait wait(*m_timers, [&] { return !player.requests(OpenCommand).isEmpty(); });
            QTest::mouseClick(connectButton(), Qt::LeftButton);
            wait.ended();
            QCOMPARE(boxes(), QStringList{Failed + NotAnswering});
            player.clearFaults();
            player.setSilent(false);
            m_bus.holdCloses(true);
        }
        auto* refresh = child<QPushButton>("refreshButton");
        QVERIFY(QTest::qWaitFor([&] { return refresh->isEnabled(); }, ArrivesMs));
        const int closedHere = m_bus.closesOnThisThread();
        bool served = false;
        bool clicked = false;
        WhenReady release([&] {
            if (!clicked || m_bus.closesHeld() == 0)
                return false;
            served = true;
            m_bus.holdCloses(false);
            return true;
        });
        QTest::mouseClick(refresh, Qt::LeftButton);
        clicked = true;
        m_timers->advance(ConfigurationWidget::RefreshWaitMs);
        QVERIFY(discovered());
        QVERIFY2(served, "the window served no event while the device closed");
        QCOMPARE(m_bus.closesHeldTooLong(), 0);
        QCOMPARE(m_bus.closesOnThisThread(), closedHere);
        QCOMPARE(m_bus.listingsWhileHeld(), 0);
        m_prompts->calls.clear();
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QVERIFY(active()->isConnected());
        QCOMPARE(boxes(), QStringList());
    }

    // ------------------------------------------------------ waits of their own

    // A third-generation player's wait after its disconnect is its own: the
    // USB show player chosen meanwhile offers Connect at once, connects and
    // disconnects; back on the third-generation player its wait goes on,
    // refusing a connect, and ends on time.
    void aDisconnectWaitBelongsToItsPlayer()
    {
        m_players->add(0xFD220001);
        plugInTheUsbShowPlayer();
        QVERIFY(connected(0));
        auto* refresh = child<QPushButton>("refreshButton");
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QCOMPARE(connectButton()->text(), QStringLiteral("Disconnecting..."));
        QVERIFY(!connectButton()->isEnabled());
        m_timers->advance(1000);

        QVERIFY(discovered(1));
        QCOMPARE(connectButton()->text(), QStringLiteral("Connect"));
        QVERIFY(connectButton()->isEnabled());
        // Refresh would look at the bus before the other player is back on it.
        QVERIFY(!refresh->isEnabled());
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QVERIFY(active()->isConnected());
        QCOMPARE(status()->text(), QStringLiteral("Connected"));
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QVERIFY(!active()->isConnected());
        QCOMPARE(connectButton()->text(), QStringLiteral("Connect"));
        QVERIFY(connectButton()->isEnabled());
        m_timers->advance(1000);

        QVERIFY(discovered(0));
        QCOMPARE(connectButton()->text(), QStringLiteral("Disconnecting..."));
        QVERIFY(!connectButton()->isEnabled());
        QVERIFY(!page().connectToActiveController());
        QCOMPARE(boxes(), QStringList{Failed + QStringLiteral("The player is still disconnecting. Try again in 13 "
                                                              "seconds.")});
        m_timers->advance(ConfigurationWidget::DisconnectWaitMs - 2000);
        QCOMPARE(connectButton()->text(), QStringLiteral("Connect"));
        QVERIFY(connectButton()->isEnabled());
        QVERIFY(refresh->isEnabled());
        m_prompts->calls.clear();
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QVERIFY(active()->isConnected());
        QCOMPARE(boxes(), QStringList());
    }

    // Switching the tabs of a connected player asks nothing of the player:
    // what the lists show was read when it connected, so a slow or silent
    // player cannot hold the window up there.
    void switchingTabsAsksNothingOfThePlayer()
    {
        m_players->add(0xFD220001);
        QVERIFY(connected());
        auto* tabs = page().findChild<QTabWidget*>();
        emulated().clearRequests();
        emulated().setSilent(true);
        for (int pass = 0; pass < 2; ++pass) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                QVERIFY(QTest::qWaitForWindowExposed(&page()));
                page().repaint();
                QCoreApplication::processEvents();
            }
        }
        QCOMPARE(emulated().requests().size(), 0);
        QVERIFY(active()->isConnected());
        QCOMPARE(boxes(), QStringList());
        // Answering again for the farewell.
        emulated().setSilent(false);
    }

    // ------------------------------------------------------ why a connect fails

    // A connect the player stops answering in the middle of ends with the
    // page saying so in red, never with what the controller read before
    // ("All Alarms Read"); so does the next one while it stays silent. The
    // window serves its events meanwhile, a show on the player or not.
    void aFailedConnectLeavesItsReasonInRed_data()
    {
        addTwoRows("show", "silent at the trigger table", "silent at a show the player holds");
    }
    void aFailedConnectLeavesItsReasonInRed()
    {
        QFETCH(bool, show);
        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        if (show)
            player.setFile("SUNSET.SHO", show_hdr::make(2, 3, 3, 0, 1000, QStringLiteral("Sunset")).toBytes()
                                             + QByteArray(12, 's'));
        QVERIFY(discovered());
        player.clearRequests();
        // Silent from the first file it is asked to open on.
        player.addFault(OpenCommand, Target::Reply, Fault::Silence);
        for (int attempt = 0; attempt < 2; ++attempt) {
            m_prompts->calls.clear();
            SilentWait wait(*m_timers, [&] {
                return attempt > 0 ? !player.requests().isEmpty() : !player.requests(OpenCommand).isEmpty();
            });
            QTest::mouseClick(connectButton(), Qt::LeftButton);
            wait.ended();
            QVERIFY2(wait.served, "the window served no event while it waited");
            if (attempt == 0 && show)
                QVERIFY(player.requests(OpenCommand).first().payload.contains("SUNSET.SHO"));
            QVERIFY(!active()->isConnected());
            QCOMPARE(boxes(), QStringList{Failed + NotAnswering});
            QCOMPARE(status()->text(), NotAnswering);
            QCOMPARE(statusColour(), QColor(Qt::red));
            QCOMPARE(connectButton()->text(), QStringLiteral("Connect"));
            QVERIFY(connectButton()->isEnabled());
            QVERIFY(menu()->isEnabled());
            player.clearRequests();
        }
    }

    // The third-generation player's connecting picture has Cancel, as the
    // USB show player's has: pressed whatever the connect waits for (the
    // bus a look for players holds, the player's answer to the connect's
    // own look, or to the connect), it ends the connect at once, without a
    // word, and nothing more is sent. The player answering again connects.
    void cancellingAThirdGenerationConnect_data()
    {
        QTest::addColumn<ConnectWait>("wait");
        QTest::newRow("the bus") << ConnectWait::Bus;
        QTest::newRow("the look for players") << ConnectWait::Look;
        QTest::newRow("the connect's answer") << ConnectWait::Answer;
    }
    void cancellingAThirdGenerationConnect()
    {
        QFETCH(ConnectWait, wait);
        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        QVERIFY(discovered());
        std::unique_ptr<BusHolder> bus(wait == ConnectWait::Bus ? new BusHolder : nullptr);
        // The look for players pings with the connect's command; the connect
        // itself carries four bytes.
        if (wait == ConnectWait::Look)
            player.holdNext(ConnectCommand);
        player.setRefuseConnect(wait == ConnectWait::Answer);
        player.clearRequests();
        const auto waiting = [&] {
            const QList<Os3PlayerEmulator::Request> connects = player.requests(ConnectCommand);
            if (wait == ConnectWait::Look)
                return !connects.isEmpty();
            return wait == ConnectWait::Bus
                   || std::any_of(connects.begin(), connects.end(),
                                  [](const Os3PlayerEmulator::Request& r) { return r.payload.size() == 4; });
        };
        const QImage picture = QPixmap(QStringLiteral(":/images/src/connectToController.png")).toImage();
        bool pictured = false;
        bool pressed = false;
        int turnsShown = 0;
        WhenReady press([&] {
            StatusDialog* connecting = shown<StatusDialog>();
            if (!connecting || !waiting())
                return false;
            // The connect serves one turn as the picture shows, then waits
            // for the bus: pressed in the wait.
            if (wait == ConnectWait::Bus && ++turnsShown < 2)
                return false;
            auto* shownPicture = connecting->findChild<QLabel*>();
            pictured = shownPicture && shownPicture->pixmap().toImage() == picture;
            auto* cancel = connecting->findChild<QPushButton*>(QStringLiteral("cancelConnectButton"));
            if (cancel) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                pressed = true;
            }
            return true;
        });
        // Once Cancel is pressed, time runs a second at every turn of the
        // event loop while the connect still waits for the bus or the look;
        // at five seconds these end by themselves (the bus is let go, the
        // player answers). The connect's own exchange is cut by Cancel.
        const qint64 start = m_clock->elapsedMs();
        bool returned = false;
        WhenReady time([&] {
            if (!pressed || returned || wait == ConnectWait::Answer)
                return false;
            m_timers->advance(1000);
            if (m_clock->elapsedMs() - start >= 5000) {
                bus.reset();
                player.releaseHeld();
            }
            return false;
        });
        // Only Cancel, or the player's answer, can end the wait: the reads
        // would take ten minutes on any clock.
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(10 * 60 * 1000);
        ZqDeviceLib::COs3USBInterface::setPingTimeout(10 * 60 * 1000);
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        returned = true;
        const qint64 afterCancel = m_clock->elapsedMs() - start;
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(Os3Rig::PatientReadTimeoutMs);
        ZqDeviceLib::COs3USBInterface::setPingTimeout(Os3Rig::PatientReadTimeoutMs);
        // The look the connect left behind ends with the player's answer.
        bus.reset();
        player.releaseHeld();
        QVERIFY(press.done());
        QVERIFY2(pictured, "the connecting picture is not the third-generation player's");
        QVERIFY2(pressed, "the connecting picture has no Cancel");
        QVERIFY2(afterCancel < 5000, "the connect went on waiting after Cancel");
        QVERIFY(!active()->isConnected());
        QCOMPARE(boxes(), QStringList());
        QVERIFY(givenBack());
        QVERIFY(!shown<StatusDialog>());
        if (wait == ConnectWait::Answer)
            QCOMPARE(player.requests().last().command, ConnectCommand);

        player.setRefuseConnect(false);
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QVERIFY(active()->isConnected());
        QCOMPARE(boxes(), QStringList());
    }

    // A third-generation player answers a connect the user calls off late
    // (the connect itself, or a read of its trigger or alarm table), or
    // never; Connect is pressed again at once, or after a second Cancel
    // pressed while that connect waited for the bus. Wherever the late
    // answer comes in the connect that follows (seconds after Cancel on
    // the program's clock as it asks the player's firmware, or as it opens
    // or reads either table), that connect drops it and never takes it for
    // its own answer, which would make the page call a table damaged or the
    // firmware old: it connects without a word, with the tables read as the
    // player holds them. Connect pressed meanwhile joins the connect under
    // way.
    void connectingAgainAtOnceAfterAThirdGenerationCancel_data()
    {
        QTest::addColumn<LateAnswer>("late");
        // Released so long after Cancel as the next connect waits for the
        // firmware's answer (-1: not so)...
        QTest::addColumn<int>("afterMs");
        // ... or just before the next connect's answer to this request,
        // after `skip` of them (0: not so).
        QTest::addColumn<quint16>("before");
        QTest::addColumn<int>("skip");
        QTest::addColumn<bool>("twice");
        QTest::addColumn<bool>("comes");
        const auto row = [](const char* name, LateAnswer late, int afterMs, quint16 before, int skip, bool twice,
                            bool comes) {
            QTest::newRow(name) << late << afterMs << before << skip << twice << comes;
        };
        const quint16 none = 0;
        row("the connect's answer 0.2 s after Cancel", LateAnswer::Connect, 200, none, 0, false, true);
        row("the connect's answer 1.2 s after Cancel", LateAnswer::Connect, 1200, none, 0, false, true);
        row("the connect's answer 2 s after Cancel", LateAnswer::Connect, 2000, none, 0, false, true);
        row("the connect's answer 4 s after Cancel", LateAnswer::Connect, 4000, none, 0, false, true);
        row("the connect's answer never", LateAnswer::Connect, 4000, none, 0, false, false);
        row("Cancel twice, the answer 0.2 s after the second", LateAnswer::Connect, 200, none, 0, true, true);
        // The tables are the first and second file opened; the trigger
        // table's first block is the seventh read (after two listings of
        // the directory's three entries), the alarm table's first record
        // the twenty-sixth (after its sixteen blocks and a third listing).
        row("the connect's answer as the next opens its first table", LateAnswer::Connect, -1, OpenCommand, 0, false,
            true);
        row("the connect's answer as the next reads its first table", LateAnswer::Connect, -1, ReadCommand, 6, false,
            true);
        row("the connect's answer as the next opens its second table", LateAnswer::Connect, -1, OpenCommand, 1, false,
            true);
        row("the connect's answer as the next reads its second table", LateAnswer::Connect, -1, ReadCommand, 25,
            false, true);
        row("a trigger table read's answer as the next asks the firmware", LateAnswer::TriggerTable, -1,
            FirmwareCommand, 0, false, true);
        row("the alarm table's answer as the next asks the firmware", LateAnswer::AlarmTable, -1, FirmwareCommand, 0,
            false, true);
    }
    void connectingAgainAtOnceAfterAThirdGenerationCancel()
    {
        QFETCH(LateAnswer, late);
        QFETCH(int, afterMs);
        QFETCH(quint16, before);
        QFETCH(int, skip);
        QFETCH(bool, twice);
        QFETCH(bool, comes);
        Os3PlayerEmulator& player = m_players->add(0xFD220001);
        // Every slot says which one it is, so a table read out of step shows:
        // trigger n plays a rainbow of n + 1 frames, alarm n triggers show n.
        QByteArray triggerTable = TriggerTable::emptyTable();
        QByteArray alarmTable;
        for (int n = 0; n < TriggerTable::RecordCount; ++n) {
            QByteArray rainbow(engine_state::Size, '\0');
            rainbow[0] = char(4);
            qToLittleEndian<quint32>(quint32(n + 1), rainbow.data() + 8);
            triggerTable.replace(n * engine_state::Size, engine_state::Size, rainbow);
        }
        for (int n = 0; n < AlarmsModel::SlotCount; ++n) {
            engine_alarmEx alarm;
            alarm.days = 2;
            alarm.timeHr = quint8(n % 24);
            alarm.timeMin = quint8(n % 60);
            alarm.showNum = quint16(n);
            alarmTable += alarm.toByteArray();
        }
        player.setFile(TriggerTable::FileName, triggerTable);
        player.setFile("ALARMEX.OS3", alarmTable);
        QVERIFY(discovered());
        player.clearRequests();
        // The look for players pings with the connect's command first; the
        // trigger table's second block is the eighth read.
        switch (late) {
        case LateAnswer::Connect: player.holdNext(ConnectCommand, 1); break;
        case LateAnswer::TriggerTable: player.holdNext(ReadCommand, 7); break;
        case LateAnswer::AlarmTable: player.holdNext(OpenCommand, 1); break;
        }
        bool pressed = false;
        {
            WhenReady cancel([&] {
                StatusDialog* connecting = shown<StatusDialog>();
                if (!connecting || !player.holding())
                    return false;
                if (auto* button = connecting->findChild<QPushButton*>(QStringLiteral("cancelConnectButton"))) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    pressed = true;
                }
                return true;
            });
            QTest::mouseClick(connectButton(), Qt::LeftButton);
        }
        QVERIFY(pressed);
        const int opened = late == LateAnswer::Connect ? 0 : late == LateAnswer::TriggerTable ? 1 : 2;
        QCOMPARE(player.requests(OpenCommand).size(), opened);
        QVERIFY(!active()->isConnected());
        QCOMPARE(boxes(), QStringList());
        QVERIFY(givenBack());

        if (twice) {
            // A look for players holds the bus: the next connect waits for
            // it, a second passes, and Cancel is pressed again.
            BusHolder bus;
            bool again = false;
            int turnsShown = 0;
            {
                WhenReady cancel([&] {
                    StatusDialog* connecting = shown<StatusDialog>();
                    if (!connecting || ++turnsShown < 2)
                        return false;
                    m_timers->advance(1000);
                    if (auto* button = connecting->findChild<QPushButton*>(QStringLiteral("cancelConnectButton"))) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        again = true;
                    }
                    return true;
                });
                QTest::mouseClick(connectButton(), Qt::LeftButton);
            }
            QVERIFY(again);
            QVERIFY(!active()->isConnected());
            QCOMPARE(boxes(), QStringList());
            QVERIFY(givenBack());
        }

        const qint64 cancelledAt = m_clock->elapsedMs();
        if (afterMs >= 0)
            player.holdNext(FirmwareCommand);
        else if (before != 0)
            player.releaseHeldBefore(before, skip);
        bool joined = false;
        bool released = afterMs < 0;
        {
            WhenReady again([&] {
                if (!shown<StatusDialog>())
                    return false;
                if (!joined)
                    joined = !connectButton()->isEnabled() && !page().connectToActiveController();
                // Time passes, a tenth of a second at a turn, up to the
                // moment; the late answer then comes, just before the one
                // the connect waits for.
                if (!released) {
                    const qint64 due = cancelledAt + afterMs;
                    if (m_clock->elapsedMs() < due) {
                        m_timers->advance(qMin<qint64>(100, due - m_clock->elapsedMs()));
                    } else if (player.holding(FirmwareCommand)) {
                        if (comes)
                            player.releaseHeld();
                        player.releaseHeld(FirmwareCommand);
                        released = true;
                    }
                }
                return false;
            });
            QTest::mouseClick(connectButton(), Qt::LeftButton);
        }
        QVERIFY(joined);
        QVERIFY(released);
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        QVERIFY(active()->isConnected());
        QCOMPARE(status()->text(), QStringLiteral("Connected"));
        QVERIFY(statusColour() != QColor(Qt::red));
        QCOMPARE(player.holding(), !comes);
        // The tables read are the player's.
        QCOMPARE(triggers()->controllerItems().size(), TriggerTable::RecordCount);
        QByteArray triggersRead = TriggerTable::emptyTable();
        for (int n = 0; n < TriggerTable::RecordCount; ++n) {
            engine_state record;
            triggers()->controllerItemFromTrigger(n)->fillEngineState(record);
            QVERIFY(TriggerTable::setRecord(triggersRead, n, record));
        }
        QCOMPARE(triggersRead, triggerTable);
        QCOMPARE(alarms()->controllerItems().size(), AlarmsModel::SlotCount);
        QByteArray alarmsRead;
        for (int n = 0; n < AlarmsModel::SlotCount; ++n) {
            engine_alarmEx record;
            alarms()->controllerItemFromNum(n)->fillEngineAlarm(record);
            alarmsRead += record.toByteArray();
        }
        QCOMPARE(alarmsRead, alarmTable);
    }

    void connectingWithoutAPlayerSaysWhatToDo_data()
    {
        QTest::addColumn<int>("entry");
        QTest::newRow("third generation") << 0;
        QTest::newRow("USB show player") << 1;
    }
    void connectingWithoutAPlayerSaysWhatToDo()
    {
        QFETCH(int, entry);
        page();
        menu()->setCurrentIndex(entry);
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        QCOMPARE(boxes(), QStringList{Failed + QStringLiteral("No player was found. Plug one in and press Refresh.")});
        QVERIFY(connectButton()->isEnabled());
    }
};

LP_TEST_MAIN(TestPlayerFailures)
#include "tst_playerfailures.moc"
