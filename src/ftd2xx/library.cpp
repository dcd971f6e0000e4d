// Library-wide state: start-up on first use, the library lock, the list of open
// devices, device acceptance and the configuration file.

#include "ftd2xx/ftinternal.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Ftd2xx {

namespace {

struct IdEntry
{
    uint32_t vendor;
    uint32_t product;
};

std::atomic<int> gInitialised { 0 };
// Run flag of the polling thread: set before the thread starts and cleared before it is joined.
std::atomic<int> do_libusb_update { 0 };
pthread_t poll_libusb_thread;
constexpr int kPollMs = 100;
// Held between LibLock and LibUnlock. It is not recursive, so a thread that already holds it must
// not lock it again.
std::mutex glibmutex;
bool gAtExitRegistered = false;

// Guards the links of the open-device list; the handle check walks it from any thread.
std::mutex gListMutex;
// Head of the open-device list; AddDevice puts new devices at the front.
DevExt* pgDeviceList = nullptr;

// The last slot is not fixed: FT_SetVIDPID overwrites it with the caller's own pair, which is why
// the table is not const.
IdEntry id_table[16] = {
    { 0x0403, 0x6015 }, { 0x0403, 0x6014 }, { 0x0403, 0x6011 }, { 0x0403, 0x6010 },
    { 0x0403, 0x6001 }, { 0x0403, 0x6006 }, { 0x0403, 0xFAC1 }, { 0x0403, 0xFAC2 },
    { 0x0403, 0xFAC3 }, { 0x0403, 0xFAC4 }, { 0x0403, 0xFAC5 }, { 0x0403, 0xFAC6 },
    { 0x0403, 0x6012 }, { 0x08AC, 0x1025 }, { 0x15D6, 0x0001 }, { 0x0403, 0x6017 },
};

// Must match the signature of the plug-in's lib_check_device, since dlsym gives no type check.
typedef int (*CheckFn)(int, int);
CheckFn gCheckDevice = nullptr;
void* gLibHandle = nullptr;

int localCheck(int vendor, int product) { return local_check_device(uint32_t(vendor), uint32_t(product)); }

void* poll_async_libusb(void*)
{
    while (do_libusb_update.load())
        UsbBackend::instance()->handleEvents(kPollMs);
    return nullptr;
}

// Leaves gCheckDevice pointing either at the plug-in's function or at the built-in table lookup,
// never null. The plug-in stays loaded on return, and the caller closes it once done.
void InitCheckDevice()
{
    gCheckDevice = nullptr;
    if (!gLibHandle) {
        // Only the system's library search path: a copy lying in the working
        // directory must never be loaded and run.
        gLibHandle = dlopen(pluginLibraryName(), RTLD_LAZY);
    }
    if (gLibHandle) {
        // Clears an older error, so that the dlerror() after dlsym reports on this lookup alone.
        dlerror();
        void* sym = dlsym(gLibHandle, "lib_check_device");
        if (sym && !dlerror())
            gCheckDevice = reinterpret_cast<CheckFn>(sym);
    }
    if (!gCheckDevice)
        gCheckDevice = localCheck;
}

void DeinitCheckDevice()
{
    if (gLibHandle) {
        dlclose(gLibHandle);
        gLibHandle = nullptr;
    }
    gCheckDevice = nullptr;
}

void atExitFini() { my_fini(); }

// ---- configuration file ----

enum SectionType { SectionOther, SectionGlobal, SectionId, SectionNamed };

// One line without its newline; at the end of the file an empty line. A line
// longer than the buffer is consumed whole and reported as too long.
bool GetString(FILE* f, char* buf, size_t size, bool* tooLong)
{
    size_t n = 0;
    *tooLong = false;
    int c;
    while ((c = fgetc(f)) != EOF && c != '\n') {
        // Keeps one byte for the terminator: a 1024-byte buffer takes 1023 characters.
        if (n + 1 < size)
            buf[n++] = char(c);
        else
            *tooLong = true;
    }
    buf[n] = 0;
    // A blank line and the end of the file look the same to the caller, so a blank line ends the
    // parse too.
    return n > 0;
}

SectionType GetSectionType(const char* line)
{
    // The two special headers are tested first because they would also pass as a bracketed name.
    if (std::strcmp(line, "[Globals]") == 0)
        return SectionGlobal;
    if (std::strncmp(line, "[VID_", 5) == 0)
        return SectionId;
    const size_t len = std::strlen(line);
    if (len >= 2 && line[0] == '[' && line[len - 1] == ']')
        return SectionNamed;
    return SectionOther;
}

bool GetConfigType(const char* line)
{
    return std::strlen(line) >= 12 && std::strncmp(line, "ConfigFlags=", 12) == 0;
}

// The value needs a literal 0x prefix: "ConfigFlags=0x40" gives 64. On a mismatch *value is left
// alone.
bool GetConfigFlags(const char* line, uint32_t* value)
{
    unsigned v = 0;
    if (std::sscanf(line, "ConfigFlags=0x%X", &v) != 1)
        return false;
    *value = v;
    return true;
}

// Handles one section; returns whether parsing goes on.
bool SetConfigData(SectionType type, const char* section, FILE* f, DevExt* device)
{
    char key[1024];
    bool tooLong = false;
    GetString(f, key, sizeof key, &tooLong);
    if (tooLong)
        return false;
    bool applies = false;
    switch (type) {
    case SectionGlobal:
        applies = true;
        break;
    case SectionId: {
        unsigned vid = 0, pid = 0;
        // The closing bracket is not checked; "[VID_0403&PID_6001]" yields 0x0403 and 0x6001.
        applies = std::sscanf(section, "[VID_%X&PID_%X", &vid, &pid) == 2 && vid == device->vid
                  && pid == device->pid;
        break;
    }
    case SectionNamed: {
        const size_t len = std::strlen(section);
        // Strips the two brackets: "[FT123 A]" has 9 characters and is compared as the 7 of "FT123
        // A". GetSectionType guarantees at least two characters, so the subtraction cannot wrap.
        applies = len - 2 == std::strlen(device->cfg_serial)
                  && std::strncmp(section + 1, device->cfg_serial, len - 2) == 0;
        break;
    }
    case SectionOther:
        return false;
    }
    if (!applies || !GetConfigType(key))
        return false;
    uint32_t flags = 0;
    if (!GetConfigFlags(key, &flags))
        return true;
    device->ConfigFlags = flags;
    return false;
}

// The first file that opens wins, the working directory before the two library directories. The
// caller closes it; null means none was found.
FILE* openConfigFile()
{
    char path[PATH_MAX + 32];
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) {
        std::snprintf(path, sizeof path, "%s/ftd2xx.cfg", cwd);
        if (FILE* f = std::fopen(path, "r"))
            return f;
    }
    if (FILE* f = std::fopen("/usr/local/lib/ftd2xx.cfg", "r"))
        return f;
    return std::fopen("/usr/lib/ftd2xx.cfg", "r");
}

} // namespace

const char* pluginLibraryName() { return "libd2xx_table.so"; }

bool libraryInitialised() { return gInitialised.load() != 0; }

// Returns 1 on success and 0 on failure, with the USB backend shut down again if the thread cannot
// start. The run flag has to be 1 before pthread_create, or the new thread could leave its loop at
// once.
int my_init()
{
    UsbBackend* usb = UsbBackend::instance();
    if (usb->init() != 0)
        return 0;
    do_libusb_update = 1;
    if (pthread_create(&poll_libusb_thread, nullptr, poll_async_libusb, nullptr) != 0) {
        do_libusb_update = 0;
        usb->exit();
        return 0;
    }
    gInitialised = 1;
    // The library can be started again after my_fini, but the exit handler needs registering only
    // once per process.
    if (!gAtExitRegistered) {
        gAtExitRegistered = true;
        std::atexit(atExitFini);
    }
    InitCheckDevice();
    // Once the plug-in is closed, gCheckDevice must not be called until InitCheckDevice has run
    // again, as DeviceMatch does.
    if (gLibHandle) {
        dlclose(gLibHandle);
        gLibHandle = nullptr;
    }
    return 1;
}

void my_fini()
{
    if (gInitialised.load()) {
        // The thread is stopped and joined before the backend exits, so it never handles events on
        // a closed backend. The join waits until the current handleEvents call returns.
        do_libusb_update = 0;
        pthread_join(poll_libusb_thread, nullptr);
        UsbBackend::instance()->exit();
        // Started on demand, so a later call may start it again.
        gInitialised = 0;
    }
    DeinitCheckDevice();
    ResetAttachedList();
}

int LibLock()
{
    glibmutex.lock();
    return 0;
}

void LibUnlock() { glibmutex.unlock(); }

// Returns null when memory runs out. The device is already in the list on return, so IsDeviceValid
// accepts it at once, while FindDevice skips it until opened is set.
DevExt* AddDevice()
{
    auto* device = new (std::nothrow) DevExt;
    if (!device)
        return nullptr;
    std::lock_guard<std::mutex> lock(gListMutex);
    device->next = pgDeviceList;
    pgDeviceList = device;
    return device;
}

// Takes the device out of the list without freeing it, so the caller then owns it; RemoveDevice
// would no longer find it and would not delete it. Walking the links rather than the nodes spares
// a special case for the head.
void UnlinkDevice(DevExt* device)
{
    std::lock_guard<std::mutex> lock(gListMutex);
    for (DevExt** p = &pgDeviceList; *p; p = &(*p)->next) {
        if (*p == device) {
            *p = device->next;
            return;
        }
    }
}

void RemoveDevice(DevExt* device)
{
    {
        std::lock_guard<std::mutex> lock(gListMutex);
        bool found = false;
        for (DevExt** p = &pgDeviceList; *p; p = &(*p)->next) {
            if (*p == device) {
                *p = device->next;
                found = true;
                break;
            }
        }
        if (!found)
            return;
    }
    // Reached only by the call that unlinked the device, and after the lock is released, so the
    // destructor does not run under gListMutex.
    delete device;
}

// Compares addresses without following the handle, so a stale pointer can be tested. The answer
// holds only while no other thread removes the device.
int IsDeviceValid(FT_HANDLE handle)
{
    if (!handle)
        return 0;
    std::lock_guard<std::mutex> lock(gListMutex);
    for (DevExt* d = pgDeviceList; d; d = d->next)
        if (d == handle)
            return 1;
    return 0;
}

DevExt* FindDevice(uint32_t position)
{
    std::lock_guard<std::mutex> lock(gListMutex);
    for (DevExt* d = pgDeviceList; d; d = d->next)
        if (d->position == position && d->opened)
            return d;
    return nullptr;
}

int local_check_device(uint32_t vendor, uint32_t product)
{
    for (const IdEntry& e : id_table)
        if (e.vendor == vendor && e.product == product)
            return 1;
    return 0;
}

int DeviceMatch(uint32_t vendor, uint32_t product)
{
    // The plug-in is opened, asked and closed on each call; when it is found, its answer replaces
    // the built-in table, including the FT_SetVIDPID slot.
    InitCheckDevice();
    const int result = gCheckDevice(int(vendor & 0xFFFF), int(product & 0xFFFF));
    if (gLibHandle) {
        dlclose(gLibHandle);
        gLibHandle = nullptr;
    }
    return result;
}

void GetDeviceConfigSettings(DevExt* device)
{
    device->cfg_serial[0] = 0;
    device->cfg_description[0] = 0;
    const bool multi = isMultiInterface(device->dev_desc->bcdDevice);
    // A negative interface counts as the first port: -1 and 0 give 'A', 1 gives 'B'.
    const char letter = char('A' + (device->interface < 0 ? 0 : device->interface));
    // Room for the longest read below, 64 characters plus the terminator.
    char text[65];
    if (device->dev_desc->iSerialNumber) {
        readDeviceString(device, device->dev_desc->iSerialNumber, text, 16);
        portName(device->cfg_serial, sizeof device->cfg_serial, text, " ", letter, multi);
    }
    if (device->dev_desc->iProduct) {
        readDeviceString(device, device->dev_desc->iProduct, text, 64);
        portName(device->cfg_description, sizeof device->cfg_description, text, " ", letter, multi);
    }
    // Zero is the result when no file or no matching entry exists. The names above must be ready
    // by now, because named sections are compared with cfg_serial.
    device->ConfigFlags = 0;

    FILE* f = openConfigFile();
    if (!f)
        return;
    char line[1024];
    bool tooLong = false;
    GetString(f, line, sizeof line, &tooLong);
    bool goOn = true;
    while (line[0] && !tooLong && goOn) {
        const SectionType type = GetSectionType(line);
        if (type == SectionOther)
            break;
        goOn = SetConfigData(type, line, f, device);
        if (goOn)
            GetString(f, line, sizeof line, &tooLong);
    }
    std::fclose(f);
}

// Writes the parts as decimal digit pairs and reads them back as hex, so 1, 2, 2 becomes "010202"
// and then 0x010202. Each part must lie in 0-99, since the result has to be exactly six digits.
uint32_t versionNumberToHex(int major, int minor, int build)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", major, minor, build);
    char* endPtr = nullptr;
    const unsigned long versionNumber = std::strtoul(buf, &endPtr, 16);
    assert(endPtr == &buf[6]);
    assert(versionNumber > 0);
    assert(versionNumber <= 0x999999);
    return uint32_t(versionNumber);
}

uint32_t GetDeviceType(const UsbDeviceDescriptor& desc)
{
    switch (desc.bcdDevice) {
    // This release number covers two types, told apart by whether the descriptor names a serial
    // number string.
    case 0x0200: return desc.iSerialNumber ? 1 : 0;
    case 0x0400: return 0;
    case 0x0500: return 4;
    case 0x0600: return 5;
    case 0x0700: return 6;
    case 0x0800: return 7;
    case 0x0900: return 8;
    case 0x1000: return 9;
    default: return 3;
    }
}

bool isMultiInterface(uint16_t bcdDevice)
{
    const int hi = bcdDevice >> 8;
    return hi == 0x05 || hi == 0x07 || hi == 0x08;
}

bool hasFeatureSet(const DevExt* device)
{
    if (!device->dev_desc)
        return false;
    const int hi = device->dev_desc->bcdDevice >> 8;
    // Agrees with GetDeviceType: 0x0200 without a serial number is type 0, like 0x0400, and has
    // the feature set too.
    if (hi == 0x02)
        return device->dev_desc->iSerialNumber == 0;
    return hi == 0x04 || hi == 0x05 || hi == 0x06 || hi == 0x07 || hi == 0x08 || hi == 0x09 || hi == 0x10;
}

bool isHighClock(uint16_t bcdDevice)
{
    const int hi = bcdDevice >> 8;
    return hi == 0x07 || hi == 0x08 || hi == 0x09;
}

int readDeviceString(DevExt* device, uint8_t index, char* text, int maxChars)
{
    const int n = UsbBackend::instance()->getStringDescriptorAscii(
        device->usb_dev, index, reinterpret_cast<unsigned char*>(text), maxChars + 1);
    // An error or empty string ends the text at index 0, and an overlong count is held to
    // maxChars: with 16 allowed, a count of 20 still terminates at text[16].
    text[n > 0 ? (n <= maxChars ? n : maxChars) : 0] = 0;
    return n;
}

void portName(char* dest, size_t size, const char* text, const char* separator, char letter, bool multi)
{
    // "FT123" with a space and 'B' gives "FT123 B". A name that is too long is cut at the end, so
    // the port letter goes first.
    if (multi)
        std::snprintf(dest, size, "%s%s%c", text, separator, letter);
    else
        copyText(dest, size, text);
}

// A null src gives an empty string; a null dest or a size of 0 does nothing. The two buffers must
// not overlap.
void copyText(char* dest, size_t size, const char* src)
{
    if (!dest || size == 0)
        return;
    std::snprintf(dest, size, "%s", src ? src : "");
}

} // namespace Ftd2xx

using namespace Ftd2xx;

// A zero leaves that half of the last table slot as it was, so vendor and product can be set
// separately. Each new pair replaces the previous one.
FT_STATUS FT_SetVIDPID(uint32_t vendor, uint32_t product)
{
    if (vendor)
        id_table[15].vendor = vendor;
    if (product)
        id_table[15].product = product;
    return StatusOk;
}

FT_STATUS FT_GetVIDPID(uint32_t* vendor, uint32_t* product)
{
    if (!vendor || !product)
        return StatusInvalidParameter;
    *vendor = id_table[15].vendor;
    *product = id_table[15].product;
    return StatusOk;
}

FT_STATUS FT_GetLibraryVersion(uint32_t* version)
{
    if (!version)
        return StatusInvalidParameter;
    *version = versionNumberToHex(1, 2, 2);
    return StatusOk;
}

// The handle is ignored; the result is the same 0x010202 that FT_GetLibraryVersion gives.
FT_STATUS FT_GetDriverVersion(FT_HANDLE, uint32_t* version)
{
    if (!version)
        return StatusInvalidParameter;
    *version = versionNumberToHex(1, 2, 2);
    return StatusOk;
}
