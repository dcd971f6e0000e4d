#pragma once

#include "zqdmx/zqdmx.h"

#include <QByteArray>

// The payload of a packet as bytes, for comparing with hex literals.
inline QByteArray packetPayload(const ZqDMX& packet)
{
    return QByteArray(reinterpret_cast<const char*>(packet.constData()), packet.payloadSize());
}

// Sum of the bytes modulo 256: the programming packets' checksums make it 0xAA.
inline int byteSum(const QByteArray& bytes)
{
    int sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    return sum & 0xFF;
}
