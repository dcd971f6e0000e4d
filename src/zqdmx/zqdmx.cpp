/*
 * Grows a packet's payload with zero bytes up to 512; expandCharBuffer() applies no such limit.
 */
#include "zqdmx.h"

ZqDMX::ZqDMX(QObject* parent) : QObject(parent) {}

bool ZqDMX::expandBuffer(quint16 count)
{
    if (count == 0)
        return true;
    const int room = MaxPayload - m_payload.size();
    // With 510 bytes held and 5 asked for, 2 are added and the result is false.
    const int added = qMin<int>(count, qMax(room, 0));
    m_payload.insert(m_payload.size(), added, 0);
    return added == count;
}

void ZqDMX::expandCharBuffer(quint16 count)
{
    m_charBuffer.insert(m_charBuffer.size(), count, 0);
}

bool ZqDMX::ensurePayload(int size)
{
    if (m_payload.size() >= size)
        return true;
    return expandBuffer(static_cast<quint16>(qMin(size - m_payload.size(), 0xFFFF)));
}
