#pragma once

#include <cstdint>

namespace Ftd2xx {

struct DevExt;

// An image of the chip's EEPROM with word access to the chip behind it. Word n
// lives at bytes 2n (low) and 2n+1 (high).
class TEeData
{
public:
    TEeData();
    explicit TEeData(uint32_t words);
    explicit TEeData(DevExt* device);
    virtual ~TEeData();

    void Reset();
    void Init();
    void Add(uint16_t word);
    uint16_t Get();
    // Fills the image from the chip; 0 as soon as one word fails to read.
    virtual int Read();
    int ReadWord(uint32_t address, uint16_t* value);
    int Write();
    int WriteWord(uint32_t address, uint16_t value);
    int Confirm();
    int Erase();
    int IsErased() const;
    int Check();
    int Invalidate();
    int WriteToFile(const unsigned char* data, const char* path);

    uint16_t word(uint32_t n) const { return uint16_t(image[2 * n] | (image[2 * n + 1] << 8)); }
    void setWord(uint32_t n, uint16_t w)
    {
        image[2 * n] = uint8_t(w);
        image[2 * n + 1] = uint8_t(w >> 8);
    }
    uint8_t byteAt(uint32_t n) const { return image[n]; }
    uint32_t wordCount() const { return word_count; }

protected:
    unsigned char image[2048];
    uint32_t cursor;
    int erased;
    uint32_t word_count;
    DevExt* handle;
};

} // namespace Ftd2xx
