/*
 * Builds the complete packet on construction, with the checksum computed last.
 */
#include "zqdmx_advancedmodereset.h"

ZqDMX_AdvancedModeReset::ZqDMX_AdvancedModeReset(QObject* parent) : ZqDMX_AdvancedModePacket(parent)
{
    ensurePayload(2);
    updateStartCode();
    setCommand(Reset);
    computeCheckSum();
}
