// Receive path: reader and processor threads feeding the ring, and FT_Read.

#include "ftd2xx/ftinternal.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace Ftd2xx {

namespace {

// Clears the flag but wakes nobody. A thread waiting on req_event is released separately, by the
// reader or processor thread once it notices.
void markGone(DevExt* device)
{
    std::lock_guard<std::mutex> lock(device->status_lock);
    device->alive = 0;
}

// Completion callback for the transfers InRequest submits. It records the outcome in the slot and
// passes the slot to processor_thread through done_event.
void InRequestCompletion(UsbTransfer* transfer)
{
    auto* slot = static_cast<TransferSlot*>(transfer->userData);
    DevExt* device = slot->owner;
    std::lock_guard<std::mutex> lock(slot->completion_lock);
    slot->length = 0;
    switch (transfer->status) {
    case UsbTransferError:
    case UsbTransferTimedOut:
    case UsbTransferNoDevice:
        markGone(device);
        break;
    // Cancelling says nothing about the device, so it stays alive; the non-zero status alone makes
    // processor_thread stop.
    case UsbTransferCancelled:
        break;
    // A stall also lands here. Its length is recorded, but processor_thread parses data only when
    // the status is 0.
    default:
        slot->length = uint32_t(transfer->actualLength);
        break;
    }
    slot->status = transfer->status;
    // Cleared before the slot can be handed on and submitted again; close
    // also takes completion_lock, so it waits for the rest of this body.
    slot->in_flight.store(0);
    slot->done_event.set();
}

void CompleteReadRequest(DevExt* device)
{
    // A zero length means no request is pending, so it is stored before the waiter wakes and can
    // start another.
    device->req_length = 0;
    device->req_event.set();
}

// Moves bytes from the ring into the pending request, as many as are held. Progress stays in
// req_done between calls: with length 10, 4 done and 3 held, it takes min(6, 3) = 3 and leaves the
// request open at 7.
void ProcessReadRequest(DevExt* device)
{
    if (device->req_cancelled.load())
        return;
    std::lock_guard<std::mutex> lock(device->ring_lock);
    const uint32_t length = device->req_length.load();
    if (!length)
        return;
    uint32_t held = device->ring_size - device->ring_free;
    uint32_t take = length - device->req_done;
    if (held < take)
        take = held;
    // The cancel flag is checked before each byte, so a wait that times out midway ends the copy
    // early.
    for (uint32_t k = 0; k < take && !device->req_cancelled.load(); ++k) {
        device->req_buffer[device->req_done++] = device->ring[device->ring_tail];
        device->ring_tail = (device->ring_tail + 1) % device->ring_size;
        ++device->ring_free;
        if (device->req_count)
            ++*device->req_count;
    }
    // Free space equal to the ring size means empty. Head and tail could not tell, as they are
    // equal both when the ring is empty and when it is full.
    if (device->ring_free == device->ring_size)
        device->event_status &= ~uint32_t(EventRxChar);
    if (device->req_done >= length)
        CompleteReadRequest(device);
}

} // namespace

bool deviceAlive(DevExt* device)
{
    std::lock_guard<std::mutex> lock(device->status_lock);
    return device->alive != 0;
}

void UpdateDeadmanTimeout(DevExt* device)
{
    // Two bytes of each packet are status, so 64-byte packets carry 62. With in_size 4096, latency
    // 16 and deadman 5000 the result is 66 * 16 + 5000 = 6056. The fallback of 1 avoids dividing
    // by zero or wrapping below it for tiny packet sizes.
    const uint32_t perPacket = device->max_packet > 2 ? device->max_packet - 2 : 1;
    device->usb_timeout = (device->in_size / perPacket) * device->latency + device->deadman;
}

// Fills and submits the transfer of one slot. Size and timeout are read here, so a changed setting
// applies from the next submit and not to transfers already queued.
int InRequest(DevExt* device, uint32_t index)
{
    TransferSlot& slot = device->in_slots[index];
    UsbTransfer* t = slot.transfer;
    t->handle = device->usb_dev;
    t->endpoint = uint8_t(device->in_ep);
    t->buffer = slot.buffer;
    {
        // FT_SetUSBParameters writes in_size under the same lock.
        std::lock_guard<std::mutex> lock(device->ring_lock);
        t->length = int(device->in_size);
    }
    t->callback = InRequestCompletion;
    t->userData = &slot;
    t->timeout = device->usb_timeout.load();
    // Set before submitting, because the completion can run on another thread before
    // submitTransfer returns; setting it afterwards could overwrite the completion's 0.
    slot.in_flight.store(1);
    const int r = UsbBackend::instance()->submitTransfer(t);
    // A failed submit brings no completion, so the flag is cleared here.
    if (r != 0)
        slot.in_flight.store(0);
    return r;
}

// Keeps the slots submitted, going round them by index and waiting for each to be freed by
// processor_thread. On stop or a lasting error it parks on reader_wake, and it exits only from
// there, so ending the thread takes both the stop flag and a wake.
void* reader_thread(void* arg)
{
    auto* device = static_cast<DevExt*>(arg);
    uint32_t i = 0;
    bool running = true;
    for (;;) {
        if (running) {
            if (device->stop.load()) {
                running = false;
                continue;
            }
            TransferSlot& slot = device->in_slots[i];
            // A timeout keeps the same index and goes round again, which lets the stop flag be
            // noticed while no slot is free.
            if (!slot.free_event.wait(device->slot_wait))
                continue;
            slot.free_event.reset();
            const int r = InRequest(device, i);
            if (r == 0) {
                i = (i + 1) % kSlotCount;
            } else if (r == UsbErrorOther) {
                // Not queued after all: hand the slot back so it is tried again
                // rather than stalling the pipeline when the reader returns to it.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                slot.free_event.set();
                i = (i + 1) % kSlotCount;
            } else if (r == UsbErrorNoDevice || r == UsbErrorPipe) {
                markGone(device);
                // Releases a RequestReadData waiter, which would otherwise sit out its timeout for
                // data that cannot come.
                device->req_event.set();
                running = false;
            } else {
                running = false;
            }
        } else {
            device->reader_wake.wait(0);
            if (device->stop.load())
                return nullptr;
        }
    }
}

// Consumes completed slots in index order, parses their data into the ring and returns them to
// reader_thread through free_event. Like the reader it parks when stopped or on an error, and
// exits from the parked state.
void* processor_thread(void* arg)
{
    auto* device = static_cast<DevExt*>(arg);
    uint32_t i = 0;
    bool running = true;
    for (;;) {
        if (!running) {
            device->processor_wake.wait(0);
            if (device->stop.load())
                return nullptr;
            continue;
        }
        if (device->stop.load()) {
            running = false;
            continue;
        }
        TransferSlot& slot = device->in_slots[i];
        if (slot.done_event.wait(device->close_wait)) {
            slot.done_event.reset();
            // Checked before the slot's own status, so once the device is gone even data that did
            // arrive is not parsed.
            if (!deviceAlive(device)) {
                device->req_event.set();
                running = false;
            } else if (slot.status != 0) {
                if (slot.status == UsbTransferStall && !device->stop.load()) {
                    // The halt is cleared before the slot is freed; otherwise the reader could
                    // resubmit to an endpoint that is still stalled.
                    UsbBackend::instance()->clearHalt(device->usb_dev, uint8_t(device->in_ep));
                    sched_yield();
                    slot.free_event.set();
                    i = (i + 1) % kSlotCount;
                } else {
                    running = false;
                }
            } else {
                bool discard;
                {
                    std::lock_guard<std::mutex> lock(device->ring_lock);
                    // The mark is used up here, so it drops the data of one transfer only.
                    discard = slot.discard != 0;
                    if (discard) {
                        slot.discard = 0;
                        slot.length = 0;
                    }
                }
                // Called after ring_lock is released, since ProcessBulkInData takes that
                // non-recursive mutex itself.
                if (!discard)
                    ProcessBulkInData(device, slot.buffer, slot.length);
                // Freed only after parsing, because the reader may at once hand this buffer to a
                // new transfer.
                slot.free_event.set();
                i = (i + 1) % kSlotCount;
            }
        }
        // Also reached when the wait for a slot times out, so a pending request is served from
        // bytes already in the ring even if no new transfer completes.
        ProcessReadConditionFlag(device);
    }
}

// Cuts a transfer into packets of max_packet bytes, each led by a modem status byte and a line
// status byte, and stores only what follows them. With 64-byte packets, 130 bytes split into 64,
// 64 and 2, giving 62 + 62 + 0 = 124 data bytes. Events are raised packet by packet.
void ProcessBulkInData(DevExt* device, const unsigned char* data, uint32_t length)
{
    uint8_t eventChar = 0, eventCharOn = 0;
    const bool carriesData = length > 2;
    if (carriesData) {
        eventChar = device->event_char.load();
        eventCharOn = device->event_char_on.load();
    }
    const uint32_t maxPacket = device->max_packet;
    uint32_t remaining = length;
    const unsigned char* p = data;
    while (remaining > 0) {
        const uint32_t n = remaining < maxPacket ? remaining : maxPacket;
        // Only the upper four bits count, and XOR leaves those that differ from the previous
        // packet: 0x10 followed by 0x30 gives 0x20, which raises the DSR event below.
        const uint8_t changed = uint8_t((p[0] & 0xF0) ^ device->modem_status);
        device->modem_status = uint8_t(p[0] & 0xF0);
        if (n >= 2)
            device->line_status = p[1];
        // Depends on the whole transfer, not this packet: line errors are ignored in a transfer of
        // two bytes or fewer, but a trailing two-byte packet of a longer one still reports them.
        const uint32_t errors = carriesData ? (device->line_status & 0x1Eu) : 0u;
        bool dataArrived = false;
        bool sawEventChar = false;
        if (n > 2) {
            const uint32_t count = n - 2;
            {
                std::lock_guard<std::mutex> lock(device->ring_lock);
                // A payload goes in whole or not at all. When it does not fit, the ring stays as
                // it was and no receive event is raised, while the status bytes still count.
                if (device->ring_free >= count) {
                    const unsigned char* src = p + 2;
                    uint32_t head = device->ring_head;
                    // Splits the copy at the end of the ring. With size 100, head 90 and 62 bytes,
                    // 10 go to the end, 52 to the start, and head becomes 52.
                    const uint32_t first = device->ring_size - head < count ? device->ring_size - head : count;
                    std::memcpy(device->ring + head, src, first);
                    std::memcpy(device->ring, src + first, count - first);
                    head = (head + count) % device->ring_size;
                    device->ring_head = head;
                    device->ring_free -= count;
                    if (eventCharOn && std::memchr(src, eventChar, count))
                        sawEventChar = true;
                    dataArrived = true;
                }
            }
            // Done with ring_lock released, giving a thread waiting to read the ring a chance to
            // take it.
            sched_yield();
        }

        if (device->notify_flags.load() & 1u) {
            const uint32_t mask = device->notify_mask.load();
            bool raised = false;
            auto raise = [&](uint32_t bit) {
                uint32_t expected = 0;
                // Succeeds only when no event is pending. Until the status is fetched or cleared,
                // later events neither replace it nor signal again; within one packet received
                // data comes first, then modem, then line status.
                if (device->event_status.compare_exchange_strong(expected, bit))
                    raised = true;
            };
            if (dataArrived && (mask & EventRxChar))
                raise(EventRxChar);
            if (changed && (mask & EventModemStatus))
                raise(EventModemStatus);
            if (errors && (mask & EventLineStatus))
                raise(EventLineStatus);
            void* param = device->notify_param.load();
            if (raised && param) {
                auto* h = static_cast<FtEventHandle*>(param);
                // Signalling under the mutex keeps a waiter that checks its condition under the
                // same mutex from missing the wake-up.
                pthread_mutex_lock(&h->mutex);
                pthread_cond_signal(&h->cond);
                pthread_mutex_unlock(&h->mutex);
            }
        } else {
            bool raised = false;
            {
                std::lock_guard<std::mutex> lock(device->comm_lock);
                const uint32_t mask = device->comm_mask;
                auto raise = [&](bool condition, uint32_t bit) {
                    // Bits gather in comm_events, and only one that was not yet set causes a wake,
                    // so repeated data does not signal again until the bit is cleared.
                    if (condition && (mask & bit) && !(device->comm_events & bit)) {
                        device->comm_events |= bit;
                        raised = true;
                    }
                };
                raise(dataArrived, CommEventRxChar);
                raise(changed & 0x10, CommEventCts);
                raise(changed & 0x20, CommEventDsr);
                raise(changed & 0x80, CommEventRlsd);
                raise(changed & 0x40, CommEventRing);
                if (errors) {
                    // Errors accumulate even when the mask leaves out the error event.
                    device->line_errors |= errors;
                    raise(true, CommEventError);
                }
                raise(sawEventChar, CommEventRxFlag);
            }
            if (raised)
                device->comm_event.set();
        }
        p += n;
        remaining -= n;
    }
}

// Hands a read to processor_thread and waits for it to fill the buffer. Completion and timeout
// both return StatusOk, so the byte count tells them apart. That count is only incremented, so the
// caller must zero it first. The buffer must stay valid throughout the call.
uint32_t RequestReadData(DevExt* device, uint32_t length, void* buffer, uint32_t* count)
{
    device->req_event.reset();
    device->req_cancelled = 0;
    device->req_done = 0;
    device->req_buffer = static_cast<unsigned char*>(buffer);
    device->req_count = count;
    // Stored last: a non-zero length is what makes the request visible to processor_thread, so
    // buffer, count and progress must already be in place.
    device->req_length = length;
    if (!device->req_event.wait(device->read_timeout.load()))
        device->req_cancelled = 1;
    return StatusOk;
}

void ProcessReadConditionFlag(DevExt* device)
{
    while (device->req_length.load() != 0 && !device->req_cancelled.load()) {
        const uint32_t before = device->req_done;
        ProcessReadRequest(device);
        if (device->req_done == before)
            break; // nothing held: try again after the next transfer
    }
}

void CancelReadRequest(DevExt* device)
{
    if (device->req_length.load() != 0)
        CompleteReadRequest(device);
}

} // namespace Ftd2xx

using namespace Ftd2xx;

namespace {

bool checkHandle(FT_HANDLE handle) { return IsDeviceValid(handle) != 0; }

// A snapshot that can be out of date once the lock is released. Must not be called with ring_lock
// held.
uint32_t heldBytes(DevExt* device)
{
    std::lock_guard<std::mutex> lock(device->ring_lock);
    return device->ring_size - device->ring_free;
}

} // namespace

// Reads straight from the ring by polling, without the request fields RequestReadData uses. It
// waits until all wanted bytes are held or the read timeout passes, then returns what is there,
// possibly 0 bytes with StatusOk. A timeout of 0 waits without limit, until the device is gone.
FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, uint32_t wanted, uint32_t* count)
{
    if (!checkHandle(handle))
        return StatusInvalidHandle;
    if (!buffer || !count)
        return StatusInvalidParameter;
    auto* device = static_cast<DevExt*>(handle);
    *count = 0;
    if (wanted == 0)
        return StatusOk;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (!deviceAlive(device))
            return StatusIoError;
        const uint32_t held = heldBytes(device);
        if (wanted <= held)
            break;
        usleep(1);
        const uint32_t timeout = device->read_timeout.load();
        if (timeout) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
            // Lowers the target instead of leaving the loop: with 100 wanted and 30 held, wanted
            // becomes 30 and the next pass succeeds, after checking once more that the device is
            // alive.
            if (elapsed >= timeout)
                wanted = held;
        }
    }
    std::lock_guard<std::mutex> lock(device->ring_lock);
    auto* out = static_cast<unsigned char*>(buffer);
    device->ring_free += wanted;
    uint32_t tail = device->ring_tail;
    // Same split at the end of the ring as when storing, with the second copy empty if the data
    // does not wrap.
    const uint32_t first = device->ring_size - tail < wanted ? device->ring_size - tail : wanted;
    std::memcpy(out, device->ring + tail, first);
    std::memcpy(out + first, device->ring, wanted - first);
    device->ring_tail = (tail + wanted) % device->ring_size;
    *count = wanted;
    if (device->ring_free == device->ring_size)
        device->event_status &= ~uint32_t(EventRxChar);
    return StatusOk;
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, uint32_t readTimeout, uint32_t writeTimeout)
{
    if (!checkHandle(handle))
        return StatusInvalidHandle;
    auto* device = static_cast<DevExt*>(handle);
    // FT_Read loads this on each polling pass, so a new value also affects a read already waiting.
    device->read_timeout = readTimeout;
    device->write_timeout = writeTimeout;
    return StatusOk;
}

FT_STATUS FT_GetQueueStatusEx(FT_HANDLE handle, uint32_t* count)
{
    if (!checkHandle(handle))
        return StatusInvalidHandle;
    if (!count)
        return StatusInvalidParameter;
    auto* device = static_cast<DevExt*>(handle);
    if (!deviceAlive(device))
        return StatusIoError;
    *count = heldBytes(device);
    return StatusOk;
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, uint32_t* count)
{
    const FT_STATUS st = FT_GetQueueStatusEx(handle, count);
    // Caps the reported count only; FT_GetQueueStatusEx gives the full number.
    if (st == StatusOk && *count > 65536)
        *count = 65536;
    return st;
}

FT_STATUS FT_GetStatus(FT_HANDLE handle, uint32_t* rxCount, uint32_t* txCount, uint32_t* events)
{
    if (!checkHandle(handle))
        return StatusInvalidHandle;
    if (!rxCount || !txCount || !events)
        return StatusInvalidParameter;
    // Done before the events are fetched, so a call that fails here leaves them pending.
    const FT_STATUS st = FT_GetQueueStatus(handle, rxCount);
    if (st != StatusOk)
        return st;
    auto* device = static_cast<DevExt*>(handle);
    *txCount = 0;
    *events = device->event_status.exchange(0);
    return StatusOk;
}

FT_STATUS FT_GetEventStatus(FT_HANDLE handle, uint32_t* events)
{
    if (!checkHandle(handle))
        return StatusInvalidHandle;
    if (!events)
        return StatusInvalidParameter;
    *events = static_cast<DevExt*>(handle)->event_status.exchange(0);
    return StatusOk;
}

// A non-zero mask turns on signalling through param, an FtEventHandle that is kept by pointer and
// must outlive its use. A zero mask goes back to comm events but still needs a non-null param.
FT_STATUS FT_SetEventNotification(FT_HANDLE handle, uint32_t mask, void* param)
{
    if (!checkHandle(handle))
        return StatusInvalidHandle;
    if (!param)
        return StatusInvalidParameter;
    auto* device = static_cast<DevExt*>(handle);
    if (mask) {
        device->event_status = 0;
        device->notify_param = param;
        device->notify_mask = mask;
        device->notify_handle = handle;
        // Set last, because ProcessBulkInData tests this flag before it loads the mask and the
        // handle.
        device->notify_flags |= 1u;
    } else {
        device->notify_flags &= ~1u;
    }
    return StatusOk;
}

FT_STATUS FT_GetModemStatus(FT_HANDLE handle, uint32_t* status)
{
    if (!checkHandle(handle))
        return StatusInvalidHandle;
    if (!status)
        return StatusInvalidParameter;
    auto* device = static_cast<DevExt*>(handle);
    *status = device->modem_status;
    // Clears only the modem bit, leaving other pending events alone.
    device->event_status &= ~uint32_t(EventModemStatus);
    return StatusOk;
}

// Sizes above the maximum are lowered to it, and sizes below one packet are ignored, still with
// StatusOk. With in_max 65536 and 64-byte packets, 100000 becomes 65536 and 32 changes nothing.
FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, uint32_t inSize, uint32_t outSize)
{
    if (!checkHandle(handle))
        return StatusInvalidHandle;
    auto* device = static_cast<DevExt*>(handle);
    if (inSize > device->in_max)
        inSize = device->in_max;
    if (outSize > device->out_max)
        outSize = device->out_max;
    if (inSize >= device->max_packet) {
        std::lock_guard<std::mutex> lock(device->ring_lock);
        device->in_size = inSize;
    }
    if (outSize >= device->max_packet)
        device->out_size = outSize;
    return StatusOk;
}

FT_STATUS FT_SetDeadmanTimeout(FT_HANDLE handle, uint32_t ms)
{
    if (!checkHandle(handle))
        return StatusInvalidHandle;
    if (ms == 0)
        return StatusInvalidParameter;
    auto* device = static_cast<DevExt*>(handle);
    device->deadman = ms;
    // The transfer timeout is derived from deadman, so it is recomputed here; InRequest picks it
    // up at the next submit.
    UpdateDeadmanTimeout(device);
    return StatusOk;
}

FT_STATUS FT_StopInTask(FT_HANDLE handle)
{
    if (!checkHandle(handle))
        return StatusInvalidHandle;
    static_cast<DevExt*>(handle)->stop_in_task = 1;
    return StatusOk;
}

FT_STATUS FT_RestartInTask(FT_HANDLE handle)
{
    if (!checkHandle(handle))
        return StatusInvalidHandle;
    static_cast<DevExt*>(handle)->stop_in_task = 0;
    return StatusOk;
}
