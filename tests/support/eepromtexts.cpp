/*
 * Builds chip program data and computes the byte form and checksum of EEPROM words.
 */
#include "support/eepromtexts.h"

#include <cstring>

FT_PROGRAM_DATA EepromTexts::programData(uint32_t version, uint16_t productId)
{
    FT_PROGRAM_DATA d;
    std::memset(&d, 0, sizeof d);
    d.Signature2 = 0xFFFFFFFFu;
    d.Version = version;
    d.VendorId = 0x0403;
    d.ProductId = productId;
    // The text fields point into this object's buffers, so it must outlive the returned data.
    d.Manufacturer = manufacturer;
    d.ManufacturerId = manufacturerId;
    d.Description = description;
    d.SerialNumber = serial;
    d.MaxPower = 100;
    d.PnP = 1;
    return d;
}

QByteArray EepromTexts::bytesOf(const QVector<uint16_t>& words)
{
    QByteArray out;
    for (uint16_t w : words) {
        out.append(char(w & 0xFF));
        out.append(char(w >> 8));
    }
    return out;
}

uint16_t EepromTexts::checksumOver(const QVector<uint16_t>& words, int count)
{
    uint16_t cs = 0xAAAA;
    for (int n = 0; n < count; ++n) {
        // For the single word 0x0001, 0xAAAA becomes 0xAAAB and, rotated left by one, 0x5557.
        cs ^= words[n];
        cs = uint16_t((cs << 1) | (cs >> 15));
    }
    return cs;
}
