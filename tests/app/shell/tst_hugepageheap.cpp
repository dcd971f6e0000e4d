/*
 * Checks HugePageHeap from two sides. Table-driven tests call its decision functions with made-up
 * settings and page entries, and one test gathers real mapped memory and reads back what the
 * kernel holds. The other tests start a separate probe program, because a restart replaces the
 * whole process: runProbe() runs it in an environment built from cleanEnvironment() and turns its
 * printed lines into a ProbeRun. restartsHere() tells those tests whether this machine can show a
 * restart, so that they expect a single run, or skip, where it cannot.
 */
#include "support/testmain.h"

#include "shell/hugepageheap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <algorithm>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

namespace {

// How the probe (a program that starts as the application does) ran.
struct ProbeRun
{
    int exitCode = -1;
    // Keyed by the first word of each printed line. A word the probe never printed reads back as
    // an empty value, which matches none of the values the tests expect.
    QMap<QByteArray, QByteArray> told; // "runs", "tunables", "marker", "heap"
    QByteArray errors;
};

// Runs the program to its end in exactly the given environment, then splits its standard output
// into words and values. Standard error is kept apart, to be shown when the exit code is not 0.
ProbeRun runProbe(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // No time limit: the probe stops by itself, a restart without end included.
    process.waitForFinished(-1);
    ProbeRun run;
    // A crash is turned into -1, so that checking for exit code 0 catches it too.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = process.readAllStandardError();
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        // Only the first space divides: "runs 2" becomes "runs" with value "2", and later spaces
        // stay in the value. The empty piece after the last newline is dropped, and a repeated
        // word keeps its last value.
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            run.told.insert(line.left(space), line.mid(space + 1));
        else if (!line.isEmpty())
            run.told.insert(line, QByteArray());
    }
    return run;
}

// Whether the program restarts here at all: a C library that knows the
// tunable, and a kernel that hands out huge pages.
bool restartsHere()
{
#if defined(__GLIBC__)
    QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    // The version is that of the C library loaded at run time, not the one compiled against. It is
    // compared number by number, so 2.4 counts as older than 2.35. A setting file that cannot be
    // opened means no restart.
    return QVersionNumber::fromString(QLatin1String(gnu_get_libc_version())) >= QVersionNumber(2, 35)
           && enabled.open(QIODevice::ReadOnly) && HugePageHeap::kernelOffers(enabled.readAll());
#else
    return false;
#endif
}

// Copies the test run's own environment without the variables that would sway the probe. The tests
// that expect "unset" or a certain number of runs rely on nothing being inherited here.
QProcessEnvironment cleanEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    environment.remove(QString::fromLatin1(HugePageHeap::kRestartMarker));
    environment.remove(QStringLiteral("PROBE_RUNS"));
    return environment;
}

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name ending in _data sets
// up.
class TestHugePageHeap : public QObject
{
    Q_OBJECT
private slots:
    void tunablesKeepTheUsersSetting_data();
    void tunablesKeepTheUsersSetting();
    void kernelSetting_data();
    void kernelSetting();
    void regionsWorthGathering_data();
    void regionsWorthGathering();
    void gatheringKeepsWhatARegionHolds();
    void restartsOnceAndPutsTheEnvironmentBack_data();
    void restartsOnceAndPutsTheEnvironmentBack();
    void noRestartWhereItCannotTake_data();
    void noRestartWhereItCannotTake();
};

void TestHugePageHeap::tunablesKeepTheUsersSetting_data()
{
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("none") << QByteArray() << QByteArray("glibc.malloc.hugetlb=1");
    QTest::newRow("others kept") << QByteArray("glibc.malloc.tcache_count=0:glibc.malloc.arena_max=2")
                                 << QByteArray("glibc.malloc.tcache_count=0:glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1");
    // A plain search for the tunable's name would find it inside this longer one and wrongly leave
    // the setting alone.
    QTest::newRow("a longer name is another tunable") << QByteArray("glibc.malloc.hugetlbx=0")
                                                      << QByteArray("glibc.malloc.hugetlbx=0:glibc.malloc.hugetlb=1");
    // Set by the user, either way: no change, so no restart.
    QTest::newRow("turned off") << QByteArray("glibc.malloc.hugetlb=0") << QByteArray();
    QTest::newRow("already on, among others") << QByteArray("glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1")
                                              << QByteArray();
}

void TestHugePageHeap::tunablesKeepTheUsersSetting()
{
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, expected);
    QCOMPARE(HugePageHeap::tunables(current), expected);
}

void TestHugePageHeap::kernelSetting_data()
{
    // The kernel lists all three words in every setting and brackets the one in force, so looking
    // for a word without its brackets would get the "never" row wrong.
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<bool>("offers");
    QTest::newRow("madvise") << QByteArray("always [madvise] never\n") << true;
    QTest::newRow("always") << QByteArray("[always] madvise never\n") << true;
    QTest::newRow("never") << QByteArray("always madvise [never]\n") << false;
    QTest::newRow("unreadable") << QByteArray() << false;
}

void TestHugePageHeap::kernelSetting()
{
    QFETCH(QByteArray, setting);
    QFETCH(bool, offers);
    QCOMPARE(HugePageHeap::kernelOffers(setting), offers);
}

void TestHugePageHeap::regionsWorthGathering_data()
{
    // The rows follow one rule: held and swapped pages together must be more than 0 and fewer than
    // 512, and the rest must not exceed maxEmpty. With 448 present, 64 are empty, which a limit of
    // 64 still allows; with 100 present, 412 are empty, which is too many.
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("swapped");
    QTest::addColumn<int>("maxEmpty");
    QTest::addColumn<bool>("worth");
    // A region of 512 pages.
    QTest::newRow("empty: a huge page on first touch anyway") << 0 << 0 << 511 << false;
    QTest::newRow("whole") << 512 << 0 << 511 << false;
    QTest::newRow("one page held") << 1 << 0 << 511 << true;
    QTest::newRow("one page swapped out") << 0 << 1 << 511 << true;
    QTest::newRow("all but one") << 511 << 0 << 511 << true;
    QTest::newRow("held and swapped make it whole") << 500 << 12 << 511 << false;
    QTest::newRow("more empty than the kernel allows") << 100 << 0 << 64 << false;
    QTest::newRow("as many empty as it allows") << 448 << 0 << 64 << true;
    QTest::newRow("the kernel gathers no empty page") << 511 << 0 << 0 << false;
}

void TestHugePageHeap::regionsWorthGathering()
{
    QFETCH(int, present);
    QFETCH(int, swapped);
    QFETCH(int, maxEmpty);
    QFETCH(bool, worth);
    // Held pages spread through the region, with a frame number in the low bits.
    std::vector<quint64> entries(512, 0);
    // With at most 512 present pages the step is at least one entry, so no two share a slot: 100
    // pages land at 0, 5, 10 and so on up to 506. Bit 63 marks a page as present.
    for (int i = 0; i < present; ++i)
        entries[size_t(i * 512 / std::max(present, 1))] = (quint64(1) << 63) | quint64(0x1234 + i);
    // Swapped pages, marked by bit 62, go only into entries still zero, so the present count stays
    // as the row gives it. 500 present and 12 swapped fill all 512.
    int placed = 0;
    for (size_t i = 0; i < entries.size() && placed < swapped; ++i) {
        if (!entries[i]) {
            entries[i] = quint64(1) << 62;
            ++placed;
        }
    }
    QCOMPARE(HugePageHeap::worthGathering(entries.data(), int(entries.size()), maxEmpty), worth);
}

// A partly held region of real memory becomes one huge page with its bytes
// as they were; an empty one stays empty.
void TestHugePageHeap::gatheringKeepsWhatARegionHolds()
{
#if defined(__linux__)
    // Only the kernel matters for gathering, so the C library version is not asked for as in
    // restartsHere().
    QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!enabled.open(QIODevice::ReadOnly) || !HugePageHeap::kernelOffers(enabled.readAll()))
        QSKIP("the kernel offers no huge pages");
    const size_t huge = 2u << 20;
    // Three regions' worth, so that two whole ones lie within, aligned.
    char* mapped = static_cast<char*>(mmap(nullptr, 3 * huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    QVERIFY(mapped != MAP_FAILED);
    // Rounds up to the next 2 MiB boundary: 0x201000 becomes 0x400000. This skips less than one
    // region, so two whole ones still fit in the three mapped.
    char* first = reinterpret_cast<char*>((reinterpret_cast<quintptr>(mapped) + huge - 1) / huge * huge);
    // Kept in 4 KiB pages while it is written, as the heap's regions are.
    QCOMPARE(madvise(first, 2 * huge, MADV_NOHUGEPAGE), 0);
    // Touches one byte in every 64 KiB of the first region, 32 in all, with the values 1 to 32.
    // None is zero, so a lost page cannot pass for a kept one. The second region is never touched.
    for (size_t at = 0; at < huge; at += 64 * 1024)
        first[at] = char(at / (64 * 1024) + 1);
    // Lifts the ban set above before gathering. The advice itself moves nothing: pages already
    // held stay where they are, and the second region stays empty.
    QCOMPARE(madvise(first, 2 * huge, MADV_HUGEPAGE), 0);

    const int gathered = HugePageHeap::gatherRange(reinterpret_cast<quintptr>(first),
                                                   reinterpret_cast<quintptr>(first + 2 * huge));
    // QSKIP leaves the function at once, so the memory is unmapped first.
    if (gathered == 0) {
        munmap(mapped, 3 * huge);
        QSKIP("the kernel does not gather regions on request (before Linux 6.1)");
    }
    QCOMPARE(gathered, 1);
    // Counts the pages of a region that are in memory, without touching the region, which could
    // itself bring pages in. The pagemap file has one 8-byte entry per virtual page, so with 4 KiB
    // pages address 0x400000 is page 1024, at offset 8192. A failed read counts as 0.
    auto held = [](const char* region, size_t bytes) {
        const int pagemap = open("/proc/self/pagemap", O_RDONLY);
        const long page = sysconf(_SC_PAGESIZE);
        std::vector<quint64> entries(bytes / size_t(page));
        const ssize_t read = pread(pagemap, entries.data(), entries.size() * sizeof(quint64),
                                   off_t(reinterpret_cast<quintptr>(region) / quintptr(page) * sizeof(quint64)));
        close(pagemap);
        int count = 0;
        for (size_t i = 0; read > 0 && i < size_t(read) / sizeof(quint64); ++i)
            count += (entries[i] >> 63) & 1;
        return count;
    };
    // With 4 KiB pages this is 512, where the writes above needed only 32.
    QCOMPARE(held(first, huge), int(huge / size_t(sysconf(_SC_PAGESIZE))));
    QCOMPARE(held(first + huge, huge), 0);
    for (size_t at = 0; at < huge; at += 64 * 1024)
        QCOMPARE(first[at], char(at / (64 * 1024) + 1));
    // A byte never written must still read as zero: the pages filled in by gathering may not bring
    // other content.
    QCOMPARE(first[1], char(0));
    munmap(mapped, 3 * huge);
#else
    QSKIP("huge pages are gathered on Linux only");
#endif
}

// A program started plainly restarts once with its heap on huge pages, and
// leaves the environment as it found it for the programs it starts.
void TestHugePageHeap::restartsOnceAndPutsTheEnvironmentBack_data()
{
    // Kept apart from the value, because a variable set to nothing and one not set at all must
    // each come back as they were.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("tunables");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("none set") << false << QString() << true;
    QTest::newRow("the user's own kept") << true << QStringLiteral("glibc.malloc.arena_max=2") << true;
    QTest::newRow("set but empty") << true << QString() << true;
    QTest::newRow("turned off by the user") << true << QStringLiteral("glibc.malloc.hugetlb=0") << false;
}

void TestHugePageHeap::restartsOnceAndPutsTheEnvironmentBack()
{
    QFETCH(bool, set);
    QFETCH(QString, tunables);
    QFETCH(bool, restarts);
    QProcessEnvironment environment = cleanEnvironment();
    if (set)
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), tunables);
    const ProbeRun run = runProbe(QStringLiteral(LP_HUGEPAGE_PROBE), {}, environment);
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    // A row's restart is expected only where the machine allows one; elsewhere every row expects a
    // single run.
    const bool restarted = restarts && restartsHere();
    QCOMPARE(run.told.value("runs"), QByteArray(restarted ? "2" : "1"));
    // The probe puts '=' before a value that is set, so an empty one reads "=" and a missing one
    // "unset". After a restart the user's "glibc.malloc.arena_max=2" must come back without the
    // added tunable.
    QCOMPARE(run.told.value("tunables"), set ? '=' + tunables.toLatin1() : QByteArray("unset"));
    QCOMPARE(run.told.value("marker"), QByteArray("unset"));
#if !defined(__SANITIZE_ADDRESS__) // whose allocator is not the C library's
    if (restarted)
        QCOMPARE(run.told.value("heap"), QByteArray("huge"));
#endif
}

// Where a restart would not run the same program with the tunable, there is
// none: the program runs once, as it was started.
void TestHugePageHeap::noRestartWhereItCannotTake_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("restarted before, the tunable erased on the way") << QStringLiteral("marker");
    QTest::newRow("through the dynamic loader") << QStringLiteral("loader");
    QTest::newRow("copy with a file capability, run by another user") << QStringLiteral("capability");
    QTest::newRow("under valgrind") << QStringLiteral("valgrind");
}

void TestHugePageHeap::noRestartWhereItCannotTake()
{
    QFETCH(QString, how);
    // Where nothing ever restarts, a single run would prove nothing about the cases below.
    if (!restartsHere())
        QSKIP("the program never restarts here (no huge pages, or a C library before 2.35)");
    QProcessEnvironment environment = cleanEnvironment();
    QString program = QStringLiteral(LP_HUGEPAGE_PROBE);
    QStringList arguments;
    // Declared outside the branches so that the copy made in it still exists when the probe runs;
    // the directory is removed when the function ends.
    QTemporaryDir dir;
    if (how == QLatin1String("marker")) {
        // Looks like the state after a restart whose tunable got lost. The program must not try
        // again, and must still remove the marker, as the last check asks.
        environment.insert(QString::fromLatin1(HugePageHeap::kRestartMarker), QStringLiteral("-"));
    } else if (how == QLatin1String("loader")) {
        const QString loader = QStringLiteral("/lib64/ld-linux-x86-64.so.2");
        if (!QFileInfo(loader).isExecutable())
            QSKIP("no dynamic loader at /lib64/ld-linux-x86-64.so.2 to start the program through");
        // The probe's path has to move into the arguments before the loader takes its place as the
        // program.
        arguments = {program};
        program = loader;
    } else if (how == QLatin1String("capability")) {
        const QString setcap = QStandardPaths::findExecutable(QStringLiteral("setcap"), {"/usr/sbin", "/sbin"});
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setcap.isEmpty())
            QSKIP("setcap (Debian's libcap2-bin) is not installed: no capability copy can be made");
        if (setpriv.isEmpty() || geteuid() != 0)
            QSKIP("running the copy as another user needs setpriv and root");
        // Reachable by the other user.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther));
        const QString copy = dir.filePath(QStringLiteral("probe"));
        QVERIFY(QFile::copy(program, copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ReadOther | QFile::ExeOther));
        // Done after copying, since Linux drops a file's capabilities when it is written to. The
        // built probe itself is left unchanged.
        if (QProcess::execute(setcap, {QStringLiteral("cap_net_bind_service+ep"), copy}) != 0)
            QSKIP("this file system takes no file capabilities");
        program = setpriv;
        // Run by root, the capability would add nothing. For user 65534 it raises the program's
        // rights, so the kernel starts it in secure-execution mode, where glibc does not honour
        // such environment settings. The "--" ends setpriv's own options.
        arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", copy};
    } else if (how == QLatin1String("valgrind")) {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("valgrind cannot run a program built with AddressSanitizer");
#endif
        const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
        if (valgrind.isEmpty())
            QSKIP("valgrind is not installed");
        // Memory errors that valgrind finds end the run with code 9, so they fail the exit code
        // check below as well.
        arguments = {"-q", "--error-exitcode=9", program};
        program = valgrind;
    }
    const ProbeRun run = runProbe(program, arguments, environment);
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    QCOMPARE(run.told.value("runs"), QByteArray("1"));
    QCOMPARE(run.told.value("tunables"), QByteArray("unset"));
    QCOMPARE(run.told.value("marker"), QByteArray("unset"));
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
LP_TEST_MAIN(TestHugePageHeap)
#include "tst_hugepageheap.moc"
