#pragma once

#include <QByteArray>
#include <QtGlobal>

// The 60-byte header at the start of a rendered show file. Every integer is
// little-endian on disk; fromBytes and toBytes do the conversion, so the
// struct itself never stands for the stored bytes.
struct show_hdr
{
    static constexpr int Size = 60;
    static constexpr quint32 Magic = 0xBEEFCA4E;
    static constexpr quint8 Version = 2;
    static constexpr int NameSize = 32;

    quint32 magic = 0;
    quint32 frameCount = 0;
    quint32 output1Bytes = 0;
    quint32 output2Bytes = 0;
    // The 16-bit frame checksum sits in the low half; the high half is zero.
    quint32 checksum = 0;
    quint32 modificationTime = 0;
    quint8 version = 0;
    quint8 marker[3] = {0, 0, 0};
    // Not terminated when the name fills all 32 bytes.
    char showName[NameSize] = {};

    // Reads Size bytes.
    static show_hdr fromBytes(const char* bytes);
    QByteArray toBytes() const;

    // A header as the renderers write it: magic, version and marker set, the
    // name's 8-bit form cut to the field.
    static show_hdr make(quint32 frameCount, quint32 output1Bytes, quint32 output2Bytes, quint16 checksum,
                         quint32 modificationTime, const QString& name);
    // The stored name up to its first zero, at most 31 characters: byte 59
    // never counts, so a name filling the field never matches a show's name.
    QByteArray storedName() const;
    // Bytes taken by the frames the header states, in 64-bit so no count or
    // size a file states can wrap it.
    quint64 frameBytes() const { return quint64(frameCount) * (quint64(output1Bytes) + quint64(output2Bytes)); }
    // Whether a file of fileSize bytes with this header carries the project:
    // one frame more than stated must fit before anything counts, so a file
    // that ends inside that frame holds none.
    bool carriesProjectData(quint64 fileSize) const
    {
        return fileSize > quint64(Size) + frameBytes() + quint64(output1Bytes) + quint64(output2Bytes);
    }
};
