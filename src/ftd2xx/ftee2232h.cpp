/*
 * Translates the 2232H settings between program data and image words 0, 5 and 6. Word 0 carries
 * the channel modes and power saving, word 5 the pull-down and serial number flags, and word 6 the
 * drive settings of four pin groups. flagWords packs what ParseFamily and ParseFamilyEx unpack, so
 * masks and shifts must stay the same in all three.
 */
#include "ftd2xx/ftee2232h.h"

#include <cstddef>

namespace Ftd2xx {

namespace {
const LargeFamilyParams k2232HParams { 0x0700, 0x6010, 45, 0x1A, 24, 0x46, false, true, 126, 13, 128, 3 };
}

TFtEE2232H::TFtEE2232H(DevExt* device)
    : TFtEELarge(device, k2232HParams)
{
}

void TFtEE2232H::flagWords(const FtProgramFields& f, uint16_t* w0, uint16_t* w5, uint16_t* w6) const
{
    *w0 = uint16_t((f.IFAIsFifo7 ? 0x0001 : 0) | (f.IFAIsFifoTar7 ? 0x0002 : 0) | (f.IFAIsFastSer7 ? 0x0004 : 0)
                   | (f.AIsVCP7 ? 0x0008 : 0) | (f.IFBIsFifo7 ? 0x0100 : 0) | (f.IFBIsFifoTar7 ? 0x0200 : 0)
                   | (f.IFBIsFastSer7 ? 0x0400 : 0) | (f.BIsVCP7 ? 0x0800 : 0) | (f.PowerSaveEnable ? 0x8000 : 0));
    *w5 = uint16_t((f.PullDownEnable7 ? 0x04 : 0) | (f.SerNumEnable7 ? 0x08 : 0));
    // One pin group fills four bits, in the layout decodePin expects. AL at 8 mA with slow slew
    // gives 5, BH at 16 mA with Schmitt input gives 0xB, and with AH and BL at 4 mA and no flags
    // the word is 0xB005.
    auto pin = [](uint8_t mA, uint8_t slew, uint8_t schmitt) {
        return uint16_t(driveCode(mA) | (slew ? 4 : 0) | (schmitt ? 8 : 0));
    };
    *w6 = uint16_t(pin(f.ALDriveCurrent, f.ALSlowSlew, f.ALSchmittInput)
                   | pin(f.AHDriveCurrent, f.AHSlowSlew, f.AHSchmittInput) << 4
                   | pin(f.BLDriveCurrent, f.BLSlowSlew, f.BLSchmittInput) << 8
                   | pin(f.BHDriveCurrent, f.BHSlowSlew, f.BHSchmittInput) << 12);
}

void TFtEE2232H::ParseFamily(FtProgramFields& f) const
{
    // Stops just before PullDownEnable7, clearing the groups declared between Rev4 and there; this
    // family's fields are set below.
    zeroGroups(f, offsetof(FtProgramFields, Rev4), offsetof(FtProgramFields, PullDownEnable7));
    const uint16_t w0 = word(0), w5 = word(5), w6 = word(6);
    f.PullDownEnable7 = w5 & 0x04 ? 1 : 0;
    f.SerNumEnable7 = w5 & 0x08 ? 1 : 0;
    // Groups come in the order AL, AH, BL, BH from the lowest four bits up, matching the shifts in
    // flagWords.
    decodePin(w6, f.ALDriveCurrent, f.ALSlowSlew, f.ALSchmittInput);
    decodePin(w6 >> 4, f.AHDriveCurrent, f.AHSlowSlew, f.AHSchmittInput);
    decodePin(w6 >> 8, f.BLDriveCurrent, f.BLSlowSlew, f.BLSchmittInput);
    decodePin(w6 >> 12, f.BHDriveCurrent, f.BHSlowSlew, f.BHSchmittInput);
    f.IFAIsFifo7 = w0 & 0x0001 ? 1 : 0;
    f.IFAIsFifoTar7 = w0 & 0x0002 ? 1 : 0;
    f.IFAIsFastSer7 = w0 & 0x0004 ? 1 : 0;
    f.AIsVCP7 = w0 & 0x0008 ? 1 : 0;
    f.IFBIsFifo7 = w0 & 0x0100 ? 1 : 0;
    f.IFBIsFifoTar7 = w0 & 0x0200 ? 1 : 0;
    f.IFBIsFastSer7 = w0 & 0x0400 ? 1 : 0;
    f.BIsVCP7 = w0 & 0x0800 ? 1 : 0;
    f.PowerSaveEnable = w0 & 0x8000 ? 1 : 0;
}

// Leaves out the word 5 flags, which fillHeader has already put in the header when called through
// ReadAndParseEx.
void TFtEE2232H::ParseFamilyEx(void* structure) const
{
    auto& s = *static_cast<FT_EEPROM_2232H*>(structure);
    const uint16_t w0 = word(0), w6 = word(6);
    decodePin(w6, s.ALDriveCurrent, s.ALSlowSlew, s.ALSchmittInput);
    decodePin(w6 >> 4, s.AHDriveCurrent, s.AHSlowSlew, s.AHSchmittInput);
    decodePin(w6 >> 8, s.BLDriveCurrent, s.BLSlowSlew, s.BLSchmittInput);
    decodePin(w6 >> 12, s.BHDriveCurrent, s.BHSlowSlew, s.BHSchmittInput);
    s.AIsFifo = w0 & 0x0001 ? 1 : 0;
    s.AIsFifoTar = w0 & 0x0002 ? 1 : 0;
    s.AIsFastSer = w0 & 0x0004 ? 1 : 0;
    s.BIsFifo = w0 & 0x0100 ? 1 : 0;
    s.BIsFifoTar = w0 & 0x0200 ? 1 : 0;
    s.BIsFastSer = w0 & 0x0400 ? 1 : 0;
    s.PowerSaveEnable = w0 & 0x8000 ? 1 : 0;
    s.ADriverType = w0 & 0x0008 ? 1 : 0;
    s.BDriverType = w0 & 0x0800 ? 1 : 0;
}

} // namespace Ftd2xx
