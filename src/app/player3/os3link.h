#pragma once

#include "devicelib/os3usbinterface.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class QThread;

namespace ZqCommonUtils {
class Timer;
}

// The third-generation player's link on a thread of its own. Every exchange
// with the player runs there, one after the other; the thread that asks (the
// GUI thread) serves its events until the answer is in, so a player that
// answers slowly or not at all never freezes the window, and a progress
// dialog's Abort is seen while an exchange waits.
//
// A link that fails an exchange because the player fell silent (a read ran
// into its time-out) or went away (the chip reports an error) is lost: it
// refuses every later exchange at once, so nothing is retried on a dead link.
//
// Live frames do not wait: the newest frame is kept while one is under way
// and its outcome comes back as liveFrameSent.
class Os3Link : public QObject
{
    Q_OBJECT
public:
    enum class Loss {
        None,
        Silent, // the player stopped answering (or Abort's grace ran out)
        Gone,   // the player went away: its USB device reports errors
        Closed  // closed on request (closeWith): no loss to tell
    };
    // How long exchanges may still run once Abort was pressed.
    static constexpr int AbortGraceMs = 1000;

    // What run() answers when it stopped waiting for a job that goes on.
    static constexpr int Cut = -1;
    // How long run() waits.
    enum class Wait {
        UntilDone, // for the job, however long it takes
        UntilLost  // for the job, or until the link is given up (the job
                   // then ends on its own: it must own what it uses)
    };
    // The player's farewell as the owner goes: the exchange, cut after waitMs.
    struct Farewell
    {
        std::function<int(ZqDeviceLib::COs3USBInterface&)> exchange;
        int waitMs = 0;
    };

    explicit Os3Link(QObject* parent = nullptr);
    // Cuts what is under way and waits for nothing: the farewell (leave()),
    // the device's close and the end of the link's thread happen there,
    // after the exchange under way. waitForRetired() sees them ended.
    ~Os3Link() override;

    // The player's link the exchanges use (null: none); destroyed with this
    // object when owned. Only while no exchange runs. A read that runs into
    // its time-out ends the exchange and every later one at once.
    void attach(ZqDeviceLib::COs3USBInterface* link, bool owned);
    ZqDeviceLib::COs3USBInterface* link() const { return m_link; }

    // Runs job on the link's thread while this thread serves its events;
    // answers the job's result, or Cut (see Wait).
    int run(const std::function<int()>& job, Wait wait = Wait::UntilDone);
    // An exchange with the attached link; NotConnected at once without one
    // or once the link is lost.
    int call(const std::function<int(ZqDeviceLib::COs3USBInterface&)>& exchange);

    // Ends the link on request: the exchange under way is cut at once (it
    // fails, but no loss is told), then the player gets farewell, for at most
    // AbortGraceMs through the timer seam, events served meanwhile; every
    // later exchange is refused (Loss::Closed).
    void closeWith(const std::function<int(ZqDeviceLib::COs3USBInterface&)>& farewell);

    // Lets the player's USB device go without waiting for it: from now on
    // every exchange is refused, and once the exchange under way has ended
    // the device is closed on a thread of its own. (A chip that went away
    // takes its driver up to half a second to close; the window must not
    // wait for that.) What the player still answers to the exchange that
    // was cut reaches no later link as its own: every link drops answers to
    // requests not its own.
    void retire();
    // Waits, at most limitMs, until every device a link let go is closed and
    // every link destroyed has ended its thread: as the program ends, and
    // before a test's emulated bus lets the devices go. False when one has
    // not. On the thread that made the links, it also frees what the ended
    // ones left.
    static bool waitForRetired(int limitMs);

    // For a farewell that must not wait long (the program quitting): the
    // exchange gets waitMs of real time, then it is cut and the link lost.
    // No events are served meanwhile.
    int callBriefly(const std::function<int(ZqDeviceLib::COs3USBInterface&)>& exchange, int waitMs);
    // The owner goes while the player still answers: once this object is
    // destroyed, the player gets farewell on the link's thread (cut after
    // its waitMs) before its device closes. Nothing waits for it here.
    void leave(const Farewell& farewell) { m_farewell = farewell; }

    // The bus turn, held by the link's thread between these calls: false
    // when another thread kept it limitMs, or the link was given up
    // meanwhile (which ends the wait at once).
    bool takeBus(int limitMs);
    void giveBackBus();

    // Queues the frames of player ports 0 and 1 (at most 512 bytes each);
    // a frame still waiting is replaced. Dropped once the link is lost.
    void sendLive(const QByteArray& port0, const QByteArray& port1);
    // Since when the live frame under way on the link's thread has waited
    // for the player (the program's clock, ms); -1 while none is.
    qint64 liveWaitingSince() const;

    Loss loss() const { return m_loss; }
    bool lost() const { return m_loss != Loss::None; }
    // Gives the link up: the exchange under way ends at once and every later
    // one is refused.
    void markLost(Loss why);

    // While set, every wait looks at aborted; once it answers true the
    // exchanges get AbortGraceMs (through the timer seam) to finish, after
    // which the one under way is cut and the link counts as silent.
    void setAbortWatch(const std::function<bool()>& aborted);
    void clearAbortWatch();
    bool watchingAbort() const { return bool(m_aborted); }
    bool abortSeen() const { return m_abortSeen; }

signals:
    void liveFrameSent(bool ok);

private:
    struct Shared;
    class Worker;

    // Waits for the job's end, serving events: false when it stopped
    // waiting first (Wait::UntilLost).
    bool await(const std::shared_ptr<struct Os3LinkCall>& call, Wait wait = Wait::UntilDone);
    void checkAbort();
    void liveAnswered(bool ok);

    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
    std::shared_ptr<Shared> m_shared;
    ZqDeviceLib::COs3USBInterface* m_link = nullptr;
    bool m_owned = false;
    Loss m_loss = Loss::None;
    std::function<bool()> m_aborted;
    bool m_abortSeen = false;
    ZqCommonUtils::Timer* m_grace = nullptr;
    Farewell m_farewell;
};
