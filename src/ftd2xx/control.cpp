// Vendor control requests on endpoint 0 and the FT_ calls that send them.

#include "ftd2xx/ftinternal.h"

#include <cstdarg>

namespace Ftd2xx {

namespace {

// USB request types: vendor request to the device, going out (0x40) or coming in (0xC0). Bit 7 is
// the direction, and FT_VendorRequest tests it.
constexpr uint8_t kOut = 0x40;
constexpr uint8_t kIn = 0xC0;

enum Request : uint8_t {
    // Serves three purposes, chosen by the value: 0 resets the chip, 1 purges its receive side and
    // 2 its transmit side.
    RequestReset = 0,
    RequestModemCtrl = 1,
    RequestSetFlowCtrl = 2,
    RequestSetBaudRate = 3,
    RequestSetData = 4,
    RequestGetModemStatus = 5,
    RequestSetEventChar = 6,
    RequestSetErrorChar = 7,
    RequestSetLatency = 9,
    RequestGetLatency = 10,
    RequestSetBitMode = 11,
    RequestGetBitMode = 12
};

struct StandardRate
{
    uint32_t baud;
    // Sent as it stands. The low 14 bits divide a 3 MHz base clock and the top two select a
    // fraction: 0x2710 is 10000 and gives 300 baud, while 0x4138 is 312 plus a half and gives
    // 9600.
    uint16_t divisor;
};

const StandardRate kStandardRates[] = {
    { 300, 0x2710 }, { 600, 0x1388 }, { 1200, 0x09C4 }, { 2400, 0x04E2 }, { 4800, 0x0271 },
    { 9600, 0x4138 }, { 19200, 0x809C }, { 38400, 0xC04E }, { 57600, 0x0034 }, { 115200, 0x001A },
    { 230400, 0x000D }, { 460800, 0x4006 }, { 921600, 0x8003 },
};

// For requests that carry everything in value and index and have no data stage.
FT_STATUS out(DevExt* device, uint8_t request, uint16_t value, uint16_t index)
{
    return FT_VendorRequest(request, value, index, nullptr, 0, kOut, device);
}

uint16_t port(DevExt* device) { return device->port_index; }

// Turns a public handle into the device, or null if it is not valid. The FT_ calls below rely on
// this check before they touch any field.
DevExt* ext(FT_HANDLE handle) { return IsDeviceValid(handle) ? static_cast<DevExt*>(handle) : nullptr; }

} // namespace

FT_STATUS FT_VendorRequest(uint8_t request, uint16_t value, uint16_t index, unsigned char* data, uint16_t length,
                           uint8_t requestType, DevExt* device)
{
    const int r = UsbBackend::instance()->controlTransfer(device->usb_dev, requestType, request, value, index, data,
                                                          length, device->usb_timeout.load());
    // A read counts only if every requested byte arrived, so one byte out of two is an error. An
    // outgoing request here has no data, so success is exactly 0.
    if (requestType & 0x80)
        return r == int(length) ? StatusOk : StatusIoError;
    return r == 0 ? StatusOk : StatusIoError;
}

// Addresses the chip as a whole with index 0, where the purges pass the port.
FT_STATUS ResetDevice(DevExt* device) { return out(device, RequestReset, 0, 0); }

// Clears the receive side, the transmit side or both, as the mask says; with neither bit set it
// sends nothing and returns StatusOk. A failed receive purge returns before the ring is touched
// and before the transmit purge.
FT_STATUS Purge(DevExt* device, uint32_t mask)
{
    FT_STATUS result = StatusOk;
    if (mask & PurgeRx) {
        // The request is repeated six times and only the last result counts, so an earlier failure
        // is forgotten if the sixth succeeds.
        for (int k = 0; k < 6; ++k)
            result = out(device, RequestReset, 1, port(device));
        if (result != StatusOk)
            return result;
        {
            std::lock_guard<std::mutex> lock(device->ring_lock);
            for (TransferSlot& slot : device->in_slots)
                if (slot.length > 2)
                    slot.discard = 1;
            // Head, tail and free count describe the same ring and must change together under the
            // lock, or a reader could see an empty ring with too little free space.
            device->ring_head = 0;
            device->ring_tail = 0;
            device->ring_free = device->ring_size;
        }
        // Called after the block above has released ring_lock.
        CancelReadRequest(device);
    }
    if (mask & PurgeTx)
        result = out(device, RequestReset, 2, port(device));
    return result;
}

FT_STATUS GetModemStatus(DevExt* device)
{
    unsigned char status[2] = { 0, 0 };
    if (FT_VendorRequest(RequestGetModemStatus, 0, uint16_t(device->status_index), status, 2, kIn, device)
        != StatusOk)
        return StatusAllBits;
    // Keeps the upper four bits, which carry the modem lines: 0x31 is stored as 0x30. On failure
    // both stored bytes keep their earlier values.
    device->modem_status = uint8_t(status[0] & 0xF0);
    device->line_status = status[1];
    return StatusOk;
}

// Looks the rate up in the table first and computes a divisor only for other rates. A table rate
// leaves index at 0. If no divisor can be found, nothing is sent and the stored rate stays.
FT_STATUS SetBaudRate(DevExt* device, uint32_t baud)
{
    uint16_t divisor = 0;
    uint16_t index = 0;
    bool standard = false;
    for (const StandardRate& s : kStandardRates) {
        if (s.baud == baud) {
            divisor = s.divisor;
            standard = true;
            break;
        }
    }
    const uint16_t bcd = device->dev_desc->bcdDevice;
    if (!standard) {
        int ok;
        // The high-clock calculation is used from 1200 baud upwards; lower rates use the ordinary
        // one even on those chips.
        if (isHighClock(bcd) && baud >= 1200)
            ok = FT_GetDivisorHi(baud, &divisor, &index, nullptr, nullptr, nullptr);
        else
            ok = FT_GetDivisor(baud, &divisor, &index, nullptr, nullptr, nullptr, hasFeatureSet(device) ? 1 : 0);
        if (ok != 1)
            return StatusAllBits;
    }
    const int hi = bcd >> 8;
    uint16_t wIndex;
    // These device releases take the port in the low byte, so the extra divisor bits move to the
    // high byte: index 1 on port 2 becomes 0x0102. Others get the index alone.
    if (hi == 0x05 || hi == 0x07 || hi == 0x08 || hi == 0x09 || hi == 0x10)
        wIndex = uint16_t((index << 8) | port(device));
    else
        wIndex = index;
    const FT_STATUS st = out(device, RequestSetBaudRate, divisor, wIndex);
    device->baud_rate = baud;
    return st;
}

FT_STATUS SetLineControl(DevExt* device, uint8_t stopBits, uint8_t parity, uint8_t wordLength)
{
    // Packs the frame into one word: 7 data bits, parity 2 and stop code 2 give 0x0007 + 0x0200 +
    // 0x1000 = 0x1207.
    const uint16_t value = uint16_t(wordLength | (parity << 8) | (stopBits << 11));
    // SetBreak builds on this word, because a break request carries the whole frame setting again.
    device->line_word = value;
    const FT_STATUS st = out(device, RequestSetData, value, port(device));
    if (st == StatusOk) {
        device->stop_bits = stopBits;
        device->parity = parity;
        device->word_length = wordLength;
    }
    return st;
}

FT_STATUS SetBreak(DevExt* device, uint16_t bit)
{
    // Sending the break bit alone would also clear the word length, parity and stop bits. With 8
    // data bits and no parity, break on sends 0x4008 and break off 0x0008. The bit is not saved in
    // line_word.
    return out(device, RequestSetData, uint16_t(device->line_word | bit), port(device));
}

FT_STATUS SetFlowControl(DevExt* device, uint16_t mode, uint8_t xon, uint8_t xoff)
{
    // Only mode 0x0400 uses the two characters: xon 0x11 and xoff 0x13 give 0x1311. The mode has
    // its bits in the high byte of the index, which leaves the low byte for the port.
    const uint16_t value = mode == 0x0400 ? uint16_t((xoff << 8) | xon) : 0;
    const FT_STATUS st = out(device, RequestSetFlowCtrl, value, uint16_t(mode | port(device)));
    if (st == StatusOk) {
        device->flow_mode = mode;
        device->flow_xon = xon;
        device->flow_xoff = xoff;
    }
    return st;
}

// The high byte of the value selects which lines change and the low byte gives their new state, so
// DTR and RTS can be set without disturbing each other.
FT_STATUS SetModemLine(DevExt* device, uint16_t value) { return out(device, RequestModemCtrl, value, port(device)); }

// Each character travels with its enable flag in bit 8, so an enabled 0x0A is sent as 0x010A. The
// fields change only after both requests have succeeded.
FT_STATUS SetChars(DevExt* device, uint8_t eventChar, uint8_t eventOn, uint8_t errorChar, uint8_t errorOn)
{
    FT_STATUS st = out(device, RequestSetEventChar, uint16_t(eventChar | (eventOn ? 0x0100 : 0)), port(device));
    if (st != StatusOk)
        return st;
    st = out(device, RequestSetErrorChar, uint16_t(errorChar | (errorOn ? 0x0100 : 0)), port(device));
    if (st != StatusOk)
        return st;
    device->event_char = eventChar;
    device->event_char_on = eventOn;
    device->error_char = errorChar;
    device->error_char_on = errorOn;
    return StatusOk;
}

FT_STATUS SetLatencyTimer(DevExt* device, uint8_t ms)
{
    if (!hasFeatureSet(device))
        return StatusNotSupported;
    const FT_STATUS st = out(device, RequestSetLatency, ms, port(device));
    if (st != StatusOk)
        return st;
    device->latency = ms;
    // Follows the stored latency and is skipped if the chip refused the new value.
    UpdateDeadmanTimeout(device);
    return StatusOk;
}

FT_STATUS GetLatencyTimer(DevExt* device, uint8_t* ms)
{
    if (!ms)
        return StatusInvalidParameter;
    if (!hasFeatureSet(device))
        return StatusNotSupported;
    // Asks the chip rather than returning the stored latency, and leaves that field alone.
    return FT_VendorRequest(RequestGetLatency, 0, port(device), ms, 1, kIn, device);
}

} // namespace Ftd2xx

using namespace Ftd2xx;

FT_STATUS FT_SetBaudRate(FT_HANDLE handle, uint32_t baud)
{
    DevExt* d = ext(handle);
    return d ? SetBaudRate(d, baud) : StatusInvalidHandle;
}

// Sends a divisor the caller has already encoded, with no table and no calculation. The stored
// baud rate is not updated.
FT_STATUS FT_SetDivisor(FT_HANDLE handle, uint16_t divisor)
{
    DevExt* d = ext(handle);
    return d ? out(d, RequestSetBaudRate, divisor, port(d)) : StatusInvalidHandle;
}

FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits, uint8_t parity)
{
    DevExt* d = ext(handle);
    // The public order is word length, stop bits, parity, but SetLineControl takes the word length
    // last. All three are bytes, so the compiler would not notice a swap.
    return d ? SetLineControl(d, stopBits, parity, wordLength) : StatusInvalidHandle;
}

FT_STATUS FT_SetFlowControl(FT_HANDLE handle, uint16_t mode, uint8_t xon, uint8_t xoff)
{
    DevExt* d = ext(handle);
    if (!d)
        return StatusInvalidHandle;
    const FT_STATUS st = SetFlowControl(d, mode, xon, xoff);
    if (st != StatusOk)
        return st;
    // Hardware handshake also needs the host's own line raised: RTS for mode 0x0100 and DTR for
    // 0x0200. This runs only after the flow mode was accepted.
    if (mode == 0x0100)
        return SetModemLine(d, 0x0202);
    if (mode == 0x0200)
        return SetModemLine(d, 0x0101);
    return StatusOk;
}

FT_STATUS FT_SetDtr(FT_HANDLE handle)
{
    DevExt* d = ext(handle);
    return d ? SetModemLine(d, 0x0101) : StatusInvalidHandle;
}

FT_STATUS FT_ClrDtr(FT_HANDLE handle)
{
    DevExt* d = ext(handle);
    return d ? SetModemLine(d, 0x0100) : StatusInvalidHandle;
}

FT_STATUS FT_SetRts(FT_HANDLE handle)
{
    DevExt* d = ext(handle);
    return d ? SetModemLine(d, 0x0202) : StatusInvalidHandle;
}

FT_STATUS FT_ClrRts(FT_HANDLE handle)
{
    DevExt* d = ext(handle);
    return d ? SetModemLine(d, 0x0200) : StatusInvalidHandle;
}

FT_STATUS FT_SetChars(FT_HANDLE handle, uint8_t eventChar, uint8_t eventEnabled, uint8_t errorChar,
                      uint8_t errorEnabled)
{
    DevExt* d = ext(handle);
    return d ? SetChars(d, eventChar, eventEnabled, errorChar, errorEnabled) : StatusInvalidHandle;
}

FT_STATUS FT_SetBreakOn(FT_HANDLE handle)
{
    DevExt* d = ext(handle);
    return d ? SetBreak(d, 0x4000) : StatusInvalidHandle;
}

FT_STATUS FT_SetBreakOff(FT_HANDLE handle)
{
    DevExt* d = ext(handle);
    return d ? SetBreak(d, 0) : StatusInvalidHandle;
}

FT_STATUS FT_Purge(FT_HANDLE handle, uint32_t mask)
{
    DevExt* d = ext(handle);
    return d ? Purge(d, mask) : StatusInvalidHandle;
}

FT_STATUS FT_ResetDevice(FT_HANDLE handle)
{
    DevExt* d = ext(handle);
    if (!d)
        return StatusInvalidHandle;
    // Any failure of the reset is returned as an I/O error, and the purges then do not run.
    if (ResetDevice(d) != StatusOk)
        return StatusIoError;
    return Purge(d, PurgeRx | PurgeTx);
}

FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, uint8_t ms)
{
    DevExt* d = ext(handle);
    return d ? SetLatencyTimer(d, ms) : StatusInvalidHandle;
}

FT_STATUS FT_GetLatencyTimer(FT_HANDLE handle, uint8_t* ms)
{
    DevExt* d = ext(handle);
    return d ? GetLatencyTimer(d, ms) : StatusInvalidHandle;
}

FT_STATUS FT_SetBitMode(FT_HANDLE handle, uint8_t mask, uint8_t mode)
{
    DevExt* d = ext(handle);
    if (!d)
        return StatusInvalidHandle;
    if (!hasFeatureSet(d))
        return StatusNotSupported;
    // The pin mask goes in the low byte and the mode in the high byte, so mask 0xFF with mode 1 is
    // 0x01FF. The combined word is remembered only on success.
    const uint16_t value = uint16_t(mask | (mode << 8));
    const FT_STATUS st = out(d, RequestSetBitMode, value, port(d));
    if (st == StatusOk)
        d->bit_mode = value;
    return st;
}

FT_STATUS FT_GetBitMode(FT_HANDLE handle, uint8_t* mode)
{
    DevExt* d = ext(handle);
    if (!d)
        return StatusInvalidHandle;
    if (!mode)
        return StatusInvalidParameter;
    if (!hasFeatureSet(d))
        return StatusNotSupported;
    // Reads one byte from the chip and does not consult the stored bit_mode.
    return FT_VendorRequest(RequestGetBitMode, 0, port(d), mode, 1, kIn, d);
}

FT_STATUS FT_CyclePort(FT_HANDLE handle)
{
    DevExt* d = ext(handle);
    if (!d)
        return StatusInvalidHandle;
    // Only a negative result from the backend is a failure. The buffers and settings held for the
    // device are not touched here.
    return UsbBackend::instance()->resetDevice(d->usb_dev) < 0 ? StatusIoError : StatusOk;
}

// These calls answer StatusNotSupported without looking at the handle, so even an invalid one gets
// that status.
FT_STATUS FT_IoCtl(FT_HANDLE, ...) { return StatusNotSupported; }
FT_STATUS FT_SetWaitMask(FT_HANDLE, uint32_t) { return StatusNotSupported; }
FT_STATUS FT_WaitOnMask(FT_HANDLE, uint32_t*) { return StatusNotSupported; }
FT_STATUS FT_SetResetPipeRetryCount(FT_HANDLE, uint32_t) { return StatusNotSupported; }
FT_STATUS FT_ResetPort(FT_HANDLE) { return StatusNotSupported; }
