#pragma once

#include <QObject>

#include <memory>

// The channel layout of one node: how many channels, how many bytes each, and
// the node's channel bytes. The type numbers are stored in project files.
class NodeProfile : public QObject
{
    Q_OBJECT
public:
    // type is a node profile type 0..11; any other number gets the 8-bit RGB
    // layout (and a debug line) but keeps the number it was asked for.
    NodeProfile(QObject* parent, int type);
    ~NodeProfile() override;

    int type() const { return m_type; }
    int channelCount() const { return m_channelCount; }
    int bytesPerChannel() const { return m_bytesPerChannel; }
    // Bytes one node of this layout takes in its port: channels × bytes per channel.
    int nodeBytes() const { return m_channelCount * m_bytesPerChannel; }
    // The node's channel bytes, nodeBytes() of them, zero at construction.
    unsigned char* bytes() { return m_bytes.get(); }
    const unsigned char* bytes() const { return m_bytes.get(); }

    static bool isValidType(int type) { return type >= 0 && type <= 11; }

private:
    int m_type;
    int m_channelCount;
    int m_bytesPerChannel;
    std::unique_ptr<unsigned char[]> m_bytes;
};
