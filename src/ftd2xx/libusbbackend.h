/*
 * Declares the UsbBackend implementation that talks to real hardware. Callers work with opaque
 * device, handle and transfer pointers, obtained from getDeviceList, open and allocTransfer and
 * given back through freeDeviceList, close and freeTransfer. The int results are libusb's own
 * codes, negative on failure.
 */
#pragma once

#include "ftd2xx/usbbackend.h"

namespace Ftd2xx {

// The real bus: every call goes straight to libusb-1.0 on its default context.
class LibusbBackend : public UsbBackend
{
public:
    // Creates the single instance on first use; C++ makes that initialisation thread-safe. It does
    // not call init.
    static LibusbBackend* Instance();

    int init() override;
    void exit() override;
    int handleEvents(int timeoutMs) override;

    int getDeviceList(std::vector<UsbDevice*>& list) override;
    void freeDeviceList(std::vector<UsbDevice*>& list) override;
    int getDeviceDescriptor(UsbDevice* device, UsbDeviceDescriptor* descriptor) override;
    int getConfigDescriptor(UsbDevice* device, uint8_t index, UsbConfigDescriptor* config) override;
    uint8_t busNumber(UsbDevice* device) override;
    uint8_t deviceAddress(UsbDevice* device) override;

    int open(UsbDevice* device, UsbDeviceHandle** handle) override;
    void close(UsbDeviceHandle* handle) override;
    int claimInterface(UsbDeviceHandle* handle, int interfaceNumber) override;
    int releaseInterface(UsbDeviceHandle* handle, int interfaceNumber) override;
    int resetDevice(UsbDeviceHandle* handle) override;
    int clearHalt(UsbDeviceHandle* handle, uint8_t endpoint) override;
    int getStringDescriptorAscii(UsbDeviceHandle* handle, uint8_t index, unsigned char* data, int length) override;
    int controlTransfer(UsbDeviceHandle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                        uint16_t index, unsigned char* data, uint16_t length, unsigned timeout) override;
    int bulkTransfer(UsbDeviceHandle* handle, uint8_t endpoint, unsigned char* data, int length,
                     int* transferred, unsigned timeout) override;

    // Returns null when memory runs out. The result must go back through freeTransfer, not delete,
    // because it sits inside a larger private object.
    UsbTransfer* allocTransfer() override;
    void freeTransfer(UsbTransfer* transfer) override;
    int submitTransfer(UsbTransfer* transfer) override;
    int cancelTransfer(UsbTransfer* transfer) override;
};

} // namespace Ftd2xx
