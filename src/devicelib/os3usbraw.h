#pragma once

#include "ftd2xx/ftd2xx.h"

#include <atomic>
#include <memory>

namespace ZqDeviceLib {

// The byte transport to a third-generation show player's USB serial chip: open
// with the player's time-outs and latency, blocking reads, writes on detached
// threads, the chip's descriptor strings and the player serial number kept in
// its EEPROM user area, and the bootloader's text protocol.
//
// Writes never block the caller. Each runs FT_Write on a thread of its own
// that shares the transport's state block, so the block lives as long as its
// last write; Close waits for the writes still in flight (each ends at the
// write time-out at the latest) before the chip handle goes.
//
// A read waits here, not inside the chip driver, so that another thread can
// cut the wait short (setInterruptFlag) and so that the read time-out also
// passes on the program's clock: whichever of the two clocks reaches it first
// ends the wait.
class Os3USBRaw
{
public:
    // How the last Read ended.
    enum class ReadEnd {
        Complete,    // every byte asked for arrived
        TimedOut,    // the read time-out passed first: the player fell silent
        Failed,      // the chip reported an error: it is gone, or nothing is open
        Interrupted  // the interrupt flag was raised
    };

    Os3USBRaw();
    ~Os3USBRaw();

    Os3USBRaw(const Os3USBRaw&) = delete;
    Os3USBRaw& operator=(const Os3USBRaw&) = delete;

    // The number of attached chips, or -1 when they cannot be counted.
    static int DeviceCount();

    bool Open(int deviceNumber);
    // Always true.
    bool Close();
    FT_STATUS GetLastStatus() const;

    // Values below 1,000 ms are raised to 1,000.
    bool SetTimeouts(int readTimeoutMs, int writeTimeoutMs);
    bool Flush();

    // Hands the bytes to a write thread and returns count at once; -1 when
    // closed, given up (see the interrupt flag and setEndOnSilence), or when
    // no thread could be started.
    int Write(const unsigned char* bytes, int count);
    static void* WriteProc(void* job);
    // The bytes delivered within the read time-out, or -1 (also at once
    // while the interrupt flag is up).
    int Read(unsigned char* buffer, int count);
    ReadEnd lastReadEnd() const;
    // A flag (not owned, outliving this transport) whose raising ends a read
    // under way and refuses the next reads and writes; null for none.
    void setInterruptFlag(const std::atomic<bool>* flag);
    // With it on, a read that runs into its time-out leaves the player silent
    // until the next Open: every later read ends at once as timed out and
    // nothing more is written, so an exchange with retries of its own gives
    // up after one silent wait instead of one per retry. Off by default.
    void setEndOnSilence(bool on);

    const char* GetUSBSerialNumber() const;
    const char* GetManufacturerID() const;
    // "DD.DD.DD / LL.LL.LL": driver and library versions. Valid until the next
    // call or the transport's destruction.
    const char* GetUSBDriverInfo();
    static char* strcathexbyte(char* text, int value);
    static char hexchar(int value);

    // The player serial number: the first four bytes of the EEPROM user area,
    // little-endian; 0 when closed or unreadable.
    unsigned GetOS3SerialNumber();
    bool SetOS3SerialNumber(unsigned serialNumber);
    // Programs a new player's chip with the maker's descriptors.
    bool MFG_ProgramDevice();

    // One bootloader command, answered with text ending in 'U'. length holds
    // the answer buffer's capacity on entry and the answer's length on return.
    bool BL_Transaction(const char* command, char* answer, int* length, int tries);
    bool BL_GetFirmwareVersion(int* version);
    bool BL_GetBootloaderVersion(int* version);
    bool BL_Reset();
    bool BL_EraseFlash();

    // The read time-out Open sets and the enumeration and flash erase return to:
    // 6,000 ms; tests shorten it (never below 1,000 ms).
    static int standardReadTimeout();
    static void setStandardReadTimeout(int ms);

private:
    struct Private;
    struct WriteJob;
    std::shared_ptr<Private> d;

    bool versionQuery(const char* command, int* version);
};

} // namespace ZqDeviceLib
