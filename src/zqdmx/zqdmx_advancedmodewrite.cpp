/*
 * Builds an EEPROM write packet in steps: the constructor makes room for the ten header bytes, the
 * setters fill in address and serial number, and setWriteData() adds the data and completes the
 * packet.
 */
#include "zqdmx_advancedmodewrite.h"

#include <cstring>

namespace {
constexpr int HeaderLength = 10;
}

ZqDMX_AdvancedModeWrite::ZqDMX_AdvancedModeWrite(QObject* parent) : ZqDMX_AdvancedModePacket(parent)
{
    ensurePayload(HeaderLength);
    setCommand(Write);
}

void ZqDMX_AdvancedModeWrite::setEEPROMStartAddress(quint16 address)
{
    unsigned char* bytes = data();
    // Address 0x0123 is stored as 01 23.
    bytes[2] = static_cast<unsigned char>(address >> 8);
    bytes[3] = static_cast<unsigned char>(address & 0xFF);
}

void ZqDMX_AdvancedModeWrite::setSerialNumber(quint32 serialNumber)
{
    unsigned char* bytes = data();
    bytes[6] = static_cast<unsigned char>(serialNumber >> 24);
    bytes[7] = static_cast<unsigned char>((serialNumber >> 16) & 0xFF);
    bytes[8] = static_cast<unsigned char>((serialNumber >> 8) & 0xFF);
    bytes[9] = static_cast<unsigned char>(serialNumber & 0xFF);
}

bool ZqDMX_AdvancedModeWrite::setWriteData(const unsigned char* data, quint16 length)
{
    // Null is accepted with length 0 only; a refused call leaves the packet unchanged.
    if (length > MaxWriteLength || (length > 0 && !data))
        return false;
    if (!ensurePayload(HeaderLength + length))
        return false;
    unsigned char* bytes = this->data();
    if (length > 0)
        std::memcpy(bytes + HeaderLength, data, length);
    bytes[5] = static_cast<unsigned char>(length);
    // Both depend on the final length or bytes, so they come last. In a fresh packet, 32 data
    // bytes give a payload of 42 and start code 0xAA.
    updateStartCode();
    computeCheckSum();
    return true;
}
