/*
 * Handles the EEPROM layout that the larger families share, steered by the parameter set each one
 * passes in. SetRomType finds the size by a destructive probe, InitImage records the result in the
 * image, and FamilyRead later takes it back from there. That rom_type decides through isLarge()
 * where the strings lie and whether a lower user area exists, so it must be set before MoveStrings
 * or the user area calls.
 */
#include "ftd2xx/fteelarge.h"

#include <cstring>

namespace Ftd2xx {

TFtEELarge::TFtEELarge(DevExt* device, const LargeFamilyParams& params)
    : TFtE2Data(device)
    , m_params(params)
{
    word_count = 128;
    checksum_offset = params.checksumOffset;
}

bool TFtEELarge::isLarge() const
{
    return rom_type == 0x56 || rom_type == 0x66 || (m_params.knows5231 && rom_type == 0x5231);
}

void TFtEELarge::SetRomType()
{
    // Erases the chip, writes a test word at 0xC0 and looks where it echoes.
    uint16_t w = 0;
    Erase();
    WriteWord(0xC0, 0x00C0);
    // A small chip ignores the high address bits, so 0xC0 lands at word 0 of 64 words, at 0x40 of
    // 128 and at 0xC0 of 256. The smallest size is tested first, because the echo also shows at
    // the higher addresses of a small chip.
    if (m_params.probes64Words && ReadWord(0, &w) && w == 0x00C0) {
        rom_type = 0x46;
        checksum_offset = 126;
        word_count = 64;
    } else if (ReadWord(0x40, &w) && w == 0x00C0) {
        rom_type = 0x56;
        checksum_offset = 254;
    } else if (ReadWord(0xC0, &w) && w == 0x00C0) {
        rom_type = 0x66;
        checksum_offset = 254;
    } else {
        rom_type = 0;
        checksum_offset = m_params.probes64Words ? 126 : 254;
        word_count = m_params.probes64Words ? 64 : 128;
    }
}

void TFtEELarge::InitImage(const char* manufacturer, const char* description, const char* serial,
                           const FtProgramFields& fields)
{
    uint16_t w0 = 0, w5 = 0, w6 = 0;
    flagWords(fields, &w0, &w5, &w6);
    std::memset(image, 0, sizeof image);
    setWord(0, w0);
    setWord(1, 0x0403);
    setWord(2, m_params.productId);
    setWord(3, m_params.release);
    image[8] = 0xA0;
    image[9] = m_params.power;
    setWord(5, w5);
    setWord(6, w6);
    extraInit(fields);
    placeStrings(manufacturer, description, serial);
    // Without a probe result the family default is stored. FamilyRead looks for the type in this
    // same word.
    setWord(m_params.romTypeByte / 2, rom_type ? rom_type : m_params.defaultRomType);
    if (m_params.release == 0x0900)
        image[0x8A] = 0x48;
    AddPortNamePrefixDescriptor();
    AddOptions(0);
    SetChecksum();
    erased = 0;
}

void TFtEELarge::MoveStrings()
{
    if (!isLarge())
        return;
    const uint32_t start = m_params.stringStart;
    // With a start of 0x20, 96 bytes move to 0xA0-0xFF and 0x20-0x7F becomes free for user data.
    // The checksum must be redone afterwards, since the contents have shifted.
    std::memmove(image + start + 0x80, image + start, 0x80 - start);
    std::memset(image + start, 0, 0x80 - start);
    SetChecksum();
}

int TFtEELarge::FamilyRead()
{
    if (!fte2Read())
        return 0;
    rom_type = word(m_params.romTypeByte / 2);
    if (isLarge()) {
        // The strings sit 0x80 higher on a large chip, as MoveStrings left them.
        manufacturer_offset += 0x80;
        product_offset += 0x80;
        serial_offset += 0x80;
        checksum_offset = 254;
    } else {
        word_count = 64;
    }
    return 1;
}

uint32_t TFtEELarge::UserAreaBytes() const
{
    return 2 * GetUserAreaSize() + (isLarge() ? m_params.lowerBytes : 0);
}

int TFtEELarge::PlaceUserArea(const unsigned char* bytes, uint32_t length)
{
    const uint32_t total = UserAreaBytes();
    if (total == 0 || total < length)
        return 0;
    uint32_t lower = 0;
    if (isLarge()) {
        // The lower area fills first: 100 bytes on a large 232H put 96 at word 16 and the other 4
        // at GetUserAreaOffset(). CopyUserArea must split in the same way.
        lower = length < m_params.lowerBytes ? length : m_params.lowerBytes;
        std::memcpy(image + 2 * m_params.lowerStartWord, bytes, lower);
    }
    if (length > lower)
        std::memcpy(image + 2 * GetUserAreaOffset(), bytes + lower, length - lower);
    SetChecksum();
    return 1;
}

void TFtEELarge::CopyUserArea(unsigned char* buffer, uint32_t length, uint32_t* count) const
{
    const uint32_t total = UserAreaBytes();
    const uint32_t n = length < total ? length : total;
    uint32_t lower = 0;
    if (isLarge()) {
        lower = n < m_params.lowerBytes ? n : m_params.lowerBytes;
        std::memcpy(buffer, image + 2 * m_params.lowerStartWord, lower);
    }
    if (n > lower)
        std::memcpy(buffer + lower, image + 2 * GetUserAreaOffset(), n - lower);
    *count = n;
}

} // namespace Ftd2xx
