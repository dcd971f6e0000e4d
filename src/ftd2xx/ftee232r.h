#pragma once

#include "ftd2xx/fte2data.h"

namespace Ftd2xx {

// The 232R family: the third-generation player's chip.
class TFtEE232R : public TFtE2Data
{
public:
    explicit TFtEE232R(DevExt* device);

    // Chip words beyond the 64 programmed ones.
    int GetChipType232R(uint16_t* type);
    int GetChipID232R(uint32_t* id);

    uint32_t programVersion() const override { return 2; }
    uint32_t stringStart() const override { return 0x18; }
    void InitImage(const char* manufacturer, const char* description, const char* serial,
                   const FtProgramFields& fields) override;
    void ParseFamily(FtProgramFields& fields) const override;
    uint32_t exStructSize() const override { return sizeof(FT_EEPROM_232R); }
    void ParseFamilyEx(void* structure) const override;
};

} // namespace Ftd2xx
