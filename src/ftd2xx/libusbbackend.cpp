/*
 * Forwards each backend call to libusb on the default context, translating only where the public
 * types differ from libusb's. Devices and handles are libusb's own pointers under another type, so
 * they need no wrapper and carry libusb's lifetimes. Transfers do need one: allocTransfer pairs a
 * public UsbTransfer with a raw transfer, submitTransfer copies the public fields into the raw
 * one, and trampoline carries the result back and runs the caller's callback. Asynchronous
 * completions arrive while a thread handles libusb events, which is what handleEvents is for, and
 * init has to succeed before the other calls.
 */
#include "ftd2xx/libusbbackend.h"

#include <libusb.h>

#include <new>

namespace Ftd2xx {

namespace {

libusb_device* dev(UsbDevice* d) { return reinterpret_cast<libusb_device*>(d); }
libusb_device_handle* hnd(UsbDeviceHandle* h) { return reinterpret_cast<libusb_device_handle*>(h); }

// Our transfer and libusb's travel together so the completion can find ours.
struct LibusbTransfer
{
    // Has to stay the first member: wrap casts a UsbTransfer pointer straight to the enclosing
    // LibusbTransfer, which works only while both share one address.
    UsbTransfer pub;
    libusb_transfer* raw = nullptr;
};

LibusbTransfer* wrap(UsbTransfer* t) { return reinterpret_cast<LibusbTransfer*>(t); }

// Runs on whichever thread is handling libusb events. The status number is copied unchanged, so
// the backend's transfer status constants must equal libusb's. Nothing is touched after the
// callback, since by then another thread may already be submitting the same transfer again.
void LIBUSB_CALL trampoline(libusb_transfer* raw)
{
    auto* t = static_cast<LibusbTransfer*>(raw->user_data);
    t->pub.status = raw->status;
    t->pub.actualLength = raw->actual_length;
    if (t->pub.callback)
        t->pub.callback(&t->pub);
}

} // namespace

LibusbBackend* LibusbBackend::Instance()
{
    // Never destroyed: the driver's shut-down at exit may still call it.
    static LibusbBackend* backend = new LibusbBackend;
    return backend;
}

int LibusbBackend::init() { return libusb_init(nullptr); }
void LibusbBackend::exit() { libusb_exit(nullptr); }

int LibusbBackend::handleEvents(int timeoutMs)
{
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
    timeval tv { timeoutMs / 1000, (timeoutMs % 1000) * 1000 };
    return libusb_handle_events_timeout(nullptr, &tv);
}

int LibusbBackend::getDeviceList(std::vector<UsbDevice*>& list)
{
    list.clear();
    libusb_device** devs = nullptr;
    const ssize_t n = libusb_get_device_list(nullptr, &devs);
    if (n < 0)
        return int(n);
    // Takes a reference of our own on each device, because freeing the array below with unref set
    // drops the one libusb gave. Each entry therefore leaves here with one reference, which
    // freeDeviceList releases.
    for (ssize_t i = 0; i < n; ++i)
        list.push_back(reinterpret_cast<UsbDevice*>(libusb_ref_device(devs[i])));
    libusb_free_device_list(devs, 1);
    return int(n);
}

void LibusbBackend::freeDeviceList(std::vector<UsbDevice*>& list)
{
    for (UsbDevice* d : list)
        libusb_unref_device(dev(d));
    list.clear();
}

// Copies field by field through a local descriptor, so the output is left untouched when libusb
// reports an error.
int LibusbBackend::getDeviceDescriptor(UsbDevice* device, UsbDeviceDescriptor* out)
{
    libusb_device_descriptor d;
    const int r = libusb_get_device_descriptor(dev(device), &d);
    if (r < 0)
        return r;
    out->bLength = d.bLength;
    out->bDescriptorType = d.bDescriptorType;
    out->bcdUSB = d.bcdUSB;
    out->bDeviceClass = d.bDeviceClass;
    out->bDeviceSubClass = d.bDeviceSubClass;
    out->bDeviceProtocol = d.bDeviceProtocol;
    out->bMaxPacketSize0 = d.bMaxPacketSize0;
    out->idVendor = d.idVendor;
    out->idProduct = d.idProduct;
    out->bcdDevice = d.bcdDevice;
    out->iManufacturer = d.iManufacturer;
    out->iProduct = d.iProduct;
    out->iSerialNumber = d.iSerialNumber;
    out->bNumConfigurations = d.bNumConfigurations;
    return 0;
}

int LibusbBackend::getConfigDescriptor(UsbDevice* device, uint8_t index, UsbConfigDescriptor* out)
{
    libusb_config_descriptor* c = nullptr;
    const int r = libusb_get_config_descriptor(dev(device), index, &c);
    if (r < 0)
        return r;
    out->bNumInterfaces = c->bNumInterfaces;
    out->interfaces.clear();
    for (int i = 0; i < c->bNumInterfaces; ++i) {
        UsbInterfaceDescriptor intf;
        // Only alternate setting 0 is read. An interface without settings is still appended, with
        // no endpoints, so positions in the output match libusb's interface indexes.
        if (c->interface[i].num_altsetting > 0) {
            const libusb_interface_descriptor& alt = c->interface[i].altsetting[0];
            intf.bInterfaceNumber = alt.bInterfaceNumber;
            for (int e = 0; e < alt.bNumEndpoints; ++e)
                intf.endpoints.push_back({ alt.endpoint[e].bEndpointAddress, alt.endpoint[e].wMaxPacketSize });
        }
        out->interfaces.push_back(intf);
    }
    // Everything needed has been copied by value, so libusb's descriptor can go.
    libusb_free_config_descriptor(c);
    return 0;
}

uint8_t LibusbBackend::busNumber(UsbDevice* device) { return libusb_get_bus_number(dev(device)); }
uint8_t LibusbBackend::deviceAddress(UsbDevice* device) { return libusb_get_device_address(dev(device)); }

int LibusbBackend::open(UsbDevice* device, UsbDeviceHandle** handle)
{
    // Starts as null and is stored whatever the result, so a failed open leaves the caller with a
    // null handle.
    libusb_device_handle* h = nullptr;
    const int r = libusb_open(dev(device), &h);
    *handle = reinterpret_cast<UsbDeviceHandle*>(h);
    return r;
}

void LibusbBackend::close(UsbDeviceHandle* handle) { libusb_close(hnd(handle)); }
int LibusbBackend::claimInterface(UsbDeviceHandle* h, int i) { return libusb_claim_interface(hnd(h), i); }
int LibusbBackend::releaseInterface(UsbDeviceHandle* h, int i) { return libusb_release_interface(hnd(h), i); }
int LibusbBackend::resetDevice(UsbDeviceHandle* h) { return libusb_reset_device(hnd(h)); }
int LibusbBackend::clearHalt(UsbDeviceHandle* h, uint8_t ep) { return libusb_clear_halt(hnd(h), ep); }

int LibusbBackend::getStringDescriptorAscii(UsbDeviceHandle* h, uint8_t index, unsigned char* data, int length)
{
    return libusb_get_string_descriptor_ascii(hnd(h), index, data, length);
}

// Returns the number of bytes moved or a negative error, unlike bulkTransfer, which returns 0 on
// success and reports the count through transferred.
int LibusbBackend::controlTransfer(UsbDeviceHandle* h, uint8_t requestType, uint8_t request, uint16_t value,
                                   uint16_t index, unsigned char* data, uint16_t length, unsigned timeout)
{
    return libusb_control_transfer(hnd(h), requestType, request, value, index, data, length, timeout);
}

int LibusbBackend::bulkTransfer(UsbDeviceHandle* h, uint8_t endpoint, unsigned char* data, int length,
                                int* transferred, unsigned timeout)
{
    return libusb_bulk_transfer(hnd(h), endpoint, data, length, transferred, timeout);
}

UsbTransfer* LibusbBackend::allocTransfer()
{
    auto* t = new (std::nothrow) LibusbTransfer;
    if (!t)
        return nullptr;
    t->raw = libusb_alloc_transfer(0);
    // Either both halves exist or the caller gets null; a wrapper without a raw transfer never
    // leaves this method.
    if (!t->raw) {
        delete t;
        return nullptr;
    }
    return &t->pub;
}

void LibusbBackend::freeTransfer(UsbTransfer* transfer)
{
    if (!transfer)
        return;
    LibusbTransfer* t = wrap(transfer);
    libusb_free_transfer(t->raw);
    delete t;
}

int LibusbBackend::submitTransfer(UsbTransfer* transfer)
{
    LibusbTransfer* t = wrap(transfer);
    // The raw transfer is refilled from the public fields at each submit, so a caller can change
    // buffer, length or timeout between submits. The wrapper goes in as user data, which is how
    // trampoline finds it.
    libusb_fill_bulk_transfer(t->raw, hnd(transfer->handle), transfer->endpoint, transfer->buffer,
                              transfer->length, trampoline, t, transfer->timeout);
    return libusb_submit_transfer(t->raw);
}

// Only requests cancellation. The transfer still completes through trampoline, and must not be
// freed before that.
int LibusbBackend::cancelTransfer(UsbTransfer* transfer) { return libusb_cancel_transfer(wrap(transfer)->raw); }

} // namespace Ftd2xx
