/*
 * Checks that Random and RandomSource repeat their series for a given seed and keep draws in
 * bounds. Equally seeded generators are stepped side by side, so those comparisons hold only while
 * both have made the same number of draws. The range checks use fixed seeds, which makes a failure
 * repeatable.
 */
#include "support/testmain.h"
#include "zqcommon/random.h"
#include "zqcommon/randomsource.h"

#include <QSet>

using ZqCommonUtils::Random;

class TestRandom : public QObject
{
    Q_OBJECT
private slots:
    void sameSeedSameSeries();
    void boundedStaysInRange_data();
    void boundedStaysInRange();
    void unitIsHalfOpen();
    void sourceDrawsLikeRandAndReplaysItsSeed();
};

void TestRandom::sameSeedSameSeries()
{
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const quint64 va = a.next64();
        QCOMPARE(va, b.next64());
        differs |= va != c.next64();
    }
    QVERIFY(differs);
    // The series is fixed by the algorithm, not by the platform.
    Random d(0);
    QCOMPARE(d.next64(), Q_UINT64_C(0x99ec5f36cb75f2b4));
}

void TestRandom::boundedStaysInRange_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("die") << 1 << 6;
    QTest::newRow("single") << 5 << 5;
    // The upper bound tested becomes qMax(9, 3) = 9, so a reversed range must give low each time.
    QTest::newRow("reversed") << 9 << 3;
    QTest::newRow("negative") << -10 << 10;
    QTest::newRow("dmx") << 0 << 511;
}

void TestRandom::boundedStaysInRange()
{
    QFETCH(int, low);
    QFETCH(int, high);
    Random r(7);
    QSet<int> seen;
    for (int i = 0; i < 5000; ++i) {
        const int v = r.range(low, high);
        QVERIFY(v >= low && v <= qMax(low, high));
        seen.insert(v);
    }
    // Small ranges must be hit completely: 6 values for die, 21 for negative. The 512 values of
    // dmx are exempt, since 5000 draws may miss some.
    if (high > low && high - low < 100)
        QCOMPARE(seen.size(), high - low + 1);
}

void TestRandom::unitIsHalfOpen()
{
    Random r(1);
    for (int i = 0; i < 10000; ++i) {
        const double u = r.unit();
        QVERIFY(u >= 0.0 && u < 1.0);
    }
}

void TestRandom::sourceDrawsLikeRandAndReplaysItsSeed()
{
    using ZqCommonUtils::RandomSource;
    auto a = RandomSource::seeded(5), b = RandomSource::seeded(5);
    bool high = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = a->next();
        QVERIFY(v >= 0 && v <= RandomSource::Max);
        QCOMPARE(v, b->next());
        // A generator stopping at 32767 would pass the range check but fail here.
        high |= v > (1 << 30);
    }
    QVERIFY(high);
    // An empty range draws nothing and gives 0 rather than dividing by zero.
    QCOMPARE(a->below(0), 0);
    QCOMPARE(a->below(-3), 0);
    // b made no below() calls, so a match proves the two empty draws left a's series where it was.
    QCOMPARE(a->next(), b->next());
    for (int i = 0; i < 100; ++i)
        QVERIFY(a->below(7) < 7);
    // Two default sources are seeded apart.
    auto c = RandomSource::create(), d = RandomSource::create();
    bool differs = false;
    for (int i = 0; i < 10; ++i)
        differs |= c->next() != d->next();
    QVERIFY(differs);
}

LP_TEST_MAIN(TestRandom)
#include "tst_random.moc"
