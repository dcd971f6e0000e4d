#pragma once

#include "ftd2xx/fte2data.h"

namespace Ftd2xx {

// What tells the dual-port, quad-port and 232H families apart.
struct LargeFamilyParams
{
    uint16_t release;
    uint16_t productId;
    uint8_t power;
    uint32_t stringStart;
    uint32_t romTypeByte;
    uint16_t defaultRomType;
    bool knows5231;      // 0x5231 also counts as large
    bool probes64Words;  // the size probe tests for a 64-word EEPROM first
    uint32_t checksumOffset;
    uint32_t lowerStartWord;
    uint32_t lowerBytes;
    uint32_t version;
};

// Families with an external EEPROM of 64, 128 or 256 words: they probe its
// size, move the strings to the upper half of a large one and turn the space
// left below into a second, lower user area.
class TFtEELarge : public TFtE2Data
{
public:
    TFtEELarge(DevExt* device, const LargeFamilyParams& params);

    bool isLarge() const;
    uint32_t programVersion() const override { return m_params.version; }
    uint32_t stringStart() const override { return m_params.stringStart; }
    void SetRomType() override;
    void InitImage(const char* manufacturer, const char* description, const char* serial,
                   const FtProgramFields& fields) override;
    void MoveStrings() override;
    int FamilyRead() override;
    uint32_t UserAreaBytes() const override;
    int PlaceUserArea(const unsigned char* bytes, uint32_t length) override;
    void CopyUserArea(unsigned char* buffer, uint32_t length, uint32_t* count) const override;

protected:
    virtual void flagWords(const FtProgramFields& fields, uint16_t* w0, uint16_t* w5, uint16_t* w6) const = 0;
    // Family bytes beyond the three flag words, written before the strings.
    virtual void extraInit(const FtProgramFields&) {}

    LargeFamilyParams m_params;
};

} // namespace Ftd2xx
