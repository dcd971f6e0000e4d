/*
 * Tests streaks of colour that travel along the order of a group's nodes. Some cases check
 * hand-worked positions through lit(), which reads the effect last made by streak().
 * matchesTheModelFrameByFrame() instead compares repeat, progress and colours with StreakModel, a
 * second statement of the rules in plain arithmetic. The remaining tests cover edits at an
 * unchanged frame, stored values out of range, and groups with no nodes or odd order numbers. Most
 * share one line of 30 nodes, built once; tests that alter the nodes build their own.
 */
#include "support/nodeline.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/streakeffect.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QSet>

#include <cmath>

// Streaks along the node order: their travel, the longer last repeat of
// wrapping without looping, the colour list frame by frame against a model
// of the streak's rules, and what reaches the nodes after an edit.
class TestStreakEffect : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void oneStreakTravelsPastTheEnd();
    void threeStreaksStartTenApart();
    void wrapWithoutLoopLetsTheLastRepeatLeave();
    void loopStartsAndEndsOnOnePicture();
    void matchesTheModelFrameByFrame_data();
    void matchesTheModelFrameByFrame();
    void editAtAnUnchangedFrameReachesTheNodes();
    void nodeCountChangeAtAnUnchangedFrameReachesTheNodes();
    void outOfRangeIndexIsBlackAndNoGroupTransparent();
    void widthAndCountStayWithinOneToHundred_data();
    void widthAndCountStayWithinOneToHundred();
    void noActiveNodesGiveProgressAndRepeatZero();
    void nodesNumberedOutsideTheOrderKeepTheBackground();

private:
    // Makes an effect on the shared line with kPalette over black and remembers it in m_streak.
    // Call it before lit(), which has no effect to read until then.
    StreakEffect* streak(qint64 start, qint64 duration);
    // The nodes showing something other than the black background.
    QSet<int> lit(qint64 frame);

    // Owned here: created in initTestCase() and deleted in cleanupTestCase(). Its node count of 30
    // is the one StreakModel assumes, so tests must not change it.
    NodeLine* m_line = nullptr;
    StreakEffect* m_streak = nullptr;
};

namespace {
// None of these is black, because lit() tells a streak from the background by isBlack(). The first
// colour sits on the leading node.
const QList<ZqColor> kPalette = {ZqColor(Qt::green), ZqColor(Qt::yellow), ZqColor(Qt::red), ZqColor(Qt::blue)};

// Compares the four channels with a small tolerance, since the effect and the model may round
// their floating-point steps differently.
bool sameColor(const ZqColor& a, const ZqColor& b)
{
    double r1, g1, b1, a1, r2, g2, b2, a2;
    a.getRgbF(&r1, &g1, &b1, &a1);
    b.getRgbF(&r2, &g2, &b2, &a2);
    return qAbs(r1 - r2) < 1e-9 && qAbs(g1 - g2) < 1e-9 && qAbs(b1 - b2) < 1e-9 && qAbs(a1 - a2) < 1e-9;
}

QString describe(const ZqColor& c) { return c.getQColor().name(QColor::HexArgb); }

// The streak as its rules state them, for a group without an order of its
// own (positions are covered-node positions) and colours that ignore the
// background.
struct StreakModel
{
    // w is the streak width, c the number of streaks, nA the active nodes and R the repeats. S and
    // E are the first and last frame, both included, hence the E - S + 1 below.
    int w = 10, c = 1, nA = 30, R = 1;
    bool wrap = false, loop = false, reverse = false, lead = true, trail = true;
    qint64 S = 0, E = 0;
    QList<ZqColor> pal;
    ZqColor bg = ZqColor(Qt::black);

    // How far past the last node the head must go for the hindmost streak to be on its final node:
    // the rest of one streak plus c - 1 spacings of width and gap. Width 4, count 3 on 30 nodes:
    // the gap is 6, so 3 + 10 × 2 = 23.
    int extra() const { return int((w - 1.0) + (w + (nA - double(c) * w) / c) * (c - 1.0)); }

    int baseRepeat(qint64 f) const
    {
        if (f <= S || E <= S)
            return 0;
        // Repeats of equal length. Frames 7 to 102 in 3 repeats give 32 each: frame 38 is still in
        // repeat 0, and frame 39 starts repeat 1.
        return int((f - S) / ((E - S + 1.0) / R));
    }
    double baseProgress(qint64 f) const
    {
        if (E <= S)
            return 0.0;
        const double len = (E - S + 1.0) / R;
        const double a = baseRepeat(f) * len + S;
        // Divides by the length less one, so a repeat's last frame reaches 1 exactly: for frame 38
        // above, 31 / 31.
        return qBound(0.0, (f - a) / ((a + len - 1.0) - a), 1.0);
    }

    void attributes(qint64 f, int& current, double& normal) const
    {
        // The last repeat also covers the extra travel, so it lasts normal × (1 + extra / nA).
        // With 330 frames, 3 repeats and extra 9 on 30 nodes, normal is 330 / 3.3 = 100 and about
        // 130 frames are left for the last.
        normal = (E - S + 1.0) / (double(extra()) / nA + R);
        // Keeps the branches below from dividing by zero.
        if (normal == 0.0)
            current = 0;
        else if (f - S > (R - 1) * normal - 1.0)
            current = R - 1;
        else
            current = int((f - S + 1.0) / normal);
    }
    double calc(qint64 x) const
    {
        int r = 0;
        double n = 0.0;
        attributes(x, r, n);
        if (n == 0.0)
            return 0.0;
        const double segStart = S + r * n;
        // The last segment ends on E itself, so rounding in normal cannot keep the final frame
        // from reaching 1.
        const double segEnd = r == R - 1 ? double(E) : S + (r + 1) * n - 1.0;
        return (x - segStart) / (segEnd - segStart);
    }
    double progress(qint64 f) const
    {
        if (!wrap || loop)
            return baseProgress(f);
        if (E - S <= 0)
            return 0.0;
        // In reverse the long repeat comes first, so the frame is mirrored within S to E and the
        // result turned round. The bound matters at a repeat's start: with normal 100, frame 99
        // already counts as repeat 1, whose segment begins at 100, and calc() gives -1 / 99.
        return qBound(0.0, reverse ? 1.0 - calc(S + E - f) : calc(f), 1.0);
    }
    int repeat(qint64 f) const
    {
        if (!wrap || loop)
            return baseRepeat(f);
        if (E - S <= 0 || f - S <= 0)
            return 0;
        int r = 0;
        double n = 0.0;
        attributes(reverse ? S + E - f : f, r, n);
        // Mirrored like the progress: the first frame of a reversed run maps to E, in the last
        // repeat, and is counted as repeat 0.
        return reverse ? R - 1 - r : r;
    }

    QList<ZqColor> colors(qint64 f) const
    {
        const double p = progress(f);
        const double rep = repeat(f);
        QList<ZqColor> out(nA, bg);
        const double gap = (nA - double(c) * w) / c;
        const int T = extra() + nA;
        // A streak that has to leave the order travels T nodes. One that wraps into the next
        // repeat travels nA, exactly once round. Without looping, only the last repeat, or the
        // first in reverse, takes the longer way.
        int travel = T;
        bool looping = false;
        if (wrap && loop) {
            travel = nA;
            looping = true;
        } else if (wrap && !reverse) {
            travel = rep == R - 1 ? T : nA;
        } else if (wrap) {
            travel = rep == 0 ? T : nA;
        }
        const double pos = (reverse ? 1.0 - p : p) * travel;
        // While looping forwards the head starts w - 1 nodes in. At pos 20.25 without looping the
        // head is 21 and frac 0.25; in reverse the head is the same but frac is 0.75.
        const int head = int(std::ceil(pos)) + (looping && !reverse ? w - 1 : 0);
        const double frac = reverse ? 1.0 - std::fmod(pos, 1.0) : std::fmod(pos, 1.0);
        const double inv = 1.0 - frac;
        // A width of 1 would otherwise divide by zero.
        const int denom = w == 1 ? 1 : w - 1;
        const bool leadFlag = inv < 1.0 || (looping && head == w);
        const bool trailFlag = inv > 0.0 || (looping && head == travel);
        const int n = pal.size();
        for (int k = 0; k < c; ++k) {
            // The streak with the highest k ends just before the head, and the others follow at a
            // spacing of w + gap. Head 30, width 4, count 3, gap 6: they start at 6, 16 and 26.
            const int first = int((head - double(c - k) * w) - (c - k - 1) * gap);
            for (int j = 0; j < w; ++j) {
                const int i = first + j;
                // Counts from the leading node, which is the highest position going forwards and
                // the lowest in reverse.
                const int cpos = reverse ? j : w - 1 - j;
                ZqColor col;
                if (w <= n) {
                    col = pal[cpos];
                } else {
                    // Spreads the palette over the streak. With 4 colours and width 10, position 4
                    // gives 3 × 4 / 9 = 1.33, a third of the way from the second colour to the
                    // third. The last position gives 3, which has no next colour to blend with.
                    const double fp = (n - 1.0) * cpos / denom;
                    const int ci = int(fp);
                    col = pal[ci];
                    if (ci < n - 1)
                        col = ZqColor::blend(pal[ci + 1], col, 1.0 - (fp - ci));
                }
                auto bf = [&](double x) { col = ZqColor::blend(bg, col, x); };
                // Forwards at pos 20.25, leading() uses 0.25 and trailing() 0.75, so the edge
                // nodes change in step as the streak moves on. At a whole position frac is 0, and
                // leading() switches to inv, which is 1.
                auto leading = [&] { bf(!reverse ? (frac > 0 ? frac : inv) : (trailFlag ? frac : inv)); };
                auto trailing = [&] { bf(!reverse ? (leadFlag ? inv : frac) : (inv > 0 ? inv : frac)); };
                // 0 on the leading node and 999 on the trailing one. At the greatest width of 100
                // the neighbours give 10 and 988, so they are not taken for edges.
                const int e = int((float(cpos) / float(denom)) * 999.0f);
                if (lead && !trail && e == 0)
                    leading();
                if (!lead && trail && (e > 998 || w == 1))
                    trailing();
                if (lead && trail) {
                    if (e > 998 || w == 1) {
                        // A streak one node wide is both edges at once, so it is blended twice,
                        // each time starting from the result before.
                        trailing();
                        if (w == 1)
                            bf(frac);
                    } else if (e == 0) {
                        leading();
                    }
                }

                // Stays -1 for a node that is dropped. Nodes before the start move to the end of
                // the order except in the repeat where the streak first enters; nodes past the end
                // move to the start except in the repeat where it leaves. Where streaks overlap,
                // the later k wins.
                int at = -1;
                if (i < 0) {
                    if (wrap && (looping || (!reverse && rep != 0) || (reverse && rep != R - 1)) && i + nA >= 0)
                        at = i + nA;
                } else if (i < nA) {
                    at = i;
                } else if (wrap && !(c >= 2 && !looping && head >= nA && rep == R - 1)) {
                    if ((looping || (!reverse && rep != R - 1) || (reverse && rep != 0)) && i - nA < nA)
                        at = i - nA;
                }
                if (at >= 0)
                    out[at] = col;
            }
        }
        return out;
    }
};

// An effect whose own colour hook the test may call directly.
struct OpenStreak : StreakEffect
{
    explicit OpenStreak(IPanAndScale* map) : StreakEffect(nullptr, map) {}
    using StreakEffect::colorAtPoint_impl;
};
} // namespace

void TestStreakEffect::initTestCase()
{
    // Both counts are checked because the model treats a covered-node position as an order
    // position, which holds only if all 30 nodes are active.
    m_line = new NodeLine(30);
    QCOMPARE(m_line->group->numberOfNodes(), 30);
    QCOMPARE(m_line->group->orderNumberOfActiveNodes(), 30);
}

void TestStreakEffect::cleanupTestCase()
{
    delete m_line;
    PaletteLibrary::Instance()->clear();
}

StreakEffect* TestStreakEffect::streak(qint64 start, qint64 duration)
{
    auto* e = m_line->put(new StreakEffect(nullptr, &m_line->rig.map), start, duration);
    e->setPaletteColors(kPalette);
    e->setBackgroundColor(QStringLiteral("#000000"));
    m_streak = e;
    return e;
}

QSet<int> TestStreakEffect::lit(qint64 frame)
{
    QSet<int> on;
    const QList<ZqColor> colors = m_streak->nodeColors(frame);
    for (int i = 0; i < colors.size(); ++i) {
        if (!colors.at(i).isBlack())
            on << i;
    }
    return on;
}

// Both ends are included.
static QSet<int> range(int from, int to)
{
    QSet<int> s;
    for (int i = from; i <= to; ++i)
        s << i;
    return s;
}

void TestStreakEffect::oneStreakTravelsPastTheEnd()
{
    // T is 39 as well, so the head moves one node per frame and the frame number is the head's
    // position. The edges are switched off to leave whole colours on exactly the covered nodes.
    StreakEffect* e = streak(0, 40); // progress = frame / 39
    e->setLeadingEdge(false);
    e->setTrailingEdge(false);
    QCOMPARE(StreakEffect::extraTravel(10, 1, 30), 9);
    QCOMPARE(lit(0), QSet<int>());
    // Head at 20: the streak covers 10 .. 19, the first colour leading.
    QCOMPARE(lit(20), range(10, 19));
    QVERIFY(sameColor(e->nodeColors(20).at(19), ZqColor(Qt::green)));
    QVERIFY(sameColor(e->nodeColors(20).at(10), ZqColor(Qt::blue)));
    // Head at T = 39: only the trailing node is left, on the last node.
    QCOMPARE(lit(39), QSet<int>{29});
    QVERIFY(sameColor(e->nodeColors(39).at(29), ZqColor(Qt::blue)));
}

void TestStreakEffect::threeStreaksStartTenApart()
{
    // Again T equals the number of frames less one, 53, so frame 30 puts the head at 30.
    StreakEffect* e = streak(0, 54); // progress = frame / 53
    e->setStreakWidth(4);
    e->setStreakCount(3);
    e->setLeadingEdge(false);
    e->setTrailingEdge(false);
    QCOMPARE(StreakEffect::extraTravel(4, 3, 30), 23);
    // Head at 30 of T = 53: gaps of 6 between streaks of 4.
    QCOMPARE(lit(30), range(6, 9) + range(16, 19) + range(26, 29));
    const QList<ZqColor> colors = e->nodeColors(30);
    // No wider than the palette: its colours one to a node, unblended.
    for (int start : {6, 16, 26}) {
        QVERIFY(sameColor(colors.at(start + 3), ZqColor(Qt::green)));
        QVERIFY(sameColor(colors.at(start + 2), ZqColor(Qt::yellow)));
        QVERIFY(sameColor(colors.at(start + 1), ZqColor(Qt::red)));
        QVERIFY(sameColor(colors.at(start), ZqColor(Qt::blue)));
    }
    QCOMPARE(lit(53), QSet<int>{29});
}

void TestStreakEffect::wrapWithoutLoopLetsTheLastRepeatLeave()
{
    StreakEffect* e = streak(0, 330);
    e->setEffectRepeat(3);
    e->setWrap(true);
    e->setLeadingEdge(false);
    e->setTrailingEdge(false);
    QVERIFY(e->hasUnbalancedRepeats());

    QList<qint64> firstFrames;
    QVector<int> lengths(3, 0);
    for (qint64 f = 0; f <= 329; ++f) {
        const int r = e->repeatNumber(f);
        QVERIFY(r >= 0 && r < 3);
        // The first frame counted for a repeat is noted as its start. Frames run upwards, so three
        // entries at the end also mean that no repeat was missed.
        if (lengths[r]++ == 0)
            firstFrames << f;
    }
    QCOMPARE(firstFrames.size(), 3);
    // X = 9 over 30 nodes: the last repeat is 1.3 times as long as the others.
    QVERIFY2(qAbs(lengths[2] - 1.3 * lengths[1]) <= 1.0, qPrintable(QStringLiteral("%1 %2").arg(lengths[1]).arg(lengths[2])));
    // Repeat borders fall on whole frames, so lengths are compared with one frame to spare.
    QVERIFY(qAbs(lengths[0] - lengths[1]) <= 1);

    // Repeat 0 starts with the streak wholly before the start: dropped.
    QCOMPARE(lit(firstFrames[0]), QSet<int>());
    // Repeat 1 starts with it wrapped onto the end of the order.
    QCOMPARE(lit(firstFrames[1]), range(20, 29));
    // Repeat 2 too, and it ends with the streak leaving the order.
    QCOMPARE(lit(firstFrames[2]), range(20, 29));
    // At progress 1 the head is at 39 and the streak covers 29 to 38, of which only node 29
    // exists; this repeat no longer wraps.
    QCOMPARE(lit(329), QSet<int>{29});
    QCOMPARE(e->streakProgress(329), 1.0);
}

void TestStreakEffect::loopStartsAndEndsOnOnePicture()
{
    for (bool edges : {false, true}) {
        StreakEffect* e = streak(0, 31); // progress = frame / 30
        e->setWrap(true);
        e->setLoop(true);
        e->setLeadingEdge(edges);
        e->setTrailingEdge(edges);
        QVERIFY(!e->hasUnbalancedRepeats());
        // The head starts at w - 1: the streak straddles the end and the start.
        if (!edges)
            QCOMPARE(lit(0), range(0, 8) + QSet<int>{29});
        // At frame 0 the head is at 9 and the streak covers -1 to 8. At frame 30 it is at 30 + 9 =
        // 39 and covers 29 to 38. Both wrap to node 29 and nodes 0 to 8.
        const QList<ZqColor> first = e->nodeColors(0);
        const QList<ZqColor> last = e->nodeColors(30);
        for (int i = 0; i < 30; ++i)
            QVERIFY2(sameColor(first.at(i), last.at(i)), qPrintable(QString::number(i)));
    }
}

void TestStreakEffect::matchesTheModelFrameByFrame_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("lead");
    QTest::addColumn<bool>("trail");
    // Three bits give the eight direction and wrapping modes, including loop without wrap, which
    // the model treats as no looping.
    for (int flags = 0; flags < 8; ++flags) {
        const bool wrap = flags & 1, loop = flags & 2, reverse = flags & 4;
        for (int repeat : {1, 3})
            for (int width : {1, 4, 10})
                for (int count : {1, 3})
                    for (int edges = 0; edges < 4; ++edges) {
                        const bool lead = edges & 1, trail = edges & 2;
                        QTest::addRow("wrap %d loop %d reverse %d R %d w %d c %d lead %d trail %d", wrap, loop,
                                      reverse, repeat, width, count, lead, trail)
                            << wrap << loop << reverse << repeat << width << count << lead << trail;
                    }
    }
}

void TestStreakEffect::matchesTheModelFrameByFrame()
{
    QFETCH(bool, wrap);
    QFETCH(bool, loop);
    QFETCH(bool, reverse);
    QFETCH(int, repeat);
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(bool, lead);
    QFETCH(bool, trail);

    // Starts at 7 rather than 0, so that a frame used without subtracting the start shows up. The
    // 96 frames divide evenly by 3.
    StreakEffect* e = streak(7, 96);
    e->setEffectRepeat(repeat);
    e->setWrap(wrap);
    e->setLoop(loop);
    e->setReverse(reverse);
    e->setStreakWidth(width);
    e->setStreakCount(count);
    e->setLeadingEdge(lead);
    e->setTrailingEdge(trail);

    StreakModel model;
    model.w = width;
    model.c = count;
    model.R = repeat;
    model.wrap = wrap;
    model.loop = loop;
    model.reverse = reverse;
    model.lead = lead;
    model.trail = trail;
    model.S = e->startFrame();
    model.E = e->endFrame();
    model.pal = kPalette;

    for (qint64 f = model.S; f <= model.E; ++f) {
        // Repeat and progress are compared before the colours, so a timing error is reported as
        // such and not as a wrong colour.
        QCOMPARE(e->repeatNumber(f), model.repeat(f));
        QCOMPARE(e->streakProgress(f), model.progress(f));
        const QList<ZqColor> got = e->nodeColors(f);
        const QList<ZqColor> expected = model.colors(f);
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            if (!sameColor(got.at(i), expected.at(i)))
                QFAIL(qPrintable(QStringLiteral("frame %1 node %2: %3, expected %4")
                                     .arg(f)
                                     .arg(i)
                                     .arg(describe(got.at(i)), describe(expected.at(i)))));
        }
        // The node-colour path answers from the same list.
        QVERIFY(sameColor(e->colorAtPoint(f, 13, QPointF(), ZqColor()), expected.at(13)));
    }
}

void TestStreakEffect::editAtAnUnchangedFrameReachesTheNodes()
{
    // Frame 20 is rendered three times with an edit between. A colour list kept by frame number
    // alone would go on showing the old streak.
    StreakEffect* e = streak(0, 40);
    e->setLeadingEdge(false);
    e->setTrailingEdge(false);
    // The group renders its nodes straight from the node colours, without
    // asking for the picture first.
    m_line->render(20);
    QVERIFY(!m_line->nodes.at(10)->currentColor().isBlack());
    e->setStreakWidth(3); // T = 32: the head moves back to 17
    m_line->render(20);
    // Progress 20 / 39 of 32 is 16.4, so the head is at 17 and the streak covers nodes 14 to 16.
    QVERIFY(m_line->nodes.at(10)->currentColor().isBlack());
    QVERIFY(sameColor(m_line->nodes.at(16)->currentColor(), ZqColor(Qt::green)));
    QVERIFY(sameColor(m_line->nodes.at(14)->currentColor(), ZqColor(Qt::red)));
    // One colour for three nodes: every position falls on the first entry, with no next one to
    // blend.
    e->setPaletteColors({ZqColor(Qt::white)});
    m_line->render(20);
    QVERIFY(sameColor(m_line->nodes.at(16)->currentColor(), ZqColor(Qt::white)));
}

void TestStreakEffect::nodeCountChangeAtAnUnchangedFrameReachesTheNodes()
{
    // A line of its own, because excluding a node would spoil the shared one.
    NodeLine line(30);
    auto* e = line.put(new StreakEffect(nullptr, &line.rig.map), 0, 40);
    e->setPaletteColors(kPalette);
    e->setBackgroundColor(QStringLiteral("#000000"));
    e->setLeadingEdge(false);
    e->setTrailingEdge(false);
    line.render(39); // the trailing node on the last of 30
    QVERIFY(sameColor(line.nodes.at(29)->currentColor(), ZqColor(Qt::blue)));
    // One node fewer: the last node moves to position 28 and the streak,
    // one shorter in travel, ends there.
    line.group->setExcludedNodes({line.group->coveredNodes().at(0)});
    QCOMPARE(line.group->numberOfNodes(), 29);
    // With 29 nodes T is 38, and the trailing node stands at position 28. In the old list that
    // position was black, so a stale list would leave node 29 dark.
    line.render(39);
    QVERIFY(sameColor(line.nodes.at(29)->currentColor(), ZqColor(Qt::blue)));
    QVERIFY(line.nodes.at(28)->currentColor().isBlack());
}

void TestStreakEffect::outOfRangeIndexIsBlackAndNoGroupTransparent()
{
    StreakEffect* e = streak(0, 40);
    // Positions run from 0 to 29, so 30 is the first one outside. The answer is black, not the
    // white background passed in.
    QVERIFY(sameColor(e->colorAtPoint(20, 30, QPointF(), ZqColor(Qt::white)), ZqColor(Qt::black)));
    QVERIFY(sameColor(e->colorAtPoint(20, -1, QPointF(), ZqColor(Qt::white)), ZqColor(Qt::black)));

    // Never put on a row, so it has no group to order nodes by. It does have a palette, unlike the
    // one below, for which the missing palette decides and gives black.
    OpenStreak loose(&m_line->rig.map);
    loose.setPaletteColors(kPalette);
    QCOMPARE(loose.colorAtPoint_impl(0, 0, QPointF(), ZqColor()).getQColor().alpha(), 0);
    OpenStreak bare(&m_line->rig.map);
    QVERIFY(sameColor(bare.colorAtPoint_impl(0, 0, QPointF(), ZqColor()), ZqColor(Qt::black)));
}

void TestStreakEffect::widthAndCountStayWithinOneToHundred_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("negative") << "-7" << 1;
    QTest::newRow("in range") << "12" << 12;
    QTest::newRow("above") << "1000" << 100;
}

void TestStreakEffect::widthAndCountStayWithinOneToHundred()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    StreakEffect* e = streak(0, 40);
    // As a file or a script writes them.
    e->setProperty("streakWidth", stored);
    e->setProperty("streakCount", stored);
    QCOMPARE(e->getStreakWidth(), expected);
    QCOMPARE(e->getStreakCount(), expected);
    e->setWrap(true);
    // At 100 streaks of width 100 the gap on 30 nodes is -99.7, which still leaves a spacing of
    // 0.3. Progress must stay within 0 to 1 and the list must keep one colour per node.
    for (qint64 f = 0; f < 40; ++f) {
        const double p = e->streakProgress(f);
        QVERIFY(p >= 0.0 && p <= 1.0);
        QCOMPARE(e->nodeColors(f).size(), 30);
    }
}

void TestStreakEffect::noActiveNodesGiveProgressAndRepeatZero()
{
    EffectScene scene; // its group covers no node
    auto* e = new StreakEffect(scene.show, &scene.map);
    e->setStartFrame(0);
    e->setDuration(100);
    e->setEffectRepeat(3);
    // Wrap without loop selects the timing that divides by the node count, which is 0 here. Both
    // directions are tried because reversing by 1 - progress could turn the 0 into 1.
    e->setWrap(true);
    scene.row->addEffect(e);
    QCOMPARE(scene.group->orderNumberOfActiveNodes(), 0);
    for (bool reverse : {false, true}) {
        e->setReverse(reverse);
        for (qint64 f : {0, 50, 99}) {
            QCOMPARE(e->streakProgress(f), 0.0);
            QCOMPARE(e->repeatNumber(f), 0);
        }
    }
    e->setPaletteColors(kPalette);
    // With no nodes even index 0 is out of range.
    QVERIFY(sameColor(e->colorAtPoint(50, 0, QPointF(), ZqColor(Qt::white)), ZqColor(Qt::black)));
}

void TestStreakEffect::nodesNumberedOutsideTheOrderKeepTheBackground()
{
    NodeLine line(6);
    auto* e = line.put(new StreakEffect(nullptr, &line.rig.map), 0, 10);
    e->setPaletteColors({ZqColor(Qt::red)});
    e->setBackgroundColor(QStringLiteral("#0000ff"));
    e->setStreakWidth(6);
    e->setLeadingEdge(false);
    e->setTrailingEdge(false);
    // A kept order whose numbers a script set, one of them below 1.
    line.group->setReuseExistingOrder(true);
    line.group->clearCache();
    QCOMPARE(line.group->numberOfNodes(), 6);
    // Number n stands for position n - 1. -3 stands for none, so node 0 is covered but not active,
    // and nodes 1 to 5 take positions 0 to 4.
    line.group->setNodeOrderNumbers({-3, 1, 2, 3, 4, 5});
    QCOMPARE(line.group->numberOfNodes(), 6);
    QCOMPARE(line.group->orderNumberOfActiveNodes(), 5);
    // Head at 6 of T = 5 + 5: the streak covers the whole order.
    line.render(5);
    QVERIFY(sameColor(line.nodes.at(0)->currentColor(), ZqColor(Qt::blue)));
    for (int i = 1; i < 6; ++i)
        QVERIFY(sameColor(line.nodes.at(i)->currentColor(), ZqColor(Qt::red)));
}

LP_TEST_MAIN(TestStreakEffect)
#include "tst_streakeffect.moc"
