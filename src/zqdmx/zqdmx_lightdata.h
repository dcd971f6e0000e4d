#pragma once

#include "zqdmx/zqdmx.h"

// Ordinary light levels (start code 0): payload byte i is DMX channel i + 1.
// Every live frame of a port travels in one of these.
class ZqDMX_LightData : public ZqDMX
{
    Q_OBJECT
public:
    explicit ZqDMX_LightData(QObject* parent = nullptr);

    // Copies length bytes to the start of the payload, growing it as needed;
    // bytes past length keep their values.
    void setLightData(const unsigned char* data, quint16 length);
    void setLightData(unsigned char* data, quint16 length)
    {
        setLightData(static_cast<const unsigned char*>(data), length);
    }
    void setLightData(const QVector<unsigned char>& data, quint16 length);
    // One 8-bit channel (zero-based); 512 and above are ignored.
    void setLightData(quint16 channel, unsigned char value);
    // One 16-bit channel pair at byte 2 × index; 256 and above are ignored.
    void setLightData(quint16 index, quint16 value, bool msbFirst);
    void fill(unsigned char value);

    void setBytesToSend(quint16 count) { m_bytesToSend = count; }
    quint16 bytesToSend() const { return m_bytesToSend; }

private:
    quint16 m_bytesToSend = 24;
};
