/*
 * The command is set on construction; each setSaveSector() call then renews sector, start code and
 * checksum together.
 */
#include "zqdmx_advancedmodesavesector.h"

ZqDMX_AdvancedModeSaveSector::ZqDMX_AdvancedModeSaveSector(QObject* parent)
    : ZqDMX_AdvancedModePacket(parent)
{
    setCommand(SaveSector);
}

void ZqDMX_AdvancedModeSaveSector::setSaveSector(unsigned char sector)
{
    ensurePayload(3);
    data()[2] = sector;
    updateStartCode();
    computeCheckSum();
}
