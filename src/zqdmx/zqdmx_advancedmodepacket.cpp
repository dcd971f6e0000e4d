/*
 * Fills in the bytes the programming packets share; the checksum covers the payload as it stands,
 * so it is computed after the last change.
 */
#include "zqdmx_advancedmodepacket.h"

ZqDMX_AdvancedModePacket::ZqDMX_AdvancedModePacket(QObject* parent) : ZqDMX(parent) {}

void ZqDMX_AdvancedModePacket::setCommand(ADV_COMMAND command)
{
    ensurePayload(1);
    data()[0] = static_cast<unsigned char>(command);
}

void ZqDMX_AdvancedModePacket::computeCheckSum()
{
    ensurePayload(2);
    unsigned char* bytes = data();
    // Cleared first, so that an earlier checksum is not summed in.
    bytes[1] = 0;
    unsigned int sum = 0;
    for (int i = 0; i < payloadSize(); ++i)
        sum += bytes[i];
    // A sum of 0x0F gives 0x9B; starting from 0x1AA keeps the subtraction above zero.
    bytes[1] = static_cast<unsigned char>((0x1AAu - (sum & 0xFFu)) & 0xFFu);
}

void ZqDMX_AdvancedModePacket::updateStartCode()
{
    setStartCode(static_cast<unsigned char>(0x80 + payloadSize()));
}
