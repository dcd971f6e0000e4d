#pragma once

#include "zqdmx/zqdmx.h"

// Lights the fixture whose serial number matches in the compared bytes
// (start code 0xDE). Payload: serial number (4, big-endian), four byte masks
// (FF compare, 00 ignore), levels of channels 1 to 3.
class ZqDMX_SerialNumberReadMode : public ZqDMX
{
    Q_OBJECT
public:
    static constexpr unsigned char StartCode = 0xDE;

    explicit ZqDMX_SerialNumberReadMode(QObject* parent = nullptr);

    void setSerialNumber(quint32 serialNumber);
    void setByte1Mask(bool compare) { setByte(4, compare ? 0xFF : 0x00); }
    void setByte2Mask(bool compare) { setByte(5, compare ? 0xFF : 0x00); }
    void setByte3Mask(bool compare) { setByte(6, compare ? 0xFF : 0x00); }
    void setByte4Mask(bool compare) { setByte(7, compare ? 0xFF : 0x00); }
    void setChannel1(unsigned char level) { setByte(8, level); }
    void setChannel2(unsigned char level) { setByte(9, level); }
    void setChannel3(unsigned char level) { setByte(10, level); }

private:
    void setByte(int offset, unsigned char value) { data()[offset] = value; }
};
