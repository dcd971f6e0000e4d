/*
 * Creates the full ten-byte payload on construction, so the setters and getters can use fixed
 * offsets into it.
 */
#include "zqdmx_dvdorvprogrampacket.h"

ZqDMX_DvDorvProgramPacket::ZqDMX_DvDorvProgramPacket(QObject* parent) : ZqDMX(parent)
{
    setStartCode(StartCode);
    ensurePayload(10);
    unsigned char* bytes = data();
    bytes[0] = 'Z';
    bytes[1] = 'q';
    bytes[9] = 0xAF;
}

void ZqDMX_DvDorvProgramPacket::setNodeCount(unsigned char portIndex, unsigned char count)
{
    Q_ASSERT_X(portIndex < PortCount, "ZqDMX_DvDorvProgramPacket::setNodeCount", "port index must be 0 or 1");
    // Q_ASSERT_X does nothing in release builds, so the range is tested again; port 2 would
    // otherwise overwrite byte 4, the base light.
    if (portIndex < PortCount)
        data()[2 + portIndex] = count;
}

unsigned char ZqDMX_DvDorvProgramPacket::nodeCount(unsigned char portIndex) const
{
    Q_ASSERT_X(portIndex < PortCount, "ZqDMX_DvDorvProgramPacket::nodeCount", "port index must be 0 or 1");
    return portIndex < PortCount ? constData()[2 + portIndex] : 0;
}

void ZqDMX_DvDorvProgramPacket::setRGB(unsigned char r, unsigned char g, unsigned char b)
{
    unsigned char* bytes = data();
    bytes[6] = r;
    bytes[7] = g;
    bytes[8] = b;
}
