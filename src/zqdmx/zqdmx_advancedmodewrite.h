#pragma once

#include "zqdmx/zqdmx_advancedmodepacket.h"

// Writes up to 32 bytes into the EEPROM of the fixture with a given serial
// number. Payload: 03, checksum, address (2, big-endian), 00, count, serial
// number (4, big-endian), data. Only setWriteData() fixes the start code and
// checksum, so address and serial number go in first.
class ZqDMX_AdvancedModeWrite : public ZqDMX_AdvancedModePacket
{
    Q_OBJECT
public:
    static constexpr quint16 MaxWriteLength = 32;

    explicit ZqDMX_AdvancedModeWrite(QObject* parent = nullptr);

    void setEEPROMStartAddress(quint16 address);
    void setSerialNumber(quint32 serialNumber);
    bool setWriteData(const unsigned char* data, quint16 length);
};
