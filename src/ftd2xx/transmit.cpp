// Transmit path: FT_Write, directly on the caller's thread or through the write thread.

#include "ftd2xx/ftinternal.h"

#include <unistd.h>

namespace Ftd2xx {

namespace {

// A time-out only cuts the write short, and the count tells how much went out.
int bulkOut(DevExt* device, void* buffer, uint32_t length, uint32_t* count)
{
    int transferred = 0;
    int r = UsbBackend::instance()->bulkTransfer(device->usb_dev, uint8_t(device->out_ep),
                                                 static_cast<unsigned char*>(buffer), int(length), &transferred,
                                                 device->write_timeout.load());
    if (count)
        *count = uint32_t(transferred);
    // UsbErrorOther is treated like a time-out: the caller sees success and has to compare the
    // count with the length.
    if (r == UsbErrorTimeout || r == UsbErrorOther)
        r = 0;
    return r;
}

} // namespace

uint32_t FT_WriteSingleThread(DevExt* device, void* buffer, uint32_t length, uint32_t* count)
{
    return uint32_t(bulkOut(device, buffer, length, count));
}

uint32_t FT_WriteMultiThread(DevExt* device, void* buffer, uint32_t length, uint32_t* count)
{
    // These fields hold one request at a time. FT_Write keeps write_lock for the whole call, so no
    // second writer can overwrite them before the result is read.
    device->write_buffer = buffer;
    device->write_length = length;
    device->write_count = count;
    device->write_request.set();
    device->write_done.wait(0);
    // Without this reset the next write would find the event still set and return the previous
    // result.
    device->write_done.reset();
    return uint32_t(device->write_result);
}

void* write_thread(void* arg)
{
    auto* device = static_cast<DevExt*>(arg);
    while (device->writer_run.load()) {
        device->write_request.wait(0);
        device->write_request.reset();
        uint32_t sent = 0;
        int result = 0;
        // A wake-up with length 0 sends nothing but is still answered. Clearing writer_run does
        // not by itself wake a thread blocked on write_request, so that event has to be set too.
        if (device->write_length != 0)
            result = bulkOut(device, device->write_buffer, device->write_length, &sent);
        if (device->write_count)
            *device->write_count = sent;
        device->write_result = result;
        // Must come last: the waiting caller reads write_result and its count as soon as this
        // event is set.
        device->write_done.set();
    }
    return nullptr;
}

} // namespace Ftd2xx

using namespace Ftd2xx;

FT_STATUS FT_Write(FT_HANDLE handle, void* buffer, uint32_t length, uint32_t* count)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    auto* device = static_cast<DevExt*>(handle);
    std::lock_guard<std::mutex> lock(device->write_lock);
    if (!buffer || !count)
        return StatusInvalidParameter;
    if (length == 0)
        return StatusOk;
    *count = 0;
    const uint32_t result = device->write_fn(device, buffer, length, count);
    // Only a complete write counts as an empty transmitter: 60 of 64 bytes sent raises nothing.
    if (*count == length) {
        bool raised = false;
        {
            std::lock_guard<std::mutex> commLock(device->comm_lock);
            if (device->comm_mask & CommEventTxEmpty) {
                // The bit is added only when no other event is pending, but a waiter is woken in
                // either case.
                if (device->comm_events == 0)
                    device->comm_events |= CommEventTxEmpty;
                raised = true;
            }
        }
        if (raised)
            device->comm_event.set();
    }
    if (result != 0)
        return StatusIoError;
    usleep(1);
    return StatusOk;
}
