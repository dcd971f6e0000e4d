/*
 * Drives a USB serial chip through the D2XX library and keeps the chip handle, time-outs and last
 * status in one shared state block. Open readies the chip completely before it stores the handle,
 * and the other methods test that handle to tell an open transport from a closed one. Write copies
 * its bytes into a job for a detached thread, while Read polls the chip's queue on the caller's
 * thread. Close waits on a count of running jobs before it gives the handle back. The bootloader
 * commands send through Write but take their answers straight from the chip, byte by byte.
 */
#include "os3usbraw.h"

#include "zqcommon/clock.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace ZqDeviceLib {

namespace {

constexpr int MinimumTimeoutMs = 1000;
constexpr int WriteTimeoutMs = 1000;
constexpr int EraseReadTimeoutMs = 10000;
// The chip holds back a partly filled packet until this timer runs out, so a short answer reaches
// the queue after about 2 ms.
constexpr unsigned char LatencyMs = 2;
// One place is needed for the terminating zero, so an answer holds at most 31 characters before
// its end byte.
constexpr int BootloaderAnswerCapacity = 32;
constexpr int VersionTries = 5;
// Ends a good answer. It is no hex digit, so it cannot be mistaken for part of a version number.
constexpr unsigned char BootloaderSuccess = 'U';
constexpr unsigned char BootloaderFailure = 0xFF;
// How often a waiting read looks at the chip's queue, its flag and the clocks.
constexpr std::chrono::microseconds ReadPollSlice(200);

// Shared by every transport in the process. An open transport takes up a change only at its next
// Open or after a flash erase.
std::atomic<int> g_standardReadTimeout{6000};

} // namespace

// The transport's state. Write threads hold a share of it, so a thread still
// finishing after the transport closed never writes into freed memory.
struct Os3USBRaw::Private
{
    // Set and cleared on the owner's thread only; write threads use the copy
    // in their job.
    FT_HANDLE handle = nullptr;
    // Atomic because write threads store their result here while the owner's thread stores those
    // of its own calls.
    std::atomic<FT_STATUS> lastStatus{Ftd2xx::StatusOk};
    // The chip's read time-out as last set; reads wait no longer.
    int readTimeoutMs = MinimumTimeoutMs;
    const std::atomic<bool>* interrupt = nullptr;
    ReadEnd lastReadEnd = ReadEnd::Complete;
    bool endOnSilence = false;
    // A read ran into its time-out while endOnSilence was on.
    bool silenced = false;

    // Holds pointers into the text buffers below, so this struct must stay where it was built: a
    // copy would still point into the original.
    FT_PROGRAM_DATA programData;
    // The chip's descriptor texts are at most 62 characters, whatever the
    // EEPROM holds, so every buffer takes the longest one.
    char manufacturer[64] = {};
    char manufacturerId[64] = {};
    char description[64] = {};
    char serialNumber[64] = {};
    char driverInfo[64] = {};

    std::mutex writeMutex;
    std::condition_variable writesEnded;
    // Jobs counted by Write and not yet finished by WriteProc; read and changed only under
    // writeMutex.
    int writesInFlight = 0;

    Private() { resetProgramData(); }

    void resetProgramData()
    {
        std::memset(&programData, 0, sizeof programData);
        // The library checks these header values before it uses the struct, and version 2 makes
        // the fields for the R chips count. The text pointers must be set again after the memset,
        // because FT_EE_Read writes the descriptor texts through them.
        programData.Signature1 = 0;
        programData.Signature2 = 0xFFFFFFFFu;
        programData.Version = 2;
        programData.Manufacturer = manufacturer;
        programData.ManufacturerId = manufacturerId;
        programData.Description = description;
        programData.SerialNumber = serialNumber;
    }

    // Records a status and hands it back, so that a chip call can be stored and tested in one
    // expression.
    FT_STATUS keep(FT_STATUS status)
    {
        lastStatus.store(status);
        return status;
    }
};

// One write's private copy of everything it needs. Write frees it if no thread starts; otherwise
// WriteProc does. It carries its own handle because Close clears the shared field while a job may
// still be running.
struct Os3USBRaw::WriteJob
{
    std::shared_ptr<Private> owner;
    FT_HANDLE handle = nullptr;
    unsigned char* bytes = nullptr;
    int count = 0;
};

Os3USBRaw::Os3USBRaw() : d(std::make_shared<Private>()) {}

Os3USBRaw::~Os3USBRaw()
{
    Close();
}

int Os3USBRaw::standardReadTimeout()
{
    return g_standardReadTimeout.load();
}

void Os3USBRaw::setStandardReadTimeout(int ms)
{
    // A request for 300 ms, for example, is stored as 1,000.
    g_standardReadTimeout.store(ms < MinimumTimeoutMs ? MinimumTimeoutMs : ms);
}

int Os3USBRaw::DeviceCount()
{
    uint32_t count = 0;
    if (FT_CreateDeviceInfoList(&count) != Ftd2xx::StatusOk)
        return -1;
    return int(count);
}

bool Os3USBRaw::Open(int deviceNumber)
{
    // A second Open first waits for the old connection's writes, and leaves the transport closed
    // if the new chip cannot be opened.
    Close();
    FT_HANDLE handle = nullptr;
    FT_STATUS status = d->keep(FT_Open(deviceNumber, &handle));
    if (status != Ftd2xx::StatusOk)
        return false;
    d->keep(FT_SetTimeouts(handle, uint32_t(standardReadTimeout()), WriteTimeoutMs));
    d->readTimeoutMs = standardReadTimeout();
    // A new connection starts with a clean slate: without this, a player given up earlier would
    // stay refused.
    d->silenced = false;
    d->resetProgramData();
    status = d->keep(FT_EE_Read(handle, &d->programData));
    if (status == Ftd2xx::StatusOk)
        status = d->keep(FT_SetLatencyTimer(handle, LatencyMs));
    // The handle is still local here, so a failure closes it and no other method ever sees a
    // half-prepared chip.
    if (status != Ftd2xx::StatusOk) {
        FT_Close(handle);
        return false;
    }
    d->handle = handle;
    return true;
}

bool Os3USBRaw::Close()
{
    FT_HANDLE handle = d->handle;
    if (!handle)
        return true;
    // Cleared before the wait, so the transport already counts as closed; running jobs go on with
    // their own copy of the handle.
    d->handle = nullptr;
    {
        // The chip driver frees its device record at close: no write may
        // still be inside FT_Write with it.
        std::unique_lock<std::mutex> lock(d->writeMutex);
        // The predicate covers both a spurious wake-up and the case where the last write ended
        // before the wait began.
        d->writesEnded.wait(lock, [this] { return d->writesInFlight == 0; });
    }
    FT_Close(handle);
    return true;
}

FT_STATUS Os3USBRaw::GetLastStatus() const
{
    // The latest call to finish wins, so the status of a background write can replace that of a
    // read made after it was queued.
    return d->lastStatus.load();
}

bool Os3USBRaw::SetTimeouts(int readTimeoutMs, int writeTimeoutMs)
{
    if (!d->handle)
        return false;
    // The clamp comes before the cast: a negative value cast straight to unsigned would become a
    // wait of many days.
    const uint32_t readMs = uint32_t(readTimeoutMs < MinimumTimeoutMs ? MinimumTimeoutMs : readTimeoutMs);
    const uint32_t writeMs = uint32_t(writeTimeoutMs < MinimumTimeoutMs ? MinimumTimeoutMs : writeTimeoutMs);
    if (d->keep(FT_SetTimeouts(d->handle, readMs, writeMs)) != Ftd2xx::StatusOk)
        return false;
    // Updated only once the chip has accepted the values, so Read's own wait stays in step with
    // the chip's.
    d->readTimeoutMs = int(readMs);
    return true;
}

bool Os3USBRaw::Flush()
{
    if (!d->handle)
        return false;
    // Drops bytes queued in both directions. Running write threads are not waited for, so a job
    // that has yet to reach the chip can still send its bytes afterwards.
    return d->keep(FT_Purge(d->handle, Ftd2xx::PurgeRx | Ftd2xx::PurgeTx)) == Ftd2xx::StatusOk;
}

// Returns the number of bytes handed over, not sent: the outcome of FT_Write shows only in
// GetLastStatus.
int Os3USBRaw::Write(const unsigned char* bytes, int count)
{
    // Nothing more goes to a player given up (silent, or the exchange cut).
    if (!d->handle || d->silenced || (d->interrupt && d->interrupt->load()) || count < 0 || (count > 0 && !bytes))
        return -1;
    if (count == 0)
        return 0;
    auto* job = new (std::nothrow) WriteJob;
    if (!job)
        return -1;
    job->bytes = new (std::nothrow) unsigned char[size_t(count)];
    if (!job->bytes) {
        delete job;
        return -1;
    }
    // The caller may reuse or free its buffer as soon as Write returns, so the thread needs its
    // own copy.
    std::memcpy(job->bytes, bytes, size_t(count));
    job->count = count;
    job->handle = d->handle;
    job->owner = d;
    {
        std::lock_guard<std::mutex> lock(d->writeMutex);
        // Counted before the thread exists: a fast thread could otherwise take the count from 0 to
        // -1 before it was raised here.
        ++d->writesInFlight;
    }
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &Os3USBRaw::WriteProc, job) != 0) {
        {
            std::lock_guard<std::mutex> lock(d->writeMutex);
            // No thread will run WriteProc for this job, so the count is taken back here;
            // otherwise Close would wait forever.
            --d->writesInFlight;
        }
        d->writesEnded.notify_all();
        delete[] job->bytes;
        delete job;
        return -1;
    }
    pthread_detach(thread);
    return count;
}

void* Os3USBRaw::WriteProc(void* arg)
{
    auto* job = static_cast<WriteJob*>(arg);
    // Moved out of the job so that the state block, with the mutex used below, outlives the job's
    // deletion.
    std::shared_ptr<Private> owner = std::move(job->owner);
    uint32_t written = 0;
    owner->keep(FT_Write(job->handle, job->bytes, uint32_t(job->count), &written));
    delete[] job->bytes;
    delete job;
    {
        std::lock_guard<std::mutex> lock(owner->writeMutex);
        --owner->writesInFlight;
        // Notify under the lock: the moment it is released, Close may go on
        // and the owner may drop its share.
        owner->writesEnded.notify_all();
    }
    return nullptr;
}

// Polls until enough bytes are queued, the time-out passes, the flag is raised or the chip fails.
// A count of 0 completes at once with 0, unless the flag is up or the queue query fails.
int Os3USBRaw::Read(unsigned char* buffer, int count)
{
    if (!d->handle || !buffer || count < 0) {
        d->lastReadEnd = ReadEnd::Failed;
        return -1;
    }
    if (d->silenced) {
        d->lastReadEnd = ReadEnd::TimedOut;
        return -1;
    }
    ZqCommonUtils::Clock* clock = ZqCommonUtils::Clock::instance();
    const qint64 programStart = clock->elapsedMs();
    const auto chipStart = std::chrono::steady_clock::now();
    const int timeoutMs = d->readTimeoutMs;
    uint32_t queued = 0;
    bool timedOut = false;
    for (;;) {
        // Tested before the queue, so a raised flag ends the read even when all its bytes have
        // arrived.
        if (d->interrupt && d->interrupt->load()) {
            d->lastReadEnd = ReadEnd::Interrupted;
            return -1;
        }
        if (d->keep(FT_GetQueueStatus(d->handle, &queued)) != Ftd2xx::StatusOk) {
            d->lastReadEnd = ReadEnd::Failed;
            return -1;
        }
        // Tested before the clocks, so bytes that arrive just as the time runs out still make a
        // complete read.
        if (queued >= uint32_t(count))
            break;
        const auto chipElapsed = std::chrono::steady_clock::now() - chipStart;
        if (clock->elapsedMs() - programStart >= timeoutMs || chipElapsed >= std::chrono::milliseconds(timeoutMs)) {
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(ReadPollSlice);
    }
    // Only what is queued: the chip driver's read then returns at once.
    const uint32_t wanted = std::min(uint32_t(count), queued);
    uint32_t delivered = 0;
    if (wanted > 0 && d->keep(FT_Read(d->handle, buffer, wanted, &delivered)) != Ftd2xx::StatusOk) {
        d->lastReadEnd = ReadEnd::Failed;
        return -1;
    }
    // With 64 bytes asked for and 10 queued at the time-out, the 10 are delivered and returned,
    // yet the read counts as timed out. A caller must therefore check lastReadEnd or the returned
    // count, not just look for -1.
    d->lastReadEnd = timedOut && int(delivered) < count ? ReadEnd::TimedOut : ReadEnd::Complete;
    if (d->lastReadEnd == ReadEnd::TimedOut && d->endOnSilence)
        d->silenced = true;
    return int(delivered);
}

Os3USBRaw::ReadEnd Os3USBRaw::lastReadEnd() const
{
    return d->lastReadEnd;
}

void Os3USBRaw::setInterruptFlag(const std::atomic<bool>* flag)
{
    d->interrupt = flag;
}

void Os3USBRaw::setEndOnSilence(bool on)
{
    d->endOnSilence = on;
    // Switching it off also revives a player already given up, without a new Open.
    if (!on)
        d->silenced = false;
}

const char* Os3USBRaw::GetUSBSerialNumber() const
{
    return d->serialNumber;
}

const char* Os3USBRaw::GetManufacturerID() const
{
    return d->manufacturerId;
}

char Os3USBRaw::hexchar(int value)
{
    // The mask keeps only the low four bits, so callers can pass a shifted value without trimming
    // it.
    return "0123456789ABCDEF"[value & 0x0F];
}

// Appends two digits for the low byte of value: 0x21A adds "1A". The buffer needs room for them
// and a new terminating zero.
char* Os3USBRaw::strcathexbyte(char* text, int value)
{
    const size_t n = std::strlen(text);
    text[n] = hexchar(value >> 4);
    text[n + 1] = hexchar(value);
    text[n + 2] = 0;
    return text;
}

const char* Os3USBRaw::GetUSBDriverInfo()
{
    uint32_t driver = 0;
    uint32_t library = 0;
    // When closed, the driver part stays 0 and reads "00.00.00"; the library version needs no
    // handle.
    if (d->handle)
        FT_GetDriverVersion(d->handle, &driver);
    FT_GetLibraryVersion(&library);
    char* text = d->driverInfo;
    text[0] = 0;
    // Writes the three low bytes and leaves out the top one: 0x00021228 becomes "02.12.28".
    auto appendVersion = [text](uint32_t version) {
        strcathexbyte(text, int(version >> 16));
        std::strcat(text, ".");
        strcathexbyte(text, int(version >> 8));
        std::strcat(text, ".");
        strcathexbyte(text, int(version));
    };
    appendVersion(driver);
    std::strcat(text, " / ");
    appendVersion(library);
    return text;
}

unsigned Os3USBRaw::GetOS3SerialNumber()
{
    if (!d->handle)
        return 0;
    unsigned char bytes[4] = {};
    uint32_t read = 0;
    if (d->keep(FT_EE_UARead(d->handle, bytes, sizeof bytes, &read)) != Ftd2xx::StatusOk)
        return 0;
    return unsigned(bytes[0]) | unsigned(bytes[1]) << 8 | unsigned(bytes[2]) << 16 | unsigned(bytes[3]) << 24;
}

bool Os3USBRaw::SetOS3SerialNumber(unsigned serialNumber)
{
    if (!d->handle)
        return false;
    uint32_t size = 0;
    // The user area's size varies with what else the EEPROM holds, so a chip without room for four
    // bytes is refused before anything is written.
    if (d->keep(FT_EE_UASize(d->handle, &size)) != Ftd2xx::StatusOk || size < 4)
        return false;
    // Lowest byte first, as GetOS3SerialNumber reads it: 0x12345678 is stored as 78 56 34 12.
    unsigned char bytes[4] = {static_cast<unsigned char>(serialNumber), static_cast<unsigned char>(serialNumber >> 8),
                              static_cast<unsigned char>(serialNumber >> 16),
                              static_cast<unsigned char>(serialNumber >> 24)};
    return d->keep(FT_EE_UAWrite(d->handle, bytes, sizeof bytes)) == Ftd2xx::StatusOk;
}

bool Os3USBRaw::MFG_ProgramDevice()
{
    if (!d->handle)
        return false;
    // Local arrays rather than literals, because the struct takes pointers to non-const char; they
    // need to last only until FT_EE_Program returns.
    char manufacturer[] = "Quorvel Tavrin.";
    char manufacturerId[] = "Zq";
    char description[] = "Ostrel 3";
    FT_PROGRAM_DATA data;
    std::memset(&data, 0, sizeof data);
    data.Signature1 = 0;
    data.Signature2 = 0xFFFFFFFFu;
    data.Version = 2;
    data.VendorId = 0x0403;
    data.ProductId = 0x6001;
    data.Manufacturer = manufacturer;
    data.ManufacturerId = manufacturerId;
    data.Description = description;
    data.SerialNumber = nullptr; // the chip driver makes one from the manufacturer id
    data.MaxPower = 0;
    data.PnP = 1;
    data.SelfPowered = 1;
    data.RemoteWakeup = 0;
    data.USBVersion = 0x0110;
    data.EndPointSize = 64;
    data.SerNumEnableR = 1;
    data.Cbus0 = 0x0D;
    data.Cbus1 = 0x0D;
    data.Cbus2 = 0x0D;
    data.Cbus3 = 0x0D;
    data.Cbus4 = 0x01;
    return d->keep(FT_EE_Program(d->handle, &data)) == Ftd2xx::StatusOk;
}

// Sends the command afresh on each try and collects bytes until the success byte. A failure byte,
// a silent wait, a chip error or a full buffer ends the try, and its partial answer is dropped.
bool Os3USBRaw::BL_Transaction(const char* command, char* answer, int* length, int tries)
{
    const int capacity = (answer && length && *length > 0) ? *length : 0;
    const int commandLength = command ? int(std::strlen(command)) : 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        // A refused write ends all tries at once, and so does a null or empty command, for which
        // Write returns 0.
        if (Write(reinterpret_cast<const unsigned char*>(command), commandLength) <= 0)
            break;
        int stored = 0;
        while (d->handle) {
            unsigned char byte = 0;
            uint32_t got = 0;
            // Waits inside the chip driver for the chip's own time-out, so the interrupt flag is
            // seen only by the next try's Write. A time-out shows as a good status with no byte
            // delivered.
            if (d->keep(FT_Read(d->handle, &byte, 1, &got)) != Ftd2xx::StatusOk || got != 1)
                break;
            if (byte == BootloaderFailure)
                break;
            if (byte == BootloaderSuccess) {
                // The success byte itself is not stored: "12U" gives "12" and a length of 2.
                if (stored < capacity)
                    answer[stored] = 0;
                *length = stored;
                return true;
            }
            if (stored < capacity)
                answer[stored++] = char(byte);
            if (stored >= capacity)
                break; // the answer is full without its end: this try failed
        }
    }
    if (length)
        *length = 0;
    return false;
}

bool Os3USBRaw::versionQuery(const char* command, int* version)
{
    char answer[BootloaderAnswerCapacity + 1] = {};
    int length = BootloaderAnswerCapacity;
    // A player that stays silent costs one time-out per try, so five tries take about 30 seconds
    // at the standard 6,000 ms.
    if (!BL_Transaction(command, answer, &length, VersionTries))
        return false;
    answer[length] = 0;
    // The answer is read as hex, so "0104" gives 260; text without a leading hex number gives 0
    // and still counts as success.
    if (version)
        *version = int(std::strtol(answer, nullptr, 16));
    return true;
}

bool Os3USBRaw::BL_GetFirmwareVersion(int* version)
{
    return versionQuery(":V", version);
}

bool Os3USBRaw::BL_GetBootloaderVersion(int* version)
{
    return versionQuery(":B", version);
}

bool Os3USBRaw::BL_Reset()
{
    char answer[BootloaderAnswerCapacity] = {};
    int length = BootloaderAnswerCapacity;
    return BL_Transaction(":Z", answer, &length, 1);
}

bool Os3USBRaw::BL_EraseFlash()
{
    // Erasing takes the bootloader far longer than any other answer.
    if (d->handle)
        d->keep(FT_SetTimeouts(d->handle, EraseReadTimeoutMs, WriteTimeoutMs));
    char answer[BootloaderAnswerCapacity] = {};
    int length = BootloaderAnswerCapacity;
    const bool ok = BL_Transaction(":XDEADDEAD", answer, &length, 1);
    // Returns to the standard time-out, not to one chosen earlier through SetTimeouts.
    if (d->handle)
        d->keep(FT_SetTimeouts(d->handle, uint32_t(standardReadTimeout()), WriteTimeoutMs));
    return ok;
}

} // namespace ZqDeviceLib
