/*
 * Holds an in-memory copy of the configuration EEPROM and converts between it and program data or
 * family structures. Reading goes through readChecked, which loads the image and judges it by
 * vendor id, before the common fields and then the family's own are parsed. Building goes through
 * placeStrings, the prefix descriptor, the options word and the checksum, in that order, since
 * each part is located by the length bytes of those before it. The three string offsets are shared
 * state, set by fte2Read or placeStrings, and most accessors depend on them.
 */
#include "ftd2xx/fte2data.h"

#include <cstddef>
#include <cstring>

namespace Ftd2xx {

TFtE2Data::TFtE2Data()
    : checksum(0)
    , rom_type(0)
    , manufacturer_offset(0)
    , product_offset(0)
    , serial_offset(0)
    , checksum_offset(126)
{
}

TFtE2Data::TFtE2Data(DevExt* device)
    : TFtE2Data()
{
    handle = device;
}

// Loads the image, then takes the string offsets from it. The mask drops the 0x80 that
// placeStrings puts on each pointer, so 0x94 becomes offset 0x14.
int TFtE2Data::fte2Read()
{
    const int r = Read();
    manufacturer_offset = image[14] & 0x7F;
    product_offset = image[16] & 0x7F;
    serial_offset = image[18] & 0x7F;
    return r;
}

// The length byte counts the two header bytes, so 10 means four characters. Read as signed, 0x80
// and above give an empty text. At most 62 characters come out, so 63 bytes of text are enough.
void TFtE2Data::DescStrCopyToStr(char* text, const unsigned char* descriptor, size_t available)
{
    int n = int(int8_t(descriptor[0])) / 2 - 1;
    if (n < 0)
        n = 0;
    // Never past the image, however the length byte reads.
    while (n > 0 && size_t(2 + 2 * n) > available)
        --n;
    for (int k = 0; k < n; ++k)
        text[k] = char(descriptor[2 + 2 * k]);
    text[n] = 0;
}

// Takes no size, so the caller must know that 2 + 2 * strlen bytes are free at the descriptor;
// "ABC" takes 8. No terminator is written, the length byte marks the end.
void TFtE2Data::StrCopyToDescStr(unsigned char* descriptor, const char* text)
{
    const size_t n = std::strlen(text);
    descriptor[0] = uint8_t(2 * (n + 1));
    descriptor[1] = 3;
    for (size_t k = 0; k < n; ++k) {
        const int16_t unit = int16_t(int8_t(text[k])); // sign-extended, as the chip's tools write it
        descriptor[2 + 2 * k] = uint8_t(unit);
        descriptor[3 + 2 * k] = uint8_t(uint16_t(unit) >> 8);
    }
}

void TFtE2Data::descriptorText(int offset, char* text) const
{
    // An image marked erased holds no descriptors to follow, so every string reads as empty.
    if (erased)
        text[0] = 0;
    else
        DescStrCopyToStr(text, image + offset, sizeof image - size_t(offset));
}

void TFtE2Data::GetManufacturerString(char* text) const { descriptorText(manufacturer_offset, text); }
void TFtE2Data::GetProductString(char* text) const { descriptorText(product_offset, text); }
void TFtE2Data::GetSerialString(char* text) const { descriptorText(serial_offset, text); }

void TFtE2Data::GetManufacturerIDString(char* text) const
{
    char serial[64];
    GetSerialString(serial);
    // Cuts the serial number to its first two characters, "AB1234" giving "AB"; a shorter one is
    // passed on whole.
    serial[2] = serial[0] && serial[1] ? 0 : serial[2];
    std::strcpy(text, serial);
}

void TFtE2Data::EraseSerialStringDescriptor()
{
    // The length byte is wiped too, but serial_offset stays, so AddSerialStringDescriptor can
    // write at the same place and refresh the checksum.
    std::memset(image + serial_offset, 0, image[serial_offset]);
}

void TFtE2Data::AddSerialStringDescriptor(const char* text)
{
    StrCopyToDescStr(image + serial_offset, text);
    // Byte 19 repeats the descriptor's length beside its pointer in byte 18 and must follow every
    // change of serial number.
    image[19] = image[serial_offset];
    SetChecksum();
}

// Writes an empty descriptor, just its two header bytes, right behind the serial number. It must
// come before AddOptions, which steps over it by its length byte.
int TFtE2Data::AddPortNamePrefixDescriptor()
{
    const int p = serial_offset + image[serial_offset];
    image[p] = 2;
    image[p + 1] = 3;
    SetChecksum();
    return 1;
}

void TFtE2Data::AddOptions(uint16_t options)
{
    // With the serial number at 64 and 18 bytes long, the prefix is at 82 and, being 2 bytes long,
    // puts the options word at 84, low byte first.
    const int p = serial_offset + image[serial_offset];
    const int q = p + image[p];
    image[q] = uint8_t(options);
    image[q + 1] = uint8_t(options >> 8);
    SetChecksum();
}

uint16_t TFtE2Data::GetOptions() const
{
    const int p = serial_offset + image[serial_offset];
    const int q = p + image[p];
    return uint16_t(image[q] | (image[q + 1] << 8));
}

void TFtE2Data::AddOemVendorId(uint16_t id)
{
    setWord(1, id);
    SetChecksum();
}

void TFtE2Data::AddOemProductId(uint16_t id)
{
    setWord(2, id);
    SetChecksum();
}

void TFtE2Data::AddBmAttributes(uint8_t attributes)
{
    image[8] = attributes;
    SetChecksum();
}

void TFtE2Data::AddMaxPower(uint16_t mA)
{
    // The byte holds units of 2 mA, so the cap keeps the stored value at 250 or less; 90 mA is
    // stored as 45.
    if (mA > 500)
        mA = 500;
    image[9] = uint8_t(mA / 2);
    SetChecksum();
}

// Has to run after the last change to the image, as it covers every word below checksum_offset. At
// 126 that is words 0 to 62, with the result in word 63. Each step XORs a word in and rotates left
// by one: a first word of 0 turns 0xAAAA into 0x5555.
void TFtE2Data::SetChecksum()
{
    uint16_t cs = 0xAAAA;
    for (uint32_t n = 0; n < checksum_offset / 2; ++n) {
        cs ^= word(n);
        cs = uint16_t((cs << 1) | (cs >> 15));
    }
    setWord(checksum_offset / 2, cs);
    checksum = cs;
}

int TFtE2Data::CheckSerialised(uint32_t address, uint16_t value)
{
    uint16_t w = 0;
    return ReadWord(address, &w) && w == value;
}

// Counts in words, not bytes, and returns 0 when no room is left. With the serial number ending at
// 82, a 2-byte prefix and the options word lead to byte 86, word 43, which leaves 20 words before
// a checksum at 126.
uint32_t TFtE2Data::GetUserAreaOffset() const
{
    uint32_t p = uint32_t(serial_offset) + image[serial_offset];
    // Must precede the next line, which uses p as an index into the image.
    if (p >= sizeof image)
        return 0;
    p += image[p];
    p += 2;
    return p < checksum_offset ? p / 2 : 0;
}

uint32_t TFtE2Data::GetUserAreaSize() const
{
    const uint32_t offset = GetUserAreaOffset();
    return offset ? checksum_offset / 2 - offset : 0;
}

int TFtE2Data::AddUserArea(const unsigned char* bytes, uint32_t length)
{
    const uint32_t size = 2 * GetUserAreaSize();
    // Data that does not fit is refused whole, never cut, and the image stays as it was.
    if (size == 0 || size < length)
        return 0;
    std::memcpy(image + 2 * GetUserAreaOffset(), bytes, length);
    SetChecksum();
    return 1;
}

void TFtE2Data::GetUserArea(unsigned char* buffer, uint32_t length, uint32_t* count) const
{
    const uint32_t size = 2 * GetUserAreaSize();
    // A short buffer gets only the first bytes; count tells how many were copied, 0 if there is no
    // user area.
    const uint32_t n = length < size ? length : size;
    if (n)
        std::memcpy(buffer, image + 2 * GetUserAreaOffset(), n);
    *count = n;
}

// Each descriptor starts where the length byte of the one before says it ends: from 20, a
// four-character manufacturer takes 10 bytes and the product starts at 30. The checksum is left to
// the caller, who should ask textsFit first.
void TFtE2Data::placeStrings(const char* manufacturer, const char* description, const char* serial)
{
    image[14] = uint8_t(stringStart());
    manufacturer_offset = int(stringStart());
    StrCopyToDescStr(image + manufacturer_offset, manufacturer);
    product_offset = manufacturer_offset + image[manufacturer_offset];
    StrCopyToDescStr(image + product_offset, description);
    serial_offset = product_offset + image[product_offset];
    StrCopyToDescStr(image + serial_offset, serial);
    image[14] = uint8_t(manufacturer_offset | 0x80);
    image[15] = image[manufacturer_offset];
    image[16] = uint8_t(product_offset | 0x80);
    image[17] = image[product_offset];
    image[18] = uint8_t(serial_offset | 0x80);
    image[19] = image[serial_offset];
}

bool TFtE2Data::textsFit(const char* manufacturer, const char* description, const char* serial) const
{
    const size_t need = 2 + 2 * std::strlen(manufacturer) + 2 + 2 * std::strlen(description) + 2
                        + 2 * std::strlen(serial);
    return need <= stringAreaBytes();
}

// Inverse of driveMilliamps for 4, 8, 12 and 16; other values fall back to code 0, which reads
// back as 4 mA.
uint8_t TFtE2Data::driveCode(uint8_t mA)
{
    switch (mA) {
    case 8: return 1;
    case 12: return 2;
    case 16: return 3;
    default: return 0;
    }
}

uint8_t TFtE2Data::driveMilliamps(uint32_t code) { return uint8_t(4 * ((code & 3) + 1)); }

// Bits above the low four are ignored, so callers can shift a packed word without masking. 0b1101
// gives 8 mA, slow slew and Schmitt input.
void TFtE2Data::decodePin(uint32_t bits, uint8_t& mA, uint8_t& slowSlew, uint8_t& schmitt)
{
    mA = driveMilliamps(bits);
    slowSlew = (bits >> 2) & 1;
    schmitt = (bits >> 3) & 1;
}

void TFtE2Data::decodeBits(uint8_t byte, uint8_t* const (&flags)[8])
{
    for (int k = 0; k < 8; ++k)
        *flags[k] = (byte >> k) & 1;
}

void TFtE2Data::parseRev4Group(FtProgramFields& f) const
{
    f.Rev4 = uint8_t(GetRev4());
    f.IsoIn = uint8_t(GetIsoIn());
    f.IsoOut = uint8_t(GetIsoOut());
    f.PullDownEnable = uint8_t(GetPullDownEnable());
    f.SerNumEnable = uint8_t(GetSerialNumberEnable());
    f.USBVersionEnable = uint8_t(GetUSBVersionEnable());
    f.USBVersion = GetUSBVersion();
    f.Rev5 = f.PullDownEnable5 = f.SerNumEnable5 = f.USBVersionEnable5 = 0;
    f.USBVersion5 = 0;
    // The end offset is exclusive, so UseExtOsc itself keeps its value.
    zeroGroups(f, offsetof(FtProgramFields, AIsHighCurrent), offsetof(FtProgramFields, UseExtOsc));
}

uint32_t TFtE2Data::readChipId(uint32_t lowAddress, uint32_t highAddress)
{
    uint16_t low = 0, high = 0;
    ReadWord(lowAddress, &low);
    ReadWord(highAddress, &high);
    return (uint32_t(high) << 16) | low;
}

void TFtE2Data::parseCommon(FtProgramFields& f) const
{
    f.VendorId = GetVendorId();
    f.ProductId = GetProductId();
    // Text buffers are optional here; a null pointer skips that string.
    if (f.Manufacturer)
        GetManufacturerString(f.Manufacturer);
    if (f.ManufacturerId)
        GetManufacturerIDString(f.ManufacturerId);
    if (f.Description)
        GetProductString(f.Description);
    if (f.SerialNumber)
        GetSerialString(f.SerialNumber);
    f.MaxPower = GetMaxPower();
    f.PnP = GetOptions() == 0 ? 1 : 0;
    f.SelfPowered = (GetBmAttributes() & 0x40) ? 1 : 0;
    f.RemoteWakeup = (GetBmAttributes() & 0x20) ? 1 : 0;
}

// Clears a half-open byte range, so the result depends on the order in which FtProgramFields
// declares its members.
void TFtE2Data::zeroGroups(FtProgramFields& f, size_t from, size_t to)
{
    std::memset(reinterpret_cast<char*>(&f) + from, 0, to - from);
}

// The vendor id decides only after a successful read: 0x0000 counts as no EEPROM, 0xFFFF as a
// blank one.
FT_STATUS TFtE2Data::readChecked()
{
    if (!FamilyRead())
        return StatusEepromReadFailed;
    if (GetVendorId() == 0x0000)
        return StatusEepromNotPresent;
    if (GetVendorId() == 0xFFFF)
        return StatusEepromNotProgrammed;
    return StatusOk;
}

FT_STATUS TFtE2Data::rewriteChip()
{
    if (!Erase())
        return StatusEepromEraseFailed;
    // Confirm runs only if Write succeeded, and either failure gives the same status.
    if (!Write() || !Confirm())
        return StatusEepromWriteFailed;
    return StatusOk;
}

FT_STATUS TFtE2Data::ReadAndParse(FtProgramFields& fields)
{
    const FT_STATUS st = readChecked();
    if (st != StatusOk)
        return st;
    parseCommon(fields);
    ParseFamily(fields);
    return StatusOk;
}

void TFtE2Data::fillHeader(FT_EEPROM_HEADER& h) const
{
    h.VendorId = GetVendorId();
    h.ProductId = GetProductId();
    // Taken straight from the bit, because GetSerialNumberEnable answers 0 unless byte 7 is 4.
    h.SerNumEnable = (image[10] >> 3) & 1;
    h.MaxPower = GetMaxPower();
    h.SelfPowered = (GetBmAttributes() & 0x40) ? 1 : 0;
    h.RemoteWakeup = (GetBmAttributes() & 0x20) ? 1 : 0;
    h.PullDownEnable = (image[10] >> 2) & 1;
}

// Unlike ReadAndParse, every pointer is required. The structure must be the family's own type and
// begin with FT_EEPROM_HEADER, because it is filled through both views.
FT_STATUS TFtE2Data::ReadAndParseEx(void* structure, char* manufacturer, char* manufacturerId, char* description,
                                    char* serial)
{
    if (!structure || !manufacturer || !manufacturerId || !description || !serial)
        return StatusInvalidParameter;
    const FT_STATUS st = readChecked();
    if (st != StatusOk)
        return st;
    fillHeader(*static_cast<FT_EEPROM_HEADER*>(structure));
    GetManufacturerString(manufacturer);
    GetManufacturerIDString(manufacturerId);
    GetProductString(description);
    GetSerialString(serial);
    ParseFamilyEx(structure);
    return StatusOk;
}

} // namespace Ftd2xx
