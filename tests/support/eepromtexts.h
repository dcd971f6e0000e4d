#pragma once

#include "ftd2xx/ftd2xx.h"

#include <QByteArray>
#include <QVector>

// Texts and program data the EEPROM tests program chips with; the texts are
// writable buffers so a test can change them in place.
struct EepromTexts
{
    char manufacturer[64] = "AB";
    char manufacturerId[64] = "AB";
    char description[64] = "XYZ";
    char serial[64] = "S1";

    // Program data with a header, the given version and product id, these texts,
    // 100 mA and plug-and-play on.
    FT_PROGRAM_DATA programData(uint32_t version, uint16_t productId);

    // An EEPROM's words as bytes, low byte first.
    static QByteArray bytesOf(const QVector<uint16_t>& words);
    // The checksum over the first `count` words.
    static uint16_t checksumOver(const QVector<uint16_t>& words, int count);
};
