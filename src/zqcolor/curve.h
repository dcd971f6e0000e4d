#pragma once

// An output curve: a lookup of channel values at 8 and 16 bits. The bare curve
// has no tables and maps every value to itself (Linear).
class Curve
{
public:
    Curve() = default;
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;
    virtual ~Curve();

    virtual void createLut() {}
    // Indexes beyond the table are taken as its last entry (below it, as its
    // first). Every channel of every node passes here: kept inline.
    void applyCurve(int index, unsigned char* out) const
    {
        *out = m_lut8 ? m_lut8[index < 0 ? 0 : (index > 255 ? 255 : index)] : static_cast<unsigned char>(index);
    }
    void applyCurve(int index, unsigned short* out) const
    {
        *out = m_lut16 ? m_lut16[index < 0 ? 0 : (index > 65535 ? 65535 : index)]
                       : static_cast<unsigned short>(index);
    }

    // The 8-bit table, null for Linear: for loops that read it many times.
    const unsigned char* lut8() const { return m_lut8; }

protected:
    // Fills both tables from 256 base points (output at each 8-bit step, full
    // scale 65535), joined linearly for the 16-bit table.
    void buildTables(const unsigned short* base);

    unsigned char* m_lut8 = nullptr;
    unsigned short* m_lut16 = nullptr;
};
