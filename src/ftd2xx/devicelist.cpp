// Finding the chips, naming them, the device information list, open and close.

#include "ftd2xx/ftinternal.h"

#include <sched.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

namespace Ftd2xx {

namespace {

// Snapshot owned by this file: FT_CreateDeviceInfoList builds it, the two query calls copy from
// it, and ResetAttachedList frees it. The count below must change together with the pointer, since
// it bounds every access.
FtDeviceInfoRecord* pgAttachedList = nullptr;
uint32_t dwNumberOfAttachedDevices = 0;

constexpr size_t kNameBufferSize = 256;
// Caller buffers of the listing calls hold at least this much.
constexpr size_t kListBufferSize = 64;

// Walks the accepted USB devices; fn(device, descriptor, config) returns false to stop.
template <typename Fn>
int walkAccepted(int acceptResult, Fn fn)
{
    // An acceptResult of 0 takes any device with a non-zero DeviceMatch; another value takes only
    // devices whose match equals it. A device whose descriptors cannot be read is skipped, so it
    // takes up no number in the callers' counting.
    UsbBackend* usb = UsbBackend::instance();
    std::vector<UsbDevice*> list;
    if (usb->getDeviceList(list) < 0)
        return StatusDeviceNotFound;
    for (UsbDevice* d : list) {
        UsbDeviceDescriptor desc;
        if (usb->getDeviceDescriptor(d, &desc) < 0)
            continue;
        const int match = DeviceMatch(desc.idVendor, desc.idProduct);
        if (acceptResult ? match != acceptResult : match == 0)
            continue;
        UsbConfigDescriptor config;
        if (usb->getConfigDescriptor(d, 0, &config) < 0)
            continue;
        // Leaves the loop with break rather than return, so that the device list is still freed
        // when fn asks to stop.
        if (!fn(d, desc, config))
            break;
    }
    usb->freeDeviceList(list);
    return StatusOk;
}

// The USB device's serial-number (flags 1) or product (flags 2) string; empty when it has none.
FT_STATUS GetOpenDeviceName(UsbDeviceHandle* handle, UsbDevice* device, uint32_t flags, char* name)
{
    // The name buffer must hold kNameBufferSize bytes. It is emptied first, so the early returns
    // also leave a valid string.
    UsbBackend* usb = UsbBackend::instance();
    name[0] = 0;
    UsbDeviceDescriptor desc;
    if (usb->getDeviceDescriptor(device, &desc) < 0)
        return StatusDeviceNotOpened;
    // OpenDevice passes its own open flag here, so the test relies on OpenBySerialNumber having
    // the same value as ListSerialNumber. Index 0 is USB's way of saying that the device has no
    // such string.
    const uint8_t index = flags == ListSerialNumber ? desc.iSerialNumber : desc.iProduct;
    if (index == 0)
        return StatusOk;
    const int n = usb->getStringDescriptorAscii(handle, index, reinterpret_cast<unsigned char*>(name),
                                                int(kNameBufferSize));
    // Terminates the string by hand: a length of 12 ends it at name[12], a length of 256 or more
    // is cut to 255 characters, and an error or zero length gives an empty name. The status stays
    // StatusOk in each case, so callers have to test name[0].
    name[n > 0 ? (size_t(n) < kNameBufferSize ? size_t(n) : kNameBufferSize - 1) : 0] = 0;
    return StatusOk;
}

// Builds the location from bus number and device address. Bus 1, address 5 gives 0x0105; with two
// or more interfaces it is shifted by four bits and the low digit holds the interface plus one, so
// the second interface is 0x1052. Passing 0 leaves that digit free, which OpenDevice uses to
// compare the chip part alone.
FT_STATUS GetOpenDeviceLocation(UsbDevice* device, uint32_t interfacePlusOne, uint32_t* location)
{
    UsbBackend* usb = UsbBackend::instance();
    UsbConfigDescriptor config;
    if (usb->getConfigDescriptor(device, 0, &config) < 0)
        return StatusOtherError;
    uint32_t loc = ((uint32_t(usb->busNumber(device)) << 8) | usb->deviceAddress(device)) & 0xFFFF;
    if (config.bNumInterfaces >= 2)
        loc = (loc << 4) | interfacePlusOne;
    *location = loc;
    return StatusOk;
}

// Names interface `position` (-1: the single interface) into a caller buffer of `size` bytes.
FT_STATUS GetDeviceDescription(UsbDevice* device, int position, char* buffer, size_t size, uint32_t flags)
{
    // Opens the device just long enough to read its name, and closes the handle before the status
    // is looked at so that no path leaks it. Unlike GetOpenDeviceName, an empty name is an error
    // here.
    if (position < -1 || position > 5)
        return StatusOtherError;
    UsbBackend* usb = UsbBackend::instance();
    UsbDeviceHandle* handle = nullptr;
    if (usb->open(device, &handle) < 0)
        return StatusDeviceNotFound;
    char name[kNameBufferSize];
    const FT_STATUS st = GetOpenDeviceName(handle, device, flags, name);
    usb->close(handle);
    if (st != StatusOk)
        return st;
    if (!name[0])
        return StatusOtherError;
    // For position 1 the letter is 'B': serial "X12" becomes "X12B" and description "Dual" becomes
    // "Dual B". GetDeviceInterface undoes exactly these suffixes, so both must change together.
    // With position -1 the letter is not used.
    const char letter = char('A' + position);
    if (position == -1)
        std::snprintf(buffer, size, "%s", name);
    else if (flags == ListSerialNumber)
        std::snprintf(buffer, size, "%s%c", name, letter);
    else
        std::snprintf(buffer, size, "%s %c", name, letter);
    return StatusOk;
}

// The location itself needs no handle; opening the device makes the call fail for one that cannot
// be opened. A failure to read the configuration is reported as StatusInvalidParameter.
FT_STATUS GetDeviceLocation(UsbDevice* device, uint32_t interfacePlusOne, uint32_t* location)
{
    UsbBackend* usb = UsbBackend::instance();
    UsbDeviceHandle* handle = nullptr;
    if (usb->open(device, &handle) < 0)
        return StatusDeviceNotFound;
    const FT_STATUS st = GetOpenDeviceLocation(device, interfacePlusOne, location);
    usb->close(handle);
    return st == StatusOtherError ? StatusInvalidParameter : st;
}

// Counts interfaces, not chips: one chip with two interfaces and one with a single interface give
// 3. The result is 0 when the USB list cannot be read.
uint32_t GetDeviceCount()
{
    uint32_t count = 0;
    walkAccepted(0, [&](UsbDevice*, const UsbDeviceDescriptor&, const UsbConfigDescriptor& config) {
        count += config.bNumInterfaces;
        return true;
    });
    return count;
}

// Finds the interface by running number. With a two-interface chip followed by a single one,
// number 2 is not below 0 + 2, so before becomes 2; it is below 2 + 1, so the second chip is
// chosen at position 0. A number past the end leaves the result at StatusDeviceNotFound.
FT_STATUS GetDeviceName(uint32_t number, void* buffer, uint32_t flags)
{
    FT_STATUS result = StatusDeviceNotFound;
    uint32_t before = 0;
    const int walk = walkAccepted(0, [&](UsbDevice* d, const UsbDeviceDescriptor&, const UsbConfigDescriptor& c) {
        if (number >= before + c.bNumInterfaces) {
            before += c.bNumInterfaces;
            return true;
        }
        const int position = int(number - before);
        // A chip with one interface gets no suffix, which the helpers express differently: 0 for a
        // location, -1 for a name.
        const bool single = c.bNumInterfaces == 1;
        if (flags == ListLocation)
            result = GetDeviceLocation(d, single ? 0 : uint32_t(position + 1), static_cast<uint32_t*>(buffer));
        else
            result = GetDeviceDescription(d, single ? -1 : position, static_cast<char*>(buffer), kListBufferSize,
                                          flags);
        return false;
    });
    return walk != StatusOk ? walk : result;
}

// For locations, array is a plain uint32_t array; for names it is an array of char pointers, each
// to a buffer of at least kListBufferSize bytes. The caller must provide enough entries, because
// no capacity is passed in.
FT_STATUS GetDeviceListAll(void* array, uint32_t* count, uint32_t flags)
{
    if (!array || !count)
        return StatusInvalidParameter;
    *count = 0;
    FT_STATUS result = StatusOk;
    const int walk = walkAccepted(0, [&](UsbDevice* d, const UsbDeviceDescriptor&, const UsbConfigDescriptor& c) {
        const bool single = c.bNumInterfaces == 1;
        for (int k = 0; k < c.bNumInterfaces; ++k) {
            if (flags == ListLocation)
                result = GetDeviceLocation(d, single ? 0 : uint32_t(k + 1), static_cast<uint32_t*>(array) + *count);
            else
                result = GetDeviceDescription(d, single ? -1 : k, static_cast<char**>(array)[*count],
                                              kListBufferSize, flags);
            // The first failure ends the walk. The count goes up only after an entry has been
            // filled, so it then tells how many leading entries are valid.
            if (result != StatusOk)
                return false;
            ++*count;
        }
        return true;
    });
    return walk != StatusOk ? walk : result;
}

// Devices one chip contributes to open-by-number.
int IndexWithinRange(uint16_t bcdDevice)
{
    // Decides on the high byte of bcdDevice: 0x0700 gives 7 and therefore 2 numbers. A release
    // that is not listed gives 0, so such a chip can never be picked by number.
    switch (bcdDevice >> 8) {
    case 0x02: case 0x04: case 0x06: case 0x09: case 0x10: return 1;
    case 0x05: case 0x07: return 2;
    case 0x08: return 4;
    default: return 0;
    }
}

// The interface an open-by-name asks for, or -1.
int GetDeviceInterface(const char* wanted, const char* name, uint32_t flags, uint16_t bcdDevice)
{
    const size_t wl = std::strlen(wanted);
    const size_t nl = std::strlen(name);
    // The caller has already checked that wanted begins with name, so equal lengths mean an exact
    // match.
    if (!isMultiInterface(bcdDevice))
        return wl == nl ? 0 : -1;
    // A serial number has just the letter appended, a description a space and the letter. With
    // name "X12" and wanted "X12b" the length is 3 + 1, and the letter, compared without regard to
    // case, yields interface 1.
    const size_t extra = flags == OpenBySerialNumber ? 1 : 2;
    if (wl != nl + extra)
        return -1;
    const char c = char(std::tolower(static_cast<unsigned char>(wanted[wl - 1])));
    if (c < 'a' || c > 'd')
        return -1;
    return c - 'a';
}

// Needs both descriptors loaded and an index inside the interface array; ConfigureDevice checks
// the index first.
void SetDeviceContext(DevExt* device, int interfaceIndex)
{
    device->read_timeout = 0;
    device->write_timeout = 0;
    device->vid = device->dev_desc->idVendor;
    device->pid = device->dev_desc->idProduct;
    const UsbInterfaceDescriptor& intf = device->config_desc->interfaces[size_t(interfaceIndex)];
    for (const UsbEndpointDescriptor& ep : intf.endpoints) {
        // Bit 7 of a USB endpoint address gives the direction: 0x81 is an IN endpoint, 0x02 an OUT
        // endpoint. If an interface has several in one direction, the last one is kept.
        if (ep.bEndpointAddress & 0x80)
            device->in_ep = ep.bEndpointAddress;
        else
            device->out_ep = ep.bEndpointAddress;
    }
    if (isMultiInterface(device->dev_desc->bcdDevice)) {
        // On a multi-interface chip the port index counts from 1, so interface 0 becomes port 1; a
        // single-interface chip uses 0.
        device->port_index = uint8_t(intf.bInterfaceNumber + 1);
        device->interface = intf.bInterfaceNumber;
        device->status_index = intf.bInterfaceNumber;
    } else {
        device->port_index = 0;
        device->interface = 0;
        device->status_index = 0;
    }
}

FT_STATUS ConfigureDevice(DevExt* device, int interfaceIndex)
{
    if (interfaceIndex < 0 || size_t(interfaceIndex) >= device->config_desc->interfaces.size())
        return StatusDeviceNotOpened;
    SetDeviceContext(device, interfaceIndex);
    if (UsbBackend::instance()->claimInterface(device->usb_dev, device->interface) < 0) {
        // SetDeviceContext has already stored the interface number, so it is taken back here;
        // otherwise closeUsb would release an interface that was never claimed.
        device->interface = -1;
        return StatusDeviceNotOpened;
    }
    // The settings are read before write_fn is chosen, because the choice depends on ConfigFlags.
    GetDeviceConfigSettings(device);
    device->write_fn = (device->ConfigFlags & kConfigFlagThreadedWrite) ? FT_WriteMultiThread : FT_WriteSingleThread;
    return StatusOk;
}

// The interface is released before the handle it was claimed through is closed. Clearing usb_dev
// makes a second call do nothing.
void closeUsb(DevExt* device)
{
    UsbBackend* usb = UsbBackend::instance();
    if (device->usb_dev) {
        if (device->interface != -1)
            usb->releaseInterface(device->usb_dev, device->interface);
        usb->close(device->usb_dev);
        device->usb_dev = nullptr;
    }
}

// The pointers are cleared because OpenDevice calls this for each chip it passes over, and
// FreeBuffers calls it again during cleanup.
void freeDescriptors(DevExt* device)
{
    delete device->dev_desc;
    device->dev_desc = nullptr;
    delete device->config_desc;
    device->config_desc = nullptr;
}

// Searches by number when number is 0 or more, otherwise by what flags selects. On success the
// device holds the open handle, both descriptors and a claimed interface. After a failure it may
// still hold some of them, and FTCommonOpen's cleanup gives them back.
FT_STATUS OpenDevice(const char* text, uint32_t flags, int number, DevExt* device)
{
    UsbBackend* usb = UsbBackend::instance();
    std::vector<UsbDevice*> list;
    if (usb->getDeviceList(list) < 0)
        return StatusDeviceNotFound;
    FT_STATUS result = StatusDeviceNotFound;
    int nextNumber = 0;
    uint32_t examined = 0;
    for (UsbDevice* d : list) {
        UsbDeviceDescriptor desc;
        if (usb->getDeviceDescriptor(d, &desc) < 0)
            continue;
        if (DeviceMatch(desc.idVendor, desc.idProduct) != 1)
            continue;
        UsbDeviceHandle* handle = nullptr;
        if (usb->open(d, &handle) < 0)
            continue;
        // Stored in the extension at once, so that each later break leaves the handle and
        // descriptors where the cleanup finds them.
        device->usb_dev = handle;
        device->usb_device = d;
        device->dev_desc = new (std::nothrow) UsbDeviceDescriptor(desc);
        device->config_desc = new (std::nothrow) UsbConfigDescriptor;
        if (!device->dev_desc || !device->config_desc) {
            result = StatusInsufficientResources;
            break;
        }
        const bool haveConfig = usb->getConfigDescriptor(d, 0, device->config_desc) >= 0;
        const int interfaces = haveConfig ? device->config_desc->bNumInterfaces : 0;
        const bool multi = isMultiInterface(desc.bcdDevice);
        int interfaceIndex = -1;
        bool stop = false;

        if (haveConfig && number >= 0) {
            const int take = IndexWithinRange(desc.bcdDevice);
            // With a chip that takes 2 numbers followed by one that takes 1, the first covers 0
            // and 1. Number 2 misses it, nextNumber becomes 2, and the second chip matches with
            // interface index 0.
            if (number >= nextNumber && number < nextNumber + take)
                interfaceIndex = number - nextNumber;
            nextNumber += take;
        } else if (haveConfig && (flags == OpenBySerialNumber || flags == OpenByDescription)) {
            char name[kNameBufferSize];
            if (GetOpenDeviceName(handle, d, flags, name) != StatusOk) {
                result = StatusDeviceNotOpened;
                break;
            }
            // A chip without the string is not chosen: an empty name would be a prefix of every request.
            if (name[0] && std::strncmp(text, name, std::strlen(name)) == 0) {
                interfaceIndex = GetDeviceInterface(text, name, flags, desc.bcdDevice);
                if (interfaceIndex < 0 || interfaceIndex >= interfaces)
                    stop = true;
            }
        } else if (haveConfig && flags == OpenByLocation) {
            uint32_t location = 0;
            // For a location, text is the number itself cast to a pointer and must never be
            // dereferenced.
            const uint32_t wanted = uint32_t(reinterpret_cast<uintptr_t>(text));
            if (GetOpenDeviceLocation(d, 0, &location) == StatusOk) {
                // On a multi-interface chip the low digit selects the interface. A wanted value of
                // 0x1052 is compared as 0x1050 with the chip's location, then k is 2 and the
                // interface index 1. Digit 0, or one above the interface count, ends the search.
                device->wanted_location = multi ? (wanted & ~0xFu) : wanted;
                if (location == device->wanted_location) {
                    if (multi) {
                        const int k = int(wanted & 0xF);
                        if (k == 0 || k > interfaces)
                            stop = true;
                        else
                            interfaceIndex = k - 1;
                    } else {
                        interfaceIndex = 0;
                    }
                }
            }
        }
        if (stop) {
            result = StatusDeviceNotFound;
            break;
        }
        if (interfaceIndex >= 0) {
            if (ConfigureDevice(device, interfaceIndex) != StatusOk) {
                result = StatusDeviceNotOpened;
                break;
            }
            // Counts the chips that were opened and passed over before this one, not the
            // interfaces.
            device->position = examined;
            result = StatusOk;
            break;
        }
        // This chip was not chosen, so its handle and descriptors are given back before the next
        // round overwrites the pointers.
        usb->close(handle);
        device->usb_dev = nullptr;
        freeDescriptors(device);
        ++examined;
    }
    usb->freeDeviceList(list);
    return result;
}

// Runs after the interface is claimed and before the threads start, as it talks to the chip and
// sets the limits and events the threads will use. The extension must already pass IsDeviceValid,
// because public calls are made with it as the handle.
FT_STATUS InitDeviceStructure(DevExt* device)
{
    FT_STATUS st = FT_ResetDevice(device);
    if (st != StatusOk)
        return st;
    st = GetModemStatus(device);
    if (st != StatusOk)
        return StatusAllBits;
    const UsbConfigDescriptor* config = device->config_desc;
    uint32_t maxPacket = 0;
    if (!config->interfaces.empty() && !config->interfaces[0].endpoints.empty())
        maxPacket = config->interfaces[0].endpoints[0].wMaxPacketSize;
    // Takes the packet size of the first endpoint of the first interface, or 64 when there is none
    // or it is 0. FT_CreateDeviceInfoList later compares this value with 64 to set a flag.
    device->max_packet = maxPacket ? maxPacket : 64;
    {
        std::lock_guard<std::mutex> lock(device->ring_lock);
        device->ring_head = 0;
        device->ring_tail = 0;
        device->ring_size = kRingSize;
        device->ring_free = kRingSize;
    }
    device->in_max = 0x10000;
    device->in_size = 4096;
    device->out_max = 0x10000;
    device->out_size = 4096;
    device->close_wait = 300;
    device->slot_wait = 500;
    // In milliseconds; SettleTransfers adds 2000, so a cancelled transfer gets up to 7 seconds to
    // come back.
    device->usb_timeout = 5000;
    device->deadman = 5000;
    uint8_t latency = 0;
    st = GetLatencyTimer(device, &latency);
    if (st != StatusOk)
        return st;
    device->latency = latency;
    device->info_position = device->position;
    uint32_t type = 0, id = 0;
    char serial[16], description[64];
    // A failure here does not fail the open; the info fields then keep the zeros they were
    // constructed with. They are kept so the device list can describe a device that is already
    // open.
    if (FT_GetDeviceInfo(device, &type, &id, serial, description) == StatusOk) {
        device->device_type = type;
        device->info_type = type;
        device->info_id = id;
        std::memcpy(device->info_serial, serial, sizeof serial);
        std::memcpy(device->info_description, description, sizeof description);
        device->info_handle = device;
    }
    FT_GetDeviceLocId(device, &device->info_loc_id);
    device->req_event.reset();
    device->comm_event.reset();
    std::memset(&device->prev_comm_state, 0, sizeof device->prev_comm_state);
    device->event_char = 0;
    device->event_char_on = 0;
    device->error_char = 0;
    device->error_char_on = 0;
    device->line_word = 8;
    device->reader_wake.reset();
    device->processor_wake.reset();
    device->write_request.reset();
    device->write_done.reset();
    {
        std::lock_guard<std::mutex> lock(device->status_lock);
        device->alive = 1;
    }
    return StatusOk;
}

// Stops the extension's threads; safe on a half-started open.
void StopThreads(DevExt* device)
{
    // The flag is raised before the events are set, so a thread that wakes up finds the request to
    // stop. The threads are joined one after another, and none of them is running when this
    // returns.
    device->stop = 1;
    if (device->reader_started) {
        device->reader_wake.set();
        pthread_join(device->reader, nullptr);
        device->reader_started = false;
    }
    if (device->processor_started) {
        device->processor_wake.set();
        pthread_join(device->processor, nullptr);
        device->processor_started = false;
    }
    if (device->writer_started) {
        // These fields are cleared before write_request is set, so the writer wakes to an empty
        // request and a cleared run flag.
        device->write_length = 0;
        device->writer_run = 0;
        device->write_count = nullptr;
        device->write_request.set();
        pthread_join(device->writer, nullptr);
        device->writer_started = false;
    }
}

// Waits until libusb has given every slot's transfer back, cancelling what is
// still queued. False when a transfer never came back: the extension must then
// be left allocated, since its completion would write into it.
bool SettleTransfers(DevExt* device)
{
    // Call it after StopThreads. Each busy slot first gets close_wait to finish normally and is
    // cancelled only after that. A cancel in libusb is asynchronous, so in_flight still has to be
    // watched until the completion has run.
    UsbBackend* usb = UsbBackend::instance();
    bool settled = true;
    for (TransferSlot& slot : device->in_slots) {
        if (!slot.in_flight.load())
            continue;
        slot.done_event.wait(device->close_wait);
        if (!slot.in_flight.load())
            continue;
        usb->cancelTransfer(slot.transfer);
        const auto deadline = std::chrono::steady_clock::now()
                              + std::chrono::milliseconds(device->usb_timeout.load() + 2000);
        while (slot.in_flight.load() && std::chrono::steady_clock::now() < deadline) {
            // While the library is initialised this loop only sleeps and relies on events being
            // handled elsewhere. Otherwise it must pump them itself, or the cancelled transfer
            // would never complete.
            if (libraryInitialised())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                usb->handleEvents(10);
        }
        if (slot.in_flight.load())
            settled = false;
    }
    // A completion that has just cleared in_flight may still be running.
    for (TransferSlot& slot : device->in_slots)
        std::lock_guard<std::mutex> wait(slot.completion_lock);
    return settled;
}

// Only for an extension whose transfers have all settled, as libusb writes into these buffers and
// transfers. It also copes with a partly built one: deleting a null pointer does nothing, and a
// null transfer is skipped.
void FreeBuffers(DevExt* device)
{
    UsbBackend* usb = UsbBackend::instance();
    for (TransferSlot& slot : device->in_slots) {
        delete[] slot.buffer;
        slot.buffer = nullptr;
        if (slot.transfer)
            usb->freeTransfer(slot.transfer);
        slot.transfer = nullptr;
    }
    delete[] device->ring;
    device->ring = nullptr;
    freeDescriptors(device);
}

bool startThread(pthread_t* thread, void* (*fn)(void*), DevExt* device)
{
    return pthread_create(thread, nullptr, fn, device) == 0;
}

// The library lock is held from the first check to the last return, so each exit must unlock it.
// Any failure after AddDevice falls through to one shared cleanup that works from whatever has
// been built so far.
FT_STATUS FTCommonOpen(const char* text, uint32_t flags, int number, FT_HANDLE* handle)
{
    if (!handle)
        return StatusInvalidParameter;
    if (LibLock() != 0)
        return StatusOtherError;
    if (!libraryInitialised() && !my_init()) {
        LibUnlock();
        return StatusOtherError;
    }
    DevExt* device = AddDevice();
    if (!device) {
        LibUnlock();
        return StatusInsufficientResources;
    }
    // Marks the interface as unclaimed before the search, so cleanup after a failed OpenDevice
    // does not release anything.
    device->interface = -1;
    UsbBackend* usb = UsbBackend::instance();
    FT_STATUS st = OpenDevice(text, flags, number, device);
    if (st == StatusOk) {
        device->ring = new (std::nothrow) unsigned char[kRingSize];
        if (!device->ring)
            st = StatusInsufficientResources;
        // A failed allocation only records the status and the loop goes on, which leaves each slot
        // with valid events and an owner. FreeBuffers later deals with the missing parts.
        for (TransferSlot& slot : device->in_slots) {
            slot.buffer = new (std::nothrow) unsigned char[kSlotBufferSize];
            slot.transfer = usb->allocTransfer();
            if (!slot.buffer || !slot.transfer)
                st = StatusInsufficientResources;
            slot.done_event.reset();
            slot.free_event.set();
            slot.discard = 0;
            slot.owner = device;
        }
    }
    if (st == StatusOk)
        st = InitDeviceStructure(device);
    if (st == StatusOk) {
        device->reader_started = startThread(&device->reader, reader_thread, device);
        // Each thread is started only if the one before it did, so writer_started alone tells
        // whether all three are running.
        if (device->reader_started)
            device->processor_started = startThread(&device->processor, processor_thread, device);
        if (device->processor_started) {
            device->writer_run = 1;
            device->writer_started = startThread(&device->writer, write_thread, device);
        }
        if (!device->writer_started)
            st = StatusInsufficientResources;
    }
    if (st == StatusOk) {
        device->opened = true;
        *handle = device;
        LibUnlock();
        return StatusOk;
    }
    StopThreads(device);
    // The same order as in FT_Close: threads, transfers, USB handle, memory. If a transfer never
    // came back, the extension is only unlinked and its memory stays allocated for the late
    // completion.
    const bool settled = SettleTransfers(device);
    closeUsb(device);
    if (settled) {
        FreeBuffers(device);
        RemoveDevice(device);
    } else {
        UnlinkDevice(device);
    }
    LibUnlock();
    return st;
}

} // namespace

void ResetAttachedList()
{
    // Sets the count to 0 along with the pointer, so FT_GetDeviceInfoDetail rejects every index
    // until a new list is built.
    delete[] pgAttachedList;
    pgAttachedList = nullptr;
    dwNumberOfAttachedDevices = 0;
}

} // namespace Ftd2xx

using namespace Ftd2xx;

FT_STATUS FT_ListDevices(void* arg1, void* arg2, uint32_t flags)
{
    if (LibLock() != 0)
        return StatusOtherError;
    if (!libraryInitialised() && !my_init()) {
        LibUnlock();
        return StatusOtherError;
    }
    // The top three bits select the form of the call and the low three bits what is listed, with
    // the serial number as the default. The form also changes the meaning of arg1: a counter to
    // fill, an index cast to a pointer, or an array.
    const uint32_t form = flags & 0xE0000000u;
    uint32_t what = flags & 7u;
    if (what == 0)
        what = ListSerialNumber;
    FT_STATUS st = StatusInvalidParameter;
    if (form == ListNumberOnly) {
        if (arg1) {
            *static_cast<uint32_t*>(arg1) = GetDeviceCount();
            st = StatusOk;
        }
    } else if (form == ListByIndex) {
        // The first argument is a number here, so only the buffer can be missing.
        if (!arg2)
            st = StatusInvalidParameter;
        else if (what != ListSerialNumber && what != ListDescription && what != ListLocation)
            st = StatusOk;
        else
            st = GetDeviceName(uint32_t(reinterpret_cast<uintptr_t>(arg1)), arg2, what);
    } else if (form == ListAll) {
        if (arg1 && arg2 && (what == ListSerialNumber || what == ListDescription || what == ListLocation))
            st = GetDeviceListAll(arg1, static_cast<uint32_t*>(arg2), what);
    }
    LibUnlock();
    return st;
}

FT_STATUS FT_Open(int deviceNumber, FT_HANDLE* handle)
{
    // Negative numbers are refused here because -1 tells OpenDevice to search by flags instead of
    // by number.
    if (deviceNumber < 0)
        return StatusDeviceNotFound;
    return FTCommonOpen(nullptr, 0, deviceNumber, handle);
}

FT_STATUS FT_OpenEx(void* arg, uint32_t flags, FT_HANDLE* handle)
{
    // A name must not be null, since it is read as a string. A location travels in the pointer
    // value itself, so a null arg there is simply location 0.
    if (flags == OpenBySerialNumber || flags == OpenByDescription) {
        if (!arg)
            return StatusInvalidParameter;
        return FTCommonOpen(static_cast<const char*>(arg), flags, -1, handle);
    }
    if (flags == OpenByLocation)
        return FTCommonOpen(static_cast<const char*>(arg), flags, -1, handle);
    return StatusInvalidParameter;
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    auto* device = static_cast<DevExt*>(handle);
    // A second close from another thread must not pass the check while this one runs.
    UnlinkDevice(device);
    // The threads are joined first so that they no longer use the slots, then the transfers are
    // settled while the USB handle is still open, as libusb needs the handle until they have
    // completed.
    StopThreads(device);
    const bool settled = SettleTransfers(device);
    closeUsb(device);
    if (settled)
        FreeBuffers(device);
    {
        // Wake a waiter in FT_W32_WaitCommEvent and let it leave before the
        // extension it reads goes away.
        std::unique_lock<std::mutex> lock(device->comm_lock);
        device->comm_mask = 0;
        // The mask, the abort flag and the event are all set under comm_lock, before the wait
        // below gives the lock up.
        device->comm_abort = 1;
        device->comm_event.set();
        // The wait releases comm_lock while it blocks, so that waiters can take it on their way
        // out. With no waiter it returns at once.
        device->comm_left.wait(lock, [device] { return device->comm_waiters == 0; });
    }
    // The block above has ended, so comm_lock is unlocked before the mutex is destroyed with the
    // extension. An unsettled extension is kept, because a completion may still write to it.
    if (settled)
        delete device;
    return StatusOk;
}

// Each output is optional. A serialNumber buffer needs 16 bytes and a description buffer 64.
// InitDeviceStructure calls this during the open to fill the info fields.
FT_STATUS FT_GetDeviceInfo(FT_HANDLE handle, uint32_t* type, uint32_t* id, char* serialNumber, char* description,
                           void*)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    auto* device = static_cast<DevExt*>(handle);
    const UsbDeviceDescriptor& desc = *device->dev_desc;
    const bool multi = isMultiInterface(desc.bcdDevice);
    const char letter = char('A' + (device->interface < 0 ? 0 : device->interface));
    if (type)
        *type = GetDeviceType(desc);
    // The vendor id goes in the upper half: 0x1234 and 0x5678 give 0x12345678.
    if (id)
        *id = (uint32_t(desc.idVendor) << 16) | desc.idProduct;
    char text[65];
    if (serialNumber) {
        serialNumber[0] = 0;
        if (desc.iSerialNumber) {
            if (readDeviceString(device, desc.iSerialNumber, text, 16) < 0)
                return StatusOtherError;
            // Keeps the string as read from the chip, before portName builds the caller's version
            // with the port letter. The 17 bytes are 16 characters and the terminator.
            std::memcpy(device->cfg_serial, text, 17);
            portName(serialNumber, 16, text, "", letter, multi);
        }
    }
    if (description) {
        description[0] = 0;
        if (desc.iProduct) {
            if (readDeviceString(device, desc.iProduct, text, 64) < 0)
                return StatusOtherError;
            std::memcpy(device->cfg_description, text, 65);
            portName(description, 64, text, " ", letter, multi);
        }
    }
    return StatusOk;
}

FT_STATUS FT_GetDeviceLocId(FT_HANDLE handle, uint32_t* locationId)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    if (!locationId)
        return StatusInvalidParameter;
    auto* device = static_cast<DevExt*>(handle);
    UsbBackend* usb = UsbBackend::instance();
    // Same layout as GetOpenDeviceLocation: interface 1 of a multi-interface chip on bus 1,
    // address 5 gives 0x1052, which can be passed to FT_OpenEx with OpenByLocation.
    uint32_t loc = ((uint32_t(usb->busNumber(device->usb_device)) << 8) | usb->deviceAddress(device->usb_device))
                   & 0xFFFF;
    if (isMultiInterface(device->dev_desc->bcdDevice))
        loc = (loc << 4) | uint32_t(device->interface + 1);
    *locationId = loc;
    return StatusOk;
}

FT_STATUS FT_CreateDeviceInfoList(uint32_t* count)
{
    if (!count)
        return StatusInvalidParameter;
    // The old list is dropped first, so a failure further down leaves an empty list and not an
    // outdated one.
    ResetAttachedList();
    *count = 0;
    uint32_t n = 0;
    FT_STATUS st = FT_ListDevices(&n, nullptr, ListNumberOnly);
    if (st != StatusOk)
        return st;
    // At least one record is allocated, so the list pointer is non-null even when no device was
    // found.
    auto* list = new (std::nothrow) FtDeviceInfoRecord[n ? n : 1];
    if (!list)
        return StatusInsufficientResources;
    for (uint32_t i = 0; i < n; ++i) {
        FtDeviceInfoRecord& r = list[i];
        std::memset(&r, 0, sizeof r);
        FT_HANDLE h = nullptr;
        // Opening is how the details are gathered, so this call resets each device it manages to
        // open and starts and stops its threads.
        if (FT_Open(int(i), &h) == StatusOk) {
            auto* d = static_cast<DevExt*>(h);
            r.flags = d->max_packet > 64 ? 2 : 0;
            r.type = d->info_type;
            r.id = d->info_id;
            r.locationId = d->info_loc_id;
            std::memcpy(r.serialNumber, d->info_serial, sizeof r.serialNumber);
            std::memcpy(r.description, d->info_description, sizeof r.description);
            // The handle is closed just below, so it must not be handed out in the record.
            r.handle = nullptr;
            FT_Close(h);
        } else {
            // Bit 0 marks a device that could not be opened here. If FindDevice knows it, the
            // details and the live handle come from that extension; bit 1 is added for packets
            // larger than 64 bytes.
            r.flags = 1;
            if (DevExt* d = FindDevice(i)) {
                if (d->max_packet > 64)
                    r.flags |= 2;
                r.type = d->info_type;
                r.id = d->info_id;
                r.locationId = d->info_loc_id;
                std::memcpy(r.serialNumber, d->info_serial, sizeof r.serialNumber);
                std::memcpy(r.description, d->info_description, sizeof r.description);
                r.handle = d;
            } else {
                r.type = 3;
            }
        }
    }
    pgAttachedList = list;
    dwNumberOfAttachedDevices = n;
    *count = n;
    return StatusOk;
}

FT_STATUS FT_GetDeviceInfoList(FtDeviceInfoRecord* list, uint32_t* count)
{
    if (!count)
        return StatusInvalidParameter;
    // The list must have room for as many records as the last FT_CreateDeviceInfoList reported.
    // With a null list only the count is returned.
    if (list && pgAttachedList)
        std::memcpy(list, pgAttachedList, sizeof(FtDeviceInfoRecord) * dwNumberOfAttachedDevices);
    *count = dwNumberOfAttachedDevices;
    return StatusOk;
}

FT_STATUS FT_GetDeviceInfoDetail(uint32_t index, uint32_t* flags, uint32_t* type, uint32_t* id,
                                 uint32_t* locationId, void* serialNumber, void* description, FT_HANDLE* handle)
{
    // Reads only the stored list, so FT_CreateDeviceInfoList has to run first. With 2 records,
    // index 2 is already refused.
    if (!pgAttachedList || index >= dwNumberOfAttachedDevices)
        return StatusDeviceNotFound;
    const FtDeviceInfoRecord& r = pgAttachedList[index];
    if (flags)
        *flags = r.flags;
    if (type)
        *type = r.type;
    if (id)
        *id = r.id;
    if (locationId)
        *locationId = r.locationId;
    // Copies the whole fixed-size field and not just up to the terminator, so the caller's buffer
    // must be as large as the field. The same holds for the description.
    if (serialNumber)
        std::memcpy(serialNumber, r.serialNumber, sizeof r.serialNumber);
    if (description)
        std::memcpy(description, r.description, sizeof r.description);
    if (handle)
        *handle = r.handle;
    return StatusOk;
}
