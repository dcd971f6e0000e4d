/*
 * Builds and decodes the 64-word EEPROM image of the 232R. InitImage fills the image from the
 * header bytes up to the CBUS bytes, adds the strings and options, and sets the checksum last; it
 * also reads one chip word from the device, so it needs a reachable chip. ParseFamily and
 * ParseFamilyEx take the same bits apart for the two caller structures.
 */
#include "ftd2xx/ftee232r.h"


namespace Ftd2xx {

TFtEE232R::TFtEE232R(DevExt* device)
    : TFtE2Data(device)
{
    checksum_offset = 126;
}

// Returns 0 whether or not the read works; on a failed read *type keeps the caller's value, so
// preset it.
int TFtEE232R::GetChipType232R(uint16_t* type)
{
    uint16_t w = 0;
    if (ReadWord(0x42, &w))
        *type = w;
    return 0;
}

int TFtEE232R::GetChipID232R(uint32_t* id)
{
    *id = readChipId(0x43, 0x44);
    return 0;
}

void TFtEE232R::InitImage(const char* manufacturer, const char* description, const char* serial,
                          const FtProgramFields& f)
{
    image[0] = image[1] = image[2] = image[3] = 0;
    uint16_t type = 0xFFFF;
    // Bit 0 is taken over from the chip's own type word. 0xFFFF also has bit 0 set, so it is
    // excluded by name, and it doubles as the preset for a failed read.
    if (ReadWord(0x42, &type) && (type & 1) && type != 0xFFFF)
        image[0] |= 1;
    image[0] |= uint8_t((f.UseExtOsc ? 2 : 0) | (f.HighDriveIOs ? 4 : 0) | (f.RIsD2XX ? 8 : 0));
    image[1] = f.EndPointSize;
    const uint8_t fixed[] = { 0x03, 0x04, 0x01, 0x60, 0x00, 0x06, 0xA0, 0x2D };
    for (int k = 0; k < 8; ++k)
        image[2 + k] = fixed[k];
    image[10] = uint8_t((f.PullDownEnableR ? 4 : 0) | (f.SerNumEnableR ? 8 : 0));
    const uint8_t inversions[] = { f.InvertTXD, f.InvertRXD, f.InvertRTS, f.InvertCTS,
                                   f.InvertDTR, f.InvertDSR, f.InvertDCD, f.InvertRI };
    image[11] = 0;
    // One bit per signal in table order, TXD in bit 0 to RI in bit 7: inverting TXD and RTS gives
    // 0x05. ParseFamily lists the signals in the same order.
    for (int k = 0; k < 8; ++k)
        if (inversions[k])
            image[11] |= uint8_t(1 << k);
    setWord(6, 0x0200);
    placeStrings(manufacturer, description, serial);
    image[20] = uint8_t((f.Cbus0 & 0x0F) | (f.Cbus1 << 4));
    image[21] = uint8_t((f.Cbus2 & 0x0F) | (f.Cbus3 << 4));
    image[22] = f.Cbus4;
    image[23] = 0;
    AddPortNamePrefixDescriptor();
    AddOptions(0);
    SetChecksum();
    erased = 0;
}

void TFtEE232R::ParseFamily(FtProgramFields& f) const
{
    parseRev4Group(f);
    f.UseExtOsc = (image[0] >> 1) & 1;
    f.HighDriveIOs = (image[0] >> 2) & 1;
    f.RIsD2XX = (image[0] >> 3) & 1;
    f.EndPointSize = image[1];
    f.PullDownEnableR = (image[10] >> 2) & 1;
    f.SerNumEnableR = (image[10] >> 3) & 1;
    decodeBits(image[11], { &f.InvertTXD, &f.InvertRXD, &f.InvertRTS, &f.InvertCTS,
                            &f.InvertDTR, &f.InvertDSR, &f.InvertDCD, &f.InvertRI });
    f.Cbus0 = image[20] & 0x0F;
    f.Cbus1 = image[20] >> 4;
    f.Cbus2 = image[21] & 0x0F;
    f.Cbus3 = image[21] >> 4;
    f.Cbus4 = image[22];
}

void TFtEE232R::ParseFamilyEx(void* structure) const
{
    auto& s = *static_cast<FT_EEPROM_232R*>(structure);
    s.IsHighCurrent = (image[0] >> 2) & 1;
    s.UseExtOsc = (image[0] >> 1) & 1;
    decodeBits(image[11], { &s.InvertTXD, &s.InvertRXD, &s.InvertRTS, &s.InvertCTS,
                            &s.InvertDTR, &s.InvertDSR, &s.InvertDCD, &s.InvertRI });
    s.Cbus0 = image[20] & 0x0F;
    s.Cbus1 = image[20] >> 4;
    s.Cbus2 = image[21] & 0x0F;
    s.Cbus3 = image[21] >> 4;
    s.Cbus4 = image[22];
    // The stored bit stands for D2XX, so DriverType is its inverse: bit 3 set gives 0, clear gives
    // 1.
    s.DriverType = (image[0] & 8) ? 0 : 1;
}

} // namespace Ftd2xx
