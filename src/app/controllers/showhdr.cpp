/*
 * Converts the show file header between its fields and its 60 stored bytes. Both directions use
 * the offsets below, so a change of layout is made there once. make fills a header for writing,
 * while fromBytes takes whatever it finds, leaving the checks on magic and version to its caller.
 */
#include "showhdr.h"

#include <QString>
#include <QtEndian>

#include <cstring>

namespace {
// The magic sits at 0. One version byte at 24 and three marker bytes at 25 to 27 lead up to the
// name at 28, whose 32 bytes end exactly at 60.
constexpr int FrameCountOffset = 4;
constexpr int Output1BytesOffset = 8;
constexpr int Output2BytesOffset = 12;
constexpr int ChecksumOffset = 16;
constexpr int ModificationTimeOffset = 20;
constexpr int VersionOffset = 24;
constexpr int MarkerOffset = 25;
constexpr int NameOffset = 28;
} // namespace

show_hdr show_hdr::fromBytes(const char* bytes)
{
    // The caller must supply at least 60 bytes, as no length is passed or checked.
    show_hdr h;
    h.magic = qFromLittleEndian<quint32>(bytes);
    h.frameCount = qFromLittleEndian<quint32>(bytes + FrameCountOffset);
    h.output1Bytes = qFromLittleEndian<quint32>(bytes + Output1BytesOffset);
    h.output2Bytes = qFromLittleEndian<quint32>(bytes + Output2BytesOffset);
    h.checksum = qFromLittleEndian<quint32>(bytes + ChecksumOffset);
    h.modificationTime = qFromLittleEndian<quint32>(bytes + ModificationTimeOffset);
    h.version = quint8(bytes[VersionOffset]);
    std::memcpy(h.marker, bytes + MarkerOffset, sizeof(h.marker));
    std::memcpy(h.showName, bytes + NameOffset, sizeof(h.showName));
    return h;
}

QByteArray show_hdr::toBytes() const
{
    QByteArray bytes(Size, '\0');
    char* out = bytes.data();
    // Lowest byte first on any machine: the magic is stored as 4E CA EF BE.
    qToLittleEndian(magic, out);
    qToLittleEndian(frameCount, out + FrameCountOffset);
    qToLittleEndian(output1Bytes, out + Output1BytesOffset);
    qToLittleEndian(output2Bytes, out + Output2BytesOffset);
    qToLittleEndian(checksum, out + ChecksumOffset);
    qToLittleEndian(modificationTime, out + ModificationTimeOffset);
    out[VersionOffset] = char(version);
    std::memcpy(out + MarkerOffset, marker, sizeof(marker));
    std::memcpy(out + NameOffset, showName, sizeof(showName));
    return bytes;
}

show_hdr show_hdr::make(quint32 frameCount, quint32 output1Bytes, quint32 output2Bytes, quint16 checksum,
                        quint32 modificationTime, const QString& name)
{
    show_hdr h;
    h.magic = Magic;
    h.frameCount = frameCount;
    h.output1Bytes = output1Bytes;
    h.output2Bytes = output2Bytes;
    h.checksum = checksum;
    h.modificationTime = modificationTime;
    h.version = Version;
    h.marker[0] = 0xED;
    h.marker[1] = 0xEE;
    h.marker[2] = 0xEF;
    // The up-to-date test compares with the same 8-bit form.
    const QByteArray latin = name.toLatin1();
    // A longer name is cut at 32 bytes; after a shorter one the rest of the field keeps its
    // initial zeros, which is where storedName stops.
    std::memcpy(h.showName, latin.constData(), size_t(qMin<qsizetype>(latin.size(), NameSize)));
    return h;
}

QByteArray show_hdr::storedName() const
{
    return QByteArray(showName, int(qstrnlen(showName, NameSize - 1)));
}
