#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class SimUsbBus;

// What a simulated chip looks like on the bus.
struct SimChipSpec
{
    uint16_t vendorId = 0x0403;
    uint16_t productId = 0x6001;
    uint16_t bcdDevice = 0x0600;
    QByteArray serial = "S1";        // empty: no serial-number string index
    QByteArray product = "USB Serial";
    QByteArray manufacturer = "Tavrin";
    int interfaces = 1;
    uint16_t maxPacket = 64;
    uint8_t address = 0; // 0: the bus picks one
    // EEPROM size in words; addresses wrap at it, as on a real part.
    int eepromWords = 64;
    // Chip words a 232R answers beyond its EEPROM (0x42, and 0x43/0x44).
    uint16_t chipType = 0x0001;
    uint32_t chipId = 0x12345678;
};

// One simulated USB serial chip: its descriptors, the registers its vendor
// requests set, the data it sends and receives on each interface, and switches
// for the faults a real chip shows (unplug, stall, time-out, flow-control hold).
// Every method is thread-safe; state lives under the bus's lock.
class SimChip
{
public:
    struct ControlRecord
    {
        uint8_t requestType;
        uint8_t request;
        uint16_t value;
        uint16_t index;
    };

    const SimChipSpec& spec() const { return m_spec; }

    // Data the chip sends, framed into packets with the current status bytes.
    void pushData(int port, const QByteArray& data);
    // One bulk-IN transfer exactly as given (status bytes included).
    void pushRaw(int port, const QByteArray& transfer);
    // Sends `bytesPerSecond` continuously: a counter sequence, or `fill` when 0..255.
    void setStream(int port, qint64 bytesPerSecond, int fill = -1);
    void setModemStatus(int port, uint8_t modem);
    void setLineStatus(int port, uint8_t line);
    // Flow control holds the chip: a write takes `accept` bytes, then waits.
    void setOutHeld(int port, bool held, int accept = 64);
    // The next bulk-IN transfer ends with a stall.
    void stallNextIn(int port);
    // Bulk-IN transfers get nothing at all and run into their time-out.
    void setInSilent(bool silent);
    void setControlStall(bool stall);
    void unplug();

    // Hands every bulk-OUT write to hook as it goes out, packet by packet,
    // so an emulated device can answer with pushData. The bus lock is not
    // held during the call; setting another hook (or none) waits for a call
    // in progress.
    using OutHook = std::function<void(int port, const QByteArray& bytes)>;
    void setOutHook(OutHook hook);

    // EEPROM contents (blank: all 0xFFFF) and its fault switch.
    QVector<uint16_t> eeprom() const;
    void setEeprom(const QVector<uint16_t>& words);
    void setEepromWord(int address, uint16_t value);
    // Reads of this word address fail (-1: none).
    void failWordRead(int address);
    int eepromErases() const;
    int eepromWrites() const;

    QList<ControlRecord> controlLog() const;
    QList<ControlRecord> controlLog(uint8_t request) const;
    void clearControlLog();
    QByteArray written(int port) const;
    int openHandles() const;
    int claimed(int port) const;
    int clearHalts() const;
    uint8_t latency(int port) const;
    qint64 streamProduced(int port) const;

private:
    friend class SimUsbBus;
    using Clock = std::chrono::steady_clock;

    struct Port
    {
        QByteArray pending;
        std::deque<QByteArray> raw;
        uint8_t modem = 0x31; // CTS and DSR up; the low nibble is ignored by hosts
        uint8_t line = 0x60;
        uint8_t latency = 16;
        uint8_t bitMode = 0;
        QByteArray written;
        bool outHeld = false;
        int heldAccept = 0;
        bool stallNext = false;
        qint64 streamRate = 0;
        int streamFill = -1;
        qint64 streamProduced = 0;
        uint8_t streamCounter = 0;
        Clock::time_point streamStart;
        Clock::time_point lastCompletion;
        int claimedBy = 0;
    };

    SimChip(SimUsbBus* bus, const SimChipSpec& spec);
    Port& port(int k);
    const Port& port(int k) const;
    // Bytes the chip has ready to send on a port (queued plus streamed).
    qint64 available(Port& p, Clock::time_point now) const;
    QByteArray takeData(Port& p, qint64 n);
    void deliverOut(int port, const QByteArray& bytes);

    SimUsbBus* m_bus;
    SimChipSpec m_spec;
    std::vector<Port> m_ports;
    bool m_present = true;
    bool m_inSilent = false;
    bool m_controlStall = false;
    int m_openHandles = 0;
    int m_clearHalts = 0;
    QVector<uint16_t> m_eeprom;
    int m_failWordRead = -1;
    int m_eeErases = 0;
    int m_eeWrites = 0;
    QList<ControlRecord> m_log;
    std::mutex m_hookMutex;
    OutHook m_outHook;
};
