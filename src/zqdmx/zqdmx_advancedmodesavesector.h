#pragma once

#include "zqdmx/zqdmx_advancedmodepacket.h"

// Stores one EEPROM sector of the programmed fixture: payload 0A, checksum,
// sector; the start code (0x83) is set with the sector.
class ZqDMX_AdvancedModeSaveSector : public ZqDMX_AdvancedModePacket
{
    Q_OBJECT
public:
    explicit ZqDMX_AdvancedModeSaveSector(QObject* parent = nullptr);

    void setSaveSector(unsigned char sector);
};
