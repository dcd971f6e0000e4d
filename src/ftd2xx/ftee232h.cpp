/*
 * Packs the 232H settings into three flag words and five CBUS bytes of the EEPROM image, and
 * unpacks them again. The base class drives the writing: its InitImage calls flagWords, then
 * extraInit, before it places the strings and sets the checksum. The two parse methods read the
 * image back, one into FtProgramFields and one into FT_EEPROM_232H, so a bit moved in the packing
 * must move in both of them too.
 */
#include "ftd2xx/ftee232h.h"

#include <cstddef>

namespace Ftd2xx {

namespace {
const LargeFamilyParams k232HParams { 0x0900, 0x6010, 100, 0x20, 30, 0x56, true, false, 254, 16, 96, 5 };
}

TFtEE232H::TFtEE232H(DevExt* device)
    : TFtEELarge(device, k232HParams)
{
}

// In word 6 the AC group takes bits 0-3 and the AD group bits 8-11; each leaves its two low bits
// to the drive code, followed by slow slew and Schmitt input. FT1248 mode with LSB first and VCP
// gives word 0 = 0x0008 | 0x0200 | 0x0010 = 0x0218.
void TFtEE232H::flagWords(const FtProgramFields& f, uint16_t* w0, uint16_t* w5, uint16_t* w6) const
{
    // One port mode only: the first flag set wins.
    uint16_t mode = 0;
    if (f.IsFifoH)
        mode = 0x0001;
    else if (f.IsFifoTarH)
        mode = 0x0002;
    else if (f.IsFastSerH)
        mode = 0x0004;
    else if (f.IsFT1248H)
        mode = 0x0008;
    *w0 = uint16_t(mode | (f.IsVCPH ? 0x0010 : 0) | (f.FT1248CpolH ? 0x0100 : 0) | (f.FT1248LsbH ? 0x0200 : 0)
                   | (f.FT1248FlowControlH ? 0x0400 : 0) | (f.PowerSaveEnableH ? 0x8000 : 0));
    *w5 = uint16_t((f.PullDownEnableH ? 0x04 : 0) | (f.SerNumEnableH ? 0x08 : 0));
    *w6 = uint16_t(driveCode(f.ACDriveCurrentH) | (f.ACSlowSlewH ? 0x0004 : 0) | (f.ACSchmittInputH ? 0x0008 : 0)
                   | driveCode(f.ADDriveCurrentH) << 8 | (f.ADSlowSlewH ? 0x0400 : 0)
                   | (f.ADSchmittInputH ? 0x0800 : 0));
}

void TFtEE232H::extraInit(const FtProgramFields& f)
{
    const uint8_t cbus[] = { f.Cbus0H, f.Cbus1H, f.Cbus2H, f.Cbus3H, f.Cbus4H,
                             f.Cbus5H, f.Cbus6H, f.Cbus7H, f.Cbus8H, f.Cbus9H };
    // Two pins share a byte, the even one in the low nibble: Cbus2H = 5 and Cbus3H = 9 make
    // image[25] = 0x95. The cast drops whatever the odd pin has above four bits.
    for (int k = 0; k < 5; ++k)
        image[24 + k] = uint8_t((cbus[2 * k] & 0x0F) | (cbus[2 * k + 1] << 4));
}

void TFtEE232H::ParseFamily(FtProgramFields& f) const
{
    // The bounds follow declaration order, so reordering FtProgramFields changes what is cleared.
    zeroGroups(f, offsetof(FtProgramFields, Rev4), offsetof(FtProgramFields, PullDownEnableH));
    const uint16_t w0 = word(0), w5 = word(5), w6 = word(6);
    f.PullDownEnableH = w5 & 0x04 ? 1 : 0;
    f.SerNumEnableH = w5 & 0x08 ? 1 : 0;
    decodePin(w6, f.ACDriveCurrentH, f.ACSlowSlewH, f.ACSchmittInputH);
    decodePin(w6 >> 8, f.ADDriveCurrentH, f.ADSlowSlewH, f.ADSchmittInputH);
    uint8_t* cbus[] = { &f.Cbus0H, &f.Cbus1H, &f.Cbus2H, &f.Cbus3H, &f.Cbus4H,
                        &f.Cbus5H, &f.Cbus6H, &f.Cbus7H, &f.Cbus8H, &f.Cbus9H };
    for (int k = 0; k < 10; ++k)
        *cbus[k] = uint8_t((image[24 + k / 2] >> (4 * (k % 2))) & 0x0F);
    f.IsFifoH = w0 & 0x0001 ? 1 : 0;
    f.IsFifoTarH = w0 & 0x0002 ? 1 : 0;
    f.IsFastSerH = w0 & 0x0004 ? 1 : 0;
    f.IsFT1248H = w0 & 0x0008 ? 1 : 0;
    f.IsVCPH = w0 & 0x0010 ? 1 : 0;
    f.FT1248CpolH = w0 & 0x0100 ? 1 : 0;
    f.FT1248LsbH = w0 & 0x0200 ? 1 : 0;
    f.FT1248FlowControlH = w0 & 0x0400 ? 1 : 0;
    f.PowerSaveEnableH = w0 & 0x8000 ? 1 : 0;
}

// The buffer must hold a whole FT_EEPROM_232H, the size exStructSize() reports.
void TFtEE232H::ParseFamilyEx(void* structure) const
{
    auto& s = *static_cast<FT_EEPROM_232H*>(structure);
    const uint16_t w0 = word(0), w6 = word(6);
    decodePin(w6, s.ACDriveCurrent, s.ACSlowSlew, s.ACSchmittInput);
    decodePin(w6 >> 8, s.ADDriveCurrent, s.ADSlowSlew, s.ADSchmittInput);
    uint8_t* cbus[] = { &s.Cbus0, &s.Cbus1, &s.Cbus2, &s.Cbus3, &s.Cbus4,
                        &s.Cbus5, &s.Cbus6, &s.Cbus7, &s.Cbus8, &s.Cbus9 };
    for (int k = 0; k < 10; ++k)
        *cbus[k] = uint8_t((image[24 + k / 2] >> (4 * (k % 2))) & 0x0F);
    s.FT1248Cpol = w0 & 0x0100 ? 1 : 0;
    s.FT1248Lsb = w0 & 0x0200 ? 1 : 0;
    s.FT1248FlowControl = w0 & 0x0400 ? 1 : 0;
    s.IsFifo = w0 & 0x0001 ? 1 : 0;
    s.IsFifoTar = w0 & 0x0002 ? 1 : 0;
    s.IsFastSer = w0 & 0x0004 ? 1 : 0;
    s.IsFT1248 = w0 & 0x0008 ? 1 : 0;
    s.PowerSaveEnable = w0 & 0x8000 ? 1 : 0;
    s.DriverType = w0 & 0x0010 ? 1 : 0;
}

} // namespace Ftd2xx
