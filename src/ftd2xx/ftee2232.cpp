/*
 * Translates the 2232 settings between program data and the flag words of the EEPROM image.
 * flagWords packs them into words 0, 5 and 6, ParseFamily unpacks the same bits, and ParseFamilyEx
 * fills the family structure from word 0 alone. The bit masks are repeated in all three, so a
 * change to one must be made in the others.
 */
#include "ftd2xx/ftee2232.h"

#include <cstddef>

namespace Ftd2xx {

namespace {
const LargeFamilyParams k2232Params { 0x0500, 0x6010, 45, 0x16, 20, 0x46, false, true, 126, 11, 128, 1 };
}

TFtEE2232::TFtEE2232(DevExt* device)
    : TFtEELarge(device, k2232Params)
{
}

// In word 0 channel A has bits 0 to 4 and channel B the same flags eight bits higher. IFAIsFifo
// with BIsVCP, for example, gives 0x0801.
void TFtEE2232::flagWords(const FtProgramFields& f, uint16_t* w0, uint16_t* w5, uint16_t* w6) const
{
    *w0 = uint16_t((f.IFAIsFifo ? 0x0001 : 0) | (f.IFAIsFifoTar ? 0x0002 : 0) | (f.IFAIsFastSer ? 0x0004 : 0)
                   | (f.AIsVCP ? 0x0008 : 0) | (f.AIsHighCurrent ? 0x0010 : 0) | (f.IFBIsFifo ? 0x0100 : 0)
                   | (f.IFBIsFifoTar ? 0x0200 : 0) | (f.IFBIsFastSer ? 0x0400 : 0) | (f.BIsVCP ? 0x0800 : 0)
                   | (f.BIsHighCurrent ? 0x1000 : 0));
    *w5 = uint16_t((f.IsoInA ? 0x01 : 0) | (f.IsoOutA ? 0x02 : 0) | (f.PullDownEnable5 ? 0x04 : 0)
                   | (f.SerNumEnable5 ? 0x08 : 0) | (f.USBVersionEnable5 ? 0x10 : 0) | (f.IsoInB ? 0x20 : 0)
                   | (f.IsoOutB ? 0x40 : 0));
    *w6 = f.USBVersion5;
}

void TFtEE2232::ParseFamily(FtProgramFields& f) const
{
    // Clears the group from Rev4 up to, but not including, Rev5, so values left in the caller's
    // structure cannot pass for 232B settings.
    zeroGroups(f, offsetof(FtProgramFields, Rev4), offsetof(FtProgramFields, Rev5));
    const uint16_t w0 = word(0), w5 = word(5);
    f.Rev5 = 1;
    f.IsoInA = w5 & 0x01 ? 1 : 0;
    f.IsoOutA = w5 & 0x02 ? 1 : 0;
    f.PullDownEnable5 = w5 & 0x04 ? 1 : 0;
    f.SerNumEnable5 = w5 & 0x08 ? 1 : 0;
    f.USBVersionEnable5 = w5 & 0x10 ? 1 : 0;
    f.IsoInB = w5 & 0x20 ? 1 : 0;
    f.IsoOutB = w5 & 0x40 ? 1 : 0;
    f.USBVersion5 = word(6);
    f.IFAIsFifo = w0 & 0x0001 ? 1 : 0;
    f.IFAIsFifoTar = w0 & 0x0002 ? 1 : 0;
    f.IFAIsFastSer = w0 & 0x0004 ? 1 : 0;
    f.AIsVCP = w0 & 0x0008 ? 1 : 0;
    f.AIsHighCurrent = w0 & 0x0010 ? 1 : 0;
    f.IFBIsFifo = w0 & 0x0100 ? 1 : 0;
    f.IFBIsFifoTar = w0 & 0x0200 ? 1 : 0;
    f.IFBIsFastSer = w0 & 0x0400 ? 1 : 0;
    f.BIsVCP = w0 & 0x0800 ? 1 : 0;
    f.BIsHighCurrent = w0 & 0x1000 ? 1 : 0;
}

void TFtEE2232::ParseFamilyEx(void* structure) const
{
    auto& s = *static_cast<FT_EEPROM_2232*>(structure);
    const uint16_t w0 = word(0);
    s.AIsHighCurrent = w0 & 0x0010 ? 1 : 0;
    s.BIsHighCurrent = w0 & 0x1000 ? 1 : 0;
    s.AIsFifo = w0 & 0x0001 ? 1 : 0;
    s.AIsFifoTar = w0 & 0x0002 ? 1 : 0;
    s.AIsFastSer = w0 & 0x0004 ? 1 : 0;
    s.BIsFifo = w0 & 0x0100 ? 1 : 0;
    s.BIsFifoTar = w0 & 0x0200 ? 1 : 0;
    s.BIsFastSer = w0 & 0x0400 ? 1 : 0;
    // The driver type is the bit that ParseFamily reports as AIsVCP, and likewise for channel B.
    s.ADriverType = w0 & 0x0008 ? 1 : 0;
    s.BDriverType = w0 & 0x0800 ? 1 : 0;
}

} // namespace Ftd2xx
