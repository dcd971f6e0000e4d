/*
 * Keeps a byte image of an EEPROM and moves it word by word to and from the chip. Add and Get
 * stream through the image with one shared cursor, so whoever fills or drains it has to call Reset
 * first, as Read and Write do themselves. Both cover word_count words and stop at the first failed
 * transfer.
 */
#include "ftd2xx/eedata.h"

#include "ftd2xx/ftd2xx.h"

#include <cstdio>
#include <cstring>

namespace Ftd2xx {

TEeData::TEeData()
    : image {}
    , cursor(0)
    , erased(1)
    , word_count(64)
    , handle(nullptr)
{
}

TEeData::TEeData(uint32_t words)
    : TEeData()
{
    word_count = words;
}

TEeData::TEeData(DevExt* device)
    : TEeData()
{
    handle = device;
}

TEeData::~TEeData() = default;

void TEeData::Reset() { cursor = 0; }

void TEeData::Init()
{
    std::memset(image, 0, sizeof image);
    erased = 0;
}

void TEeData::Add(uint16_t w)
{
    // A word past the image is dropped, and Get returns 0 there; the cursor still advances.
    if (cursor + 1 < sizeof image) {
        image[cursor] = uint8_t(w);
        image[cursor + 1] = uint8_t(w >> 8);
    }
    cursor += 2;
    if (w != 0xFFFF)
        erased = 0;
}

uint16_t TEeData::Get()
{
    uint16_t w = 0;
    if (cursor + 1 < sizeof image)
        w = uint16_t(image[cursor] | (image[cursor + 1] << 8));
    cursor += 2;
    return w;
}

int TEeData::Read()
{
    Reset();
    for (uint32_t a = 0; a < word_count; ++a) {
        uint16_t w = 0;
        // A word that cannot be read must not be taken for 0: whatever is
        // written back from this image would then destroy the chip's contents.
        if (FT_ReadEE(handle, a, &w) != StatusOk)
            return 0;
        Add(w);
    }
    return 1;
}

int TEeData::ReadWord(uint32_t address, uint16_t* value) { return FT_ReadEE(handle, address, value) == StatusOk; }

int TEeData::Write()
{
    Reset();
    for (uint32_t a = 0; a < word_count; ++a)
        if (FT_WriteEE(handle, a, Get()) != StatusOk)
            return 0;
    return 1;
}

int TEeData::WriteWord(uint32_t address, uint16_t value) { return FT_WriteEE(handle, address, value) == StatusOk; }

int TEeData::Confirm()
{
    // Read overwrites the image, so the expected contents are set aside first. Afterwards the
    // image holds what the chip returned, even on a mismatch.
    unsigned char copy[sizeof image];
    const size_t n = 2 * size_t(word_count);
    std::memcpy(copy, image, n);
    if (!Read())
        return 0;
    return std::memcmp(copy, image, n) == 0 ? 1 : 0;
}

int TEeData::Erase()
{
    if (FT_EraseEE(handle) != StatusOk)
        return 0;
    // The image itself is left as it was; only the flag changes.
    erased = 1;
    return 1;
}

int TEeData::IsErased() const { return erased; }
int TEeData::Check() { return 1; }
int TEeData::Invalidate() { return 1; }

int TEeData::WriteToFile(const unsigned char* data, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return 0;
    // The length is fixed, so data must point to at least 128 bytes.
    const size_t n = std::fwrite(data, 1, 128, f);
    std::fclose(f);
    return n == 128 ? 1 : 0;
}

} // namespace Ftd2xx
