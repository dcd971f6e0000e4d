#pragma once

#include <QObject>
#include <QVector>

// One DMX512 packet as a driver sends it: a start code and at most 512 payload
// bytes. The payload only ever grows, by zero bytes, so a packet reused for a
// shorter frame keeps its length.
class ZqDMX : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 MaxPayload = 512;

    explicit ZqDMX(QObject* parent = nullptr);

    void setStartCode(unsigned char startCode) { m_startCode = startCode; }
    unsigned char startCode() const { return m_startCode; }

    const unsigned char* constData() const { return m_payload.constData(); }
    const char* constCharData() const { return m_charBuffer.constData(); }
    unsigned char* data() { return m_payload.data(); }
    quint16 payloadSize() const { return static_cast<quint16>(m_payload.size()); }

    // Appends count zero bytes; false once the payload has hit 512 bytes, with
    // whatever fitted kept.
    bool expandBuffer(quint16 count);
    void expandCharBuffer(quint16 count);

protected:
    // Grows the payload to at least size bytes (within the limit).
    bool ensurePayload(int size);
    void reservePayload(int size) { m_payload.reserve(qMin<int>(size, MaxPayload)); }

private:
    QVector<unsigned char> m_payload;
    QVector<char> m_charBuffer;
    unsigned char m_startCode = 0;
};
