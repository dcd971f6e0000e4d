/*
 * Restarts the program once so that the C library backs its heap with huge pages, and can later
 * gather partly held heap regions into such pages. The restart passes its state through the
 * environment: enable() sets the tunables and a marker and calls execv(), and the run that finds
 * the marker puts the environment back and goes on. Gathering runs from gatherHeap(), which finds
 * the heap's address ranges, to gatherRange(), which walks them in huge-page steps and lets
 * worthGathering() choose. Both depend on the kernel's setting, and where a step is refused the
 * program carries on with the heap it has.
 */
#include "hugepageheap.h"

#include <QFile>
#include <QVersionNumber>

#include <cstdlib>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif
#if defined(__linux__) && defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

#if defined(__linux__) && !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25 // Linux 6.1; older kernels refuse it, and nothing changes
#endif

const char* const HugePageHeap::kRestartMarker = "LUMAPLOT_HEAP_RESTARTED";

namespace {
const QByteArray kTunable = QByteArrayLiteral("glibc.malloc.hugetlb");
const char* const kTunablesVariable = "GLIBC_TUNABLES";
const QString kHugePages = QStringLiteral("/sys/kernel/mm/transparent_hugepage/");

// Page-map entry bits.
constexpr quint64 kPresent = quint64(1) << 63;
constexpr quint64 kSwapped = quint64(1) << 62;

// A file that cannot be opened gives empty text, which kernelOffers() takes as no and
// kernelNumber() answers with its fallback.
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
        // The '=' is part of the match, so a longer name that begins the same way does not count
        // as this tunable.
        if (item.startsWith(kTunable + '='))
            return {};
    }
    const QByteArray on = kTunable + "=1";
    // Tunables are joined by colons: "a=1" becomes "a=1:glibc.malloc.hugetlb=1".
    return current.isEmpty() ? on : current + ':' + on;
}

bool HugePageHeap::kernelOffers(const QByteArray& setting)
{
    // The kernel lists its choices and brackets the one in force, so "always madvise [never]"
    // fails here although it names the other two.
    return setting.contains("[always]") || setting.contains("[madvise]");
}

bool HugePageHeap::worthGathering(const quint64* entries, int count, int maxEmpty)
{
    int held = 0;
    for (int i = 0; i < count; ++i) {
        if (entries[i] & (kPresent | kSwapped))
            ++held;
    }
    // With 512 entries and maxEmpty 511, 1 to 511 held pages pass. With maxEmpty 100 at least 412
    // must be held. An empty or a full region fails either way.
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
    // A 2 MiB huge page over 4 KiB pages gives 512 entries a region.
    const int perRegion = int(huge / quintptr(page));
    // The kernel's default lets a region be all but one page empty.
    const int maxEmpty = int(kernelNumber(QStringLiteral("khugepaged/max_ptes_none"), perRegion - 1));
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return 0;
    std::vector<quint64> entries(size_t(perRegion), 0);
    const size_t bytes = entries.size() * sizeof(quint64);
    int gathered = 0;
    // The start is rounded up to a huge-page boundary and a region must end within the range: with
    // 2 MiB pages, a range from 0x300000 begins at 0x400000, and a shorter tail is left out.
    for (quintptr region = (start + huge - 1) / huge * huge; region + huge <= end; region += huge) {
        // The page map holds one 8-byte entry for each virtual page: address 0x400000 is page 1024
        // at 4 KiB, so its entries begin at byte 8192.
        const off_t at = off_t(region / quintptr(page) * sizeof(quint64));
        // A short read would leave old entries in the buffer, so the walk ends there and keeps the
        // count reached.
        if (pread(pagemap, entries.data(), bytes, at) != ssize_t(bytes))
            break;
        // A region the kernel refuses is not counted, and the walk goes on to the next.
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
        // value() gives empty text for a missing half, which fails to parse, so a malformed line
        // is passed over.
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

bool HugePageHeap::runsAsItself()
{
#if defined(__linux__)
    struct stat exe = {};
    const quintptr entry = quintptr(getauxval(AT_ENTRY));
    // The entry address comes from the auxiliary vector; zero means there is none to look up.
    if (entry == 0 || stat("/proc/self/exe", &exe) != 0)
        return false;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // "start-end perms offset major:minor inode path"
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Anonymous mappings have no path and so fewer than six fields; the program's file cannot
        // be among them.
        if (fields.size() < 6)
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        const QList<QByteArray> device = fields.at(3).split(':');
        if (range.size() != 2 || device.size() != 2)
            continue;
        bool ok[6] = {};
        const quintptr start = quintptr(range.at(0).toULongLong(&ok[0], 16));
        const quintptr end = quintptr(range.at(1).toULongLong(&ok[1], 16));
        // The end address is exclusive. The one mapping that holds the entry point decides the
        // answer, and the others are skipped.
        if (!ok[0] || !ok[1] || entry < start || entry >= end)
            continue;
        // In this table the device numbers are hexadecimal but the inode is decimal. Comparing
        // device and inode identifies the file itself, whatever path led to it.
        const uint devMajor = device.at(0).toUInt(&ok[2], 16);
        const uint devMinor = device.at(1).toUInt(&ok[3], 16);
        const qulonglong inode = fields.at(4).toULongLong(&ok[4]);
        return ok[2] && ok[3] && ok[4] && inode == qulonglong(exe.st_ino) && devMajor == major(exe.st_dev)
               && devMinor == minor(exe.st_dev);
    }
    return false;
#else
    return false;
#endif
}

void HugePageHeap::enable(char* argv[])
{
#if defined(__linux__) && defined(__GLIBC__)
    // The restarted program: the environment goes back to what it was.
    if (const char* marker = getenv(kRestartMarker)) {
        // Copied first, because the pointer from getenv() leads into the environment that
        // unsetenv() is about to change.
        const QByteArray before(marker);
        unsetenv(kRestartMarker);
        // "=a=1" restores "a=1", a lone "=" restores a variable that was set but empty, and "-"
        // removes it.
        if (before.startsWith('='))
            setenv(kTunablesVariable, before.constData() + 1, 1);
        else
            unsetenv(kTunablesVariable);
        return;
    }
    // The C library erases the tunables of a program it runs securely: a
    // restart would never find them set and restart again, without end.
    if (getauxval(AT_SECURE) != 0)
        return;
    // Libraries before 2.35 do not know the tunable.
    if (QVersionNumber::fromString(QLatin1String(gnu_get_libc_version())) < QVersionNumber(2, 35))
        return;
    QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!setting.open(QIODevice::ReadOnly) || !kernelOffers(setting.readAll()))
        return;
    // qgetenv() gives empty text both for an unset and for an empty variable, so the difference is
    // kept apart.
    const bool wasSet = qEnvironmentVariableIsSet(kTunablesVariable);
    const QByteArray before = qgetenv(kTunablesVariable);
    const QByteArray after = tunables(before);
    // Set by the user, either way: nothing to change.
    if (after.isEmpty() || !runsAsItself())
        return;
    // By its own path, so the process keeps the program's name (not "exe").
    const QByteArray self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    if (self.isEmpty())
        return;
    // Put back if the restart does not happen.
    auto restore = [&] {
        unsetenv(kRestartMarker);
        if (wasSet)
            setenv(kTunablesVariable, before.constData(), 1);
        else
            unsetenv(kTunablesVariable);
    };
    const QByteArray marker = wasSet ? '=' + before : QByteArray("-");
    // Both variables are needed: without the marker the new run could not tell what to put back.
    if (setenv(kTunablesVariable, after.constData(), 1) != 0 || setenv(kRestartMarker, marker.constData(), 1) != 0) {
        restore();
        return;
    }
    // On success execv() does not return, so the line after it runs on failure alone.
    execv(self.constData(), argv);
    restore();
#else
    Q_UNUSED(argv);
#endif
}
