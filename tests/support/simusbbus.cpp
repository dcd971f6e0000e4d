/*
 * Plays the USB host for the chip driver in memory: device pointers are SimChip objects, and one
 * mutex guards chips, ports and transfers. A bulk-IN transfer goes from submitTransfer into
 * m_pending, is finished by collectReady once its chip has something to report, and reaches its
 * callback from handleEvents. Bulk-OUT and control requests run to their end on the calling
 * thread. m_cond wakes waiting pumps, held writes and held closes, so a change that one of them
 * waits for needs a notify.
 */
#include "support/simusbbus.h"

#include "ftd2xx/ftinternal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using namespace Ftd2xx;

struct SimUsbBus::Handle
{
    SimChip* chip = nullptr;
    // Interfaces this handle has claimed, by number, so that close() can give back those still
    // held. The size limits a chip to interface numbers 0 to 7.
    bool claimed[8] = {};
};

struct SimUsbBus::Transfer
{
    // Must stay the first member: allocTransfer() gives out the address of pub, and the other
    // calls cast that address back to the Transfer.
    UsbTransfer pub;
    bool submitted = false;
    bool cancelRequested = false;
    Clock::time_point submittedAt;
};

namespace {
SimChip* chipOf(UsbDevice* d) { return reinterpret_cast<SimChip*>(d); }
}

SimUsbBus::SimUsbBus() { UsbBackend::setInstance(this); }

SimUsbBus::~SimUsbBus()
{
    // The driver's poll thread pumps this bus: stop it before the bus goes.
    Ftd2xx::my_fini();
    UsbBackend::setInstance(nullptr);
}

SimChip* SimUsbBus::addChip(const SimChipSpec& spec)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SimChipSpec s = spec;
    if (!s.address)
        s.address = m_nextAddress++;
    // Each chip has its own allocation, so the pointers given to tests and to the driver stay
    // valid while m_chips grows, until clear().
    m_chips.emplace_back(new SimChip(this, s));
    return m_chips.back().get();
}

void SimUsbBus::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chips.clear();
    m_timeoutsAtOnce = false;
    m_timedOutWrites = 0;
    m_closers.clear();
    m_holdCloses = false;
    m_closesHeldTooLong = 0;
    m_listingsWhileHeld = 0;
    m_cond.notify_all();
}

void SimUsbBus::holdCloses(bool hold)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdCloses = hold;
    m_cond.notify_all();
}

void SimUsbBus::setCloseTimeMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closeTimeMs = ms;
}

int SimUsbBus::closesHeld() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closesHeld;
}

int SimUsbBus::closesHeldTooLong() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closesHeldTooLong;
}

int SimUsbBus::listingsWhileHeld() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listingsWhileHeld;
}

void SimUsbBus::setTimeoutsElapseAtOnce(bool atOnce)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeoutsAtOnce = atOnce;
    // A write already waiting on a held port looks at the flag now instead of at its deadline.
    // Without a time-out (0) it waits on.
    m_cond.notify_all();
}

int SimUsbBus::timedOutWrites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timedOutWrites;
}

int SimUsbBus::closesOnThisThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(std::count(m_closers.begin(), m_closers.end(), std::this_thread::get_id()));
}

int SimUsbBus::initCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initCalls;
}

int SimUsbBus::init()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_initCalls;
    return 0;
}

void SimUsbBus::exit() {}

int SimUsbBus::portOf(const Handle* h, uint8_t endpoint) const
{
    // Interface k uses endpoints 0x81 + 2k (IN) and 0x02 + 2k (OUT).
    const int n = endpoint & 0x7F;
    // For 0x83, n is 3 and (3 - 1) / 2 gives port 1; 0x04 gives (4 - 2) / 2, also port 1.
    return (endpoint & 0x80) ? (n - 1) / 2 : (n - 2) / 2;
}

// Goes through m_pending in order of submission, with m_mutex held by the caller, and removes what
// can finish. Callbacks are left to the caller. nextDue stays at the maximum when no transfer
// waits for a moment in time.
std::vector<SimUsbBus::Transfer*> SimUsbBus::collectReady(Clock::time_point now, Clock::time_point* nextDue)
{
    std::vector<Transfer*> ready;
    *nextDue = Clock::time_point::max();
    auto due = [&](Clock::time_point t) { *nextDue = std::min(*nextDue, t); };
    std::vector<std::pair<SimChip*, int>> servedPorts;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        Transfer* t = *it;
        auto* h = reinterpret_cast<Handle*>(t->pub.handle);
        SimChip* chip = h->chip;
        const int k = portOf(h, t->pub.endpoint);
        SimChip::Port& p = chip->port(k);
        // Only the oldest pending transfer of a port may take data, a stall or a status report in
        // one pass, which keeps the byte stream in the order of submission.
        const bool first = std::find(servedPorts.begin(), servedPorts.end(), std::make_pair(chip, k))
                           == servedPorts.end();
        servedPorts.emplace_back(chip, k);
        // -1 marks a transfer that stays pending, so the statuses assigned below must not be
        // negative.
        int status = -1;
        QByteArray payload;
        const auto deadline = t->submittedAt + std::chrono::milliseconds(t->pub.timeout);
        if (t->cancelRequested) {
            status = UsbTransferCancelled;
        } else if (!chip->m_present) {
            status = UsbTransferNoDevice;
        } else if (first && p.stallNext) {
            p.stallNext = false;
            status = UsbTransferStall;
        } else if (chip->m_inSilent) {
            // A silent chip sends not even its status, and only here does the transfer's own
            // time-out count. With a time-out of 0 the transfer stays pending.
            if (t->pub.timeout && now >= deadline)
                status = UsbTransferTimedOut;
            else if (t->pub.timeout)
                due(deadline);
        } else if (first && !p.raw.empty()) {
            payload = p.raw.front().left(t->pub.length);
            p.raw.pop_front();
            status = UsbTransferCompleted;
        } else if (first && chip->available(p, now) > 0) {
            // Each packet starts with the bytes modem and line, which leaves maxPacket - 2 for
            // data. With packets of 64, 100 bytes waiting and a buffer of 4096, the loop takes 62
            // and then 38, and the transfer ends with 104 bytes.
            const int per = chip->m_spec.maxPacket - 2;
            qint64 left = chip->available(p, now);
            while (left > 0 && payload.size() + 2 < t->pub.length) {
                const qint64 take = std::min<qint64>({ qint64(per), left, qint64(t->pub.length - payload.size() - 2) });
                payload.append(char(p.modem));
                payload.append(char(p.line));
                payload.append(chip->takeData(p, take));
                left -= take;
                if (take < per)
                    break; // a short packet ends the transfer
            }
            status = UsbTransferCompleted;
        } else if (first) {
            // Nothing to send: the chip still reports its status once per latency period.
            const auto statusDue = p.lastCompletion + std::chrono::milliseconds(p.latency ? p.latency : 1);
            if (now >= statusDue) {
                payload.append(char(p.modem));
                payload.append(char(p.line));
                status = UsbTransferCompleted;
            } else {
                // Wakes the pump when the period ends. A port with a stream rate is looked at
                // again after 1 ms, since what available() returns depends on the time.
                due(statusDue);
                if (p.streamRate > 0)
                    due(now + std::chrono::milliseconds(1));
            }
        }
        if (status < 0) {
            ++it;
            continue;
        }
        if (status == UsbTransferCompleted)
            p.lastCompletion = now;
        std::memcpy(t->pub.buffer, payload.constData(), size_t(payload.size()));
        t->pub.actualLength = payload.size();
        t->pub.status = status;
        // Cleared before the callback runs, so that the callback can submit the same transfer
        // again.
        t->submitted = false;
        ready.push_back(t);
        it = m_pending.erase(it);
    }
    return ready;
}

int SimUsbBus::handleEvents(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto now = Clock::now();
        Clock::time_point nextDue;
        std::vector<Transfer*> ready = collectReady(now, &nextDue);
        if (!ready.empty()) {
            // Callbacks run without the mutex, because submitTransfer() and freeTransfer() lock it
            // and it is not recursive. The loop does not touch a transfer after its callback,
            // which may therefore free it.
            lock.unlock();
            for (Transfer* t : ready)
                if (t->pub.callback)
                    t->pub.callback(&t->pub);
            return 0;
        }
        if (now >= deadline)
            return 0;
        // Sleeps until the earlier moment or a wake from a submit or cancel. The loop then
        // collects afresh, so a wake without cause changes nothing.
        m_cond.wait_until(lock, std::min(deadline, nextDue));
    }
}

int SimUsbBus::getDeviceList(std::vector<UsbDevice*>& list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closesHeld > 0)
        ++m_listingsWhileHeld;
    list.clear();
    for (auto& c : m_chips)
        if (c->m_present)
            list.push_back(reinterpret_cast<UsbDevice*>(c.get()));
    return int(list.size());
}

void SimUsbBus::freeDeviceList(std::vector<UsbDevice*>& list) { list.clear(); }

int SimUsbBus::getDeviceDescriptor(UsbDevice* device, UsbDeviceDescriptor* d)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const SimChipSpec& s = chipOf(device)->m_spec;
    *d = UsbDeviceDescriptor();
    d->idVendor = s.vendorId;
    d->idProduct = s.productId;
    d->bcdDevice = s.bcdDevice;
    // The string numbers 1, 2 and 3 are those getStringDescriptorAscii() answers to; 0 means there
    // is no such string.
    d->iManufacturer = s.manufacturer.isEmpty() ? 0 : 1;
    d->iProduct = s.product.isEmpty() ? 0 : 2;
    d->iSerialNumber = s.serial.isEmpty() ? 0 : 3;
    return 0;
}

int SimUsbBus::getConfigDescriptor(UsbDevice* device, uint8_t index, UsbConfigDescriptor* config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index != 0)
        return UsbErrorNotFound;
    const SimChipSpec& s = chipOf(device)->m_spec;
    config->bNumInterfaces = uint8_t(s.interfaces);
    config->interfaces.clear();
    for (int k = 0; k < s.interfaces; ++k) {
        UsbInterfaceDescriptor intf;
        intf.bInterfaceNumber = uint8_t(k);
        // portOf() undoes this numbering, so the two must change together: interface 1 gets 0x83
        // and 0x04.
        intf.endpoints.push_back({ uint8_t(0x81 + 2 * k), s.maxPacket });
        intf.endpoints.push_back({ uint8_t(0x02 + 2 * k), s.maxPacket });
        config->interfaces.push_back(intf);
    }
    return 0;
}

uint8_t SimUsbBus::busNumber(UsbDevice*) { return 1; }

uint8_t SimUsbBus::deviceAddress(UsbDevice* device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return chipOf(device)->m_spec.address;
}

int SimUsbBus::open(UsbDevice* device, UsbDeviceHandle** handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SimChip* chip = chipOf(device);
    if (!chip->m_present)
        return UsbErrorNoDevice;
    auto* h = new Handle;
    h->chip = chip;
    ++chip->m_openHandles;
    *handle = reinterpret_cast<UsbDeviceHandle*>(h);
    return 0;
}

void SimUsbBus::close(UsbDeviceHandle* handle)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_closeTimeMs > 0) {
        // Copied under the lock, then slept without it, so that the poll thread and other users of
        // the bus go on meanwhile.
        const int closeTimeMs = m_closeTimeMs;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(closeTimeMs));
        lock.lock();
    }
    if (m_holdCloses) {
        ++m_closesHeld;
        // The wait gives up the mutex, so holdCloses(false) can get in. After the limit the close
        // is counted and goes through all the same.
        if (!m_cond.wait_for(lock, std::chrono::milliseconds(HeldCloseLimitMs), [this] { return !m_holdCloses; }))
            ++m_closesHeldTooLong;
        --m_closesHeld;
    }
    auto* h = reinterpret_cast<Handle*>(handle);
    // Gives back the interfaces the caller did not release; otherwise the next claim of them would
    // find them busy.
    for (int k = 0; k < 8; ++k)
        if (h->claimed[k])
            h->chip->port(k).claimedBy = 0;
    --h->chip->m_openHandles;
    delete h;
    m_closers.push_back(std::this_thread::get_id());
}

int SimUsbBus::claimInterface(UsbDeviceHandle* handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* h = reinterpret_cast<Handle*>(handle);
    if (!h->chip->m_present)
        return UsbErrorNoDevice;
    if (interfaceNumber < 0 || interfaceNumber >= h->chip->m_spec.interfaces)
        return UsbErrorNotFound;
    SimChip::Port& p = h->chip->port(interfaceNumber);
    // The mark is on the port, so a second claim is refused from whichever handle it comes, this
    // one included.
    if (p.claimedBy)
        return UsbErrorBusy;
    p.claimedBy = 1;
    h->claimed[interfaceNumber] = true;
    return 0;
}

int SimUsbBus::releaseInterface(UsbDeviceHandle* handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* h = reinterpret_cast<Handle*>(handle);
    if (interfaceNumber < 0 || interfaceNumber >= 8 || !h->claimed[interfaceNumber])
        return UsbErrorNotFound;
    h->claimed[interfaceNumber] = false;
    h->chip->port(interfaceNumber).claimedBy = 0;
    return 0;
}

int SimUsbBus::resetDevice(UsbDeviceHandle* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return reinterpret_cast<Handle*>(handle)->chip->m_present ? 0 : UsbErrorNoDevice;
}

int SimUsbBus::clearHalt(UsbDeviceHandle* handle, uint8_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SimChip* chip = reinterpret_cast<Handle*>(handle)->chip;
    ++chip->m_clearHalts;
    return chip->m_present ? 0 : UsbErrorNoDevice;
}

int SimUsbBus::getStringDescriptorAscii(UsbDeviceHandle* handle, uint8_t index, unsigned char* data, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SimChip* chip = reinterpret_cast<Handle*>(handle)->chip;
    if (!chip->m_present)
        return UsbErrorNoDevice;
    const SimChipSpec& s = chip->m_spec;
    const QByteArray text = index == 1 ? s.manufacturer : index == 2 ? s.product : index == 3 ? s.serial : QByteArray();
    if (text.isEmpty() || length <= 0)
        return UsbErrorPipe;
    // One byte is kept for the closing zero, which the returned length leaves out: a text of 6 in
    // a buffer of 4 gives 3 characters and returns 3.
    const int n = std::min(int(text.size()), length - 1);
    std::memcpy(data, text.constData(), size_t(n));
    data[n] = 0;
    return n;
}

int SimUsbBus::controlTransfer(UsbDeviceHandle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                               uint16_t index, unsigned char* data, uint16_t length, unsigned)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SimChip* chip = reinterpret_cast<Handle*>(handle)->chip;
    if (!chip->m_present)
        return UsbErrorNoDevice;
    // Logged before the stall check, so stalled requests show in the log as well; those to an
    // absent chip do not.
    chip->m_log.append({ requestType, request, value, index });
    if (chip->m_controlStall)
        return UsbErrorPipe;
    const bool multi = chip->m_spec.interfaces > 1;
    const int portIndex = index & 0xFF;
    // With several interfaces the low byte of index counts ports from 1: 2 means port(1), and 0
    // falls to the first port.
    SimChip::Port& p = chip->port(multi && portIndex > 0 ? portIndex - 1 : 0);
    const int hi = chip->m_spec.bcdDevice >> 8;
    const bool features = hi != 0x02 || chip->m_spec.serial.isEmpty();
    switch (request) {
    case 0:
        if (value == 1)
            p.pending.clear();
        return 0;
    case 5:
        if (length < 2)
            return UsbErrorOverflow;
        data[0] = chip->port(multi ? index : 0).modem;
        data[1] = chip->port(multi ? index : 0).line;
        return 2;
    case 9:
        if (!features)
            return UsbErrorPipe;
        p.latency = uint8_t(value);
        return 0;
    case 10:
        if (!features || length < 1)
            return UsbErrorPipe;
        data[0] = p.latency;
        return 1;
    case 11:
        if (!features)
            return UsbErrorPipe;
        p.bitMode = uint8_t(value >> 8);
        return 0;
    case 12:
        if (!features || length < 1)
            return UsbErrorPipe;
        data[0] = p.bitMode;
        return 1;
    case 1: case 2: case 3: case 4: case 6: case 7:
        return 0;
    case 0x90: {
        if (length < 2)
            return UsbErrorOverflow;
        if (int(index) == chip->m_failWordRead)
            return UsbErrorPipe;
        // Indexes past the end wrap round: with 64 words, index 64 reads word 0.
        uint16_t w = chip->m_eeprom[index % chip->m_eeprom.size()];
        // Words 0x42 to 0x44 come from the spec only while the EEPROM is too short to reach them:
        // one of 0x42 words ends at index 0x41. The chip id is split, its low 16 bits at 0x43 and
        // the next 16 at 0x44.
        const bool chipWords = hi == 0x06 && chip->m_eeprom.size() <= 0x42;
        if (chipWords && index == 0x42)
            w = chip->m_spec.chipType;
        else if (chipWords && index == 0x43)
            w = uint16_t(chip->m_spec.chipId);
        else if (chipWords && index == 0x44)
            w = uint16_t(chip->m_spec.chipId >> 16);
        data[0] = uint8_t(w);
        data[1] = uint8_t(w >> 8);
        return 2;
    }
    case 0x91:
        chip->m_eeprom[index % chip->m_eeprom.size()] = value;
        ++chip->m_eeWrites;
        return 0;
    case 0x92:
        chip->m_eeprom.fill(0xFFFF);
        ++chip->m_eeErases;
        return 0;
    default:
        return UsbErrorPipe;
    }
}

// Sends data to the chip in pieces. Bulk-IN is refused, since this bus offers it only as submitted
// transfers. After a time-out or a lost chip, transferred still tells how many bytes were taken.
int SimUsbBus::bulkTransfer(UsbDeviceHandle* handle, uint8_t endpoint, unsigned char* data, int length,
                            int* transferred, unsigned timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto* h = reinterpret_cast<Handle*>(handle);
    SimChip* chip = h->chip;
    *transferred = 0;
    if (!chip->m_present)
        return UsbErrorNoDevice;
    if (endpoint & 0x80)
        return UsbErrorInvalidParam;
    const int k = portOf(h, endpoint);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout);
    int done = 0;
    while (done < length) {
        SimChip::Port& p = chip->port(k);
        // Checked again each round, because the chip can go while the mutex is released below.
        if (!chip->m_present) {
            *transferred = done;
            return UsbErrorNoDevice;
        }
        if (p.outHeld) {
            // A held port may still take heldAccept bytes: with 30 of them and a write of 100, 30
            // are delivered, then the write waits, and a time-out reports 30.
            if (p.heldAccept > 0) {
                const int take = std::min(length - done, p.heldAccept);
                const QByteArray chunk(reinterpret_cast<const char*>(data + done), take);
                p.written.append(chunk);
                p.heldAccept -= take;
                done += take;
                // Released so that other threads, and code reached from deliverOut(), can use the
                // bus; p is fetched anew in the next round.
                lock.unlock();
                chip->deliverOut(k, chunk);
                lock.lock();
                continue;
            }
            if (timeout && (m_timeoutsAtOnce || Clock::now() >= deadline)) {
                *transferred = done;
                ++m_timedOutWrites;
                return UsbErrorTimeout;
            }
            if (timeout)
                m_cond.wait_until(lock, deadline);
            else
                m_cond.wait(lock);
            continue;
        }
        // One packet at a time, letting other threads in between, as a host
        // controller would if two transfers were queued at once.
        const int take = std::min(length - done, int(chip->m_spec.maxPacket));
        const QByteArray chunk(reinterpret_cast<const char*>(data + done), take);
        p.written.append(chunk);
        done += take;
        lock.unlock();
        chip->deliverOut(k, chunk);
        std::this_thread::yield();
        lock.lock();
    }
    *transferred = done;
    return 0;
}

UsbTransfer* SimUsbBus::allocTransfer() { return &(new Transfer)->pub; }

void SimUsbBus::freeTransfer(UsbTransfer* transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* t = reinterpret_cast<Transfer*>(transfer);
    // A transfer freed while pending leaves the queue first, so collectReady() does not meet a
    // deleted one. Its callback is not run.
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), t), m_pending.end());
    delete t;
}

int SimUsbBus::submitTransfer(UsbTransfer* transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* t = reinterpret_cast<Transfer*>(transfer);
    auto* h = reinterpret_cast<Handle*>(transfer->handle);
    if (!h->chip->m_present)
        return UsbErrorNoDevice;
    if (t->submitted)
        return UsbErrorBusy;
    t->submitted = true;
    t->cancelRequested = false;
    t->submittedAt = Clock::now();
    m_pending.push_back(t);
    m_cond.notify_all();
    return 0;
}

int SimUsbBus::cancelTransfer(UsbTransfer* transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* t = reinterpret_cast<Transfer*>(transfer);
    if (!t->submitted)
        return UsbErrorNotFound;
    // Only a mark: the transfer stays pending until handleEvents() runs its callback with
    // UsbTransferCancelled, and until it is collected a new submit gets UsbErrorBusy.
    t->cancelRequested = true;
    m_cond.notify_all();
    return 0;
}
