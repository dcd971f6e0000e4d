#pragma once

#include <QString>

namespace ZqCommonUtils {

// Places that lie beside the program (help, presets, scripts, FixtureProfiles.xml,
// the updater) and the user's own data folder. Everything that looks for a file
// relative to the executable asks here, so tests can point it at a temporary folder.
class AppPaths
{
public:
    // The folder that holds the executable, or the one set by setApplicationDir().
    static QString applicationDir();
    // Where the program's data lie: "share/lumaplot3" beside the program's
    // folder where it is installed (bin/ and share/ under one prefix), else
    // the folder above applicationDir(), where a build places them.
    static QString resourcesDir();
    // resourcesDir() joined with a relative name.
    static QString resourceFile(const QString& relativeName);
    // QStandardPaths::AppDataLocation, created on demand.
    static QString appDataDir();

    // Tests: use dir in place of the executable's folder (empty restores the default).
    static void setApplicationDir(const QString& dir);
};

} // namespace ZqCommonUtils
