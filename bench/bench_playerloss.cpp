// How long the window's thread goes without serving its events (the longest
// stall) while a player is lost, connected, cancelled, refreshed, and while
// the Alarms and Triggers tabs of a connected player are switched. Target:
// under 100 ms in each.
//
// Two settings. The configuration page alone, with scripted answers to its
// boxes (BM_ThirdGenerationLossStall, BM_UsbShowPlayerLossStall,
// BM_AlarmsAndTriggersTabsStall). And the program's main window as the user
// meets it (BM_Window*): the real message boxes (each closed a moment after
// it shows, as a user reads it), the real connecting pictures, full trigger
// and alarm tables on both sides, a show with its project on the
// third-generation player, the program's own waits on a silent player, and
// USB devices that take half a second to close, as the player's driver may.
// The players are the emulators of the tests: a third-generation player on
// the simulated USB bus, a USB show player behind a pseudo-terminal, told to
// fall silent or be unplugged at a chosen point.
//
// A heartbeat timer of the window's thread notes when it last ran; a watcher
// thread keeps the longest gap seen. The time reported for each iteration is
// that gap; the counter longest_ms is the longest of all iterations.
// LP_BENCH_PLATFORM=xcb (with DISPLAY set) measures on a real display
// server; LP_STALL_STACKS=ms writes the stack of the window's thread to the
// error output during every stall longer than that, to find where it goes.
#include "config/configurationwidget.h"
#include "controllers/alarmitem.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/enginealarm.h"
#include "devicelib/devicelib2.h"
#include "devicelib/os3usbraw.h"
#include "devicelib/cbrxusbinterface.h"
#include "controllers/enginestate.h"
#include "controllers/showhdr.h"
#include "controllers/statusdialog.h"
#include "map/configlayer.h"
#include "map/mapwidget.h"
#include "shell/quillon.h"
#include "support/os3commands.h"

#include "support/benchapplication.h"
#include "support/brxplayeremulator.h"
#include "support/fakeserialportlister.h"
#include "support/os3players.h"
#include "support/placeholdercontrollers.h"
#include "support/scriptedprompts.h"
#include "support/simusbbus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QHash>
#include <QMessageBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#ifdef __linux__
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#ifdef __linux__
// The stack of the window's thread, written from the signal that samples it.
void writeStack(int)
{
    void* frames[96];
    const int count = backtrace(frames, 96);
    static const char line[] = "--- stack of the stalled window thread ---\n";
    if (write(2, line, sizeof line - 1) < 0)
        return;
    backtrace_symbols_fd(frames, count, 2);
}

// LP_STALL_STACKS, in ms; 0 when unset.
int stackThresholdMs()
{
    static const int ms = [] {
        const int value = qEnvironmentVariableIntValue("LP_STALL_STACKS");
        if (value > 0) {
            // The first backtrace loads what it needs: not inside the handler.
            void* warm[4];
            backtrace(warm, 4);
            signal(SIGUSR2, writeStack);
        }
        return value;
    }();
    return ms;
}
#endif

// One iteration's stall: its time, and the longest so far (seconds).
void recordStall(benchmark::State& state, double& longest, double stall)
{
    state.SetIterationTime(stall);
    longest = std::max(longest, stall);
}

// The longest time the window's thread spent away from its event loop
// while it lives.
class StallWatch
{
public:
    StallWatch()
    {
        m_beat = nowUs();
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { m_beat = nowUs(); });
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        m_heartbeat.start(1);
#ifdef __linux__
        const int sampleMs = stackThresholdMs();
        const pthread_t window = pthread_self();
        m_watcher = std::thread([this, sampleMs, window] {
            qint64 sampled = 0;
#else
        m_watcher = std::thread([this] {
#endif
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                const qint64 gap = nowUs() - m_beat;
                if (gap > m_longest)
                    m_longest = gap;
#ifdef __linux__
                if (sampleMs > 0 && gap > sampleMs * 1000 && nowUs() - sampled > sampleMs * 500) {
                    sampled = nowUs();
                    std::fprintf(stderr, "--- stalled %lld ms\n", static_cast<long long>(gap / 1000));
                    pthread_kill(window, SIGUSR2);
                }
#endif
            }
        });
    }
    ~StallWatch() { stop(); }
    // The longest stall, in seconds.
    double stop()
    {
        if (!m_stop.exchange(true))
            m_watcher.join();
        m_heartbeat.stop();
        return double(m_longest.load()) * 1e-6;
    }

private:
    QTimer m_heartbeat;
    std::thread m_watcher;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_beat{0};
    std::atomic<qint64> m_longest{0};
};

// Serves events until done() holds or limitMs pass; looks at done() at
// least every 5 ms, without spinning meanwhile.
bool serveUntil(const std::function<bool()>& done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void serveFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The configuration page with both kinds of player on the desk.
struct Desk
{
    SimUsbBus& bus;
    FakeSerialPortLister& ports;
    std::unique_ptr<ScriptedPrompts> prompts = std::make_unique<ScriptedPrompts>();
    std::unique_ptr<Os3Players> players = std::make_unique<Os3Players>(bus);
    std::unique_ptr<BrxPlayerEmulator> brx;
    std::unique_ptr<ConfigurationWidget> page;

    Desk(SimUsbBus& usb, FakeSerialPortLister& serial, bool usbShowPlayer) : bus(usb), ports(serial)
    {
        // Quick silences: a read gives up after one second, as a byte wait does.
        FakeSerialPortLister::setByteWaitMs(1000);
        // The controllers as the main window starts them, afresh.
        ControllerModel::cleanup();
        PlaceholderControllers::create();
        players->add(0xFD220001);
        const int listed = ports.listings();
        page = std::make_unique<ConfigurationWidget>();
        page->resize(1200, 800);
        page->show();
        if (usbShowPlayer) {
            // Plugged in once the page's own discovery pass has looked at the
            // ports: the pass below is the only one to probe it, and has let
            // it go before the page lists it.
            serveUntil([&] { return ports.listings() > listed; }, 20000);
            brx = std::make_unique<BrxPlayerEmulator>();
            brx->setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("9A0B0C0E")));
            brx->setActiveEffect(QStringLiteral("fixed_black"));
            ports.addPlayer(brx->portName());
            ZqDeviceLib::DeviceLib2::instance()->discoverDorvDevices();
        }
    }
    ~Desk()
    {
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
        page.reset();
        ControllerModel::cleanup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        players.reset();
        // The library lets a silent USB show player's link go once its wait ran out.
        serveFor(brx ? 1500 : 0);
        ports.clear();
        brx.reset();
    }

    template <class T>
    T* child(const char* name)
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    Controller* active() { return ControllerModel::Instance()->activeController(); }

    // The player of that kind ("Ostrel 3", "Brisel") found by discovery and connected.
    bool connect(const QString& kind)
    {
        auto* menu = child<QComboBox>("controllerMenu");
        const QString labelled = kind + QStringLiteral(" (SN: ");
        // The third-generation player, always plugged in, is made current
        // when it is found: chosen after that.
        const QString third = QStringLiteral("Ostrel 3 (SN: ");
        if (!serveUntil([&] { return menu->findText(labelled, Qt::MatchStartsWith) >= 0
                                     && menu->findText(third, Qt::MatchStartsWith) >= 0; },
                        20000))
            return false;
        menu->setCurrentIndex(menu->findText(labelled, Qt::MatchStartsWith));
        child<QPushButton>("connectButton")->click();
        return active() && active()->isConnected();
    }
};

struct Bench
{
    SimUsbBus bus;
    FakeSerialPortLister ports;
    // The program's own wait for a third-generation player's answer.
    const int os3ReadTimeoutMs = ZqDeviceLib::Os3USBRaw::standardReadTimeout();
    const int os3PingTimeoutMs = ZqDeviceLib::COs3USBInterface::pingTimeout();
    Bench()
    {
        ports.install();
    }
};

Bench& bench()
{
    static Bench* instance = [] {
        ensureBenchApplication("bench_playerloss");
        return new Bench;
    }();
    return *instance;
}

// A third-generation player lost during a settings read: it falls silent
// (arg 0; noticed after one read time-out) or is unplugged (arg 1).
void BM_ThirdGenerationLossStall(benchmark::State& state)
{
    Bench& b = bench();
    const bool unplug = state.range(0) != 0;
    double longest = 0;
    for (auto _ : state) {
        Desk desk(b.bus, b.ports, false);
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(1000);
        if (!desk.connect(QStringLiteral("Ostrel 3"))) {
            state.SkipWithError("the player did not connect");
            break;
        }
        desk.page->findChild<QTabWidget*>()->setCurrentIndex(3);
        serveFor(50);
        if (unplug)
            desk.players->at(0).unplug();
        else
            desk.players->at(0).setSilent(true);
        StallWatch watch;
        desk.child<QPushButton>("readSettingsButton")->click();
        serveFor(100);
        recordStall(state, longest, watch.stop());
        if (desk.active()->isConnected()) {
            state.SkipWithError("the player was not lost");
            break;
        }
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_ThirdGenerationLossStall)->ArgName("unplugged")->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A USB show player lost while live frames stream to it at 40 a second: it
// falls silent (arg 0) or is unplugged (arg 1).
void BM_UsbShowPlayerLossStall(benchmark::State& state)
{
    Bench& b = bench();
    const bool unplug = state.range(0) != 0;
    double longest = 0;
    for (auto _ : state) {
        Desk desk(b.bus, b.ports, true);
        if (!desk.connect(QStringLiteral("Brisel"))) {
            state.SkipWithError("the player did not connect");
            break;
        }
        Controller* player = desk.active();
        ControllerModel::Instance()->toggleLivePlay();
        QTimer frames;
        QObject::connect(&frames, &QTimer::timeout, [player] { player->writeLivePlayFrame(); });
        frames.start(25);
        if (!serveUntil([&] { return desk.brx->frameCount() > 0; }, 20000)) {
            state.SkipWithError("no live frame reached the player");
            break;
        }
        StallWatch watch;
        if (unplug)
            desk.brx->addFault(BrxPlayerEmulator::FaultSpec(BrxPlayerEmulator::Fault::Close, 1, "passthrough"));
        else
            desk.brx->hangAt(0, BrxPlayerEmulator::Hang::Silent);
        const bool lost = serveUntil([&] { return !ControllerModel::Instance()->isLivePlayEnabled(); }, 20000);
        serveFor(100);
        frames.stop();
        recordStall(state, longest, watch.stop());
        if (!lost) {
            state.SkipWithError("the player was not lost");
            break;
        }
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_UsbShowPlayerLossStall)->ArgName("unplugged")->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The Alarms and Triggers tabs of a connected third-generation player
// switched back and forth, every slot of both tables in use on both sides
// (the player's differ from the project's), each tab painted once shown.
void BM_AlarmsAndTriggersTabsStall(benchmark::State& state)
{
    Bench& b = bench();
    Desk desk(b.bus, b.ports, false);
    ConfigurationListModel* triggers = ConfigurationListModel::Instance();
    AlarmsModel* alarms = AlarmsModel::Instance();
    for (int n = 0; n < ConfigurationListModel::SlotCount; ++n) {
        ConfigItem* old = triggers->itemFromTrigger(n);
        triggers->removeItem(old);
        delete old;
        triggers->addItem(new ConfigItem(triggers, n, AbstractConfigAction::Rainbow));
    }
    for (int n = 0; n < AlarmsModel::SlotCount; ++n) {
        AlarmItem* old = alarms->itemFromNum(n);
        alarms->removeItem(old);
        delete old;
        engine_alarmEx record;
        record.days = 2;
        record.timeHr = quint8(n % 24);
        auto* alarm = new AlarmItem(alarms, record);
        alarm->setNum(n);
        alarms->addItem(alarm);
    }
    if (!desk.connect(QStringLiteral("Ostrel 3"))) {
        state.SkipWithError("the player did not connect");
        return;
    }
    auto* tabs = desk.page->findChild<QTabWidget*>();
    int triggersTab = -1;
    int alarmsTab = -1;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == QLatin1String("Triggers"))
            triggersTab = i;
        else if (tabs->tabText(i) == QLatin1String("Alarms"))
            alarmsTab = i;
    }
    if (triggersTab < 0 || alarmsTab < 0) {
        state.SkipWithError("no Triggers or Alarms tab");
        return;
    }
    bool alarmsShown = false;
    double longest = 0;
    for (auto _ : state) {
        alarmsShown = !alarmsShown;
        StallWatch watch;
        tabs->setCurrentIndex(alarmsShown ? alarmsTab : triggersTab);
        desk.page->repaint();
        serveFor(20);
        recordStall(state, longest, watch.stop());
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_AlarmsAndTriggersTabsStall)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// --- The whole main window, as the user meets it ---------------------------

// Closes every message box a moment after it shows, as a user who reads it
// and presses OK; counts them.
class BoxCloser : public QObject
{
public:
    static constexpr int ReadingMs = 150;
    BoxCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(10);
    }
    int shown() const { return m_shown; }
    QString last() const { return m_last; }

private:
    void look()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            if (!m_since.contains(box)) {
                m_since.insert(box, nowUs());
                ++m_shown;
                m_last = box->text();
                QObject::connect(box, &QObject::destroyed, this, [this, box] { m_since.remove(box); });
            } else if (nowUs() - m_since.value(box) >= ReadingMs * 1000) {
                m_since.remove(box);
                box->done(QMessageBox::Ok);
            }
        }
    }
    QTimer m_timer;
    QHash<QMessageBox*, qint64> m_since;
    int m_shown = 0;
    QString m_last;
};

// Every slot of both tables in use in the project.
void fillProjectTables()
{
    ConfigurationListModel* triggers = ConfigurationListModel::Instance();
    AlarmsModel* alarms = AlarmsModel::Instance();
    for (int n = 0; n < ConfigurationListModel::SlotCount; ++n) {
        ConfigItem* old = triggers->itemFromTrigger(n);
        triggers->removeItem(old);
        delete old;
        triggers->addItem(new ConfigItem(triggers, n, AbstractConfigAction::Rainbow));
    }
    for (int n = 0; n < AlarmsModel::SlotCount; ++n) {
        AlarmItem* old = alarms->itemFromNum(n);
        alarms->removeItem(old);
        delete old;
        engine_alarmEx record;
        record.days = 2;
        record.timeHr = quint8(n % 24);
        auto* alarm = new AlarmItem(alarms, record);
        alarm->setNum(n);
        alarms->addItem(alarm);
    }
}

// A third-generation player holding a show with its project and full
// tables that differ from the project's.
Os3PlayerEmulator& plugInThirdGeneration(Os3Players& players)
{
    Os3PlayerEmulator& player = players.add(0xFD220001);
    // 2,000 frames of both outputs, then the project.
    const show_hdr header = show_hdr::make(2000, 512, 512, 0, 1000, QStringLiteral("Sunset"));
    player.setFile("SUNSET.SHO", header.toBytes() + QByteArray(2000 * 1024, 's') + QByteArray(50000, 'p'));
    QByteArray triggers;
    for (int n = 0; n < ConfigurationListModel::SlotCount; ++n) {
        engine_state record;
        ConfigItem(nullptr, n, AbstractConfigAction::Fixed).fillEngineState(record);
        triggers += record.toByteArray();
    }
    player.setFile(TriggerTable::FileName, triggers);
    QByteArray alarms;
    for (int n = 0; n < AlarmsModel::SlotCount; ++n) {
        engine_alarmEx record;
        record.days = 4;
        record.timeHr = quint8((n + 5) % 24);
        alarms += record.toByteArray();
    }
    player.setFile("ALARMEX.OS3", alarms);
    return player;
}

const QString ThirdGeneration = QStringLiteral("Ostrel 3");
const QString UsbShowPlayer = QStringLiteral("Brisel");

// How long the player's driver may take to close its USB device.
constexpr int DeviceCloseMs = 500;

// The main window on its Configuration page with the players on the desk,
// the program's own waits on a silent player, and real message boxes.
struct WindowDesk
{
    SimUsbBus& bus;
    FakeSerialPortLister& ports;
    std::unique_ptr<Os3Players> players = std::make_unique<Os3Players>(bus);
    std::unique_ptr<BrxPlayerEmulator> brx;
    std::unique_ptr<BoxCloser> boxes = std::make_unique<BoxCloser>();
    std::unique_ptr<Quillon> window;

    WindowDesk(SimUsbBus& usb, FakeSerialPortLister& serial, bool usbShowPlayer) : bus(usb), ports(serial)
    {
        ZqDeviceLib::Os3USBRaw::setStandardReadTimeout(bench().os3ReadTimeoutMs);
        ZqDeviceLib::COs3USBInterface::setPingTimeout(bench().os3PingTimeoutMs);
        QSettings().remove(ZqDeviceLib::CBrxUSBInterface::byteWaitSettingKey());
        bus.setCloseTimeMs(DeviceCloseMs);
        plugInThirdGeneration(*players);
        if (usbShowPlayer)
            plugInUsbShowPlayer();
        // The window makes the controllers it starts with.
        ControllerModel::cleanup();
        window = std::make_unique<Quillon>(nullptr, Qt::WindowFlags());
        window->resize(1400, 900);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning() << "the main window was not shown";
        window->activateConfigLayer();
        fillProjectTables();
    }
    ~WindowDesk()
    {
        for (Controller* controller : ControllerModel::Instance()->listControllers()) {
            if (controller->connectable() && controller->isConnected())
                controller->closeConnection();
        }
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        players.reset();
        // The library lets a lost USB show player's link go once its wait ran out.
        serveFor(brx ? 1500 : 0);
        ports.clear();
        brx.reset();
        boxes.reset();
        bus.setCloseTimeMs(0);
    }

    void plugInUsbShowPlayer()
    {
        brx = std::make_unique<BrxPlayerEmulator>();
        brx->setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("9A0B0C0E")));
        brx->setActiveEffect(QStringLiteral("fixed_black"));
        ports.addPlayer(brx->portName());
    }

    ConfigurationWidget* page() const { return window->mapWidget()->configLayer()->widget(); }
    template <class T>
    T* child(const char* name)
    {
        return page()->findChild<T*>(QString::fromLatin1(name));
    }
    Controller* active() { return ControllerModel::Instance()->activeController(); }
    QTabWidget* tabs() { return child<QTabWidget>("configurationTabs"); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    bool listed(const QString& kind)
    {
        return child<QComboBox>("controllerMenu")->findText(kind + QStringLiteral(" (SN: "), Qt::MatchStartsWith) >= 0;
    }

    // The player of that kind found by discovery, chosen in the menu, with
    // Connect at hand.
    bool choose(const QString& kind)
    {
        auto* menu = child<QComboBox>("controllerMenu");
        if (!serveUntil([&] { return listed(kind) && listed(ThirdGeneration); }, 30000))
            return false;
        menu->setCurrentIndex(menu->findText(kind + QStringLiteral(" (SN: "), Qt::MatchStartsWith));
        return serveUntil([&] { return button("connectButton")->isEnabled(); }, 30000);
    }
    bool connect(const QString& kind)
    {
        if (!choose(kind))
            return false;
        QTest::mouseClick(button("connectButton"), Qt::LeftButton);
        return active() && active()->isConnected();
    }
    // Until the box count passes before and no box is up any more.
    bool boxShownAndClosed(int before, int limitMs = 30000)
    {
        return serveUntil([&] { return boxes->shown() > before && !QApplication::activeModalWidget(); }, limitMs);
    }
    int tabNamed(const QString& text)
    {
        for (int i = 0; i < tabs()->count(); ++i) {
            if (tabs()->tabText(i) == text)
                return i;
        }
        return -1;
    }
    // The player falls silent (false) or is unplugged (true).
    void lose(bool usb, bool unplug)
    {
        if (usb) {
            if (unplug)
                brx->addFault(BrxPlayerEmulator::FaultSpec(BrxPlayerEmulator::Fault::Close, 1, "passthrough"));
            else
                brx->hangAt(0, BrxPlayerEmulator::Hang::Silent);
        } else if (unplug) {
            players->at(0).unplug();
        } else {
            players->at(0).setSilent(true);
        }
    }
};

// Live frames at 40 a second to the active controller while it lives.
class LiveFrames
{
public:
    explicit LiveFrames(Controller* player)
    {
        ControllerModel::Instance()->toggleLivePlay();
        QObject::connect(&m_timer, &QTimer::timeout, [player] { player->writeLivePlayFrame(); });
        m_timer.start(25);
    }

private:
    QTimer m_timer;
};

// A player lost while live frames stream to it, told in a box: arg usb 0
// the third-generation player, 1 the USB show player; unplugged 0 it falls
// silent, 1 it is unplugged. From the loss until the box was read and
// closed and the window served a moment more.
void BM_WindowLossStall(benchmark::State& state)
{
    Bench& b = bench();
    const bool usb = state.range(0) != 0;
    const bool unplug = state.range(1) != 0;
    double longest = 0;
    for (auto _ : state) {
        WindowDesk desk(b.bus, b.ports, usb);
        if (!desk.connect(usb ? UsbShowPlayer : ThirdGeneration)) {
            state.SkipWithError("the player did not connect");
            break;
        }
        Controller* player = desk.active();
        LiveFrames frames(player);
        serveFor(300);
        const int before = desk.boxes->shown();
        StallWatch watch;
        desk.lose(usb, unplug);
        const bool told = desk.boxShownAndClosed(before);
        serveFor(200);
        recordStall(state, longest, watch.stop());
        if (!told || player->isConnected()) {
            state.SkipWithError("the player was not lost");
            break;
        }
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_WindowLossStall)
    ->ArgNames({"usb", "unplugged"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A third-generation player lost during a settings read in the window: it
// falls silent (arg 0) or is unplugged (arg 1). From the click on Read until
// the box was read and closed.
void BM_WindowSettingsReadLossStall(benchmark::State& state)
{
    Bench& b = bench();
    const bool unplug = state.range(0) != 0;
    double longest = 0;
    for (auto _ : state) {
        WindowDesk desk(b.bus, b.ports, false);
        if (!desk.connect(ThirdGeneration)) {
            state.SkipWithError("the player did not connect");
            break;
        }
        desk.tabs()->setCurrentIndex(desk.tabNamed(QStringLiteral("Controller Settings")));
        serveFor(50);
        desk.lose(false, unplug);
        const int before = desk.boxes->shown();
        StallWatch watch;
        QTest::mouseClick(desk.button("readSettingsButton"), Qt::LeftButton);
        const bool told = desk.boxShownAndClosed(before);
        serveFor(200);
        recordStall(state, longest, watch.stop());
        if (!told || desk.active()->isConnected()) {
            state.SkipWithError("the player was not lost");
            break;
        }
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_WindowSettingsReadLossStall)
    ->ArgName("unplugged")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A third-generation connect that fails with a show on the player: the
// player falls silent when the connect opens the show to read its header.
// From the click on Connect until the failure box was read and closed.
void BM_WindowFailedConnectStall(benchmark::State& state)
{
    Bench& b = bench();
    double longest = 0;
    for (auto _ : state) {
        WindowDesk desk(b.bus, b.ports, false);
        if (!desk.choose(ThirdGeneration)) {
            state.SkipWithError("the player was not found");
            break;
        }
        desk.players->at(0).addFault(OpenCommand, Os3PlayerEmulator::Target::Reply, Os3PlayerEmulator::Fault::Silence);
        const int before = desk.boxes->shown();
        StallWatch watch;
        QTest::mouseClick(desk.button("connectButton"), Qt::LeftButton);
        const bool told = desk.boxShownAndClosed(before);
        serveFor(200);
        recordStall(state, longest, watch.stop());
        if (!told || desk.active()->isConnected()) {
            state.SkipWithError("the connect did not fail");
            break;
        }
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_WindowFailedConnectStall)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A connect that succeeds, from the click on Connect until the page shows
// the connected player: the third-generation player (arg usb 0) reads its
// show's entry and both tables, the USB show player (1) its effect.
void BM_WindowConnectStall(benchmark::State& state)
{
    Bench& b = bench();
    const bool usb = state.range(0) != 0;
    double longest = 0;
    for (auto _ : state) {
        WindowDesk desk(b.bus, b.ports, usb);
        if (!desk.choose(usb ? UsbShowPlayer : ThirdGeneration)) {
            state.SkipWithError("the player was not found");
            break;
        }
        StallWatch watch;
        QTest::mouseClick(desk.button("connectButton"), Qt::LeftButton);
        const bool connected = desk.active() && desk.active()->isConnected();
        serveFor(300);
        recordStall(state, longest, watch.stop());
        if (!connected) {
            state.SkipWithError("the player did not connect");
            break;
        }
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_WindowConnectStall)->ArgName("usb")->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Cancel pressed on the third-generation player's connecting picture while
// the connect waits: step 0 for the bus (a look for players holds it), 1
// for the player's answer to the look, 2 for its answer to the connect.
// The stall from the click on Connect until the page was given back; the
// counter cancel_ms is the longest time from Cancel to the connect's end.
void BM_WindowCancelledConnectStall(benchmark::State& state)
{
    Bench& b = bench();
    const int step = int(state.range(0));
    double longest = 0;
    double cancelLongest = 0;
    for (auto _ : state) {
        WindowDesk desk(b.bus, b.ports, false);
        if (!desk.choose(ThirdGeneration)) {
            state.SkipWithError("the player was not found");
            break;
        }
        Os3PlayerEmulator& player = desk.players->at(0);
        std::thread holder;
        std::atomic<bool> release{false};
        std::atomic<bool> held{false};
        if (step == 0) {
            holder = std::thread([&] {
                ZqDeviceLib::Os3BusTurn turn;
                held = true;
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            while (!held)
                std::this_thread::yield();
        } else if (step == 1) {
            // The look for players pings with the connect's command.
            player.holdNext(ConnectCommand);
        } else {
            // The connect itself carries four bytes.
            player.setRefuseConnect(true);
        }
        player.clearRequests();
        qint64 cancelledAt = 0;
        qint64 endedAt = 0;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            const QList<Os3PlayerEmulator::Request> asked = player.requests(ConnectCommand);
            const bool waiting = step == 0   ? true
                                 : step == 1 ? !asked.isEmpty()
                                             : std::any_of(asked.cbegin(), asked.cend(),
                                                           [](const auto& r) { return r.payload.size() == 4; });
            StatusDialog* connecting = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<StatusDialog*>(widget); dialog && dialog->isVisible())
                    connecting = dialog;
            }
            if (!waiting || !connecting || cancelledAt)
                return;
            if (auto* cancel = connecting->findChild<QPushButton*>(QStringLiteral("cancelConnectButton"))) {
                // A moment into the wait, as a user takes to press it.
                QTimer::singleShot(200, cancel, [&, cancel] {
                    cancelledAt = nowUs();
                    QTest::mouseClick(cancel, Qt::LeftButton);
                });
                cancelledAt = -1;
            }
        });
        press.start(5);
        StallWatch watch;
        QTest::mouseClick(desk.button("connectButton"), Qt::LeftButton);
        endedAt = nowUs();
        serveFor(100);
        const double stall = watch.stop();
        release = true;
        if (holder.joinable())
            holder.join();
        if (step == 2)
            player.setRefuseConnect(false);
        player.releaseHeld();
        recordStall(state, longest, stall);
        if (cancelledAt <= 0 || desk.active()->isConnected()) {
            state.SkipWithError("the connect was not cancelled");
            break;
        }
        cancelLongest = std::max(cancelLongest, double(endedAt - cancelledAt) / 1000.0);
    }
    state.counters["longest_ms"] = longest * 1000;
    state.counters["cancel_ms"] = cancelLongest;
}
BENCHMARK(BM_WindowCancelledConnectStall)
    ->ArgName("step")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The tabs of a connected player switched in the window, each painted once
// shown: the Alarms and Triggers tabs of the third-generation player (arg
// 0), every tab of the USB show player (arg 1), whose page has neither.
void BM_WindowTabsStall(benchmark::State& state)
{
    Bench& b = bench();
    const bool usb = state.range(0) != 0;
    WindowDesk desk(b.bus, b.ports, usb);
    if (!desk.connect(usb ? UsbShowPlayer : ThirdGeneration)) {
        state.SkipWithError("the player did not connect");
        return;
    }
    QList<int> shown;
    if (usb) {
        for (int i = 0; i < desk.tabs()->count(); ++i)
            shown << i;
    } else {
        shown << desk.tabNamed(QStringLiteral("Alarms")) << desk.tabNamed(QStringLiteral("Triggers"));
    }
    if (shown.size() < 2 || shown.contains(-1)) {
        state.SkipWithError("the tabs are not there");
        return;
    }
    int next = 0;
    double longest = 0;
    for (auto _ : state) {
        StallWatch watch;
        desk.tabs()->setCurrentIndex(shown.at(next++ % shown.size()));
        desk.window->repaint();
        serveFor(20);
        recordStall(state, longest, watch.stop());
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_WindowTabsStall)->ArgName("usb")->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Refresh pressed after a player was unplugged (arg 0 the third-generation
// player, 1 the USB show player), the loss read, the player plugged in
// again: from the click until the player is listed again.
void BM_WindowRefreshAfterLossStall(benchmark::State& state)
{
    Bench& b = bench();
    const bool usb = state.range(0) != 0;
    const QString kind = usb ? UsbShowPlayer : ThirdGeneration;
    double longest = 0;
    for (auto _ : state) {
        WindowDesk desk(b.bus, b.ports, usb);
        if (!desk.connect(kind)) {
            state.SkipWithError("the player did not connect");
            break;
        }
        const int before = desk.boxes->shown();
        {
            LiveFrames frames(desk.active());
            desk.lose(usb, true);
            if (!desk.boxShownAndClosed(before)) {
                state.SkipWithError("the player was not lost");
                break;
            }
        }
        if (!serveUntil([&] { return desk.button("refreshButton")->isEnabled(); }, 30000)) {
            state.SkipWithError("Refresh did not come back");
            break;
        }
        if (usb) {
            b.ports.clear();
            desk.plugInUsbShowPlayer();
        } else {
            plugInThirdGeneration(*desk.players);
        }
        StallWatch watch;
        QTest::mouseClick(desk.button("refreshButton"), Qt::LeftButton);
        const bool found = serveUntil([&] { return desk.listed(kind) && desk.listed(ThirdGeneration); }, 30000);
        serveFor(200);
        recordStall(state, longest, watch.stop());
        if (!found) {
            state.SkipWithError("the player was not found again");
            break;
        }
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_WindowRefreshAfterLossStall)
    ->ArgName("usb")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
