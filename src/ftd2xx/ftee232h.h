/*
 * Declares the 232H variant of the large-EEPROM base, whose InitImage calls flagWords and
 * extraInit while it builds the image; the parse methods undo that packing.
 */
#pragma once

#include "ftd2xx/fteelarge.h"

namespace Ftd2xx {

// The single-port high-speed 232H family.
class TFtEE232H : public TFtEELarge
{
public:
    explicit TFtEE232H(DevExt* device);

    void ParseFamily(FtProgramFields& fields) const override;
    uint32_t exStructSize() const override { return sizeof(FT_EEPROM_232H); }
    void ParseFamilyEx(void* structure) const override;

protected:
    void flagWords(const FtProgramFields& fields, uint16_t* w0, uint16_t* w5, uint16_t* w6) const override;
    void extraInit(const FtProgramFields& fields) override;
};

} // namespace Ftd2xx
