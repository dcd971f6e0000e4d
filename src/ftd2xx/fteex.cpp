/*
 * Programs and decodes the X series EEPROM, whose 1024 words are mirrored in the image. Program
 * checks its arguments, reads the user and protected areas from the chip into the image, lays the
 * new header and strings over it, sets the checksum and rewrites the chip. The read-back comes
 * first because the whole image goes out again, and user data not fetched would be replaced by
 * whatever the image held. ParseFamilyEx reverses the header packing, while the user area calls
 * work on the image alone.
 */
#include "ftd2xx/fteex.h"

#include "ftd2xx/serialnumber.h"

#include <cstring>

namespace Ftd2xx {

TFtEEX::TFtEEX(DevExt* device)
    : TFtE2Data(device)
{
    checksum_offset = 254;
    word_count = 1024;
}

void TFtEEX::SetChecksum()
{
    // Words 18-63 (the lower user area) are left out, so user data never changes the checksum.
    uint16_t cs = 0xAAAA;
    // Each word is XORed in and the sum rotated left by one bit, so the order of words matters: a
    // first word of 0 turns 0xAAAA into 0x5555. The protected words 64-79 do count, so they must
    // be in the image before this runs.
    for (uint32_t n = 0; n < 127; ++n) {
        if (n >= 18 && n <= 63)
            continue;
        cs ^= word(n);
        cs = uint16_t((cs << 1) | (cs >> 15));
    }
    setWord(127, cs);
    checksum = cs;
}

int TFtEEX::FamilyRead()
{
    if (!fte2Read())
        return 0;
    // Strings live in the upper half of the first 128 words, so the offsets are raised by 0x80.
    manufacturer_offset += 0x80;
    product_offset += 0x80;
    serial_offset += 0x80;
    return 1;
}

int TFtEEX::GetChipType(uint16_t* type)
{
    ReadWord(0x49, type);
    return 0;
}

int TFtEEX::GetChipID(uint32_t* id)
{
    *id = readChipId(0x43, 0x44);
    return 0;
}

// Both ends are included. On a failed read it stops with 0, and the words read so far stay in the
// image.
int TFtEEX::retrieve(uint32_t first, uint32_t last)
{
    for (uint32_t a = first; a <= last; ++a) {
        uint16_t w = 0;
        if (!ReadWord(a, &w))
            return 0;
        setWord(a, w);
    }
    return 1;
}

// Words 18 to 63 are 46 words, which is the 92 bytes of kLowerUserBytes; the upper range is 896
// words, or 1792 bytes.
int TFtEEX::RetrieveLowerUserAreaData() { return retrieve(18, 63); }
int TFtEEX::RetrieveProtectedAreaData() { return retrieve(64, 79); }
int TFtEEX::RetrieveUpperUserAreaData() { return retrieve(128, 1023); }

uint32_t TFtEEX::GetUserAreaAboveStringsOffset() const
{
    // The first byte of the serial descriptor is its length, so p is the byte just past the
    // strings. An offset of 208 and a length of 18 give 226, hence word 113; from 252 on there is
    // no room and the result is 0.
    const uint32_t p = uint32_t(serial_offset) + image[serial_offset];
    return p < checksum_offset - 2 ? p / 2 : 0;
}

int TFtEEX::PlaceUserArea(const unsigned char* bytes, uint32_t length)
{
    if (length > UserAreaBytes())
        return 0;
    // Byte 36 is word 18 and byte 0x100 is word 128. A length of 100 puts 92 bytes in the lower
    // area and 8 in the upper one; a length above 1884 was refused with the image unchanged.
    const uint32_t lower = length < kLowerUserBytes ? length : kLowerUserBytes;
    std::memcpy(image + 36, bytes, lower);
    if (length > lower)
        std::memcpy(image + 0x100, bytes + lower, length - lower);
    SetChecksum();
    return 1;
}

void TFtEEX::CopyUserArea(unsigned char* buffer, uint32_t length, uint32_t* count) const
{
    const uint32_t n = length < UserAreaBytes() ? length : UserAreaBytes();
    const uint32_t lower = n < kLowerUserBytes ? n : kLowerUserBytes;
    std::memcpy(buffer, image + 36, lower);
    if (n > lower)
        std::memcpy(buffer + lower, image + 0x100, n - lower);
    *count = n;
}

FT_STATUS TFtEEX::Program(const FT_EEPROM_X_SERIES* s, const char* manufacturer, const char* manufacturerId,
                          const char* description, const char* serial)
{
    // All argument checks, including the text lengths below, come before the image is touched, so
    // a rejected call leaves it as it was. A null serial is allowed.
    if (!s || !manufacturer || !manufacturerId || !description || s->common.VendorId == 0
        || s->common.ProductId == 0)
        return StatusInvalidParameter;
    const uint8_t cbus[] = { s->Cbus0, s->Cbus1, s->Cbus2, s->Cbus3, s->Cbus4, s->Cbus5, s->Cbus6 };
    for (uint8_t c : cbus)
        if (c > 21)
            return StatusInvalidParameter;
    // Declared at function level because serialText may point into it until placeStrings has run.
    TSerialNumber builder;
    const char* serialText = serial;
    if (!serial || !serial[0]) {
        builder.TSerialNumberConstrCW(manufacturerId, uint16_t(s->common.ProductId & 3));
        serialText = builder.GetSerialNo();
    }
    if (!textsFit(manufacturer, description, serialText))
        return StatusInvalidParameter;

    image[0] = image[1] = image[2] = image[3] = 0;
    // Programming keeps the user areas and the protected area as the chip holds them.
    if (!RetrieveLowerUserAreaData() || !RetrieveProtectedAreaData() || !RetrieveUpperUserAreaData())
        return StatusEepromReadFailed;
    setWord(3, 0x1000);
    AddOemVendorId(s->common.VendorId);
    AddOemProductId(s->common.ProductId);
    AddMaxPower(s->common.MaxPower);
    // Bit 7 is always set in a USB configuration's attributes; a self-powered device without
    // remote wakeup gets 0xC0.
    AddBmAttributes(uint8_t(0x80 | (s->common.SelfPowered ? 0x40 : 0) | (s->common.RemoteWakeup ? 0x20 : 0)));
    placeStrings(manufacturer, description, serialText);

    image[0] = uint8_t((s->BCDEnable ? 0x01 : 0) | (s->BCDForceCbusPWREN ? 0x02 : 0) | (s->BCDDisableSleep ? 0x04 : 0)
                       | (s->RS485EchoSuppress ? 0x08 : 0) | (s->PowerSaveEnable ? 0x40 : 0)
                       | (s->DriverType == 1 ? 0x80 : 0));
    image[1] = 0;
    image[10] = uint8_t((s->common.PullDownEnable ? 0x04 : 0) | (s->common.SerNumEnable ? 0x08 : 0)
                        | (s->FT1248Cpol ? 0x10 : 0) | (s->FT1248Lsb ? 0x20 : 0) | (s->FT1248FlowControl ? 0x40 : 0)
                        | (s->I2CDisableSchmitt ? 0x80 : 0));
    const uint8_t inversions[] = { s->InvertTXD, s->InvertRXD, s->InvertRTS, s->InvertCTS,
                                   s->InvertDTR, s->InvertDSR, s->InvertDCD, s->InvertRI };
    image[11] = 0;
    for (int k = 0; k < 8; ++k)
        if (inversions[k])
            image[11] |= uint8_t(1 << k);
    // The AD group fills bits 0-3 and the AC group bits 4-7, each with its drive code in the two
    // low bits.
    setWord(6, uint16_t(driveCode(s->ADDriveCurrent) | (s->ADSlowSlew ? 0x0004 : 0) | (s->ADSchmittInput ? 0x0008 : 0)
                        | driveCode(s->ACDriveCurrent) << 4 | (s->ACSlowSlew ? 0x0040 : 0)
                        | (s->ACSchmittInput ? 0x0080 : 0)));
    setWord(10, s->I2CSlaveAddress);
    // Only the low 24 bits of the device ID are stored, low byte first: 0x123456 becomes 0x56,
    // 0x34, 0x12.
    image[22] = uint8_t(s->I2CDeviceId);
    image[23] = uint8_t(s->I2CDeviceId >> 8);
    image[24] = uint8_t(s->I2CDeviceId >> 16);
    for (int k = 0; k < 7; ++k)
        image[26 + k] = cbus[k];
    // Must follow the last change to the header or strings, and come before the rewrite.
    SetChecksum();
    erased = 0;

    return rewriteChip();
}

// Fills the family fields only; the common part of the structure is left to the caller. The buffer
// must hold a whole FT_EEPROM_X_SERIES.
void TFtEEX::ParseFamilyEx(void* structure) const
{
    auto& s = *static_cast<FT_EEPROM_X_SERIES*>(structure);
    const uint16_t w6 = word(6);
    decodePin(w6, s.ADDriveCurrent, s.ADSlowSlew, s.ADSchmittInput);
    decodePin(w6 >> 4, s.ACDriveCurrent, s.ACSlowSlew, s.ACSchmittInput);
    uint8_t* cbus[] = { &s.Cbus0, &s.Cbus1, &s.Cbus2, &s.Cbus3, &s.Cbus4, &s.Cbus5, &s.Cbus6 };
    for (int k = 0; k < 7; ++k)
        *cbus[k] = image[26 + k];
    decodeBits(image[11], { &s.InvertTXD, &s.InvertRXD, &s.InvertRTS, &s.InvertCTS,
                            &s.InvertDTR, &s.InvertDSR, &s.InvertDCD, &s.InvertRI });
    s.BCDEnable = image[0] & 0x01 ? 1 : 0;
    s.BCDForceCbusPWREN = image[0] & 0x02 ? 1 : 0;
    s.BCDDisableSleep = image[0] & 0x04 ? 1 : 0;
    s.RS485EchoSuppress = image[0] & 0x08 ? 1 : 0;
    s.PowerSaveEnable = image[0] & 0x40 ? 1 : 0;
    s.DriverType = image[0] & 0x80 ? 1 : 0;
    s.I2CSlaveAddress = uint16_t(image[20] | (image[21] << 8));
    s.I2CDeviceId = uint32_t(image[22]) | uint32_t(image[23]) << 8 | uint32_t(image[24]) << 16;
    s.I2CDisableSchmitt = image[10] & 0x80 ? 1 : 0;
    s.FT1248Cpol = image[10] & 0x10 ? 1 : 0;
    s.FT1248Lsb = image[10] & 0x20 ? 1 : 0;
    s.FT1248FlowControl = image[10] & 0x40 ? 1 : 0;
}

} // namespace Ftd2xx
