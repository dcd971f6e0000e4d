/*
 * Checks the conversions between a target colour, given as brightness plus x and y, and the levels
 * of a fixture's channels. Several tests take a record from the shared factory, derive a target
 * from it, call convertYxyToNChannel and examine the levels or turn them back into a chromaticity.
 * Others cover the reverse direction, the pull towards saturated primaries, and the geometry that
 * moves an outside target onto the gamut. The factory is a singleton: initTestCase loads one extra
 * profile into it first, and tiesKeepTheEarlierPair depends on that profile.
 */
#include "support/testmain.h"
#include "zqcommon/random.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/tristimulus.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcolor/zqcolor.h"

#include <QBuffer>

using C = ColorUtils;

namespace {

// The tests use the returned pointer without deleting it. Variant 0 is the default, and 1 picks
// the natural data that gamutTriangle compares with it.
Tristimulus* record(int id, C::ChannelConfiguration config, int variant = 0)
{
    return TristimulusFactory::getInstance()->getTristimulus(C::HuelockProfileID(id), config, variant);
}

// The channel k must exist in the record and have a sum X + Y + Z above zero, since neither is
// checked here.
QPointF chromaticity(const Tristimulus* t, int k)
{
    const double X = t->getX()->at(k), Y = t->getY()->at(k), Z = t->getZ()->at(k);
    return QPointF(X / (X + Y + Z), Y / (X + Y + Z));
}

// Chromaticity of a mix of the record's channels, linear light.
QPointF mixChromaticity(const Tristimulus* t, const double* levels, int n)
{
    // Light adds up in X, Y and Z, not in x and y, so the channels are summed first and divided
    // last. With all levels dark the division is 0 / 0, and the resulting NaN fails the callers'
    // "less than" checks, so a dark answer cannot pass as a match.
    double X = 0, Y = 0, Z = 0;
    for (int k = 0; k < n; ++k) {
        X += t->getX()->at(k) * levels[k];
        Y += t->getY()->at(k) * levels[k];
        Z += t->getZ()->at(k) * levels[k];
    }
    return QPointF(X / (X + Y + Z), Y / (X + Y + Z));
}

bool loadProfiles(const QByteArray& xml)
{
    QBuffer buffer;
    // QBuffer takes new data only while it is closed, so this must come before open. What is
    // parsed stays in the singleton for the rest of the run.
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    return TristimulusFactory::getInstance()->parseXML(&buffer);
}

} // namespace

class TestColorMatching : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void primaryTargetGivesThatChannel_data();
    void primaryTargetGivesThatChannel();
    void whitePointOnRgbwTakesBrightestMix();
    void tiesKeepTheEarlierPair();
    void singleChannelGivesZero();
    void unreachableTargetWithoutClipGivesZero();
    void snapping();
    void inGamutTargetsAreMatched();
    void levelsToYxy();
    void xyzToYxy();
    void saturationBlendingNearAPrimary();
    void segmentDistance();
    void gamutTriangle();
    void gamutProjection();
};

// Qt Test runs this once before the other slots, and does not run them if it fails.
void TestColorMatching::initTestCase()
{
    // A made-up four-channel engine with two identical greens, in id 38 which no
    // profile uses. Its numbers keep every elimination step exact.
    QVERIFY(loadProfiles(R"(<Profiles><Profile name="test" index="38">
        <Channel name="Red" index="0" X="2" Y="1" Z="2"/>
        <Channel name="Green" index="1" X="0" Y="2" Z="0"/>
        <Channel name="Blue" index="2" X="1" Y="0" Z="3"/>
        <Channel name="Green2" index="3" X="0" Y="2" Z="0"/>
        </Profile></Profiles>)"));
}

void TestColorMatching::primaryTargetGivesThatChannel_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("channel");
    for (int profile : {0, 7, 10, 17})
        for (int k = 0; k < 3; ++k)
            QTest::addRow("profile %d channel %d", profile, k) << profile << k;
}

void TestColorMatching::primaryTargetGivesThatChannel()
{
    QFETCH(int, profile);
    QFETCH(int, channel);
    const QPointF p = chromaticity(record(profile, C::RGB), channel);
    for (bool clip : {false, true}) {
        // The target sits on a corner of the gamut, where the answer is that one channel at full.
        // It must count as reachable with and without clipping despite rounding. The -1 start
        // values make a level that was not written fail the check.
        double yxy[3] = {1.0, p.x(), p.y()};
        double levels[3] = {-1, -1, -1};
        C::convertYxyToNChannel(yxy, levels, C::RGB, C::HuelockProfileID(profile), clip, 0);
        for (int k = 0; k < 3; ++k)
            QVERIFY2(qAbs(levels[k] - (k == channel ? 1.0 : 0.0)) < 1e-6,
                     qPrintable(QString("level %1 = %2").arg(k).arg(levels[k])));
        // Blending edits the levels in place, so it has to follow the conversion that fills them.
        C::saturationBlending(yxy, levels, 3, C::RGB);
        if (profile == 0) { // the blending pulls onto the generic primaries exactly
            for (int k = 0; k < 3; ++k)
                QCOMPARE(levels[k], k == channel ? 1.0 : 0.0);
        }
    }
}

void TestColorMatching::whitePointOnRgbwTakesBrightestMix()
{
    const Tristimulus* t = record(C::TESMOR_MV4_RGBW, C::RGBW);
    double full[3] = {1.0, 0.3127, 0.329};
    double half[3] = {0.5, 0.3127, 0.329};
    double a[4], b[4];
    C::convertYxyToNChannel(full, a, C::RGBW, C::TESMOR_MV4_RGBW, false, 0);
    C::convertYxyToNChannel(half, b, C::RGBW, C::TESMOR_MV4_RGBW, false, 0);
    for (int k = 0; k < 4; ++k) {
        QVERIFY(a[k] >= 0.0 && a[k] <= 1.0);
        // x and y fix the ratio between the levels and the first number of the target scales them,
        // so half the brightness halves each level.
        QCOMPARE(b[k], a[k] * 0.5);
    }
    QCOMPARE(*std::max_element(a, a + 4), 1.0); // as bright as the fixture goes
    const QPointF got = mixChromaticity(t, a, 4);
    QVERIFY(qAbs(got.x() - 0.3127) < 1e-4 && qAbs(got.y() - 0.329) < 1e-4);
    // Every other valid mix of that chromaticity is dimmer: white alone cannot
    // reach it, and the brightest mix uses the white channel fully.
    QCOMPARE(a[3], 1.0);
}

void TestColorMatching::tiesKeepTheEarlierPair()
{
    // Target: red full with one and a half greens. Solving (green, blue) with red and
    // the second green on, and (blue, second green) with red and green on, give
    // equally bright mixes; the earlier pair wins.
    double yxy[3] = {1.0, 0.25, 0.5};
    double levels[4];
    C::convertYxyToNChannel(yxy, levels, C::RGBW, C::HuelockProfileID(38), false, 0);
    // Traced with the loaded numbers, these levels give X = 2, Y = 1 + 1 + 2 = 4 and Z = 2, so x =
    // 2 / 8 and y = 4 / 8 as asked. The rival answer swaps the two greens, 1 and 0.5, and gives
    // the same sums, so only the order of the search separates them.
    QCOMPARE(levels[0], 1.0);
    QCOMPARE(levels[1], 0.5);
    QCOMPARE(levels[2], 0.0);
    QCOMPARE(levels[3], 1.0);
}

void TestColorMatching::singleChannelGivesZero()
{
    double yxy[3] = {1.0, 0.3, 0.3};
    double level = -1;
    // A single channel has one fixed chromaticity and cannot be steered to the target. Even with
    // clipping on, the level is set to 0 instead of keeping its -1.
    C::convertYxyToNChannel(yxy, &level, C::SingleChannel, C::SINGLE_CHANNEL, true, 0);
    QCOMPARE(level, 0.0);
}

void TestColorMatching::unreachableTargetWithoutClipGivesZero()
{
    // This point lies outside the triangle of the generic primaries, so no mix with levels from 0
    // to 1 reaches it.
    double yxy[3] = {1.0, 0.05, 0.9};
    double levels[3] = {-1, -1, -1};
    C::convertYxyToNChannel(yxy, levels, C::RGB, C::GENERIC_RGB, false, 0);
    QCOMPARE(levels[0] + levels[1] + levels[2], 0.0);
    C::convertYxyToNChannel(yxy, levels, C::RGB, C::GENERIC_RGB, true, 0);
    QVERIFY(levels[0] + levels[1] + levels[2] > 0.5); // moved onto the gamut first
}

void TestColorMatching::snapping()
{
    QVERIFY(C::validateDimmingRatio({0, 0.5, 1}));
    // The check itself has no tolerance: both ends are allowed, but even 1.0000001 is refused.
    // Rounding errors must therefore be snapped away before levels are validated. An empty list
    // counts as valid.
    QVERIFY(!C::validateDimmingRatio({1.0000001}));
    QVERIFY(!C::validateDimmingRatio({-0.0001}));
    QVERIFY(C::validateDimmingRatio({}));
    // Elimination results just outside 0..1 are snapped onto the ends: a target a
    // hair outside the red-green edge still gives a valid mix.
    const Tristimulus* t = record(0, C::RGB);
    const QPointF r = chromaticity(t, 0), g = chromaticity(t, 1);
    const QPointF mid = (r + g) / 2;
    double yxy[3] = {1.0, mid.x(), mid.y()};
    double levels[3];
    C::convertYxyToNChannel(yxy, levels, C::RGB, C::GENERIC_RGB, false, 0);
    QVERIFY(levels[0] > 0.0 && levels[1] > 0.0);
    // QCOMPARE allows doubles a relative error only, so comparing with 0.0 demands an exact zero.
    // The target lies on the red-green edge, where a blue level left at a tiny rounding residue
    // would fail here.
    QCOMPARE(levels[2], 0.0);
}

void TestColorMatching::inGamutTargetsAreMatched()
{
    // The fixed seed repeats the same targets on each run, so a failure can be reproduced.
    ZqCommonUtils::Random random(17);
    for (int id = 0; id <= C::LAST_PROFILE_ID; ++id) {
        const auto profile = C::HuelockProfileID(id);
        const C::ChannelConfiguration config = C::nChannelConfigurationForHuelockProfileID(profile);
        const int n = C::configChannelCount(config);
        const Tristimulus* t = record(id, config);
        // Three channels are needed to span a triangle, and the record must hold data for each
        // channel of the layout, because mixChromaticity reads n entries.
        if (n < 3 || t->getX()->size() < n)
            continue;
        const QVector<QPointF> corners = t->vertices();
        for (int i = 0; i < 50; ++i) {
            // The offset keeps each weight above zero even when a draw is 0. Dividing by the sum
            // then makes the target a weighted average of the three corners, which lies inside the
            // triangle rather than on an edge.
            double w[3] = {0.02 + random.unit(), 0.02 + random.unit(), 0.02 + random.unit()};
            const double sum = w[0] + w[1] + w[2];
            const QPointF target = (corners[0] * w[0] + corners[1] * w[1] + corners[2] * w[2]) / sum;
            double yxy[3] = {1.0, target.x(), target.y()};
            // Sized for the largest layout, as n changes with the profile; only the first n
            // entries are read.
            double levels[C::MaxChannels];
            C::convertYxyToNChannel(yxy, levels, config, profile, false, 0);
            const QPointF got = mixChromaticity(t, levels, n);
            QVERIFY2(qAbs(got.x() - target.x()) < 1e-4 && qAbs(got.y() - target.y()) < 1e-4,
                     qPrintable(QString("profile %1 target %2,%3 got %4,%5")
                                    .arg(id).arg(target.x()).arg(target.y()).arg(got.x()).arg(got.y())));
            // Chromaticity does not depend on overall scale, so the comparison above would also
            // accept levels beyond 1. This check rules them out.
            QVERIFY(C::validateDimmingRatio(QVector<double>(levels, levels + n)));
        }
    }
}

void TestColorMatching::levelsToYxy()
{
    double out[3] = {9, 9, 9};
    // Black has no chromaticity. The result is zero instead of the NaN that a division by a zero
    // sum would give.
    C::convertZqColorToYxy(ZqColor::fromRgb16(0, 0, 0), record(0, C::RGB), out, 0);
    QCOMPARE(out[0], 0.0);
    QCOMPARE(out[1], 0.0);
    // Y is the brightest level, not a summed luminance.
    C::convertZqColorToYxy(ZqColor::fromRgbF(0.25, 0.5, 0.0), record(0, C::RGB), out, 0);
    QVERIFY(qAbs(out[0] - 0.5) < 1e-9);
    // The onboard curve linearises the levels first.
    double normal[3];
    C::convertZqColorToYxy(ZqColor::fromRgbF(0.5, 0.0, 0.0), record(0, C::RGB), normal, 1);
    // The Normal curve takes half level to roughly 0.27, just under this limit; without the curve
    // Y would stay at 0.5.
    QVERIFY(normal[0] < 0.3);
    // White of the generic data is D65.
    C::convertZqColorToYxy(ZqColor::fromRgbF(1, 1, 1), record(0, C::RGB), out, 0);
    QVERIFY(qAbs(out[1] - 0.3127) < 3e-4 && qAbs(out[2] - 0.3290) < 3e-4);
    // N-channel levels, with the colour's own profile and flag.
    const ZqColor n = ZqColor::fromNChannelF({1, 0, 0, 0, 1}, C::RGBW, C::TESMOR_MV4_RGBW, true);
    C::convertZqColorToYxy(n, out);
    // The first number in the colour's list is alpha, so the lit fifth number is channel 3 of the
    // record, the white one.
    const QPointF white = chromaticity(record(6, C::RGBW), 3);
    QVERIFY(qAbs(out[1] - white.x()) < 1e-9 && qAbs(out[2] - white.y()) < 1e-9);
    // A dark channel the record lacks adds nothing and reads nothing past the lists.
    const ZqColor single = ZqColor::fromNChannelF({1, 1, 0, 0, 0, 1}, C::RGBWW, C::SINGLE_CHANNEL, true);
    C::convertZqColorToYxy(single, record(4, C::SingleChannel), out, 0);
    QCOMPARE(out[0], 1.0);
}

void TestColorMatching::xyzToYxy()
{
    const double a[3] = {0, 0, 0};
    const double b[3] = {1, 2, 1};
    double out[3] = {9, 9, 9};
    // A zero sum is handled apart, giving x = y = 0 rather than 0 / 0.
    C::convertXYZtoYxy(a, out);
    QCOMPARE(out[0], 0.0);
    QCOMPARE(out[1], 0.0);
    QCOMPARE(out[2], 0.0);
    C::convertXYZtoYxy(b, out);
    // The output order is Y, x, y. The sum is 1 + 2 + 1 = 4, so x = 1 / 4 and y = 2 / 4.
    QCOMPARE(out[0], 2.0);
    QCOMPARE(out[1], 0.25);
    QCOMPARE(out[2], 0.5);
    double yuv[3];
    double d65[3] = {1.0, 0.3127, 0.329};
    C::ConvertYxyToYuv(d65, yuv);
    // With x = 0.3127 and y = 0.329 the divisor -2x + 12y + 3 is 6.3226, so u = 4x / 6.3226 =
    // 0.1978 and v = 9y / 6.3226 = 0.4683.
    QVERIFY(qAbs(yuv[1] - 0.1978) < 1e-4 && qAbs(yuv[2] - 0.4683) < 1e-4);
}

void TestColorMatching::saturationBlendingNearAPrimary()
{
    const Tristimulus* t = record(0, C::RGB);
    const double X = t->getX()->at(0), Y = t->getY()->at(0), Z = t->getZ()->at(0);
    // The target is placed 0.03 away from the red primary along u, because nearness is tested in u
    // and v. The formulas below turn that point back into the x and y that the function takes.
    const double u = 4 * X / (X + 15 * Y + 3 * Z) - 0.03;
    const double v = 9 * Y / (X + 15 * Y + 3 * Z);
    double yxy[3] = {0.7, 9 * u / (6 * u - 16 * v + 12), 4 * v / (6 * u - 16 * v + 12)};
    double levels[3] = {0.5, 0.25, 0.1};
    C::saturationBlending(yxy, levels, 3, C::RGB);
    // At this distance the primary gets a weight of 0.4 and the old levels 0.6: red becomes 0.5 *
    // 0.6 + 0.4 = 0.7, while the others only shrink. The target's brightness of 0.7 does not scale
    // the added 0.4.
    QVERIFY(qAbs(levels[0] - (0.5 * 0.6 + 0.4)) < 1e-9);
    QVERIFY(qAbs(levels[1] - 0.25 * 0.6) < 1e-9);
    QVERIFY(qAbs(levels[2] - 0.1 * 0.6) < 1e-9);
    double far[3] = {1.0, 0.3127, 0.329};
    double unchanged[3] = {0.5, 0.25, 0.1};
    C::saturationBlending(far, unchanged, 3, C::RGB);
    // The white point is far from the red, green and blue primaries, so the levels stay as they
    // were.
    QCOMPARE(unchanged[0], 0.5);
}

void TestColorMatching::segmentDistance()
{
    QPointF closest;
    // The first two points are the ends of the segment and the third is the point measured. When
    // the perpendicular foot falls beyond an end, that end is the closest point, as for (3, 0)
    // below.
    QCOMPARE(C::minDistance({0, 0}, {2, 0}, {0, 1}, closest), 1.0);
    QCOMPARE(closest, QPointF(0, 0));
    QCOMPARE(C::minDistance({0, 0}, {2, 0}, {3, 0}, closest), 1.0);
    QCOMPARE(closest, QPointF(2, 0));
    QCOMPARE(C::minDistance({0, 0}, {2, 0}, {1, -2}, closest), 2.0);
    QCOMPARE(closest, QPointF(1, 0));
    // Both ends coincide, so projecting would divide by a zero length. The distance to the single
    // point is used instead: offsets 3 and 4 give 5.
    QCOMPARE(C::minDistance({1, 1}, {1, 1}, {4, 5}, closest), 5.0);
    QCOMPARE(closest, QPointF(1, 1));
    QCOMPARE(dot({1, 2}, {3, 4}), 11.0);
    // Takes two points, not one vector: 3 * 3 + 4 * 4 = 25 is the squared distance between them.
    QCOMPARE(length_squared({1, 2}, {4, 6}), 25.0);
    QCOMPARE(distance({1, 2}, {4, 6}), 5.0);
}

void TestColorMatching::gamutTriangle()
{
    const Tristimulus* t = record(0, C::RGB);
    const QVector<QPointF> v = t->vertices();
    QCOMPARE(v.size(), 3);
    // These are the sRGB primaries in the order red, green, blue; other tests index vertices() by
    // that order.
    const QPointF expected[3] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(qAbs(v[i].x() - expected[i].x()) < 1e-7);
        QVERIFY(qAbs(v[i].y() - expected[i].y()) < 1e-7);
    }
    QCOMPARE(t->gamutPolygon().size(), 3);
    // Natural data share the triangle of the Huelock data; channels past the
    // third never widen it.
    QCOMPARE(record(5, C::RGBA, 1)->vertices(), record(5, C::RGBA, 0)->vertices());
    const Tristimulus* rgbw = record(6, C::RGBW);
    QCOMPARE(rgbw->vertices()[0], chromaticity(rgbw, 0));
    QCOMPARE(rgbw->numChannels(), 4);
}

void TestColorMatching::gamutProjection()
{
    const Tristimulus* t = record(0, C::RGB);
    double x = 0, y = 0;
    // Returns true for a point inside and copies it out unchanged. For one outside it returns
    // false and writes the nearest point of the boundary.
    QVERIFY(t->closestPtOnGamut(0.3127, 0.3290, x, y));
    QCOMPARE(x, 0.3127);
    QCOMPARE(y, 0.3290);
    QVERIFY(t->inside(0.3127, 0.329));
    // Beyond the red corner: both neighbouring edges end there; the corner results.
    QVERIFY(!t->closestPtOnGamut(0.70, 0.31, x, y));
    QVERIFY(qAbs(x - 0.64) < 1e-7 && qAbs(y - 0.33) < 1e-7);
    // Beside the green-blue edge: the perpendicular foot.
    const QPointF g = t->vertices()[1], b = t->vertices()[2];
    const QPointF mid = (g + b) / 2;
    // Away from the red corner, at right angles to the edge.
    QPointF away(-(b - g).y(), (b - g).x());
    // The red corner lies on the inner side of this edge, so a positive product means the vector
    // points inwards and must be flipped. With the primaries above, mid is (0.225, 0.33) and away
    // starts as (0.54, -0.15). Its product with (0.415, 0) is positive, so it becomes (-0.54,
    // 0.15).
    if (dot(away, t->vertices()[0] - mid) > 0)
        away = -away;
    // Dividing by the length makes the step exactly 0.05. As it runs at right angles to the edge,
    // the nearest boundary point must be mid again.
    const QPointF p = mid + away * (0.05 / std::hypot(away.x(), away.y()));
    QVERIFY(!t->inside(p.x(), p.y()));
    QVERIFY(!t->closestPtOnGamut(p.x(), p.y(), x, y));
    QVERIFY(qAbs(x - mid.x()) < 1e-9 && qAbs(y - mid.y()) < 1e-9);
}

LP_TEST_MAIN(TestColorMatching)
#include "tst_colormatching.moc"
