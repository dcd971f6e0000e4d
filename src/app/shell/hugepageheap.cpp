#include "hugepageheap.h"

#include <QFile>
#include <QVersionNumber>

#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <gnu/libc-version.h>
#include <unistd.h>
#endif

namespace {
const QByteArray kTunable = QByteArrayLiteral("glibc.malloc.hugetlb");
} // namespace

QByteArray HugePageHeap::tunables(const QByteArray& current)
{
    const QList<QByteArray> items = current.split(':');
    for (const QByteArray& item : items) {
        if (item.startsWith(kTunable + '='))
            return {};
    }
    const QByteArray on = kTunable + "=1";
    return current.isEmpty() ? on : current + ':' + on;
}

bool HugePageHeap::kernelOffers(const QByteArray& setting)
{
    return setting.contains("[always]") || setting.contains("[madvise]");
}

void HugePageHeap::enable(char* argv[])
{
#if defined(__linux__) && defined(__GLIBC__)
    // Libraries before 2.35 do not know the tunable.
    if (QVersionNumber::fromString(QLatin1String(gnu_get_libc_version())) < QVersionNumber(2, 35))
        return;
    QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!setting.open(QIODevice::ReadOnly) || !kernelOffers(setting.readAll()))
        return;
    const QByteArray before = qgetenv("GLIBC_TUNABLES");
    const QByteArray after = tunables(before);
    // Once restarted, the tunable is there and nothing changes: one restart only.
    if (after.isEmpty() || setenv("GLIBC_TUNABLES", after.constData(), 1) != 0)
        return;
    // By its own path, so the process keeps the program's name (not "exe").
    const QByteArray self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    execv(self.isEmpty() ? "/proc/self/exe" : self.constData(), argv);
    // Still here: the restart failed, and the environment says what it was.
    if (before.isEmpty())
        unsetenv("GLIBC_TUNABLES");
    else
        setenv("GLIBC_TUNABLES", before.constData(), 1);
#else
    Q_UNUSED(argv);
#endif
}
