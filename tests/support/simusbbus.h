#pragma once

#include "ftd2xx/usbbackend.h"
#include "support/arrives.h"
#include "support/simchip.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A USB bus of simulated chips behind the chip driver's USB backend. Bulk-IN
// transfers complete on whichever thread pumps handleEvents (the driver's poll
// thread), as they do on libusb. Installs itself as the backend while it lives;
// create it before the driver's first call and close every handle before it goes.
class SimUsbBus : public Ftd2xx::UsbBackend
{
public:
    SimUsbBus();
    ~SimUsbBus() override;

    SimChip* addChip(const SimChipSpec& spec);
    // Removes every chip (no handle may be open).
    void clear();
    int initCalls() const;
    // A write held by its chip ends with its time-out at once, as if the time
    // had passed, so a test of what follows a time-out need not wait for it.
    void setTimeoutsElapseAtOnce(bool atOnce);
    // Writes that have ended with their time-out since the last clear().
    int timedOutWrites() const;
    // Device handles closed by the thread asking, since the last clear():
    // closing a chip waits for its driver, which a window's thread must not.
    int closesOnThisThread() const;
    // While held, a close waits (as a driver slow to close one does) until
    // released, or at most HeldCloseLimitMs; closesHeld() counts those
    // waiting, closesHeldTooLong() those that ran out of that limit, and
    // listingsWhileHeld() the bus listings made while one waited (a device
    // still open is not found then).
    static constexpr int HeldCloseLimitMs = ArrivesMs;
    // Every close takes that long on the thread that closes (a benchmark's
    // driver as slow as a real one); 0, the default, closes at once.
    void setCloseTimeMs(int ms);
    void holdCloses(bool hold);
    int closesHeld() const;
    int closesHeldTooLong() const;
    int listingsWhileHeld() const;

    int init() override;
    void exit() override;
    int handleEvents(int timeoutMs) override;
    int getDeviceList(std::vector<Ftd2xx::UsbDevice*>& list) override;
    void freeDeviceList(std::vector<Ftd2xx::UsbDevice*>& list) override;
    int getDeviceDescriptor(Ftd2xx::UsbDevice* device, Ftd2xx::UsbDeviceDescriptor* descriptor) override;
    int getConfigDescriptor(Ftd2xx::UsbDevice* device, uint8_t index, Ftd2xx::UsbConfigDescriptor* config) override;
    uint8_t busNumber(Ftd2xx::UsbDevice* device) override;
    uint8_t deviceAddress(Ftd2xx::UsbDevice* device) override;
    int open(Ftd2xx::UsbDevice* device, Ftd2xx::UsbDeviceHandle** handle) override;
    void close(Ftd2xx::UsbDeviceHandle* handle) override;
    int claimInterface(Ftd2xx::UsbDeviceHandle* handle, int interfaceNumber) override;
    int releaseInterface(Ftd2xx::UsbDeviceHandle* handle, int interfaceNumber) override;
    int resetDevice(Ftd2xx::UsbDeviceHandle* handle) override;
    int clearHalt(Ftd2xx::UsbDeviceHandle* handle, uint8_t endpoint) override;
    int getStringDescriptorAscii(Ftd2xx::UsbDeviceHandle* handle, uint8_t index, unsigned char* data,
                                 int length) override;
    int controlTransfer(Ftd2xx::UsbDeviceHandle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                        uint16_t index, unsigned char* data, uint16_t length, unsigned timeout) override;
    int bulkTransfer(Ftd2xx::UsbDeviceHandle* handle, uint8_t endpoint, unsigned char* data, int length,
                     int* transferred, unsigned timeout) override;
    Ftd2xx::UsbTransfer* allocTransfer() override;
    void freeTransfer(Ftd2xx::UsbTransfer* transfer) override;
    int submitTransfer(Ftd2xx::UsbTransfer* transfer) override;
    int cancelTransfer(Ftd2xx::UsbTransfer* transfer) override;

private:
    friend class SimChip;
    struct Handle;
    struct Transfer;
    using Clock = std::chrono::steady_clock;

    // Takes the transfers that can finish now; fills nextDue with the earliest
    // moment another one might.
    std::vector<Transfer*> collectReady(Clock::time_point now, Clock::time_point* nextDue);
    int portOf(const Handle* h, uint8_t endpoint) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<std::unique_ptr<SimChip>> m_chips;
    std::deque<Transfer*> m_pending;
    int m_initCalls = 0;
    bool m_timeoutsAtOnce = false;
    int m_timedOutWrites = 0;
    std::vector<std::thread::id> m_closers;
    bool m_holdCloses = false;
    int m_closeTimeMs = 0;
    int m_closesHeld = 0;
    int m_closesHeldTooLong = 0;
    int m_listingsWhileHeld = 0;
    uint8_t m_nextAddress = 2;
};
