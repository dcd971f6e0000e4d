/*
 * Builds a complete default image for the 232B family and parses it through the getters of the
 * base class.
 */
#include "ftd2xx/ftee232.h"

#include <cstring>

namespace Ftd2xx {

TFtEE232::TFtEE232(DevExt* device)
    : TFtE2Data(device)
{
    checksum_offset = 126;
}

void TFtEE232::InitImage(const char* manufacturer, const char* description, const char* serial,
                         const FtProgramFields& f)
{
    std::memset(image, 0, sizeof image);
    setWord(0, 0);
    image[2] = 0x03;
    image[3] = 0x04;
    image[4] = 0x01;
    image[5] = 0x60;
    image[6] = 0;
    // The getters for the isochronous, serial number and USB version settings check for this 4 and
    // otherwise return defaults.
    image[7] = f.Rev4 ? 4 : 2;
    image[8] = 0xA0;
    image[9] = 45;
    image[10] = uint8_t((f.IsoIn ? 1 : 0) | (f.IsoOut ? 2 : 0) | (f.PullDownEnable ? 4 : 0)
                        | (f.SerNumEnable ? 8 : 0) | (f.USBVersionEnable ? 0x10 : 0));
    image[11] = 0;
    setWord(6, f.USBVersion);
    placeStrings(manufacturer, description, serial);
    // Needs the serial number in place, and AddOptions needs this descriptor's length.
    AddPortNamePrefixDescriptor();
    AddOptions(0);
    AddOemVendorId(0x0403);
    AddOemProductId(0x6001);
    SetChecksum();
    erased = 0;
}

void TFtEE232::ParseFamily(FtProgramFields& f) const { parseRev4Group(f); }

} // namespace Ftd2xx
