#include "hugepageheap.h"

#include <QFile>
#include <QVersionNumber>

#include <cstdlib>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__linux__) && defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

#if defined(__linux__) && !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25 // Linux 6.1; older kernels refuse it, and nothing changes
#endif

namespace {
const QByteArray kTunable = QByteArrayLiteral("glibc.malloc.hugetlb");
const QString kHugePages = QStringLiteral("/sys/kernel/mm/transparent_hugepage/");

// Page-map entry bits.
constexpr quint64 kPresent = quint64(1) << 63;
constexpr quint64 kSwapped = quint64(1) << 62;

QByteArray readSetting(const QString& name)
{
    QFile file(kHugePages + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// A number the kernel publishes, or the fallback where it does not.
long kernelNumber(const QString& name, long fallback)
{
    bool ok = false;
    const long value = readSetting(name).toLong(&ok);
    return ok && value > 0 ? value : fallback;
}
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

bool HugePageHeap::worthGathering(const quint64* entries, int count, int maxEmpty)
{
    int held = 0;
    for (int i = 0; i < count; ++i) {
        if (entries[i] & (kPresent | kSwapped))
            ++held;
    }
    return held > 0 && held < count && count - held <= maxEmpty;
}

int HugePageHeap::gatherRange(quintptr start, quintptr end)
{
#if defined(__linux__)
    if (!kernelOffers(readSetting(QStringLiteral("enabled"))))
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    const quintptr huge = quintptr(kernelNumber(QStringLiteral("hpage_pmd_size"), 2L << 20));
    if (page <= 0 || huge % quintptr(page) != 0)
        return 0;
    const int perRegion = int(huge / quintptr(page));
    // The kernel's default lets a region be all but one page empty.
    const int maxEmpty = int(kernelNumber(QStringLiteral("khugepaged/max_ptes_none"), perRegion - 1));
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return 0;
    std::vector<quint64> entries(size_t(perRegion), 0);
    const size_t bytes = entries.size() * sizeof(quint64);
    int gathered = 0;
    for (quintptr region = (start + huge - 1) / huge * huge; region + huge <= end; region += huge) {
        const off_t at = off_t(region / quintptr(page) * sizeof(quint64));
        if (pread(pagemap, entries.data(), bytes, at) != ssize_t(bytes))
            break;
        if (worthGathering(entries.data(), perRegion, maxEmpty)
            && madvise(reinterpret_cast<void*>(region), huge, MADV_COLLAPSE) == 0)
            ++gathered;
    }
    close(pagemap);
    return gathered;
#else
    Q_UNUSED(start);
    Q_UNUSED(end);
    return 0;
#endif
}

int HugePageHeap::gatherHeap()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    int gathered = 0;
    // "start-end perms offset device inode [heap]": the heap may show as more
    // than one mapping where parts of it took other advice.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (!line.endsWith("[heap]"))
            continue;
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        bool startOk = false;
        bool endOk = false;
        const quintptr start = quintptr(range.value(0).toULongLong(&startOk, 16));
        const quintptr end = quintptr(range.value(1).toULongLong(&endOk, 16));
        if (startOk && endOk && start < end)
            gathered += gatherRange(start, end);
    }
    return gathered;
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
