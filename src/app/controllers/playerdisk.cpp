/*
 * Brings rendered shows into one folder, asking the user before anything is replaced or created.
 * chooseImageFolder settles the folder, and its empty answer means there is none to write to.
 * writeShows needs a folder that already exists, since neither it nor copyWhole makes one; it
 * takes the shows in turn and leaves the writing of each file to copyWhole.
 */
#include "playerdisk.h"

#include "controller.h"
#include "shell/widgetutils.h"
#include "shows/show.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace PlayerDisk {

// Inside the namespace, so that it hides (rather than clashes with) another
// file's helper of the same name when the files are compiled together.
namespace {
constexpr qint64 CopyChunk = 1 << 20;

// The lookup context must stay "Controller": translations filed there would not be found under
// another, and the source text would show.
QString tr(const char* text)
{
    return QCoreApplication::translate("Controller", text);
}
} // namespace

bool copyWhole(const QString& source, const QString& destination)
{
    QFile in(source);
    QSaveFile out(destination);
    // Unbuffered: a buffered save file can take a write the disk refused in
    // part as whole, and then commit a cut file.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // An empty source skips the loop and commits an empty file. A return before the commit lets
    // QSaveFile's destructor discard what was written.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(CopyChunk);
        // An empty read before the end means the read failed; let through, it would write nothing
        // and the loop could spin for good.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    return out.commit();
}

QString chooseImageFolder(const QString& imageFolder)
{
    QString path = WidgetUtils::browseForDirectory(tr("Please choose a destination directory"));
    if (path.isEmpty())
        return QString();
    // Without this, "/card/Images/" would have an empty fileName() and gain a second "Images".
    path = QDir::cleanPath(path);
    if (QFileInfo(path).fileName().compare(imageFolder, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('/') + imageFolder;
    if (QFileInfo(path).isDir())
        return WidgetUtils::yesNoQuestion(tr("Overwrite existing files?")) ? path : QString();
    if (!WidgetUtils::yesNoQuestion(tr("Output directory \"%1\" doesn't exist. Create it?").arg(path))) {
        WidgetUtils::msg(tr("Operation canceled by user."));
        return QString();
    }
    if (!QDir().mkpath(path)) {
        WidgetUtils::errorMsg(tr("Can't create output directory \"%1\"").arg(path));
        return QString();
    }
    return path;
}

QStringList writeShows(Controller& controller, const QList<Show*>& shows, const QString& folder, bool& error)
{
    error = false;
    QStringList written;
    for (Show* show : shows) {
        if (!show)
            continue;
        const QString destination = QStringLiteral("%1/%2").arg(folder, controller.showName2FileName(show->showName()));
        QFileInfo existing(destination);
        if (existing.exists() && !WidgetUtils::replaceFileQuestion(nullptr, existing))
            continue;
        if (!copyWhole(controller.getRenderFilePath(*show), destination)) {
            WidgetUtils::errorMsg(tr("Error encountered copying \"%1\".").arg(destination));
            error = true;
            // Shows copied before the failure stay in the folder and in the list.
            return written;
        }
        written << destination;
    }
    return written;
}

} // namespace PlayerDisk
