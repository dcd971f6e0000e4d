#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#endif

namespace ZqCommonUtils {

namespace {
QString& overrideDir()
{
    static QString dir;
    return dir;
}

#if defined(__linux__)
// An address inside the main program's own code. The C library lists the
// main program first among the loaded objects, however the program was
// started.
int firstObject(dl_phdr_info* info, size_t, void* data)
{
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            *static_cast<quintptr*>(data) = quintptr(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            break;
        }
    }
    return 1;
}

// The file the main program was loaded from, as the kernel names the
// mapping at its code: the program itself also when it was started through
// the dynamic loader (as debuggers and tools do), where the process's
// executable, and so QCoreApplication's idea of it, is the loader.
QString programFile()
{
    quintptr code = 0;
    dl_iterate_phdr(firstObject, &code);
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (code == 0 || !maps.open(QIODevice::ReadOnly))
        return QString();
    // "start-end perms offset device inode path"
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash <= 0 || space <= dash)
            continue;
        bool ok[2] = {};
        const quintptr start = quintptr(line.left(dash).toULongLong(&ok[0], 16));
        const quintptr end = quintptr(line.mid(dash + 1, space - dash - 1).toULongLong(&ok[1], 16));
        if (!ok[0] || !ok[1] || code < start || code >= end)
            continue;
        const int path = line.indexOf('/');
        if (path < 0)
            return QString();
        QString file = QFile::decodeName(line.mid(path));
        // A program replaced on disk while it runs is still where it was.
        const QString deleted = QStringLiteral(" (deleted)");
        if (file.endsWith(deleted) && !QFileInfo::exists(file))
            file.chop(deleted.size());
        return file;
    }
    return QString();
}
#endif
} // namespace

QString AppPaths::applicationDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
#if defined(__linux__)
    static const QString own = [] {
        const QString file = programFile();
        return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
    }();
    if (!own.isEmpty())
        return own;
#endif
    return QCoreApplication::applicationDirPath();
}

QString AppPaths::resourcesDir()
{
    const QString installed = QDir::cleanPath(applicationDir() + QStringLiteral("/../share/lumaplot3"));
    if (QFileInfo(installed).isDir())
        return installed;
    return QDir::cleanPath(applicationDir() + QStringLiteral("/.."));
}

QString AppPaths::resourceFile(const QString& relativeName)
{
    return QDir(resourcesDir()).filePath(relativeName);
}

QString AppPaths::appDataDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return dir;
}

void AppPaths::setApplicationDir(const QString& dir)
{
    overrideDir() = dir;
}

} // namespace ZqCommonUtils
