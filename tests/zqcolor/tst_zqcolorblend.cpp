/*
 * Checks the arithmetic that combines colours, with results that can be worked out by hand. mix()
 * weights the top colour by its alpha and the bottom by the remainder, blend() goes from its first
 * colour to its second by progress, and the two pre-multiply calls undo each other. The first two
 * tests are driven by tables or by level lists that start with alpha.
 */
#include "support/testmain.h"

#include "zqcolor/zqcolor.h"

// Compositing one colour over another, blending between two, and the alpha
// pre-multiplication the effect fades use.
class TestZqColorBlend : public QObject
{
    Q_OBJECT
private slots:
    void mixRgb_data();
    void mixRgb();
    void mixNChannelKeepsConfiguration();
    void blendEnds_data();
    void blendEnds();
    void premultiplyRoundTrip();
};

void TestZqColorBlend::mixRgb_data()
{
    QTest::addColumn<ZqColor>("top");
    QTest::addColumn<ZqColor>("bottom");
    QTest::addColumn<QColor>("result");
    QTest::addColumn<double>("alpha");
    QTest::newRow("opaque top wins") << ZqColor::fromRgbF(1, 0, 0, 1) << ZqColor::fromRgbF(0, 0, 1, 1)
                                     << QColor(255, 0, 0) << 1.0;
    QTest::newRow("transparent top keeps bottom") << ZqColor::fromRgbF(1, 0, 0, 0) << ZqColor::fromRgbF(0, 0, 1, 1)
                                                  << QColor(0, 0, 255) << 1.0;
    // Red is 1 times 0.5 and blue 1 times the remaining 0.5. Both come to 127.5 on the 8-bit
    // scale, so 128, and the opaque bottom keeps alpha at 1.
    QTest::newRow("half over blue") << ZqColor::fromRgbF(1, 0, 0, 0.5) << ZqColor::fromRgbF(0, 0, 1, 1)
                                    << QColor(128, 0, 128) << 1.0;
    // The colour of the clear bottom still takes part: 1 times 0.5 plus 0 times 0.5 is 0.5, so
    // white becomes 128. Alpha is 0.5 because the bottom adds none.
    QTest::newRow("half over transparent black") << ZqColor::fromRgbF(1, 1, 1, 0.5)
                                                 << ZqColor::fromRgbF(0, 0, 0, 0) << QColor(128, 128, 128, 128) << 0.5;
}

void TestZqColorBlend::mixRgb()
{
    QFETCH(ZqColor, top);
    QFETCH(ZqColor, bottom);
    QFETCH(QColor, result);
    QFETCH(double, alpha);
    const ZqColor mixed = ZqColor::mix(top, bottom);
    const QColor got = mixed.getQColor();
    // One 8-bit step of slack allows for rounding. Alpha is checked separately below, more
    // tightly, against its own column.
    QVERIFY2(qAbs(got.red() - result.red()) <= 1 && qAbs(got.green() - result.green()) <= 1
                 && qAbs(got.blue() - result.blue()) <= 1,
             qPrintable(got.name(QColor::HexArgb)));
    QVERIFY(qAbs(mixed.alphaF() - alpha) < 1e-6);
}

void TestZqColorBlend::mixNChannelKeepsConfiguration()
{
    const ZqColor bottom = ZqColor::fromNChannelF({1.0, 0.0, 0.0, 0.0, 1.0}, ColorUtils::RGBW, ColorUtils::GENERIC_RGBW,
                                                  false);
    const ZqColor top = ZqColor::fromNChannelF({0.5, 1.0, 0.0, 0.0, 0.0}, ColorUtils::RGBW, ColorUtils::GENERIC_RGBW,
                                               false);
    const ZqColor mixed = ZqColor::mix(top, bottom);
    QCOMPARE(mixed.spec(), ZqColor::NChannel);
    QCOMPARE(mixed.getChannelConfiguration(), ColorUtils::RGBW);
    QVector<double> v;
    mixed.getNChannelF(&v);
    QCOMPARE(v.size(), 5);
    QCOMPARE(v.at(0), 1.0);
    // The levels are mixed one by one. The first is 1 times 0.5 plus 0, the last 0 plus 1 times
    // 0.5, and alpha ends at 0.5 plus half of 1.
    QVERIFY(qAbs(v.at(1) - 0.5) < 1e-6);
    QVERIFY(qAbs(v.at(4) - 0.5) < 1e-6);
}

void TestZqColorBlend::blendEnds_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<QColor>("result");
    QTest::newRow("start") << 0.0 << QColor(255, 0, 0);
    QTest::newRow("end") << 1.0 << QColor(0, 0, 255);
    QTest::newRow("middle") << 0.5 << QColor(128, 0, 128);
}

void TestZqColorBlend::blendEnds()
{
    QFETCH(double, progress);
    QFETCH(QColor, result);
    // Compared without slack: both ends must return the given colours exactly, and the middle must
    // round 127.5 up to 128.
    QCOMPARE(ZqColor::blend(ZqColor::fromRgbF(1, 0, 0, 1), ZqColor::fromRgbF(0, 0, 1, 1), progress).getQColor(),
             result);
}

void TestZqColorBlend::premultiplyRoundTrip()
{
    const ZqColor c = ZqColor::fromRgbF(0.8, 0.4, 0.2, 0.5);
    const ZqColor p = ZqColor::premultiply(c);
    QVERIFY(qAbs(p.redF() - 0.4) < 1e-6);
    const ZqColor back = ZqColor::unpremultiply(p);
    // Dividing 0.4 by alpha 0.5 gives 0.8 again. The division also enlarges rounding errors, hence
    // the wider margin.
    QVERIFY(qAbs(back.redF() - 0.8) < 1e-4);
    QVERIFY(qAbs(back.alphaF() - 0.5) < 1e-6);
    const ZqColor clear = ZqColor::fromRgbF(0.3, 0.3, 0.3, 0.0);
    // With alpha 0 there is nothing to divide by, so the colour comes back unchanged.
    QCOMPARE(ZqColor::unpremultiply(clear), clear);
}

LP_TEST_MAIN(TestZqColorBlend)
#include "tst_zqcolorblend.moc"
