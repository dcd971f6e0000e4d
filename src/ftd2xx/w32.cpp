// Serial-port style calls: true/false results with the status kept for
// FT_W32_GetLastError, a DCB-like state, and a blocking event wait.

#include "ftd2xx/ftinternal.h"

#include <cstring>

namespace Ftd2xx {

namespace {

// Gives null for an invalid handle. Callers then return failure without recording a status, as
// there is no device to keep it in.
DevExt* ext(FT_HANDLE handle) { return IsDeviceValid(handle) ? static_cast<DevExt*>(handle) : nullptr; }

// The handle must have passed ext() already, since the cast is unchecked. Success is stored too,
// so it replaces an earlier error.
int record(FT_HANDLE handle, FT_STATUS status)
{
    static_cast<DevExt*>(handle)->last_error = status;
    return status == StatusOk ? 1 : 0;
}

} // namespace

// Sends the stored settings to the chip in a chain: each step runs only while st is StatusOk, so
// the first failure skips the rest and is what the caller gets.
FT_STATUS SetState(DevExt* device)
{
    const FtCommState& s = device->comm_state;
    const FtCommState& prev = device->prev_comm_state;
    FT_STATUS st = SetBaudRate(device, s.baudRate);
    if (st == StatusOk)
        st = SetLineControl(device, s.stopBits, s.parity, s.byteSize);
    if (st == StatusOk) {
        uint16_t mode = 0;
        // Only one mode can be chosen, so the order decides: CTS wins over DSR, and DSR over
        // XON/XOFF. With none of the flags the mode stays 0.
        if (s.flags & CommOutxCtsFlow)
            mode = 0x0100;
        else if (s.flags & CommOutxDsrFlow)
            mode = 0x0200;
        else if (s.flags & (CommOutX | CommInX))
            mode = 0x0400;
        st = SetFlowControl(device, mode, uint8_t(s.xonChar), uint8_t(s.xoffChar));
        if (st == StatusOk && mode == 0x0100)
            st = SetModemLine(device, 0x0202);
        else if (st == StatusOk && mode == 0x0200)
            st = SetModemLine(device, 0x0101);
    }
    // Only a change against the previous state is sent. Setting the RTS flag sends 0x0202,
    // clearing it 0x0200, and an unchanged flag sends nothing; DTR works the same way with 0x0101
    // and 0x0100.
    if (st == StatusOk && (s.flags & CommRtsControlMask) != (prev.flags & CommRtsControlMask))
        st = SetModemLine(device, (s.flags & CommRtsControlMask) ? 0x0202 : 0x0200);
    if (st == StatusOk && (s.flags & CommDtrControlMask) != (prev.flags & CommDtrControlMask))
        st = SetModemLine(device, (s.flags & CommDtrControlMask) ? 0x0101 : 0x0100);
    // A character of 0 means none, so NUL cannot serve as event or error character.
    if (st == StatusOk)
        st = SetChars(device, uint8_t(s.eventChar), s.eventChar != 0, uint8_t(s.errorChar), s.errorChar != 0);
    device->prev_comm_state = device->comm_state;
    return st;
}

} // namespace Ftd2xx

using namespace Ftd2xx;

FT_HANDLE FT_W32_OpenFile(int deviceNumber)
{
    FT_HANDLE handle = nullptr;
    return FT_Open(deviceNumber, &handle) == StatusOk ? handle : nullptr;
}

FT_HANDLE FT_W32_CreateFile(const char* name, uint32_t, uint32_t, void*, uint32_t, uint32_t flags, void*)
{
    // Failure here is the all-ones handle, not null as in FT_W32_OpenFile; callers must test for
    // the right one.
    FT_HANDLE invalid = reinterpret_cast<FT_HANDLE>(~uintptr_t(0));
    if (!(flags & (OpenBySerialNumber | OpenByDescription)))
        return invalid;
    FT_HANDLE handle = nullptr;
    if (FT_OpenEx(const_cast<char*>(name), flags & 3u, &handle) != StatusOk)
        return invalid;
    uint32_t type = 0;
    // A failed query does not undo the open: the handle is still returned and device_type keeps
    // its value.
    if (FT_GetDeviceInfo(handle, &type, nullptr, nullptr, nullptr) == StatusOk)
        static_cast<DevExt*>(handle)->device_type = type;
    return handle;
}

int FT_W32_CloseHandle(FT_HANDLE handle) { return IsDeviceValid(handle) && FT_Close(handle) == StatusOk ? 1 : 0; }

int FT_W32_ReadFile(FT_HANDLE handle, void* buffer, uint32_t wanted, uint32_t* count, void*)
{
    return ext(handle) ? record(handle, FT_Read(handle, buffer, wanted, count)) : 0;
}

int FT_W32_WriteFile(FT_HANDLE handle, void* buffer, uint32_t length, uint32_t* count, void*)
{
    return ext(handle) ? record(handle, FT_Write(handle, buffer, length, count)) : 0;
}

uint32_t FT_W32_GetLastError(FT_HANDLE handle)
{
    DevExt* d = ext(handle);
    return d ? d->last_error.load() : StatusInvalidHandle;
}

int FT_W32_GetOverlappedResult(FT_HANDLE handle, void*, uint32_t*, int)
{
    // Overlapped results are not offered: the call returns 0 for every handle, and a valid one
    // also gets StatusNotSupported as its last error.
    if (ext(handle))
        record(handle, StatusNotSupported);
    return 0;
}

int FT_W32_CancelIo(FT_HANDLE handle)
{
    if (ext(handle))
        record(handle, StatusNotSupported);
    return 0;
}

int FT_W32_SetCommBreak(FT_HANDLE handle) { return ext(handle) ? record(handle, FT_SetBreakOn(handle)) : 0; }

int FT_W32_ClearCommBreak(FT_HANDLE handle) { return ext(handle) ? record(handle, FT_SetBreakOff(handle)) : 0; }

int FT_W32_PurgeComm(FT_HANDLE handle, uint32_t flags)
{
    if (!ext(handle))
        return 0;
    // Two request bits map to each direction: 0x000A purges receive only, 0x0009 purges both, and
    // with none of the four bits the mask stays 0.
    uint32_t mask = 0;
    if (flags & (0x0002 | 0x0008))
        mask |= PurgeRx;
    if (flags & (0x0001 | 0x0004))
        mask |= PurgeTx;
    return record(handle, FT_Purge(handle, mask));
}

int FT_W32_EscapeCommFunction(FT_HANDLE handle, uint32_t function)
{
    if (!ext(handle))
        return 0;
    switch (function) {
    case 3: return record(handle, FT_SetRts(handle));
    case 4: return record(handle, FT_ClrRts(handle));
    case 5: return record(handle, FT_SetDtr(handle));
    case 6: return record(handle, FT_ClrDtr(handle));
    case 8: return record(handle, FT_SetBreakOn(handle));
    case 9: return record(handle, FT_SetBreakOff(handle));
    // An unknown function code fails without touching last_error, which still shows the status of
    // an earlier call.
    default: return 0;
    }
}

int FT_W32_SetupComm(FT_HANDLE handle, uint32_t, uint32_t) { return ext(handle) ? 1 : 0; }

int FT_W32_GetCommModemStatus(FT_HANDLE handle, uint32_t* status)
{
    return ext(handle) && FT_GetModemStatus(handle, status) == StatusOk ? 1 : 0;
}

int FT_W32_ClearCommError(FT_HANDLE handle, uint32_t* errors, FtCommStatus* status)
{
    DevExt* d = ext(handle);
    if (!d)
        return 0;
    if (!errors || !status)
        return record(handle, StatusInvalidParameter);
    {
        // Reading and clearing under one lock keeps an error that arrives in between from being
        // lost.
        std::lock_guard<std::mutex> lock(d->comm_lock);
        *errors = d->line_errors;
        d->line_errors = 0;
    }
    status->flags &= ~0x7Fu;
    {
        std::lock_guard<std::mutex> lock(d->ring_lock);
        // Used space is the size less the free part: a ring of 4096 with 4000 free has 96 bytes to
        // read.
        status->bytesToRead = d->ring_size - d->ring_free;
    }
    status->bytesToWrite = 0;
    d->event_status = 0;
    return 1;
}

int FT_W32_GetCommState(FT_HANDLE handle, FtCommState* state)
{
    DevExt* d = ext(handle);
    if (!d)
        return 0;
    if (!state)
        return StatusInvalidParameter;
    *state = d->comm_state;
    return 1;
}

int FT_W32_SetCommState(FT_HANDLE handle, FtCommState* state)
{
    DevExt* d = ext(handle);
    if (!d)
        return 0;
    if (!state)
        return StatusInvalidParameter;
    d->comm_state = *state;
    SetState(d);
    return 1;
}

int FT_W32_GetCommTimeouts(FT_HANDLE handle, FtCommTimeouts* timeouts)
{
    DevExt* d = ext(handle);
    if (!d)
        return 0;
    if (!timeouts)
        return StatusInvalidParameter;
    *timeouts = { 0, 0, d->read_timeout.load(), 0, d->write_timeout.load() };
    return 1;
}

int FT_W32_SetCommTimeouts(FT_HANDLE handle, FtCommTimeouts* timeouts)
{
    if (!ext(handle))
        return 0;
    if (!timeouts)
        return StatusInvalidParameter;
    // Only the two constant totals are applied; the interval and multiplier fields are ignored,
    // and FT_W32_GetCommTimeouts reports them as 0.
    return FT_SetTimeouts(handle, timeouts->readTotalTimeoutConstant, timeouts->writeTotalTimeoutConstant) == StatusOk
               ? 1
               : 0;
}

int FT_W32_SetCommMask(FT_HANDLE handle, uint32_t mask)
{
    DevExt* d = ext(handle);
    if (!d)
        return 0;
    {
        // Besides storing the mask, this releases a thread blocked in FT_W32_WaitCommEvent, which
        // then returns with no events instead of waiting on under the old mask.
        std::lock_guard<std::mutex> lock(d->comm_lock);
        d->comm_mask = mask;
        d->comm_abort = 1;
        d->comm_event.set();
    }
    d->notify_flags &= ~1u;
    return 1;
}

int FT_W32_WaitCommEvent(FT_HANDLE handle, uint32_t* events, void*)
{
    DevExt* d = ext(handle);
    if (!d)
        return 0;
    if (!events)
        return StatusInvalidParameter;
    std::unique_lock<std::mutex> lock(d->comm_lock);
    // With an empty mask no event could ever match, so the wait is refused.
    if (d->comm_mask == 0) {
        lock.unlock();
        return record(handle, StatusInvalidParameter);
    }
    ++d->comm_waiters;
    d->comm_abort = 0;
    for (;;) {
        // The reset has to come before the pending bits are read, with the lock held. An event
        // recorded after the unlock below then leaves comm_event set and the wait ends; a later
        // reset could wipe out that signal.
        d->comm_event.reset();
        const uint32_t taken = d->comm_events;
        // All pending bits are consumed, wanted or not: with 0x05 pending and a mask of 0x01 the
        // caller gets 0x01 and 0x04 is dropped.
        d->comm_events = 0;
        if (taken & d->comm_mask) {
            *events = taken & d->comm_mask;
            break;
        }
        lock.unlock();
        d->comm_event.wait(0);
        lock.lock();
        if (d->comm_abort) {
            *events = 0;
            break;
        }
    }
    // Close waits for us to leave, so the extension is still there to read.
    const bool closed = d->stop.load() != 0;
    --d->comm_waiters;
    d->comm_left.notify_all();
    // A wait ended by closing reports failure, while one ended by a new mask reports success with
    // *events at 0.
    return closed ? 0 : 1;
}
