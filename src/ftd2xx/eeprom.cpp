// The EEPROM calls: word access, programming and parsing through the chip
// family's layout, the user area and the family structure read.

#include "ftd2xx/ftee2232.h"
#include "ftd2xx/ftee2232h.h"
#include "ftd2xx/ftee232.h"
#include "ftd2xx/ftee232h.h"
#include "ftd2xx/ftee232r.h"
#include "ftd2xx/ftee4232h.h"
#include "ftd2xx/fteex.h"
#include "ftd2xx/ftinternal.h"
#include "ftd2xx/serialnumber.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace Ftd2xx {

namespace {

constexpr uint32_t kDeviceType232R = 5;
constexpr uint32_t kDeviceTypeX = 9;

// The family object for a handle. The program-data read handles the X series as
// a 232B (programming refuses it).
std::unique_ptr<TFtE2Data> makeFamily(DevExt* device, bool programData)
{
    // The nothrow form yields an empty pointer when memory runs out, which the callers turn into
    // StatusInsufficientResources.
    switch (device->device_type) {
    case 8: return std::unique_ptr<TFtE2Data>(new (std::nothrow) TFtEE232H(device));
    case 7: return std::unique_ptr<TFtE2Data>(new (std::nothrow) TFtEE4232H(device));
    case 6: return std::unique_ptr<TFtE2Data>(new (std::nothrow) TFtEE2232H(device));
    case 4: return std::unique_ptr<TFtE2Data>(new (std::nothrow) TFtEE2232(device));
    case 5: return std::unique_ptr<TFtE2Data>(new (std::nothrow) TFtEE232R(device));
    case 9:
        if (!programData)
            return std::unique_ptr<TFtE2Data>(new (std::nothrow) TFtEEX(device));
        return std::unique_ptr<TFtE2Data>(new (std::nothrow) TFtEE232(device));
    default: return std::unique_ptr<TFtE2Data>(new (std::nothrow) TFtEE232(device));
    }
}

// Bytes of the program fields up to the end of a version's group.
size_t versionEnd(uint32_t version)
{
    // Each case names the first field of the following group, so the size covers the version's own
    // group and those before it. Version 2, for example, stops just before PullDownEnable7;
    // anything above 4 takes the whole structure.
    switch (version) {
    case 0: return offsetof(FtProgramFields, Rev5);
    case 1: return offsetof(FtProgramFields, UseExtOsc);
    case 2: return offsetof(FtProgramFields, PullDownEnable7);
    case 3: return offsetof(FtProgramFields, PullDownEnable8);
    case 4: return offsetof(FtProgramFields, PullDownEnableH);
    default: return sizeof(FtProgramFields);
    }
}

// Signature1 lies over VendorId and ProductId of the headerless form, so such a structure is
// recognised as soon as either id is nonzero.
bool headerless(const FT_PROGRAM_DATA* data) { return data->Signature1 != 0 || data->Signature2 != 0xFFFFFFFFu; }

FtProgramFields& fieldsOf(FT_PROGRAM_DATA* data)
{
    // The static_cast steps over the header to the fields, while the headerless form starts with
    // them at the very address passed in.
    return headerless(data) ? *reinterpret_cast<FtProgramFields*>(data) : static_cast<FtProgramFields&>(*data);
}

// The 232R is slowed down for EEPROM work and always given its own latency back.
class LatencyGuard
{
public:
    explicit LatencyGuard(DevExt* device)
        : m_device(device->device_type == kDeviceType232R ? device : nullptr)
    {
        // The new value is set only once the old one is known. Otherwise m_device becomes null,
        // and the destructor leaves the timer alone.
        if (m_device && GetLatencyTimer(m_device, &m_saved) == StatusOk)
            SetLatencyTimer(m_device, 119);
        else
            m_device = nullptr;
    }
    ~LatencyGuard()
    {
        if (m_device)
            SetLatencyTimer(m_device, m_saved);
    }

private:
    DevExt* m_device;
    uint8_t m_saved = 0;
};

const char* text(const char* s) { return s ? s : ""; }

void setTexts(FT_PROGRAM_DATA* data, char* manufacturer, char* manufacturerId, char* description, char* serial)
{
    // The pointers land in the caller's own structure, in whichever form it has, and stay there
    // after the call.
    FtProgramFields& f = fieldsOf(data);
    f.Manufacturer = manufacturer;
    f.ManufacturerId = manufacturerId;
    f.Description = description;
    f.SerialNumber = serial;
}

} // namespace

} // namespace Ftd2xx

using namespace Ftd2xx;

FT_STATUS FT_ReadEE(FT_HANDLE handle, uint32_t address, uint16_t* value)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    if (!value)
        return StatusInvalidParameter;
    // The address counts 16-bit words, not bytes, so 0x7FF is the last of 2048 words.
    if (address > 0x7FF)
        return StatusInvalidArgs;
    unsigned char bytes[2] = { 0, 0 };
    const FT_STATUS st = FT_VendorRequest(0x90, 0, uint16_t(address), bytes, 2, 0xC0, static_cast<DevExt*>(handle));
    // The low byte comes first: bytes 0x34, 0x12 become 0x1234. On failure the caller's value is
    // not touched.
    if (st == StatusOk)
        *value = uint16_t(bytes[0] | (bytes[1] << 8));
    return st;
}

FT_STATUS FT_WriteEE(FT_HANDLE handle, uint32_t address, uint16_t value)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    if (address > 0x7FF)
        return StatusInvalidArgs;
    // The word travels as a request argument, so there is no data buffer. 0x40 is the USB type of
    // a vendor request to the device, as 0xC0 is of one that reads from it.
    return FT_VendorRequest(0x91, value, uint16_t(address), nullptr, 0, 0x40, static_cast<DevExt*>(handle));
}

FT_STATUS FT_EraseEE(FT_HANDLE handle)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    return FT_VendorRequest(0x92, 0, 0, nullptr, 0, 0x40, static_cast<DevExt*>(handle));
}

FT_STATUS FT_EE_Program(FT_HANDLE handle, FT_PROGRAM_DATA* data)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    if (!data)
        return StatusInvalidParameter;
    auto* device = static_cast<DevExt*>(handle);
    // The program-data image is a 232B's: written to an X-series chip it would
    // wipe its user and protected areas and break its checksum. The X series
    // keeps its own programming and user-area calls.
    if (device->device_type == kDeviceTypeX)
        return StatusNotSupported;
    std::unique_ptr<TFtE2Data> family = makeFamily(device, true);
    if (!family)
        return StatusInsufficientResources;

    // Work on a full copy: only the groups up to the caller's version are the caller's.
    FtProgramFields f;
    // Groups the caller did not supply then read as 0 and null rather than as stray memory.
    std::memset(&f, 0, sizeof f);
    if (headerless(data)) {
        if (device->device_type == kDeviceType232R)
            return StatusInvalidParameter;
        // The headerless form has no Version to go by, so the chip's own version sets how much is
        // copied, and the caller's structure must reach that far.
        std::memcpy(&f, data, versionEnd(family->programVersion()));
    } else {
        // Here the caller's Version sets the size, so an older, shorter structure is not read
        // beyond its own groups.
        std::memcpy(&f, &static_cast<FtProgramFields&>(*data), versionEnd(data->Version));
    }
    // The caller's values for these fields are overridden before the image is built, so
    // EndPointSize is 64 on a version 2 chip whatever was passed.
    switch (family->programVersion()) {
    case 0: f.IsoIn = f.IsoOut = 0; break;
    case 1: f.IsoInA = f.IsoInB = f.IsoOutA = f.IsoOutB = 0; break;
    case 2: f.EndPointSize = 64; break;
    default: break;
    }

    const char* manufacturer = text(f.Manufacturer);
    const char* description = text(f.Description);
    TSerialNumber builder;
    const char* serial = f.SerialNumber;
    // A null or empty serial number is replaced by one built from ManufacturerId and the low two
    // bits of ProductId. The builder lives outside the block because serial is still used further
    // down.
    if (!serial || !serial[0]) {
        builder.TSerialNumberConstrCW(text(f.ManufacturerId), uint16_t(f.ProductId & 3));
        serial = builder.GetSerialNo();
    }
    // Texts too long for the string area are refused before the chip is touched
    // (the size probe of the larger families already erases it).
    if (!family->textsFit(manufacturer, description, serial))
        return StatusInvalidParameter;

    // Every check that can refuse the caller's data has to stand above this call, since the chip
    // may be erased from here on.
    family->SetRomType();
    family->InitImage(manufacturer, description, "", f);
    family->AddSerialStringDescriptor(serial);
    family->AddPortNamePrefixDescriptor();
    // The flag is inverted: PnP 0 passes 1, any other value passes 0.
    family->AddOptions(f.PnP == 0 ? 1 : 0);
    family->AddOemVendorId(f.VendorId);
    family->AddOemProductId(f.ProductId);
    // Bit 7 is set in every case, as USB requires in a configuration's attributes. Self-powered
    // without remote wakeup gives 0xC0, both together 0xE0.
    family->AddBmAttributes(uint8_t(0x80 | (f.SelfPowered ? 0x40 : 0) | (f.RemoteWakeup ? 0x20 : 0)));
    family->AddMaxPower(f.MaxPower);
    family->MoveStrings();

    // Destroyed after rewriteChip has returned, so the changed timer stays in force for the whole
    // rewrite.
    LatencyGuard latency(device);
    return family->rewriteChip();
}

FT_STATUS FT_EE_ProgramEx(FT_HANDLE handle, FT_PROGRAM_DATA* data, char* manufacturer, char* manufacturerId,
                          char* description, char* serialNumber)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    // Null data gives StatusInvalidArgs here but StatusInvalidParameter in the plain call. The
    // test must precede setTexts, which dereferences data.
    if (!data)
        return StatusInvalidArgs;
    setTexts(data, manufacturer, manufacturerId, description, serialNumber);
    return FT_EE_Program(handle, data);
}

FT_STATUS FT_EE_Read(FT_HANDLE handle, FT_PROGRAM_DATA* data)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    if (!data)
        return StatusInvalidParameter;
    auto* device = static_cast<DevExt*>(handle);
    std::unique_ptr<TFtE2Data> family = makeFamily(device, true);
    if (!family)
        return StatusInsufficientResources;
    if (!headerless(data)) {
        // Version is an output here: the chip decides which groups apply, whatever the caller
        // wrote.
        data->Version = family->programVersion();
        return family->ReadAndParse(*data);
    }
    auto* caller = reinterpret_cast<FtProgramFields*>(data);
    // ReadAndParse takes the form with a header, so a temporary one stands in and borrows the
    // caller's text pointers.
    std::unique_ptr<FT_PROGRAM_DATA> full(new (std::nothrow) FT_PROGRAM_DATA());
    if (!full)
        return StatusInsufficientResources;
    full->Signature1 = 0;
    full->Signature2 = 0xFFFFFFFFu;
    full->Version = family->programVersion();
    full->Manufacturer = caller->Manufacturer;
    full->ManufacturerId = caller->ManufacturerId;
    full->Description = caller->Description;
    full->SerialNumber = caller->SerialNumber;
    const FT_STATUS st = family->ReadAndParse(*full);
    // Copying stops at the end of the chip's version, since a headerless structure need not extend
    // any further. On failure nothing is copied back.
    if (st == StatusOk)
        std::memcpy(caller, &static_cast<FtProgramFields&>(*full), versionEnd(family->programVersion()));
    return st;
}

FT_STATUS FT_EE_ReadEx(FT_HANDLE handle, FT_PROGRAM_DATA* data, char* manufacturer, char* manufacturerId,
                       char* description, char* serialNumber)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    if (!data)
        return StatusInvalidArgs;
    setTexts(data, manufacturer, manufacturerId, description, serialNumber);
    return FT_EE_Read(handle, data);
}

FT_STATUS FT_EE_UASize(FT_HANDLE handle, uint32_t* size)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    if (!size)
        return StatusInvalidParameter;
    std::unique_ptr<TFtE2Data> family = makeFamily(static_cast<DevExt*>(handle), false);
    if (!family)
        return StatusInsufficientResources;
    if (!family->FamilyRead()) {
        *size = 0;
        return StatusEepromReadFailed;
    }
    *size = family->UserAreaBytes();
    return StatusOk;
}

FT_STATUS FT_EE_UARead(FT_HANDLE handle, unsigned char* buffer, uint32_t length, uint32_t* read)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    if (!buffer || !read)
        return StatusInvalidParameter;
    // Returns before touching the chip and leaves *read as it was.
    if (length == 0)
        return StatusOk;
    std::unique_ptr<TFtE2Data> family = makeFamily(static_cast<DevExt*>(handle), false);
    if (!family)
        return StatusInsufficientResources;
    if (!family->FamilyRead())
        return StatusEepromReadFailed;
    family->CopyUserArea(buffer, length, read);
    return StatusOk;
}

FT_STATUS FT_EE_UAWrite(FT_HANDLE handle, unsigned char* buffer, uint32_t length)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    if (!buffer)
        return StatusInvalidParameter;
    auto* device = static_cast<DevExt*>(handle);
    std::unique_ptr<TFtE2Data> family = makeFamily(device, false);
    if (!family)
        return StatusInsufficientResources;
    // Taken before FamilyRead so that both the read and the rewrite run with the changed timer;
    // each return below restores it.
    LatencyGuard latency(device);
    if (!family->FamilyRead())
        return StatusEepromReadFailed;
    if (!family->PlaceUserArea(buffer, length))
        return StatusEepromWriteFailed;
    return family->rewriteChip();
}

FT_STATUS FT_EEPROM_Read(FT_HANDLE handle, void* structure, uint32_t size, char* manufacturer, char* manufacturerId,
                         char* description, char* serialNumber)
{
    if (!IsDeviceValid(handle))
        return StatusInvalidHandle;
    if (!structure)
        return StatusInvalidParameter;
    auto* device = static_cast<DevExt*>(handle);
    // The caller must fill in deviceType before the call. It is checked against the open chip
    // because the type decides the structure's layout.
    const uint32_t type = static_cast<FT_EEPROM_HEADER*>(structure)->deviceType;
    if (type != device->device_type)
        return StatusInvalidParameter;
    // makeFamily would give types 1 to 3 its default object, so they are turned away here.
    if (type != 0 && type != 4 && type != 5 && type != 6 && type != 7 && type != 8 && type != kDeviceTypeX)
        return StatusInvalidParameter;
    std::unique_ptr<TFtE2Data> family = makeFamily(device, false);
    if (!family)
        return StatusInsufficientResources;
    // A larger buffer is accepted; a smaller one could be written past its end.
    if (size < family->exStructSize())
        return StatusInvalidParameter;
    return family->ReadAndParseEx(structure, manufacturer, manufacturerId, description, serialNumber);
}

// These four answer StatusNotSupported without looking at the handle or the pointers.
FT_STATUS FT_EEPROM_Program(FT_HANDLE, void*, uint32_t, char*, char*, char*, char*) { return StatusNotSupported; }
FT_STATUS FT_EE_ReadConfig(FT_HANDLE, uint8_t, uint8_t*) { return StatusNotSupported; }
FT_STATUS FT_EE_WriteConfig(FT_HANDLE, uint8_t, uint8_t) { return StatusNotSupported; }
FT_STATUS FT_EE_ReadECC(FT_HANDLE, uint8_t, uint16_t*) { return StatusNotSupported; }
