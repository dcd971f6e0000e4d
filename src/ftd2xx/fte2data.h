#pragma once

#include "ftd2xx/eedata.h"
#include "ftd2xx/ftd2xx.h"

namespace Ftd2xx {

// The layout every chip family shares: three string descriptors from the
// family's string start, a port-name-prefix descriptor and an options word
// after them, the user area up to the checksum word. Each family derives from
// this and supplies its own builder, parses, size probe and user area.
class TFtE2Data : public TEeData
{
public:
    TFtE2Data();
    explicit TFtE2Data(DevExt* device);

    int fte2Read();
    uint16_t GetVendorId() const { return word(1); }
    uint16_t GetProductId() const { return word(2); }
    void GetManufacturerString(char* text) const;
    void GetManufacturerIDString(char* text) const;
    void GetProductString(char* text) const;
    void GetSerialString(char* text) const;
    int GetSerialStringOffset() const { return serial_offset; }
    void EraseSerialStringDescriptor();
    void AddSerialStringDescriptor(const char* text);
    int AddPortNamePrefixDescriptor();
    void AddOptions(uint16_t options);
    uint16_t GetOptions() const;
    void AddOemVendorId(uint16_t id);
    void AddOemProductId(uint16_t id);
    void AddBmAttributes(uint8_t attributes);
    uint8_t GetBmAttributes() const { return image[8]; }
    void AddMaxPower(uint16_t mA);
    uint16_t GetMaxPower() const { return uint16_t(image[9] * 2); }
    virtual void SetChecksum();
    uint16_t GetChecksum() const { return checksum; }
    int IsValid() const { return 1; }
    int CheckSerialised(uint32_t address, uint16_t value);
    uint32_t GetUserAreaOffset() const;
    uint32_t GetUserAreaSize() const;
    int AddUserArea(const unsigned char* bytes, uint32_t length);
    void GetUserArea(unsigned char* buffer, uint32_t length, uint32_t* count) const;
    static void DescStrCopyToStr(char* text, const unsigned char* descriptor, size_t available);
    static void StrCopyToDescStr(unsigned char* descriptor, const char* text);
    int GetRev4() const { return image[7] == 4; }
    int GetIsoIn() const { return GetRev4() ? image[10] & 1 : 0; }
    int GetIsoOut() const { return GetRev4() ? (image[10] >> 1) & 1 : 0; }
    int GetPullDownEnable() const { return (image[10] >> 2) & 1; }
    int GetSerialNumberEnable() const { return GetRev4() ? (image[10] >> 3) & 1 : 0; }
    int GetUSBVersionEnable() const { return GetRev4() ? (image[10] >> 4) & 1 : 0; }
    uint16_t GetUSBVersion() const { return GetRev4() ? word(6) : 0x0110; }

    uint16_t romType() const { return rom_type; }
    uint32_t checksumOffset() const { return checksum_offset; }
    int manufacturerOffset() const { return manufacturer_offset; }

    // ---- what each family supplies ----
    // Version number of the family's group in the program data.
    virtual uint32_t programVersion() const = 0;
    virtual uint32_t stringStart() const = 0;
    // Descriptor bytes that fit between the string start and the checksum,
    // with the port-name prefix and options word where the family has them.
    virtual uint32_t stringAreaBytes() const { return 126 - stringStart() - 4; }
    // EEPROM size class; the large families probe the chip (erasing it).
    virtual void SetRomType() { rom_type = 0x46; }
    virtual void InitImage(const char* manufacturer, const char* description, const char* serial,
                           const FtProgramFields& fields) = 0;
    virtual void MoveStrings() {}
    // Reads the image the family's way; 0 on failure.
    virtual int FamilyRead() { return fte2Read(); }
    virtual uint32_t UserAreaBytes() const { return 2 * GetUserAreaSize(); }
    virtual int PlaceUserArea(const unsigned char* bytes, uint32_t length) { return AddUserArea(bytes, length); }
    virtual void CopyUserArea(unsigned char* buffer, uint32_t length, uint32_t* count) const
    {
        GetUserArea(buffer, length, count);
    }
    virtual void ParseFamily(FtProgramFields& fields) const = 0;
    virtual uint32_t exStructSize() const = 0;
    virtual void ParseFamilyEx(void* structure) const = 0;

    // Program-data parse: 11, 14, 15 or 0.
    FT_STATUS ReadAndParse(FtProgramFields& fields);
    // Family-structure parse: 6, 11, 14, 15 or 0.
    FT_STATUS ReadAndParseEx(void* structure, char* manufacturer, char* manufacturerId, char* description,
                             char* serial);
    // Reads the image the family's way and checks its vendor id: 11, 14, 15 or 0.
    FT_STATUS readChecked();
    // Erases the chip, writes the image and reads it back: 13, 12 or 0.
    FT_STATUS rewriteChip();
    // Places the three descriptors from the string start.
    void placeStrings(const char* manufacturer, const char* description, const char* serial);
    bool textsFit(const char* manufacturer, const char* description, const char* serial) const;

protected:
    static uint8_t driveCode(uint8_t mA);
    static uint8_t driveMilliamps(uint32_t code);
    // One pin group's settings from its bits: drive code in bits 0-1, slow slew bit 2, Schmitt input bit 3.
    static void decodePin(uint32_t bits, uint8_t& mA, uint8_t& slowSlew, uint8_t& schmitt);
    // Eight flags from the bits of one byte, bit 0 first.
    static void decodeBits(uint8_t byte, uint8_t* const (&flags)[8]);
    // The 232B group from the common getters, and the 2232 group cleared but for its isochronous flags.
    void parseRev4Group(FtProgramFields& fields) const;
    // The 32-bit chip id from two chip words, low half first.
    uint32_t readChipId(uint32_t lowAddress, uint32_t highAddress);
    void descriptorText(int offset, char* text) const;
    // Common fields of the program-data parse, shared by every family.
    void parseCommon(FtProgramFields& fields) const;
    void fillHeader(FT_EEPROM_HEADER& header) const;
    // Zeroes the program-data groups of the older families from `from` to `to`.
    static void zeroGroups(FtProgramFields& fields, size_t from, size_t to);

    uint16_t checksum;
    uint16_t rom_type;
    int manufacturer_offset;
    int product_offset;
    int serial_offset;
    uint32_t checksum_offset;
};

} // namespace Ftd2xx
