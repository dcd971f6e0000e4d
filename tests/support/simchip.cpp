/*
 * Holds the state of a simulated chip between two sides: test code that queues data, sets faults
 * and reads counters, and the bus, a friend class. Setters for data, streams and bulk faults
 * change the state under the bus's mutex and then notify its condition variable, so that a waiting
 * thread looks again. The OUT hook has a mutex of its own, which lets a hook call back into the
 * chip.
 */
#include "support/simchip.h"

#include "support/simusbbus.h"

SimChip::SimChip(SimUsbBus* bus, const SimChipSpec& spec)
    : m_bus(bus)
    , m_spec(spec)
    , m_ports(size_t(spec.interfaces > 0 ? spec.interfaces : 1))
{
    m_eeprom.fill(0xFFFF, spec.eepromWords > 0 ? spec.eepromWords : 64);
    const auto now = Clock::now();
    for (Port& p : m_ports) {
        p.lastCompletion = now;
        p.streamStart = now;
    }
}

// An index out of range, negative ones included since the cast makes them huge, falls back to port
// 0, which the constructor makes sure exists. Takes no lock itself.
SimChip::Port& SimChip::port(int k) { return m_ports[size_t(k) < m_ports.size() ? size_t(k) : 0]; }
const SimChip::Port& SimChip::port(int k) const { return m_ports[size_t(k) < m_ports.size() ? size_t(k) : 0]; }

#define SIM_LOCKED std::lock_guard<std::mutex> lock(m_bus->m_mutex)

void SimChip::pushData(int k, const QByteArray& data)
{
    SIM_LOCKED;
    port(k).pending += data;
    m_bus->m_cond.notify_all();
}

void SimChip::pushRaw(int k, const QByteArray& transfer)
{
    SIM_LOCKED;
    port(k).raw.push_back(transfer);
    m_bus->m_cond.notify_all();
}

void SimChip::setStream(int k, qint64 bytesPerSecond, int fill)
{
    SIM_LOCKED;
    Port& p = port(k);
    p.streamRate = bytesPerSecond;
    p.streamFill = fill;
    // Count and start time are reset together, because available() subtracts the one from what the
    // other says is due. The counter byte is kept, so a new stream continues the old sequence.
    p.streamProduced = 0;
    p.streamStart = Clock::now();
    m_bus->m_cond.notify_all();
}

void SimChip::setModemStatus(int k, uint8_t modem)
{
    SIM_LOCKED;
    port(k).modem = modem;
}

void SimChip::setLineStatus(int k, uint8_t line)
{
    SIM_LOCKED;
    port(k).line = line;
}

void SimChip::setOutHeld(int k, bool held, int accept)
{
    SIM_LOCKED;
    port(k).outHeld = held;
    port(k).heldAccept = accept;
    m_bus->m_cond.notify_all();
}

void SimChip::stallNextIn(int k)
{
    SIM_LOCKED;
    port(k).stallNext = true;
    m_bus->m_cond.notify_all();
}

void SimChip::setInSilent(bool silent)
{
    SIM_LOCKED;
    m_inSilent = silent;
    m_bus->m_cond.notify_all();
}

void SimChip::setControlStall(bool stall)
{
    SIM_LOCKED;
    m_controlStall = stall;
}

void SimChip::unplug()
{
    SIM_LOCKED;
    m_present = false;
    m_bus->m_cond.notify_all();
}

void SimChip::setOutHook(OutHook hook)
{
    std::lock_guard<std::mutex> lock(m_hookMutex);
    m_outHook = std::move(hook);
}

void SimChip::deliverOut(int k, const QByteArray& bytes)
{
    // Held for the whole call, which is what makes setOutHook() wait. The caller must not hold the
    // bus's mutex, or a hook that calls pushData() would block on it.
    std::lock_guard<std::mutex> lock(m_hookMutex);
    if (m_outHook)
        m_outHook(k, bytes);
}

QVector<uint16_t> SimChip::eeprom() const
{
    SIM_LOCKED;
    return m_eeprom;
}

void SimChip::setEeprom(const QVector<uint16_t>& words)
{
    SIM_LOCKED;
    // The size stays fixed: missing words turn blank, surplus ones are ignored.
    for (int k = 0; k < m_eeprom.size(); ++k)
        m_eeprom[k] = k < words.size() ? words[k] : 0xFFFF;
}

void SimChip::setEepromWord(int address, uint16_t value)
{
    SIM_LOCKED;
    m_eeprom[address % m_eeprom.size()] = value;
}

void SimChip::failWordRead(int address)
{
    SIM_LOCKED;
    m_failWordRead = address;
}

int SimChip::eepromErases() const
{
    SIM_LOCKED;
    return m_eeErases;
}

int SimChip::eepromWrites() const
{
    SIM_LOCKED;
    return m_eeWrites;
}

QList<SimChip::ControlRecord> SimChip::controlLog() const
{
    SIM_LOCKED;
    return m_log;
}

QList<SimChip::ControlRecord> SimChip::controlLog(uint8_t request) const
{
    SIM_LOCKED;
    QList<ControlRecord> out;
    for (const ControlRecord& r : m_log)
        if (r.request == request)
            out.append(r);
    return out;
}

void SimChip::clearControlLog()
{
    SIM_LOCKED;
    m_log.clear();
}

QByteArray SimChip::written(int k) const
{
    SIM_LOCKED;
    return port(k).written;
}

int SimChip::openHandles() const
{
    SIM_LOCKED;
    return m_openHandles;
}

int SimChip::claimed(int k) const
{
    SIM_LOCKED;
    return port(k).claimedBy;
}

int SimChip::clearHalts() const
{
    SIM_LOCKED;
    return m_clearHalts;
}

uint8_t SimChip::latency(int k) const
{
    SIM_LOCKED;
    return port(k).latency;
}

qint64 SimChip::streamProduced(int k) const
{
    SIM_LOCKED;
    return port(k).streamProduced;
}

qint64 SimChip::available(Port& p, Clock::time_point now) const
{
    qint64 n = p.pending.size();
    if (p.streamRate > 0) {
        const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(now - p.streamStart).count();
        // At 1000 bytes per second, 250 ms after the start 250 bytes are due; with 200 already
        // produced, 50 are added to the pending ones. Working from the total keeps fractions of a
        // byte from getting lost between calls.
        n += p.streamRate * us / 1000000 - p.streamProduced;
    }
    return n;
}

QByteArray SimChip::takeData(Port& p, qint64 n)
{
    QByteArray out;
    const qint64 fromPending = qMin<qint64>(n, p.pending.size());
    out = p.pending.left(int(fromPending));
    p.pending.remove(0, int(fromPending));
    // Pending bytes go first, then the stream makes up the rest. A fill of 0 is a real value; only
    // a negative one selects the counter, which wraps from 255 to 0.
    for (qint64 k = fromPending; k < n; ++k) {
        out.append(char(p.streamFill >= 0 ? p.streamFill : p.streamCounter++));
        ++p.streamProduced;
    }
    return out;
}
