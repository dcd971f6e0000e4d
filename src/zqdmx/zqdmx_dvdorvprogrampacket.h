#pragma once

#include "zqdmx/zqdmx.h"

// Programs the two-port supply (start code 0xAF). Payload: "Zq", node counts of
// ports 0 and 1, base light, same-address flag, red, green, blue, 0xAF. The
// fixed bytes 0, 1 and 9 are written once and never touched again.
class ZqDMX_DvDorvProgramPacket : public ZqDMX
{
    Q_OBJECT
public:
    static constexpr unsigned char StartCode = 0xAF;
    static constexpr unsigned char PortCount = 2;

    explicit ZqDMX_DvDorvProgramPacket(QObject* parent = nullptr);

    void setNodeCount(unsigned char portIndex, unsigned char count);
    unsigned char nodeCount(unsigned char portIndex) const;
    void setBaseLight(unsigned char level) { data()[4] = level; }
    unsigned char baseLight() const { return constData()[4]; }
    void setSameAddress(bool same) { data()[5] = same ? 1 : 0; }
    bool sameAddress() const { return constData()[5] != 0; }
    void setRGB(unsigned char r, unsigned char g, unsigned char b);
    unsigned char r() const { return constData()[6]; }
    unsigned char g() const { return constData()[7]; }
    unsigned char b() const { return constData()[8]; }
};
