#pragma once

#include <cstdint>
#include <vector>

namespace Ftd2xx {

// The few USB operations the chip driver needs, so the driver runs unchanged on
// libusb and on simulated chips. Codes and transfer states carry libusb's values.
enum UsbResult : int {
    UsbSuccess = 0,
    UsbErrorIo = -1,
    UsbErrorInvalidParam = -2,
    UsbErrorAccess = -3,
    UsbErrorNoDevice = -4,
    UsbErrorNotFound = -5,
    UsbErrorBusy = -6,
    UsbErrorTimeout = -7,
    UsbErrorOverflow = -8,
    UsbErrorPipe = -9,
    UsbErrorInterrupted = -10,
    UsbErrorNoMem = -11,
    UsbErrorNotSupported = -12,
    UsbErrorOther = -99
};

enum UsbTransferStatus : int {
    UsbTransferCompleted = 0,
    UsbTransferError = 1,
    UsbTransferTimedOut = 2,
    UsbTransferCancelled = 3,
    UsbTransferStall = 4,
    UsbTransferNoDevice = 5,
    UsbTransferOverflow = 6
};

struct UsbDeviceDescriptor
{
    uint8_t bLength = 18;
    uint8_t bDescriptorType = 1;
    uint16_t bcdUSB = 0x0200;
    uint8_t bDeviceClass = 0;
    uint8_t bDeviceSubClass = 0;
    uint8_t bDeviceProtocol = 0;
    uint8_t bMaxPacketSize0 = 8;
    uint16_t idVendor = 0;
    uint16_t idProduct = 0;
    uint16_t bcdDevice = 0;
    uint8_t iManufacturer = 0;
    uint8_t iProduct = 0;
    uint8_t iSerialNumber = 0;
    uint8_t bNumConfigurations = 1;
};

struct UsbEndpointDescriptor
{
    uint8_t bEndpointAddress = 0;
    uint16_t wMaxPacketSize = 0;
};

// First alternate setting of one interface.
struct UsbInterfaceDescriptor
{
    uint8_t bInterfaceNumber = 0;
    std::vector<UsbEndpointDescriptor> endpoints;
};

struct UsbConfigDescriptor
{
    uint8_t bNumInterfaces = 0;
    std::vector<UsbInterfaceDescriptor> interfaces;
};

class UsbDevice;       // opaque, defined by each backend
class UsbDeviceHandle; // opaque, defined by each backend

// An asynchronous bulk transfer. The backend calls `callback` once per
// submission, from whichever thread pumps its events.
struct UsbTransfer
{
    UsbDeviceHandle* handle = nullptr;
    uint8_t endpoint = 0;
    unsigned char* buffer = nullptr;
    int length = 0;
    unsigned timeout = 0; // ms, 0 = none
    void (*callback)(UsbTransfer*) = nullptr;
    void* userData = nullptr;
    int status = UsbTransferCompleted;
    int actualLength = 0;
};

class UsbBackend
{
public:
    virtual ~UsbBackend();

    virtual int init() = 0;
    virtual void exit() = 0;
    // Runs completions that are due; waits at most timeoutMs for one.
    virtual int handleEvents(int timeoutMs) = 0;

    // Devices stay valid until freeDeviceList, or while a handle opened from them is open.
    virtual int getDeviceList(std::vector<UsbDevice*>& list) = 0;
    virtual void freeDeviceList(std::vector<UsbDevice*>& list) = 0;
    virtual int getDeviceDescriptor(UsbDevice* device, UsbDeviceDescriptor* descriptor) = 0;
    virtual int getConfigDescriptor(UsbDevice* device, uint8_t index, UsbConfigDescriptor* config) = 0;
    virtual uint8_t busNumber(UsbDevice* device) = 0;
    virtual uint8_t deviceAddress(UsbDevice* device) = 0;

    virtual int open(UsbDevice* device, UsbDeviceHandle** handle) = 0;
    virtual void close(UsbDeviceHandle* handle) = 0;
    virtual int claimInterface(UsbDeviceHandle* handle, int interfaceNumber) = 0;
    virtual int releaseInterface(UsbDeviceHandle* handle, int interfaceNumber) = 0;
    virtual int resetDevice(UsbDeviceHandle* handle) = 0;
    virtual int clearHalt(UsbDeviceHandle* handle, uint8_t endpoint) = 0;
    // Returns the length of the string written (NUL-terminated) or an error.
    virtual int getStringDescriptorAscii(UsbDeviceHandle* handle, uint8_t index, unsigned char* data, int length) = 0;
    // Returns the bytes transferred or an error.
    virtual int controlTransfer(UsbDeviceHandle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                                uint16_t index, unsigned char* data, uint16_t length, unsigned timeout) = 0;
    virtual int bulkTransfer(UsbDeviceHandle* handle, uint8_t endpoint, unsigned char* data, int length,
                             int* transferred, unsigned timeout) = 0;

    virtual UsbTransfer* allocTransfer() = 0;
    virtual void freeTransfer(UsbTransfer* transfer) = 0;
    virtual int submitTransfer(UsbTransfer* transfer) = 0;
    virtual int cancelTransfer(UsbTransfer* transfer) = 0;

    // The backend in use: libusb unless a test installed another before the
    // driver's first call. Not owned.
    static UsbBackend* instance();
    static void setInstance(UsbBackend* backend);
};

} // namespace Ftd2xx
