/*
 * Maps the four ports of the 4232H to three flag words of the EEPROM image and back. The base
 * class calls flagWords from its InitImage, and this family adds no bytes of its own beyond those
 * words. Both parse methods read words 0, 5 and 6 with the same masks, so the layout has to change
 * in three places at once.
 */
#include "ftd2xx/ftee4232h.h"

#include <cstddef>

namespace Ftd2xx {

namespace {
const LargeFamilyParams k4232HParams { 0x0800, 0x6011, 45, 0x1A, 24, 0x46, false, true, 126, 13, 128, 4 };
}

TFtEE4232H::TFtEE4232H(DevExt* device)
    : TFtEELarge(device, k4232HParams)
{
}

// The VCP bits in word 0 do not run in port order: A is bit 3, C bit 7, B bit 11 and D bit 15. The
// TXDEN bits in word 5 do, from A in bit 12 to D in bit 15.
void TFtEE4232H::flagWords(const FtProgramFields& f, uint16_t* w0, uint16_t* w5, uint16_t* w6) const
{
    *w0 = uint16_t((f.AIsVCP8 ? 0x0008 : 0) | (f.CIsVCP8 ? 0x0080 : 0) | (f.BIsVCP8 ? 0x0800 : 0)
                   | (f.DIsVCP8 ? 0x8000 : 0));
    *w5 = uint16_t((f.PullDownEnable8 ? 0x0004 : 0) | (f.SerNumEnable8 ? 0x0008 : 0) | (f.ARIIsTXDEN ? 0x1000 : 0)
                   | (f.BRIIsTXDEN ? 0x2000 : 0) | (f.CRIIsTXDEN ? 0x4000 : 0) | (f.DRIIsTXDEN ? 0x8000 : 0));
    // A port's pin settings must fit four bits, so driveCode has to stay below 4; a larger code
    // would run into the slew bit. Slow slew on port B contributes 4 << 4 = 0x0040 to word 6.
    auto nibble = [](uint8_t mA, uint8_t slew, uint8_t schmitt) {
        return uint16_t(driveCode(mA) | (slew ? 4 : 0) | (schmitt ? 8 : 0));
    };
    *w6 = uint16_t(nibble(f.ADriveCurrent, f.ASlowSlew, f.ASchmittInput)
                   | nibble(f.BDriveCurrent, f.BSlowSlew, f.BSchmittInput) << 4
                   | nibble(f.CDriveCurrent, f.CSlowSlew, f.CSchmittInput) << 8
                   | nibble(f.DDriveCurrent, f.DSlowSlew, f.DSchmittInput) << 12);
}

void TFtEE4232H::ParseFamily(FtProgramFields& f) const
{
    // Kept across the clearing so that the caller's value survives; no bit decoded here could
    // restore it.
    const uint8_t powerSave = f.PowerSaveEnable;
    zeroGroups(f, offsetof(FtProgramFields, Rev4), offsetof(FtProgramFields, PullDownEnable8));
    f.PowerSaveEnable = powerSave;
    const uint16_t w0 = word(0), w5 = word(5), w6 = word(6);
    f.PullDownEnable8 = w5 & 0x0004 ? 1 : 0;
    f.SerNumEnable8 = w5 & 0x0008 ? 1 : 0;
    decodePin(w6, f.ADriveCurrent, f.ASlowSlew, f.ASchmittInput);
    // Each shift brings one port's nibble down to bits 0-3, where decodePin expects it.
    decodePin(w6 >> 4, f.BDriveCurrent, f.BSlowSlew, f.BSchmittInput);
    decodePin(w6 >> 8, f.CDriveCurrent, f.CSlowSlew, f.CSchmittInput);
    decodePin(w6 >> 12, f.DDriveCurrent, f.DSlowSlew, f.DSchmittInput);
    f.ARIIsTXDEN = w5 & 0x1000 ? 1 : 0;
    f.BRIIsTXDEN = w5 & 0x2000 ? 1 : 0;
    f.CRIIsTXDEN = w5 & 0x4000 ? 1 : 0;
    f.DRIIsTXDEN = w5 & 0x8000 ? 1 : 0;
    f.AIsVCP8 = w0 & 0x0008 ? 1 : 0;
    f.BIsVCP8 = w0 & 0x0800 ? 1 : 0;
    f.CIsVCP8 = w0 & 0x0080 ? 1 : 0;
    f.DIsVCP8 = w0 & 0x8000 ? 1 : 0;
}

void TFtEE4232H::ParseFamilyEx(void* structure) const
{
    auto& s = *static_cast<FT_EEPROM_4232H*>(structure);
    const uint16_t w0 = word(0), w5 = word(5), w6 = word(6);
    decodePin(w6, s.ADriveCurrent, s.ASlowSlew, s.ASchmittInput);
    decodePin(w6 >> 4, s.BDriveCurrent, s.BSlowSlew, s.BSchmittInput);
    decodePin(w6 >> 8, s.CDriveCurrent, s.CSlowSlew, s.CSchmittInput);
    decodePin(w6 >> 12, s.DDriveCurrent, s.DSlowSlew, s.DSchmittInput);
    s.ARIIsTXDEN = w5 & 0x1000 ? 1 : 0;
    s.BRIIsTXDEN = w5 & 0x2000 ? 1 : 0;
    s.CRIIsTXDEN = w5 & 0x4000 ? 1 : 0;
    s.DRIIsTXDEN = w5 & 0x8000 ? 1 : 0;
    s.ADriverType = w0 & 0x0008 ? 1 : 0;
    s.BDriverType = w0 & 0x0800 ? 1 : 0;
    s.CDriverType = w0 & 0x0080 ? 1 : 0;
    s.DDriverType = w0 & 0x8000 ? 1 : 0;
}

} // namespace Ftd2xx
