/*
 * Holds the light levels of a frame, taken from raw bytes, a vector, a single channel or a 16-bit
 * pair. Each form of setLightData() grows the payload before it writes, while fill() keeps the
 * present length.
 */
#include "zqdmx_lightdata.h"

#include <cstring>

ZqDMX_LightData::ZqDMX_LightData(QObject* parent) : ZqDMX(parent)
{
    setStartCode(0);
    // Live frames fill the whole universe: one allocation up front, none when
    // the first frame is copied in.
    reservePayload(MaxPayload);
    // The in-class initialiser has already run, so a new packet starts with 24 zero channels.
    expandBuffer(m_bytesToSend);
}

void ZqDMX_LightData::setLightData(const unsigned char* data, quint16 length)
{
    if (!data)
        return;
    // The payload cannot pass 512 bytes, so neither can the copy.
    ensurePayload(length);
    // A length of 600 grows the payload to 512 and copies 512 bytes.
    const int count = qMin<int>(length, payloadSize());
    if (count > 0)
        std::memcpy(this->data(), data, static_cast<size_t>(count));
}

void ZqDMX_LightData::setLightData(const QVector<unsigned char>& data, quint16 length)
{
    // The vector's size bounds the copy: length 512 with 100 elements copies 100.
    setLightData(data.constData(), static_cast<quint16>(qMin<int>(length, data.size())));
}

void ZqDMX_LightData::setLightData(quint16 channel, unsigned char value)
{
    if (channel >= MaxPayload)
        return;
    ensurePayload(channel + 1);
    data()[channel] = value;
}

void ZqDMX_LightData::setLightData(quint16 index, quint16 value, bool msbFirst)
{
    // Index 255 is the last pair and fills bytes 510 and 511.
    if (index >= MaxPayload / 2)
        return;
    const int at = 2 * index;
    ensurePayload(at + 2);
    const unsigned char high = static_cast<unsigned char>(value >> 8);
    const unsigned char low = static_cast<unsigned char>(value & 0xFF);
    unsigned char* bytes = data();
    bytes[at] = msbFirst ? high : low;
    bytes[at + 1] = msbFirst ? low : high;
}

void ZqDMX_LightData::fill(unsigned char value)
{
    if (payloadSize() > 0)
        std::memset(data(), value, payloadSize());
}
