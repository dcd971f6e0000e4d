#pragma once

#include <QBuffer>

#include <algorithm>

// A device that takes its first bytes (100 unless told) and then no more,
// as a full disk does.
class ShortDevice : public QBuffer
{
public:
    explicit ShortDevice(qint64 room = 100) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        const qint64 room = std::max<qint64>(0, m_room - size());
        return room == 0 ? -1 : QBuffer::writeData(data, std::min(len, room));
    }

private:
    qint64 m_room;
};
