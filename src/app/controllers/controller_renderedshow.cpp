// The parts of the rendered show file that the controllers share.
#include "controller.h"

#include <QIODevice>
#include <QtEndian>

namespace {
constexpr int HeaderSize = 60;
constexpr int FrameCountOffset = 4;
constexpr int Output1BytesOffset = 8;
constexpr int Output2BytesOffset = 12;
// qCompress puts the inflated size in front, big-endian.
constexpr int CompressedSizeBytes = 4;
// No project comes near this; a larger stated size is a damaged or foreign file.
constexpr quint32 MaxProjectSize = 256u * 1024u * 1024u;

quint32 headerField(const char* header, int offset)
{
    return qFromLittleEndian<quint32>(header + offset);
}

// Bytes taken by the frames, from the header; 64-bit, so no count or size a
// file states can wrap it.
quint64 frameBytes(const char* header, quint64 extraFrames)
{
    const quint64 perFrame = quint64(headerField(header, Output1BytesOffset))
                             + quint64(headerField(header, Output2BytesOffset));
    return (quint64(headerField(header, FrameCountOffset)) + extraFrames) * perFrame;
}
} // namespace

bool Controller::renderedFileHasProjectData(QIODevice& device, const QString&)
{
    const bool openedHere = !device.isOpen();
    if (openedHere && !device.open(QIODevice::ReadWrite))
        return false;
    QByteArray header;
    if (device.reset())
        header = device.read(HeaderSize);
    const qint64 size = device.size();
    if (openedHere)
        device.close();
    if (header.size() < HeaderSize)
        return false;
    // One frame more than the header states must fit before anything counts
    // as project data: a file that ends inside that frame holds none.
    return quint64(size) > quint64(HeaderSize) + frameBytes(header.constData(), 1);
}

bool Controller::projectFromRenderedShow(const QByteArray& file, QByteArray& project, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    project.clear();
    if (file.size() < HeaderSize)
        return fail(QStringLiteral("The show file is shorter than its header."));
    const quint64 start = quint64(HeaderSize) + frameBytes(file.constData(), 0);
    if (start + CompressedSizeBytes > quint64(file.size()))
        return fail(QStringLiteral("The show file holds no project."));
    const QByteArray compressed = file.mid(qsizetype(start));
    if (qFromBigEndian<quint32>(compressed.constData()) > MaxProjectSize)
        return fail(QStringLiteral("The project stored in the show file is too large."));
    project = qUncompress(compressed);
    if (project.isEmpty())
        return fail(QStringLiteral("The project stored in the show file cannot be read."));
    return true;
}
