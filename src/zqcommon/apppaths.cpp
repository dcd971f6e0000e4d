#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ZqCommonUtils {

namespace {
QString& overrideDir()
{
    static QString dir;
    return dir;
}
}

QString AppPaths::applicationDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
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
