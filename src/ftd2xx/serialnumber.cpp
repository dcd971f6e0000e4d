/*
 * Builds an eight-character serial: two from a prefix, six from a packed number.
 * TSerialNumberConstrCW stores prefix and kind before it calls Build, which reads the clock, packs
 * kind, date and time into one integer and writes that in upper-case base 36. Build relies on the
 * prefix already in the buffer.
 */
#include "ftd2xx/serialnumber.h"

#include "zqcommon/clock.h"

#include <cctype>
#include <cstring>

namespace Ftd2xx {

TSerialNumber::TSerialNumber()
    : serial {}
    , device_kind(0)
{
}

void TSerialNumber::TSerialNumberConstrCW(const char* prefix, uint16_t kind)
{
    // Only the first two characters survive the build; a longer prefix is cut to the field.
    std::memset(serial, 0, sizeof serial);
    if (prefix)
        std::strncpy(serial, prefix, sizeof serial - 1);
    device_kind = kind;
    Build();
}

int TSerialNumber::GetSerialNoAndLength(char* text, uint32_t* length) const
{
    std::strcpy(text, serial);
    *length = uint32_t(std::strlen(serial));
    return 1;
}

const char* TSerialNumber::GetSerialNo() const { return serial; }

void TSerialNumber::Build()
{
    const QDateTime now = ZqCommonUtils::Clock::instance()->now();
    const QDate d = now.date();
    const QTime t = now.time();
    uint64_t v = device_kind;
    v = (v << 4) | uint64_t(d.year() - 1900 - 99);
    v = (v << 4) | uint64_t(d.month() - 1);
    v = (v << 5) | uint64_t(d.day());
    v = (v << 5) | uint64_t(t.hour());
    v = (v << 6) | uint64_t(t.minute());
    // Halving the seconds fits them into five bits (59 becomes 29), so two builds within the same
    // two-second step and with the same kind give the same code.
    v = (v << 5) | uint64_t(t.second() / 2);
    char code[72];
    strupr(_i64toa(int64_t(v), code, 36));
    // A prefix shorter than two characters ends the text before the code.
    if (std::strlen(serial) < 2)
        return;
    const size_t n = std::strlen(code);
    char* out = serial + 2;
    if (n <= 5) {
        // Zeros go in front so the code part is six characters wide: "1AB" becomes "0001AB".
        for (size_t k = n; k < 6; ++k)
            *out++ = '0';
        std::memcpy(out, code, n);
        out[n] = 0;
    } else {
        std::memcpy(out, code, 6);
        out[6] = 0;
    }
}

void i64toa(int64_t value, char* buffer, unsigned radix, bool negative)
{
    char* p = buffer;
    uint64_t v = uint64_t(value);
    if (negative) {
        *p++ = '-';
        v = uint64_t(-value);
    }
    if (radix < 2 || radix > 36)
        radix = 10;
    char digits[72];
    int n = 0;
    // The loop runs at least once, so zero gives "0". Digits come out lowest first and are copied
    // back in reverse.
    do {
        const unsigned d = unsigned(v % radix);
        digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        v /= radix;
    } while (v);
    while (n)
        *p++ = digits[--n];
    *p = 0;
}

char* _i64toa(int64_t value, char* buffer, unsigned radix)
{
    i64toa(value, buffer, radix, false);
    return buffer;
}

char* strupr(char* text)
{
    for (char* p = text; *p; ++p)
        *p = char(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

} // namespace Ftd2xx
