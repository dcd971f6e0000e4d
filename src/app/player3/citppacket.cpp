/*
 * Encodes peer names, peer locations, universe names and channel blocks as CITP packets, and
 * decodes received packets into signals. A builder turns its text into Latin-1 bytes, adds up the
 * full size, compares it with the capacity and only then writes. Parsing goes down in steps: the
 * base header gives the content type, the layer header gives the layer type, and the parser for
 * that layer reads the fields and emits one signal. Each step relies on the checks of the step
 * before it, so parsePacket is the entry point for raw data. No state is kept between calls.
 */
#include "citppacket.h"

#include <cstring>

namespace {

// Computed at compile time, so the tags can serve as case labels. "PINF" becomes 0x50494E46, the
// same number be32 yields for those four bytes in a packet.
constexpr quint32 ContentPINF = CITPPacket::fourCC("PINF");
constexpr quint32 ContentSDMX = CITPPacket::fourCC("SDMX");
constexpr quint32 LayerPNam = CITPPacket::fourCC("PNam");
constexpr quint32 LayerPLoc = CITPPacket::fourCC("PLoc");
constexpr quint32 LayerUNam = CITPPacket::fourCC("UNam");
constexpr quint32 LayerChBk = CITPPacket::fourCC("ChBk");

// Shifting makes the byte order independent of the host: 0x0102 is stored as 02 01.
void putLe16(unsigned char* p, quint16 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
}

void putLe32(unsigned char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uchar(v >> (8 * i));
}

// Highest byte first, so a fourCC tag lands in the buffer in reading order: for "PINF" the shift
// of 24 puts 'P' at p[0].
void putBe32(unsigned char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uchar(v >> (24 - 8 * i));
}

quint16 le16(const unsigned char* p) { return quint16(p[0] | (p[1] << 8)); }

// Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
quint32 le32(const unsigned char* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint32 be32(const unsigned char* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The whole 24-byte header of a packet of the given size.
void writeHeaders(unsigned char* p, int size, quint32 content, quint32 layer)
{
    std::memcpy(p, "CITP", 4);
    // Bytes 4 and 5 must stay 1 and 0: parseCITPHeader refuses any other pair.
    p[4] = 1;
    p[5] = 0;
    putLe16(p + 6, 0);
    // The size counts the headers too, since parseCITPHeader compares it with the full received
    // length.
    putLe32(p + 8, quint32(size));
    putLe16(p + 12, 1);
    putLe16(p + 14, 1);
    putBe32(p + 16, content);
    putBe32(p + 20, layer);
}

// Appends text and its zero byte; the caller has checked the room.
int putString(unsigned char* p, const QByteArray& text)
{
    std::memcpy(p, text.constData(), size_t(text.size()));
    p[text.size()] = 0;
    // The result includes the zero byte, so a caller can add it to its offset and write the next
    // string there.
    return int(text.size()) + 1;
}

// Why a received string could not be read.
enum class StringRead { Ok, Unterminated, TooLong };

// Reads a zero-terminated Latin-1 string starting at offset. A packet from the
// network may lack the zero byte, so the end must lie within the data and within
// the longest string we accept (zero byte included); otherwise nothing is read.
StringRead readString(const unsigned char* data, int length, int& offset, QString& text)
{
    // Reached when the previous string used up the packet. Without this check the length passed to
    // memchr could be negative and turn into a huge size_t.
    if (offset >= length)
        return StringRead::Unterminated;
    const int available = length - offset;
    // The limit includes the zero byte, so the longest accepted text has 2047 characters. With
    // 3000 bytes left, the first search covers 2048 and the second the other 952.
    const int limit = qMin(available, CITPPacket::MaxFieldSize);
    const void* end = std::memchr(data + offset, 0, size_t(limit));
    if (!end) {
        // Terminated further on: a proper string, only longer than we take.
        const bool laterZero = available > limit && std::memchr(data + offset + limit, 0, size_t(available - limit));
        return laterZero ? StringRead::TooLong : StringRead::Unterminated;
    }
    // The length leaves out the zero byte, but the offset steps over it: "Visualizer" at offset 26
    // gives n = 10 and a new offset of 37.
    const int n = int(static_cast<const unsigned char*>(end) - (data + offset));
    text = QString::fromLatin1(reinterpret_cast<const char*>(data + offset), n);
    offset += n + 1;
    return StringRead::Ok;
}

// Gives the text that a PLoc packet carries for the type. A new enumerator needs its own case
// here, because a value without one runs into Q_UNREACHABLE, which is undefined behaviour in
// release builds.
const char* pinfTypeText(CITPPacket::CITP_PINF_Type type)
{
    switch (type) {
    case CITPPacket::LightingConsole: return "LightingConsole";
    case CITPPacket::MediaServer: return "MediaServer";
    case CITPPacket::Visualizer: return "Visualizer";
    }
    Q_UNREACHABLE();
    return "";
}

} // namespace

CITPPacket::CITPPacket(QObject* parent)
    : QObject(parent)
{
}

// The name "Desk" needs 24 + 4 + 1 = 29 bytes: a capacity of 29 is enough, while 28 returns 0.
int CITPPacket::buildPeerNamePacket(unsigned char* buffer, int capacity, const QString& name) const
{
    if (capacity < LayerHeaderSize)
        return -1;
    const QByteArray text = name.toLatin1();
    // Summed in 64 bits so that a very long text cannot wrap; the cast to int comes after the size
    // is known to fit the capacity.
    const qint64 size = LayerHeaderSize + qint64(text.size()) + 1;
    if (size > capacity)
        return 0;
    writeHeaders(buffer, int(size), ContentPINF, LayerPNam);
    putString(buffer + LayerHeaderSize, text);
    return int(size);
}

// The layer is one index byte followed by the name. Only the low eight bits of universeIndex are
// sent, so it has to lie within 0 to 255.
int CITPPacket::buildUniverseNamePacket(unsigned char* buffer, int capacity, int universeIndex,
                                        const QString& name) const
{
    if (capacity < LayerHeaderSize)
        return -1;
    const QByteArray text = name.toLatin1();
    const qint64 size = LayerHeaderSize + 1 + qint64(text.size()) + 1;
    if (size > capacity)
        return 0;
    writeHeaders(buffer, int(size), ContentSDMX, LayerUNam);
    buffer[24] = uchar(universeIndex);
    putString(buffer + 25, text);
    return int(size);
}

int CITPPacket::buildChannelBlockPacket(unsigned char* buffer, int capacity, bool blind,
                                        int universeIndex, quint16 firstChannel,
                                        quint16 channelCount, const unsigned char* values) const
{
    if (capacity < LayerHeaderSize)
        return -1;
    // 512 channels make 30 + 512 = 542 bytes. The sum cannot overflow, as a quint16 count adds at
    // most 65535.
    const int size = ChannelBlockHeaderSize + channelCount;
    if (size > capacity)
        return 0;
    writeHeaders(buffer, size, ContentSDMX, LayerChBk);
    buffer[24] = blind ? 1 : 0;
    buffer[25] = uchar(universeIndex);
    putLe16(buffer + 26, firstChannel);
    putLe16(buffer + 28, channelCount);
    // values may be null for an empty block; memcpy must not be given a null pointer even for zero
    // bytes.
    if (channelCount > 0) {
        Q_ASSERT(values);
        std::memcpy(buffer + ChannelBlockHeaderSize, values, channelCount);
    }
    return size;
}

// After the port come type, name and state, the order in which parsePLocPacket reads them.
// MediaServer with name "A" and state "Idle" takes 24 + 2 + 12 + 2 + 5 = 45 bytes.
int CITPPacket::buildPeerLocationPacket(unsigned char* buffer, int capacity, quint16 port,
                                        CITP_PINF_Type type, const QString& name,
                                        const QString& state)
{
    // Checked like the other builders, so a long name cannot run past the buffer.
    if (capacity < LayerHeaderSize)
        return -1;
    const QByteArray typeText(pinfTypeText(type));
    const QByteArray nameText = name.toLatin1();
    const QByteArray stateText = state.toLatin1();
    const qint64 size = LayerHeaderSize + 2 + qint64(typeText.size()) + 1
        + qint64(nameText.size()) + 1 + qint64(stateText.size()) + 1;
    if (size > capacity)
        return 0;
    writeHeaders(buffer, int(size), ContentPINF, LayerPLoc);
    putLe16(buffer + 24, port);
    int offset = 26;
    offset += putString(buffer + offset, typeText);
    offset += putString(buffer + offset, nameText);
    putString(buffer + offset, stateText);
    return int(size);
}

// Version and size must be filled in separately before parseCITPHeader accepts the packet.
bool CITPPacket::buildCITPHeader(unsigned char* buffer, int capacity, unsigned int contentType) const
{
    if (capacity < HeaderSize)
        return false;
    std::memcpy(buffer, "CITP", 4);
    putBe32(buffer + 16, contentType);
    return true;
}

bool CITPPacket::buildPINFHeader(unsigned char* buffer, int capacity, unsigned int layerType) const
{
    if (capacity < LayerHeaderSize)
        return false;
    putBe32(buffer + 20, layerType);
    return true;
}

// Both layers keep their tag in bytes 20 to 23, so one writer serves the two.
bool CITPPacket::buildSDMXHeader(unsigned char* buffer, int capacity, unsigned int layerType) const
{
    return buildPINFHeader(buffer, capacity, layerType);
}

// Returns -1 so that int parsers can report and leave in one statement; the bool ones ignore it
// and return false.
int CITPPacket::fail(const QString& errorString)
{
    emit invalidPacket(errorString);
    return -1;
}

// data must hold length readable bytes. sender is merely handed on to the peer location signal.
// Success returns the layer tag as an int, which stays positive because its letters are ASCII.
int CITPPacket::parsePacket(QHostAddress& sender, const unsigned char* data, int length)
{
    quint32 contentType = 0;
    // The header check has already emitted invalidPacket, so a second report here would announce
    // the same packet twice.
    if (!parseCITPHeader(data, length, contentType))
        return -1;
    switch (contentType) {
    case ContentSDMX: return parseSDMXPacket(data, length);
    case ContentPINF: return parsePINFPacket(sender, data, length);
    default:
        return fail(tr("CITP header, unknown content-type: %1").arg(contentType));
    }
}

bool CITPPacket::parseCITPHeader(const unsigned char* data, int length, quint32& contentType)
{
    // Has to come first: the checks below read up to byte 19.
    if (length < HeaderSize) {
        fail(tr("CITP Header: Packet too small"));
        return false;
    }
    if (std::memcmp(data, "CITP", 4) != 0) {
        fail(tr("CITP Header: Invalid cookie"));
        return false;
    }
    if (data[4] != 1 || data[5] != 0) {
        fail(tr("CITP Header: Invalid version"));
        return false;
    }
    // The match must be exact, so the caller has to pass one whole packet at a time; a partial
    // packet or two joined together are refused.
    if (le32(data + 8) != quint32(length)) {
        fail(tr("CITP Header: Wrong message size"));
        return false;
    }
    contentType = be32(data + 16);
    return true;
}

int CITPPacket::parsePINFPacket(QHostAddress& sender, const unsigned char* data, int length)
{
    quint32 layerType = 0;
    if (!parsePINFHeader(data, length, layerType))
        return -1;
    switch (layerType) {
    case LayerPNam: return parsePNamPacket(data, length);
    case LayerPLoc: return parsePLocPacket(sender, data, length);
    default:
        return fail(tr("PINF header, unknown content-type: %1").arg(layerType));
    }
}

bool CITPPacket::parsePINFHeader(const unsigned char* data, int length, quint32& layerType)
{
    return parseLayerHeader(data, length, layerType, tr("PINF Header: Packet too small"));
}

// Shared by both layers, with the caller's text naming the layer in the error. A packet of 20 to
// 23 bytes passes the base header check and is stopped here.
bool CITPPacket::parseLayerHeader(const unsigned char* data, int length, quint32& layerType,
                                  const QString& tooSmall)
{
    if (length < LayerHeaderSize) {
        fail(tooSmall);
        return false;
    }
    layerType = be32(data + 20);
    return true;
}

int CITPPacket::parsePLocPacket(QHostAddress& sender, const unsigned char* data, int length)
{
    // 24 header bytes plus the two of the port; the strings are bounds-checked one by one as they
    // are read.
    if (length < 26)
        return fail(tr("PLoc Packet: Packet too small"));
    quint16 port = le16(data + 24);
    QString type, name, state;
    int offset = 26;
    // Each read moves offset to the next string. A failure in any of them leaves before the
    // signal, so receivers never get a partial location.
    for (QString* text : {&type, &name, &state}) {
        if (!readPacketString(data, length, offset, *text, QStringLiteral("PLoc")))
            return -1;
    }
    // The signal passes references to local variables, so a receiver must copy whatever it wants
    // to keep.
    emit peerLocationPacket(sender, port, type, name, state);
    return int(LayerPLoc);
}

// Turns the result of readString into an error message that names the packet. On failure offset
// and text keep their previous values.
bool CITPPacket::readPacketString(const unsigned char* data, int length, int& offset, QString& text,
                                  const QString& packetName)
{
    switch (readString(data, length, offset, text)) {
    case StringRead::Ok:
        return true;
    case StringRead::TooLong:
        fail(tr("%1 Packet: String exceeds the %2-byte limit").arg(packetName).arg(MaxFieldSize));
        return false;
    case StringRead::Unterminated:
        break;
    }
    fail(tr("%1 Packet: String not terminated within the packet").arg(packetName));
    return false;
}

// Needs no length check of its own, because readString refuses an offset at the end of the data. A
// lone zero byte at offset 24 is a valid, empty name.
int CITPPacket::parsePNamPacket(const unsigned char* data, int length)
{
    QString name;
    int offset = LayerHeaderSize;
    if (!readPacketString(data, length, offset, name, QStringLiteral("PNam")))
        return -1;
    emit peerNamePacket(name);
    return int(LayerPNam);
}

int CITPPacket::parseSDMXPacket(const unsigned char* data, int length)
{
    quint32 layerType = 0;
    if (!parseSDMXHeader(data, length, layerType))
        return -1;
    if (layerType == LayerChBk)
        return parseChBkPacket(data, length);
    return fail(tr("SDMX header, unknown content-type: %1").arg(layerType));
}

bool CITPPacket::parseSDMXHeader(const unsigned char* data, int length, quint32& layerType)
{
    return parseLayerHeader(data, length, layerType, tr("SDMX Header: Packet too small"));
}

int CITPPacket::parseChBkPacket(const unsigned char* data, int length)
{
    // Makes the fixed fields in bytes 24 to 29 readable, the count included.
    if (length < ChannelBlockHeaderSize)
        return fail(tr("ChBk Packet: Packet too small"));
    const quint16 channelCount = le16(data + 28);
    // The count comes from the network: it must describe bytes that are really there.
    if (channelCount > MaxFieldSize || ChannelBlockHeaderSize + channelCount > length)
        return fail(tr("ChBk Packet: Channel count exceeds the packet"));
    unsigned char values[MaxFieldSize];
    // The check above keeps the count within the 2048 bytes of the array. Bytes beyond
    // channelCount stay uninitialised.
    std::memcpy(values, data + ChannelBlockHeaderSize, channelCount);
    // values lives on this stack frame, so the pointer is valid only during the emit: receivers
    // must be connected directly and copy what they keep.
    emit channelBlockPacket(data[24] != 0, data[25], le16(data + 26), channelCount, values);
    return int(LayerChBk);
}

// Emits no signal and checks neither cookie nor tags, so the caller must already know that this is
// a channel block. MaxFieldSize does not apply here; a values buffer of length - 30 bytes is
// always large enough. When false is returned, the outputs are unchanged.
bool CITPPacket::getSDMXData(const unsigned char* data, int length, bool& blind,
                             unsigned char& universeIndex, quint16& firstChannel,
                             quint16& channelCount, unsigned char* values)
{
    if (length < ChannelBlockHeaderSize)
        return false;
    const quint16 count = le16(data + 28);
    if (ChannelBlockHeaderSize + count > length)
        return false;
    blind = data[24] != 0;
    universeIndex = data[25];
    firstChannel = le16(data + 26);
    channelCount = count;
    if (count > 0) {
        std::memset(values, 0, count);
        std::memcpy(values, data + ChannelBlockHeaderSize, count);
    }
    return true;
}
