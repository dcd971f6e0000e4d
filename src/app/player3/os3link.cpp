#include "os3link.h"

#include "zqcommon/clock.h"
#include "zqcommon/timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using ZqDeviceLib::COs3USBInterface;
using ZqDeviceLib::Os3USBRaw;

// What the asking thread waits for.
struct Os3LinkCall
{
    std::atomic<bool> done{false};
    int result = 0;
    // The asking thread's, woken when the job is done.
    QAbstractEventDispatcher* asking = nullptr;
};

// What both threads reach.
struct Os3Link::Shared
{
    std::atomic<bool> lost{false};
    // The link's thread only.
    std::unique_ptr<ZqDeviceLib::Os3BusTurn> turn;

    std::mutex liveMutex;
    QByteArray live0;
    QByteArray live1;
    bool livePending = false;
    // A drain of the live frames is queued or running on the link's thread.
    bool liveDraining = false;
    // When the frame being sent went out; -1 between frames.
    std::atomic<qint64> liveSince{-1};
};

// Lives on the link's thread: jobs are queued to it.
class Os3Link::Worker : public QObject
{
public:
    using QObject::QObject;
};

namespace {
// What links let go still do on threads of their own besides closing their
// devices (which the driver counts): link threads still ending (their
// QThread objects are deleted on the thread that made them once they have
// finished).
struct Retired
{
    std::mutex mutex;
    std::condition_variable closed;
    int ending = 0;
    struct Ending
    {
        QThread* thread;
        QObject* worker;
        // Its last job is done: the thread is ending.
        std::shared_ptr<std::atomic<bool>> done;
    };
    QList<Ending> ended;
};

Retired& retired()
{
    static Retired instance;
    return instance;
}

// The player's farewell on the link's thread, cut once its time is up.
void sayFarewell(COs3USBInterface& device, const Os3Link::Farewell& farewell)
{
    std::mutex mutex;
    std::condition_variable said;
    bool done = false;
    device.clearInterrupt();
    std::thread watch([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!said.wait_for(lock, std::chrono::milliseconds(farewell.waitMs), [&] { return done; }))
            device.interrupt();
    });
    farewell.exchange(device);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    said.notify_all();
    watch.join();
}

// Deletes the link threads whose last job is done, with their workers. Only
// on the thread that made them: the objects belong to it.
void reapEnded()
{
    QList<Retired::Ending> reaped;
    {
        Retired& all = retired();
        std::lock_guard<std::mutex> lock(all.mutex);
        for (int i = int(all.ended.size()) - 1; i >= 0; --i) {
            const Retired::Ending& ending = all.ended.at(i);
            if (ending.done->load() && ending.thread->thread() == QThread::currentThread())
                reaped.append(all.ended.takeAt(i));
        }
    }
    for (const Retired::Ending& ending : std::as_const(reaped)) {
        // It has done its last job and is quitting: this returns at once.
        ending.thread->wait();
        delete ending.worker;
        delete ending.thread;
    }
}

qint64 linkClockMs()
{
    return ZqCommonUtils::Clock::instance()->elapsedMs();
}

// How an exchange that failed left the link: a read that ran into its
// time-out is a player gone silent, a read the chip refused one gone away.
Os3Link::Loss lossOf(int result, Os3USBRaw::ReadEnd end)
{
    if (result == COs3USBInterface::Success || result == COs3USBInterface::NotConnected)
        return Os3Link::Loss::None;
    if (end == Os3USBRaw::ReadEnd::TimedOut)
        return Os3Link::Loss::Silent;
    if (end == Os3USBRaw::ReadEnd::Failed)
        return Os3Link::Loss::Gone;
    return Os3Link::Loss::None;
}
} // namespace

Os3Link::Os3Link(QObject* parent)
    : QObject(parent),
      m_thread(new QThread),
      m_worker(new Worker),
      m_shared(std::make_shared<Shared>()),
      m_grace(ZqCommonUtils::Timer::create(this))
{
    m_thread->setObjectName(QStringLiteral("Os3Link"));
    m_worker->moveToThread(m_thread);
    m_grace->setSingleShot(true);
    connect(m_grace, &ZqCommonUtils::Timer::timeout, this, [this] { markLost(Loss::Silent); });
    m_thread->start();
}

Os3Link::~Os3Link()
{
    std::shared_ptr<Shared> shared = m_shared;
    COs3USBInterface* device = m_owned ? m_link : nullptr;
    const Farewell farewell = m_farewell;
    const bool farewellDue = farewell.exchange && !lost();
    if (!farewellDue) {
        shared->lost = true;
        if (m_link)
            m_link->interrupt();
    }
    if (device)
        COs3USBInterface::closeBegins();
    auto done = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> lock(retired().mutex);
        ++retired().ending;
        retired().ended.append({m_thread, m_worker, done});
    }
    // Nothing here waits for the player or its device: whatever the link's
    // thread still does ends first, then the player gets its farewell (if
    // any), the device closes, the bus turn (a lock of that thread) goes
    // back and the thread ends there. Its objects go once it has.
    QThread* thread = m_thread;
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(thread, &QThread::finished, app, [] { reapEnded(); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        m_worker,
        [shared, device, thread, farewell, farewellDue, done] {
            if (farewellDue && device)
                sayFarewell(*device, farewell);
            shared->lost = true;
            // Closed before the bus is given back: a look at the bus that
            // waited for it then finds the player.
            if (device) {
                delete device;
                COs3USBInterface::closeEnded();
            }
            shared->turn.reset();
            {
                Retired& all = retired();
                std::lock_guard<std::mutex> lock(all.mutex);
                --all.ending;
                all.closed.notify_all();
            }
            *done = true;
            thread->quit();
        },
        Qt::QueuedConnection);
}

void Os3Link::attach(COs3USBInterface* link, bool owned)
{
    if (m_owned && m_link != link)
        delete m_link;
    m_link = link;
    m_owned = owned;
    m_loss = Loss::None;
    m_shared->lost = false;
    if (m_link) {
        m_link->clearInterrupt();
        // The link gives a silent player up after one wait: the device
        // library's own retries would each wait again.
        m_link->setEndOnSilence(true);
    }
}

int Os3Link::run(const std::function<int()>& job, Wait wait)
{
    auto call = std::make_shared<Os3LinkCall>();
    call->asking = QThread::currentThread()->eventDispatcher();
    QMetaObject::invokeMethod(
        m_worker,
        [call, job] {
            call->result = job();
            call->done = true;
            // Wakes the asking thread's wait.
            if (call->asking)
                call->asking->wakeUp();
        },
        Qt::QueuedConnection);
    if (!await(call, wait))
        return Cut;
    return call->result;
}

bool Os3Link::await(const std::shared_ptr<Os3LinkCall>& call, Wait wait)
{
    QPointer<Os3Link> self(this);
    checkAbort();
    while (!call->done.load()) {
        // A job that owns what it uses is not waited for once the link is
        // given up: it ends on its own.
        if (wait == Wait::UntilLost && (!self || self->lost()))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Destroyed meanwhile, the job goes on: it may use what the caller
        // holds, so it is waited for all the same.
        if (self)
            checkAbort();
    }
    return true;
}

int Os3Link::call(const std::function<int(COs3USBInterface&)>& exchange)
{
    if (lost() || !m_link)
        return COs3USBInterface::NotConnected;
    COs3USBInterface* link = m_link;
    std::shared_ptr<Shared> shared = m_shared;
    auto end = std::make_shared<Os3USBRaw::ReadEnd>(Os3USBRaw::ReadEnd::Complete);
    QPointer<Os3Link> self(this);
    const int result = run([link, shared, end, &exchange] {
        if (shared->lost)
            return int(COs3USBInterface::NotConnected);
        const int status = exchange(*link);
        *end = link->lastReadEnd();
        return status;
    });
    if (self && !lost()) {
        const Loss why = lossOf(result, *end);
        if (why != Loss::None)
            markLost(why);
    }
    return result;
}

void Os3Link::closeWith(const std::function<int(COs3USBInterface&)>& farewell)
{
    if (!lost() && m_link) {
        COs3USBInterface* link = m_link;
        std::shared_ptr<Shared> shared = m_shared;
        // Whatever waits ends now; the farewell, queued behind it on the
        // link's thread, lets the player be heard again first.
        link->interrupt();
        auto call = std::make_shared<Os3LinkCall>();
        call->asking = QThread::currentThread()->eventDispatcher();
        QMetaObject::invokeMethod(
            m_worker,
            [call, link, shared, farewell] {
                if (!shared->lost) {
                    link->clearInterrupt();
                    call->result = farewell(*link);
                }
                call->done = true;
                if (call->asking)
                    call->asking->wakeUp();
            },
            Qt::QueuedConnection);
        // A player that does not answer its farewell within the grace is
        // cut off (markLost interrupts the read).
        m_grace->start(AbortGraceMs);
        QPointer<Os3Link> self(this);
        await(call);
        if (!self)
            return;
    }
    m_grace->stop();
    if (m_loss == Loss::None)
        m_loss = Loss::Closed;
    m_shared->lost = true;
    if (m_link)
        m_link->interrupt();
}

void Os3Link::retire()
{
    markLost(Loss::Closed);
    m_shared->lost = true;
    COs3USBInterface* device = m_owned ? m_link : nullptr;
    if (m_link)
        m_link->interrupt();
    m_link = nullptr;
    m_owned = false;
    if (!device)
        return;
    // Counted at once: a look at the bus asked for from now on waits for it.
    COs3USBInterface::closeBegins();
    // Behind whatever the link's thread still does with the device.
    QMetaObject::invokeMethod(
        m_worker,
        [device] {
            std::thread([device] {
                delete device;
                COs3USBInterface::closeEnded();
            }).detach();
        },
        Qt::QueuedConnection);
}

bool Os3Link::waitForRetired(int limitMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    Retired& all = retired();
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(all.mutex);
        ended = all.closed.wait_until(lock, until, [&all] { return all.ending == 0; });
    }
    // A link's thread closes its device before it ends.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    ended = COs3USBInterface::waitForCloses(std::max(0, int(left.count()))) && ended;
    reapEnded();
    return ended;
}

int Os3Link::callBriefly(const std::function<int(COs3USBInterface&)>& exchange, int waitMs)
{
    if (lost() || !m_link)
        return COs3USBInterface::NotConnected;
    auto call = std::make_shared<Os3LinkCall>();
    COs3USBInterface* link = m_link;
    std::shared_ptr<Shared> shared = m_shared;
    QMetaObject::invokeMethod(
        m_worker,
        [call, link, shared, exchange] {
            call->result = shared->lost ? int(COs3USBInterface::NotConnected) : exchange(*link);
            call->done = true;
        },
        Qt::QueuedConnection);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!call->done.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!call->done.load()) {
        markLost(Loss::Silent);
        return COs3USBInterface::NotConnected;
    }
    return call->result;
}

bool Os3Link::takeBus(int limitMs)
{
    if (lost())
        return false;
    std::shared_ptr<Shared> shared = m_shared;
    // Given up with the link: the wait for the turn stops there too.
    return run(
               [shared, limitMs] {
                   if (!shared->turn)
                       shared->turn = std::make_unique<ZqDeviceLib::Os3BusTurn>(limitMs, &shared->lost);
                   if (!shared->turn->held())
                       shared->turn.reset();
                   return shared->turn ? 1 : 0;
               },
               Wait::UntilLost)
           == 1;
}

void Os3Link::giveBackBus()
{
    std::shared_ptr<Shared> shared = m_shared;
    run([shared] {
        shared->turn.reset();
        return 0;
    });
}

void Os3Link::sendLive(const QByteArray& port0, const QByteArray& port1)
{
    if (lost() || !m_link)
        return;
    bool drain = false;
    {
        std::lock_guard<std::mutex> lock(m_shared->liveMutex);
        m_shared->live0 = port0;
        m_shared->live1 = port1;
        m_shared->livePending = true;
        drain = !m_shared->liveDraining;
        m_shared->liveDraining = true;
    }
    if (!drain)
        return;
    COs3USBInterface* link = m_link;
    std::shared_ptr<Shared> shared = m_shared;
    QPointer<Os3Link> self(this);
    QMetaObject::invokeMethod(
        m_worker,
        [link, shared, self] {
            for (;;) {
                QByteArray frame0;
                QByteArray frame1;
                {
                    std::lock_guard<std::mutex> lock(shared->liveMutex);
                    if (!shared->livePending || shared->lost) {
                        shared->liveDraining = false;
                        return;
                    }
                    frame0.swap(shared->live0);
                    frame1.swap(shared->live1);
                    shared->livePending = false;
                }
                const auto* bytes0 = reinterpret_cast<const unsigned char*>(frame0.constData());
                const auto* bytes1 = reinterpret_cast<const unsigned char*>(frame1.constData());
                shared->liveSince = linkClockMs();
                int status = link->livePlay(0, bytes0, int(frame0.size()));
                if (status == COs3USBInterface::Success)
                    status = link->livePlay(1, bytes1, int(frame1.size()));
                const Loss why = lossOf(status, link->lastReadEnd());
                shared->liveSince = -1;
                if (self) {
                    const bool ok = status == COs3USBInterface::Success;
                    QMetaObject::invokeMethod(
                        self.data(),
                        [self, ok, why] {
                            if (!self)
                                return;
                            if (why != Loss::None)
                                self->markLost(why);
                            self->liveAnswered(ok);
                        },
                        Qt::QueuedConnection);
                }
            }
        },
        Qt::QueuedConnection);
}

qint64 Os3Link::liveWaitingSince() const
{
    return m_shared->liveSince.load();
}

void Os3Link::liveAnswered(bool ok)
{
    emit liveFrameSent(ok);
}

void Os3Link::markLost(Loss why)
{
    if (m_loss != Loss::None || why == Loss::None)
        return;
    m_loss = why;
    m_shared->lost = true;
    m_grace->stop();
    if (m_link)
        m_link->interrupt();
}

void Os3Link::setAbortWatch(const std::function<bool()>& aborted)
{
    m_aborted = aborted;
    m_abortSeen = false;
}

void Os3Link::clearAbortWatch()
{
    m_aborted = nullptr;
    m_abortSeen = false;
    m_grace->stop();
}

void Os3Link::checkAbort()
{
    if (m_abortSeen || !m_aborted || !m_aborted())
        return;
    m_abortSeen = true;
    if (!lost())
        m_grace->start(AbortGraceMs);
}
