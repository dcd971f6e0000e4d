#pragma once

#include <QString>

// One DMX channel of a node profile: the colour it drives and its width in bytes.
class Channel
{
public:
    Channel(const QString& name, int bytes) : m_name(name), m_bytes(bytes) {}

    QString name() const { return m_name; }
    int bytes() const { return m_bytes; }

private:
    QString m_name;
    int m_bytes;
};
