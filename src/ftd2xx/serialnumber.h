#pragma once

#include <cstdint>

namespace Ftd2xx {

// Makes the serial number of a chip programmed without one: two characters of
// the manufacturer id, then six base-36 characters from the local date and time
// (through the program's clock) and two bits of the product id.
class TSerialNumber
{
public:
    TSerialNumber();
    // Copies the prefix (as much as fits), keeps the kind and builds the code.
    void TSerialNumberConstrCW(const char* prefix, uint16_t kind);
    int GetSerialNoAndLength(char* text, uint32_t* length) const;
    const char* GetSerialNo() const;
    void Build();

private:
    char serial[16];
    uint16_t device_kind;
};

// Writes value in radix (at most 36), digits 0-9 then a-z; a '-' first when negative is set.
void i64toa(int64_t value, char* buffer, unsigned radix, bool negative);
char* _i64toa(int64_t value, char* buffer, unsigned radix);
char* strupr(char* text);

} // namespace Ftd2xx
