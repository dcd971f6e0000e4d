#include "support/testmain.h"

#include "shell/hugepageheap.h"

#include <QFile>

#include <algorithm>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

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
};

void TestHugePageHeap::tunablesKeepTheUsersSetting_data()
{
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("none") << QByteArray() << QByteArray("glibc.malloc.hugetlb=1");
    QTest::newRow("others kept") << QByteArray("glibc.malloc.tcache_count=0:glibc.malloc.arena_max=2")
                                 << QByteArray("glibc.malloc.tcache_count=0:glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1");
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
    for (int i = 0; i < present; ++i)
        entries[size_t(i * 512 / std::max(present, 1))] = (quint64(1) << 63) | quint64(0x1234 + i);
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
    QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!enabled.open(QIODevice::ReadOnly) || !HugePageHeap::kernelOffers(enabled.readAll()))
        QSKIP("the kernel offers no huge pages");
    const size_t huge = 2u << 20;
    // Three regions' worth, so that two whole ones lie within, aligned.
    char* mapped = static_cast<char*>(mmap(nullptr, 3 * huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    QVERIFY(mapped != MAP_FAILED);
    char* first = reinterpret_cast<char*>((reinterpret_cast<quintptr>(mapped) + huge - 1) / huge * huge);
    // Kept in 4 KiB pages while it is written, as the heap's regions are.
    QCOMPARE(madvise(first, 2 * huge, MADV_NOHUGEPAGE), 0);
    for (size_t at = 0; at < huge; at += 64 * 1024)
        first[at] = char(at / (64 * 1024) + 1);
    QCOMPARE(madvise(first, 2 * huge, MADV_HUGEPAGE), 0);

    const int gathered = HugePageHeap::gatherRange(reinterpret_cast<quintptr>(first),
                                                   reinterpret_cast<quintptr>(first + 2 * huge));
    if (gathered == 0) {
        munmap(mapped, 3 * huge);
        QSKIP("the kernel does not gather regions on request (before Linux 6.1)");
    }
    QCOMPARE(gathered, 1);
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
    QCOMPARE(held(first, huge), int(huge / size_t(sysconf(_SC_PAGESIZE))));
    QCOMPARE(held(first + huge, huge), 0);
    for (size_t at = 0; at < huge; at += 64 * 1024)
        QCOMPARE(first[at], char(at / (64 * 1024) + 1));
    QCOMPARE(first[1], char(0));
    munmap(mapped, 3 * huge);
#else
    QSKIP("huge pages are gathered on Linux only");
#endif
}

LP_TEST_MAIN(TestHugePageHeap)
#include "tst_hugepageheap.moc"
