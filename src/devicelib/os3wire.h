#pragma once

#include <QtGlobal>

// Little-endian fields and the ones'-complement sum of the player's packets.
namespace ZqDeviceLib::Os3Wire {

inline quint16 le16(const unsigned char* p)
{
    return quint16(p[0] | p[1] << 8);
}

inline quint32 le32(const unsigned char* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

inline void putLe16(unsigned char* p, quint16 v)
{
    p[0] = quint8(v);
    p[1] = quint8(v >> 8);
}

inline void putLe32(unsigned char* p, quint32 v)
{
    p[0] = quint8(v);
    p[1] = quint8(v >> 8);
    p[2] = quint8(v >> 16);
    p[3] = quint8(v >> 24);
}

// The sum of count bytes as little-endian 16-bit words, folded to 16 bits; an
// odd last byte counts as a word with a zero high byte.
inline quint16 foldedSum(const unsigned char* p, int count)
{
    quint32 sum = 0;
    int k = 0;
    for (; k + 1 < count; k += 2)
        sum += le16(p + k);
    if (k < count)
        sum += p[k];
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(sum);
}

} // namespace ZqDeviceLib::Os3Wire
