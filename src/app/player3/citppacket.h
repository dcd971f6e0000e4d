#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

// Builds and parses the CITP packets the visualizer link speaks: the PINF layer
// (peer name, peer location) and the SDMX layer (universe name, channel block).
// Builders write into the caller's buffer and return the packet size, -1 when
// the buffer cannot even hold the headers, 0 when the packet does not fit (the
// buffer is then left untouched). Parsers report what they found through the
// signals and return the layer type they handled, or -1 after invalidPacket.
class CITPPacket : public QObject
{
    Q_OBJECT
public:
    enum CITP_PINF_Type {
        LightingConsole = 0,
        MediaServer = 1,
        Visualizer = 2,
    };
    Q_ENUM(CITP_PINF_Type)

    // Four characters read as one big-endian number, as the headers carry them.
    static constexpr quint32 fourCC(const char (&text)[5])
    {
        return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16)
            | (quint32(quint8(text[2])) << 8) | quint32(quint8(text[3]));
    }

    static constexpr int HeaderSize = 20;
    static constexpr int LayerHeaderSize = 24;
    static constexpr int ChannelBlockHeaderSize = 30;
    // Received strings and channel blocks never exceed this many bytes.
    static constexpr int MaxFieldSize = 2048;

    explicit CITPPacket(QObject* parent = nullptr);

    int buildPeerNamePacket(unsigned char* buffer, int capacity, const QString& name) const;
    int buildUniverseNamePacket(unsigned char* buffer, int capacity, int universeIndex,
                                const QString& name) const;
    int buildChannelBlockPacket(unsigned char* buffer, int capacity, bool blind, int universeIndex,
                                quint16 firstChannel, quint16 channelCount,
                                const unsigned char* values) const;
    int buildPeerLocationPacket(unsigned char* buffer, int capacity, quint16 port,
                                CITP_PINF_Type type, const QString& name, const QString& state);

    // Write only the cookie and content type (or the layer type); the other
    // header fields are left as they are.
    bool buildCITPHeader(unsigned char* buffer, int capacity, unsigned int contentType) const;
    bool buildPINFHeader(unsigned char* buffer, int capacity, unsigned int layerType) const;
    bool buildSDMXHeader(unsigned char* buffer, int capacity, unsigned int layerType) const;

    int parsePacket(QHostAddress& sender, const unsigned char* data, int length);
    bool parseCITPHeader(const unsigned char* data, int length, quint32& contentType);
    int parsePINFPacket(QHostAddress& sender, const unsigned char* data, int length);
    bool parsePINFHeader(const unsigned char* data, int length, quint32& layerType);
    int parsePLocPacket(QHostAddress& sender, const unsigned char* data, int length);
    int parsePNamPacket(const unsigned char* data, int length);
    int parseSDMXPacket(const unsigned char* data, int length);
    bool parseSDMXHeader(const unsigned char* data, int length, quint32& layerType);
    int parseChBkPacket(const unsigned char* data, int length);

    // Reads a channel block into values, which must hold channelCount bytes.
    bool getSDMXData(const unsigned char* data, int length, bool& blind,
                     unsigned char& universeIndex, quint16& firstChannel, quint16& channelCount,
                     unsigned char* values);

signals:
    void invalidPacket(QString errorString);
    void peerLocationPacket(QHostAddress& address, quint16& port, QString& type, QString& name,
                            QString& state);
    void peerNamePacket(QString& name);
    void channelBlockPacket(bool blind, quint8 universeIndex, quint16 firstChannel,
                            quint16 channelCount, const unsigned char* buffer);

private:
    int fail(const QString& errorString);
    bool parseLayerHeader(const unsigned char* data, int length, quint32& layerType,
                          const QString& tooSmall);
    // Reads one zero-terminated string of the named packet; a string that
    // cannot be taken is reported as invalid and false returned.
    bool readPacketString(const unsigned char* data, int length, int& offset, QString& text,
                          const QString& packetName);
};
