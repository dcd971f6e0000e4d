/*
 * Makes all eleven bytes on construction, because the setters write at fixed offsets and do not
 * grow the payload.
 */
#include "zqdmx_serialnumberreadmode.h"

ZqDMX_SerialNumberReadMode::ZqDMX_SerialNumberReadMode(QObject* parent) : ZqDMX(parent)
{
    setStartCode(StartCode);
    ensurePayload(11);
}

void ZqDMX_SerialNumberReadMode::setSerialNumber(quint32 serialNumber)
{
    // Serial number 0x01020304 is stored as 01 02 03 04.
    setByte(0, static_cast<unsigned char>(serialNumber >> 24));
    setByte(1, static_cast<unsigned char>((serialNumber >> 16) & 0xFF));
    setByte(2, static_cast<unsigned char>((serialNumber >> 8) & 0xFF));
    setByte(3, static_cast<unsigned char>(serialNumber & 0xFF));
}
