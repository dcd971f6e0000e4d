#include "scriptoutputpane.h"

#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTextDocument>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A picture or style sheet shown in the pane is a small file: 16 MiB holds
// a photograph at a camera's full size (decoded, Qt's own bound on an
// image's memory still applies) and reads from a local disk in a few tens
// of milliseconds, while the window waits for it.
constexpr qint64 kMostFileBytes = qint64(16) << 20;

bool readable(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_size <= kMostFileBytes;
}

// The bytes of a regular file of at most kMostFileBytes; none for anything else.
QByteArray readRegularFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QByteArray native = QFile::encodeName(path);
    struct stat info = {};
    // Looked at before it is opened: opening a FIFO waits for a writer, and
    // opening a device can act on it.
    if (::stat(native.constData(), &info) != 0 || !readable(info))
        return {};
    // Opened without waiting, and looked at again: another file may have
    // taken its name meanwhile.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    QFile file;
    if (::fstat(fd, &info) != 0 || !readable(info) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    QByteArray bytes = file.read(kMostFileBytes + 1);
    // It grew as it was read.
    if (bytes.size() > kMostFileBytes)
        return {};
    return bytes;
}

// The file Qt reads for a name: a file: URL, or a path, a relative one
// from the working folder.
QString localPath(const QUrl& name)
{
    if (name.isLocalFile())
        return name.toLocalFile();
    return name.scheme().isEmpty() ? name.path() : QString();
}

// What Qt shows for an image it cannot load. Never null: Qt reads the file
// by its name itself when the image it was given is null.
QImage missingImage()
{
    static const QImage image = [] {
        QImage missing(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        if (missing.isNull()) {
            missing = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
            missing.fill(Qt::transparent);
        }
        return missing;
    }();
    return image;
}

} // namespace

ScriptOutputPane::ScriptOutputPane(QWidget* parent) : QTextEdit(parent) {}

QVariant ScriptOutputPane::loadResource(int type, const QUrl& name)
{
    // The program's own resources and data: URLs hold nothing to wait for.
    const QString scheme = name.scheme();
    if (scheme == QLatin1String("qrc") || scheme == QLatin1String("data")
        || (scheme.isEmpty() && name.path().startsWith(QLatin1Char(':'))))
        return QTextEdit::loadResource(type, name);
    // A value that is not null, even empty, keeps the document from reading
    // the file itself.
    const QByteArray bytes = readRegularFile(localPath(name));
    if (type != QTextDocument::ImageResource)
        return bytes;
    const QImage image = QImage::fromData(bytes);
    return image.isNull() ? missingImage() : image;
}
