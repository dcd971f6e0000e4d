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

// A resource built into the program (":/..."), which holds nothing to wait for.
QByteArray readProgramResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(kMostFileBytes + 1);
    return bytes.size() > kMostFileBytes ? QByteArray() : bytes;
}

// What a data: URL holds: what follows its first comma, base64 where what
// comes before the comma ends in ";base64".
QByteArray dataUrlBytes(const QUrl& name)
{
    const QByteArray text = QByteArray::fromPercentEncoding(name.toEncoded(QUrl::RemoveScheme));
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return {};
    const QByteArray payload = text.mid(comma + 1);
    return text.left(comma).trimmed().toLower().endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

// The bytes markup gets for a name: a resource of the program, the
// contents of a data: URL, or a small regular file named by a file: URL or
// a path (a relative one from the working folder); none for anything else.
QByteArray resourceBytes(const QUrl& name)
{
    const QString scheme = name.scheme();
    if (scheme.compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return dataUrlBytes(name);
    if (scheme == QLatin1String("qrc"))
        return readProgramResource(QLatin1Char(':') + name.path());
    if (scheme.isEmpty() && name.path().startsWith(QLatin1Char(':')))
        return readProgramResource(name.path());
    if (name.isLocalFile())
        return readRegularFile(name.toLocalFile());
    return scheme.isEmpty() ? readRegularFile(name.path()) : QByteArray();
}

// What Qt shows for an image it cannot load.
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

// The pane's document. Qt keeps what it loaded for a name and answers every
// later request for that name with it, whatever that asks for: a style
// sheet kept so answers an image of the same name with bytes that are no
// picture, and Qt then reads the image from the file by its name itself,
// past the pane. Only images are kept: one kept answers a style sheet of its
// name with an empty one, and it is never null, so Qt never reads an image
// itself.
class PaneDocument : public QTextDocument
{
public:
    explicit PaneDocument(ScriptOutputPane* pane) : QTextDocument(pane), m_pane(pane) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        // Qt asks the pane, its parent, and keeps the answer.
        if (type == ImageResource)
            return QTextDocument::loadResource(type, name);
        return m_pane->loadResource(type, name);
    }

private:
    ScriptOutputPane* m_pane;
};

} // namespace

ScriptOutputPane::ScriptOutputPane(QWidget* parent) : QTextEdit(parent)
{
    setDocument(new PaneDocument(this));
}

QVariant ScriptOutputPane::loadResource(int type, const QUrl& name)
{
    // A value that is not null, even empty, keeps a document from reading
    // the file itself.
    const QByteArray bytes = resourceBytes(name);
    if (type != QTextDocument::ImageResource)
        return bytes;
    const QImage image = QImage::fromData(bytes);
    return image.isNull() ? missingImage() : image;
}
