#include "support/messagecatcher.h"
#include "support/testmain.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/zqcolor.h"
#include "zqcolor/zqcolorlibrary.h"

using C = ColorUtils;

// Blending between colours and the alpha pre-multiplication around it, and
// how the colour library resolves references.
class TestZqColorBlend : public QObject
{
    Q_OBJECT
private slots:
    void rgbBlendIsPremultiplied();
    void yxyBlendsInFixedRgbwLevels();
    void nChannelBlendTakesTheWiderLayout();
    void nChannelAttributesSwitchPastTheMiddle();
    void premultiplyRoundTrip();
    void unpremultiplyOutOfRangeIsInvalid();
    void libraryResolvesReferences_data();
    void libraryResolvesReferences();
    void referenceSplitting();
};

void TestZqColorBlend::rgbBlendIsPremultiplied()
{
    const ZqColor mid = ZqColor::blend(ZqColor(Qt::red), ZqColor(Qt::blue), 0.5);
    QCOMPARE(mid.spec(), ZqColor::Rgb);
    QCOMPARE(mid.red16(), 0x8000u);
    QCOMPARE(mid.green16(), 0u);
    QCOMPARE(mid.blue16(), 0x8000u);
    QCOMPARE(mid.alpha16(), 0xFFFFu);
    QCOMPARE(int(mid.getHuelockProfileID()), 0);

    ZqColor halfRed(Qt::red);
    halfRed.setAlphaF(0.5);
    const ZqColor start = ZqColor::blend(halfRed, ZqColor(Qt::green), 0.0);
    QVERIFY(qAbs(start.redF() - 0.5) < 1e-4);
    QVERIFY(qAbs(start.alphaF() - 0.5) < 1e-4);
    // An invalid colour blends as opaque black.
    const ZqColor fromInvalid = ZqColor::blend(ZqColor(), ZqColor(Qt::white), 0.25);
    QVERIFY(qAbs(fromInvalid.redF() - 0.25) < 1e-4);
    QCOMPARE(fromInvalid.alphaF(), 1.0);
}

void TestZqColorBlend::yxyBlendsInFixedRgbwLevels()
{
    const ZqColor warm(0.45766, 0.40983);
    const ZqColor c = ZqColor::blend(warm, ZqColor(Qt::red), 0.5);
    QCOMPARE(c.spec(), ZqColor::NChannel);
    QCOMPARE(c.getChannelConfiguration(), C::RGBW);
    QCOMPARE(c.getHuelockProfileID(), C::TESMOR_MV4_RGBW);
    QVERIFY(!c.getNChannelHuelockEnabled());
    QCOMPARE(c.getNChannelRenderType(), ZqColor::FromRgb);
    QCOMPARE(c.levelCount(), 4);
}

void TestZqColorBlend::nChannelBlendTakesTheWiderLayout()
{
    const ZqColor rgbw = ZqColor::fromNChannelF({1.0, 0.2, 0.4, 0.6, 0.8}, C::RGBW, C::GENERIC_RGBW, false);
    const ZqColor rgbww =
        ZqColor::fromNChannelF({1.0, 0.1, 0.1, 0.1, 0.1, 0.1}, C::RGBWW, C::GENERIC_RGBW, false);
    const ZqColor c = ZqColor::blend(rgbw, rgbww, 0.75);
    QCOMPARE(c.getChannelConfiguration(), C::RGBWW);
    QCOMPARE(c.levelCount(), 5);

    // Same layout: level by level.
    const ZqColor a = ZqColor::fromNChannelF({1.0, 0.0, 0.0, 0.0, 1.0}, C::RGBW, C::GENERIC_RGBW, false);
    const ZqColor b = ZqColor::fromNChannelF({1.0, 1.0, 0.0, 0.0, 0.0}, C::RGBW, C::GENERIC_RGBW, false);
    const ZqColor m = ZqColor::blend(a, b, 0.25);
    QVERIFY(qAbs(m.levelF(0) - 0.25) < 1e-6);
    QVERIFY(qAbs(m.levelF(3) - 0.75) < 1e-6);
}

void TestZqColorBlend::nChannelAttributesSwitchPastTheMiddle()
{
    const ZqColor left = ZqColor::fromNChannelF({1.0, 0.5, 0.5, 0.5, 0.5}, C::RGBW, C::GENERIC_RGBW, false);
    const ZqColor right = ZqColor::fromNChannelF({1.0, 0.5, 0.5, 0.5, 0.5}, C::RGBW, C::TESMOR_MV4_RGBW, true);
    QCOMPARE(ZqColor::doNchannelBlending(left, right, 0.5).getHuelockProfileID(), C::GENERIC_RGBW);
    QCOMPARE(ZqColor::doNchannelBlending(left, right, std::nextafter(0.5, 1.0)).getHuelockProfileID(),
             C::TESMOR_MV4_RGBW);
}

void TestZqColorBlend::premultiplyRoundTrip()
{
    ZqColor c = ZqColor::fromRgb16(0x4000, 0x8000, 0xC000, 0x8000);
    const ZqColor back = ZqColor::unpremultiply(ZqColor::premultiply(c));
    QVERIFY(qAbs(int(back.red16()) - 0x4000) <= 1);
    QVERIFY(qAbs(int(back.green16()) - 0x8000) <= 1);
    QVERIFY(qAbs(int(back.blue16()) - 0xC000) <= 1);
    ZqColor clear(Qt::red);
    clear.setAlphaF(0.0);
    QCOMPARE(ZqColor::unpremultiply(clear), clear);
}

void TestZqColorBlend::unpremultiplyOutOfRangeIsInvalid()
{
    MessageCatcher catcher;
    const ZqColor c = ZqColor::fromRgbF(0.8, 0.0, 0.0, 0.5);
    QVERIFY(!ZqColor::unpremultiply(c).isValid());
    QCOMPARE(catcher.warnings(), QStringList{"ZqColor::fromRgbF: RGB parameters out of range"});
}

void TestZqColorBlend::libraryResolvesReferences_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("empty") << "" << QColor(Qt::magenta);
    QTest::newRow("unknown uid") << "{11111111-2222-3333-4444-555555555555}" << QColor(Qt::magenta);
    QTest::newRow("unknown uid with value") << "{11111111-2222-3333-4444-555555555555}#00ff00"
                                            << QColor(Qt::green);
    QTest::newRow("bare value") << "#0000ff" << QColor(Qt::blue);
    QTest::newRow("value text form") << ZqColor(Qt::yellow).aName() << QColor(Qt::yellow);
}

void TestZqColorBlend::libraryResolvesReferences()
{
    QFETCH(QString, reference);
    QFETCH(QColor, colour);
    QCOMPARE(ZqColorLibrary::Instance()->get(reference).getQColor(true), colour);
    QCOMPARE(ZqColorLibrary::Instance()->get(reference).getQColor(true), colour); // cached the same
    QCOMPARE(ZqColorLibrary::Instance()->getQColor(reference), colour);
}

void TestZqColorBlend::referenceSplitting()
{
    QCOMPARE(ZqColorLibrary::UidAndValueToUid(QStringLiteral("#ff0000")), QString());
    QCOMPARE(ZqColorLibrary::UidAndValueToValue(QStringLiteral("#ff0000")), QStringLiteral("#ff0000"));
    QCOMPARE(ZqColorLibrary::UidAndValueToUid(QStringLiteral("}abc")), QStringLiteral("}"));
    QCOMPARE(ZqColorLibrary::UidAndValueToValue(QStringLiteral("}abc")), QStringLiteral("}abc"));
    QCOMPARE(ZqColorLibrary::UidAndValueToValue(QStringLiteral("{a}")), QString());
    QCOMPARE(ZqColorLibrary::UidAndValueToValue(QStringLiteral("{a}#123456")), QStringLiteral("#123456"));
}

LP_TEST_MAIN(TestZqColorBlend)
#include "tst_zqcolorblend.moc"
