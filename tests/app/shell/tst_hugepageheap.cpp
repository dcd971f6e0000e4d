#include "support/testmain.h"

#include "shell/hugepageheap.h"

class TestHugePageHeap : public QObject
{
    Q_OBJECT
private slots:
    void tunablesKeepTheUsersSetting_data();
    void tunablesKeepTheUsersSetting();
    void kernelSetting_data();
    void kernelSetting();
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

LP_TEST_MAIN(TestHugePageHeap)
#include "tst_hugepageheap.moc"
