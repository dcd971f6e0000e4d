#pragma once

#include "zqdmx/zqdmx.h"

// Common form of the reset, save-sector and write packets: payload byte 0 is
// the command, byte 1 a checksum that makes all payload bytes add up to 0xAA,
// and the start code is 0x80 plus the payload length.
class ZqDMX_AdvancedModePacket : public ZqDMX
{
    Q_OBJECT
public:
    enum ADV_COMMAND : unsigned char { Reset = 0, Write = 3, SaveSector = 10 };

    explicit ZqDMX_AdvancedModePacket(QObject* parent = nullptr);

    void setCommand(ADV_COMMAND command);
    void computeCheckSum();

protected:
    // Start code 0x80 + payload length.
    void updateStartCode();
};
