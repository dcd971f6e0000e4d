/*
 * Looks for the decoder library in a list of folders, loads it and makes decoders through the
 * function it exports. That function is kept in a static for the whole process, so later calls
 * skip the search. A failed attempt leaves the static null, and the next call searches again;
 * setSearchFolders clears it for the same effect.
 */
#include "video/videodecoderlibrary.h"

#include "video/videodecoderbase.h"
#include "zqcommon/apppaths.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace {

using MakeDecoder = VideoDecoderBase* (*)(QObject*);

QStringList& folderOverride()
{
    static QStringList folders;
    return folders;
}

// The folder of the library this code is in.
QString ownFolder()
{
    Dl_info info{};
    // Only the address matters: dladdr reports which loaded file contains it.
    static const int anchor = 0;
    if (!dladdr(&anchor, &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// The loaded library's maker; null until a load succeeds. Kept for the process.
MakeDecoder& loadedMaker()
{
    static MakeDecoder maker = nullptr;
    return maker;
}

} // namespace

QString VideoDecoderLibrary::fileName()
{
    return QStringLiteral("liblp_ffmpegdecoder.so");
}

QStringList VideoDecoderLibrary::searchFolders()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    QStringList folders{ZqCommonUtils::AppPaths::applicationDir()};
    const QString own = ownFolder();
    // When the program and this library share a folder, it is searched and reported only once.
    if (!own.isEmpty() && !folders.contains(own))
        folders.append(own);
    return folders;
}

void VideoDecoderLibrary::setSearchFolders(const QStringList& folders)
{
    folderOverride() = folders;
    loadedMaker() = nullptr;
}

VideoDecoderBase* VideoDecoderLibrary::makeDecoder(QObject* parent, QString& error)
{
    MakeDecoder& maker = loadedMaker();
    if (!maker) {
        QString path;
        const QStringList folders = searchFolders();
        for (const QString& folder : folders) {
            const QString candidate = QDir(folder).filePath(fileName());
            // The first folder that has the file wins; if that file then fails to load, later
            // folders are not tried.
            if (QFileInfo(candidate).isFile()) {
                path = candidate;
                break;
            }
        }
        if (path.isEmpty()) {
            error = tr("The video decoder library %1 is missing (looked in %2).")
                        .arg(fileName(), folders.join(QStringLiteral(", ")));
            return nullptr;
        }
        // Destroying a QLibrary does not unload the library, so the resolved function stays usable
        // after this local object is gone.
        QLibrary library(path);
        if (!library.load()) {
            error = tr("The video decoder library %1 could not be loaded: %2").arg(path, library.errorString());
            return nullptr;
        }
        // The lookup works by plain name because the function is declared extern "C". The cast is
        // unchecked, so MakeDecoder has to match that declaration.
        maker = reinterpret_cast<MakeDecoder>(library.resolve("lumaplotMakeVideoDecoder"));
        if (!maker) {
            error = tr("The video decoder library %1 has no decoder in it.").arg(path);
            library.unload();
            return nullptr;
        }
    }
    return maker(parent);
}
