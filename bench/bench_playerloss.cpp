// How long the window's thread goes without serving its events (the longest
// stall) while the configuration page meets a player lost, and while it
// switches the Alarms and Triggers tabs of a connected third-generation
// player with full tables on both sides. The players are the emulators of
// the tests: a third-generation player on the simulated USB bus that falls
// silent or is unplugged during a settings read, and a USB show player
// behind a pseudo-terminal that falls silent or is unplugged while live
// frames stream to it. Target: under 100 ms in each.
//
// A heartbeat timer of the window's thread notes when it last ran; a watcher
// thread keeps the longest gap seen. The time reported for each iteration is
// that gap; the counter longest_ms is the longest of all iterations.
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

#include "support/benchapplication.h"
#include "support/brxplayeremulator.h"
#include "support/fakeserialportlister.h"
#include "support/os3players.h"
#include "support/placeholdercontrollers.h"
#include "support/scriptedprompts.h"
#include "support/simusbbus.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
        m_watcher = std::thread([this] {
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                const qint64 gap = nowUs() - m_beat;
                if (gap > m_longest)
                    m_longest = gap;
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

// Serves events until done() holds or limitMs pass.
bool serveUntil(const std::function<bool()>& done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
        PlaceholderControllers::reset();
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
    Bench()
    {
        ports.install();
        // Quick silences: a read gives up after one second, as a byte wait does.
        FakeSerialPortLister::setByteWaitMs(1000);
        PlaceholderControllers::create();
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
        const double stall = watch.stop();
        state.SetIterationTime(stall);
        longest = std::max(longest, stall);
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
        const double stall = watch.stop();
        state.SetIterationTime(stall);
        longest = std::max(longest, stall);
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
        const double stall = watch.stop();
        state.SetIterationTime(stall);
        longest = std::max(longest, stall);
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_AlarmsAndTriggersTabsStall)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
