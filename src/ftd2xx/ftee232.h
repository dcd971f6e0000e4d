#pragma once

#include "ftd2xx/fte2data.h"

namespace Ftd2xx {

// The 232B family (also what older and unknown chips are treated as).
class TFtEE232 : public TFtE2Data
{
public:
    explicit TFtEE232(DevExt* device);

    uint32_t programVersion() const override { return 0; }
    uint32_t stringStart() const override { return 0x14; }
    void InitImage(const char* manufacturer, const char* description, const char* serial,
                   const FtProgramFields& fields) override;
    void ParseFamily(FtProgramFields& fields) const override;
    uint32_t exStructSize() const override { return sizeof(FT_EEPROM_232B); }
    void ParseFamilyEx(void*) const override {}
};

} // namespace Ftd2xx
