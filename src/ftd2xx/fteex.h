#pragma once

#include "ftd2xx/fte2data.h"

namespace Ftd2xx {

// The X series: 1024 words with the header and strings in the first 128, a
// lower user area and a protected area among them, and an upper user area above.
// Its user area here is the lower area (words 18-63) followed by the upper one
// (words 128-1023), for the size, read and write calls alike.
class TFtEEX : public TFtE2Data
{
public:
    explicit TFtEEX(DevExt* device);

    static constexpr uint32_t kLowerUserBytes = 92;
    static constexpr uint32_t kUpperUserBytes = 1792;

    FT_STATUS Program(const FT_EEPROM_X_SERIES* structure, const char* manufacturer, const char* manufacturerId,
                      const char* description, const char* serial);
    int GetChipType(uint16_t* type);
    int GetChipID(uint32_t* id);
    int RetrieveLowerUserAreaData();
    int RetrieveUpperUserAreaData();
    int RetrieveProtectedAreaData();
    uint32_t GetUserAreaAboveStringsOffset() const;

    void SetChecksum() override;
    int FamilyRead() override;
    uint32_t programVersion() const override { return 0; }
    uint32_t stringStart() const override { return 0xA0; }
    uint32_t stringAreaBytes() const override { return 254 - 0xA0; }
    void SetRomType() override { rom_type = 0x5831; }
    void InitImage(const char*, const char*, const char*, const FtProgramFields&) override {}
    uint32_t UserAreaBytes() const override { return kLowerUserBytes + kUpperUserBytes; }
    int PlaceUserArea(const unsigned char* bytes, uint32_t length) override;
    void CopyUserArea(unsigned char* buffer, uint32_t length, uint32_t* count) const override;
    void ParseFamily(FtProgramFields&) const override {}
    uint32_t exStructSize() const override { return sizeof(FT_EEPROM_X_SERIES); }
    void ParseFamilyEx(void* structure) const override;

private:
    int retrieve(uint32_t first, uint32_t last);
};

} // namespace Ftd2xx
