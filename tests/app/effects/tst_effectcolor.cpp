/*
 * Checks how an effect turns a frame number into colour, through the point, list, uniform and map
 * image calls of a TestEffect placed in an EffectScene. The subclass hook supplies the plain
 * colour, and the fades are mixed over its answer. The fade-in weight is (frame - start) / length
 * and the fade-out weight is (last frame - frame) / length, where the last frame is start +
 * duration - 1. Several tests also catch the debug lines, because whether a call complains, and
 * how often, is part of the result.
 */
#include "support/messagecatcher.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "groups/group.h"
#include "project/orderednode.h"
#include "shows/show.h"
#include "shows/showgrouplist.h"
#include "zqcolor/zqcolor.h"

#include <QSignalSpy>

// The effect side of rendering: valid frames, the subclass hook and the fades
// laid over it, per node, per list and on the map image.
class TestEffectColor : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests in this order. A slot ending in _data is not run as
    // a test but fills the table for the slot whose name it extends, so the two names have to
    // change together.
    void fadesOverTheHook_data();
    void fadesOverTheHook();
    void invalidFramesGiveBlackWithADebugLine_data();
    void invalidFramesGiveBlackWithADebugLine();
    void overlappingFadesPreferFadeIn();
    void changedFadeColourIsUsedAtOnce();
    void rowWithoutGroupGivesBlackSilently();
    void listFallbackAnswersEveryPoint();
    void listSupportBlendsTheWholeList();
    void uniformColorIsFadedOnceAndBlackOutsideTheEffect();
    void listFallbackNumbersNodesByGroupOrder_data();
    void listFallbackNumbersNodesByGroupOrder();
    void activePreviewPaintsTheLoopFrame();
    void eightBitFormsSayWhatTheyAre();
    void imagePathFadesTheOutline();
    void imagePathInvalidFrameLeavesImageClear();
};

static void rgb(const ZqColor& c, double* r, double* g, double* b, double* a)
{
    c.getRgbF(r, g, b, a);
}

void TestEffectColor::fadesOverTheHook_data()
{
    // Qt Test compares the type of each streamed value with its column, and QFETCH asks for the
    // same type again. That is why the frames are wrapped in qint64: a bare 10 is an int and would
    // not fit.
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("blue");

    // Hook red, fade-in blue, fade-out green; start 10, duration 20, fades 5/5.
    QTest::newRow("first frame: pure fade-in colour") << qint64(10) << 0.0 << 0.0 << 1.0;
    // Two frames past the start of a five-frame fade: 2 / 5 = 0.4 of the red effect, and the other
    // 0.6 is the blue fade colour.
    QTest::newRow("frame 12: weight 0.4 on the effect") << qint64(12) << 0.4 << 0.0 << 0.6;
    QTest::newRow("frame 14: last of the fade-in") << qint64(14) << 0.8 << 0.0 << 0.2;
    QTest::newRow("frame 15: the effect alone") << qint64(15) << 1.0 << 0.0 << 0.0;
    // The last frame is 29 and 29 - 24 = 5, which is no longer below the fade length, so the
    // fade-out begins at frame 25.
    QTest::newRow("frame 24: the effect alone") << qint64(24) << 1.0 << 0.0 << 0.0;
    // The fade-out counts back from the last frame: 29 - 27 = 2, and 2 / 5 = 0.4 of red with 0.6
    // of green. At frame 29 the weight reaches 0, so the effect itself is gone there.
    QTest::newRow("frame 27: weight 0.4 on the effect") << qint64(27) << 0.4 << 0.6 << 0.0;
    QTest::newRow("last frame: pure fade-out colour") << qint64(29) << 0.0 << 1.0 << 0.0;
}

void TestEffectColor::fadesOverTheHook()
{
    QFETCH(qint64, frame);
    QFETCH(double, red);
    QFETCH(double, green);
    QFETCH(double, blue);

    EffectScene scene;
    TestEffect* e = scene.addEffect(10, 20);
    e->setFadeIn(5);
    e->setFadeOut(5);
    e->setFadeInColor(QStringLiteral("#0000ff"));
    e->setFadeOutColor(QStringLiteral("#00ff00"));

    // Set up after the scene and the setters, so that what is checked is the colour call alone: a
    // valid frame must not log anything.
    MessageCatcher catcher;
    const ZqColor c = e->colorAtPoint(frame, 0, QPointF(1, 1), ZqColor(Qt::white));
    QVERIFY(catcher.messages().isEmpty());
    double r = 0, g = 0, b = 0, a = 0;
    rgb(c, &r, &g, &b, &a);
    // The weights are fractions such as 2 / 5, so the channels are compared with a tolerance
    // instead of exactly. On failure the three values found are printed, since the bare condition
    // would not show them.
    QVERIFY2(qAbs(r - red) < 1e-4 && qAbs(g - green) < 1e-4 && qAbs(b - blue) < 1e-4,
             qPrintable(QStringLiteral("%1 %2 %3").arg(r).arg(g).arg(b)));
    QCOMPARE(a, 1.0);
}

void TestEffectColor::invalidFramesGiveBlackWithADebugLine_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<QString>("line");
    QTest::newRow("before the start") << qint64(10) << qint64(20) << qint64(9)
                                      << QStringLiteral("colorAtPoint: invalid frame 9 (10 - 29)");
    QTest::newRow("after the end") << qint64(10) << qint64(20) << qint64(30)
                                   << QStringLiteral("colorAtPoint: invalid frame 30 (10 - 29)");
    // Frame 5 is both ends of the range, yet the call refuses it: an effect lasting a single frame
    // has no valid frame on this path.
    QTest::newRow("one frame long") << qint64(5) << qint64(1) << qint64(5)
                                    << QStringLiteral("colorAtPoint: invalid frame 5 (5 - 5)");
}

void TestEffectColor::invalidFramesGiveBlackWithADebugLine()
{
    QFETCH(qint64, start);
    QFETCH(qint64, duration);
    QFETCH(qint64, frame);
    QFETCH(QString, line);

    EffectScene scene;
    TestEffect* e = scene.addEffect(start, duration);
    MessageCatcher catcher;
    const ZqColor c = e->colorAtPoint(frame, 0, QPointF(), ZqColor(Qt::white));
    // Comparing the whole list fixes the wording and also the count: one bad call gives exactly
    // one line. The range is printed with its last frame included, so start 10 and duration 20
    // read as 10 - 29.
    QCOMPARE(catcher.messages(), QStringList{line});
    QVERIFY(c.isBlack());
    // Black here means opaque black, not a transparent colour that would let something below show
    // through.
    QCOMPARE(c.alphaF(), 1.0);
}

// Both fades claim frames 10 to 19 of this 30-frame effect. The fade-in wins as long as it runs,
// and the fade-out takes over at frame 20 already part of the way down, at 9 / 20 = 0.45, rather
// than starting from full strength.
void TestEffectColor::overlappingFadesPreferFadeIn()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    e->hookColor = ZqColor(Qt::white);
    e->setFadeIn(20);
    e->setFadeOut(20);
    e->setFadeInColor(QStringLiteral("#000000"));
    e->setFadeOutColor(QStringLiteral("#ff0000"));
    double r = 0, g = 0, b = 0, a = 0;
    rgb(e->colorAtPoint(19, 0, QPointF(), ZqColor()), &r, &g, &b, &a);
    QVERIFY(qAbs(g - 0.95) < 1e-4); // still the fade-in: black towards white
    rgb(e->colorAtPoint(20, 0, QPointF(), ZqColor()), &r, &g, &b, &a);
    QVERIFY(qAbs(r - 1.0) < 1e-4 && qAbs(g - 9.0 / 20.0) < 1e-4); // the fade-out: u = 9
}

void TestEffectColor::changedFadeColourIsUsedAtOnce()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    e->setFadeIn(10);
    e->setFadeInColor(QStringLiteral("#0000ff"));
    // This first read matters: it gives the effect the chance to keep the resolved blue. The next
    // read must still be green, so a new colour string has to replace whatever was resolved
    // before.
    QCOMPARE(e->colorAtPoint(0, 0, QPointF(), ZqColor()).blueF(), 1.0);
    e->setFadeInColor(QStringLiteral("#00ff00"));
    const ZqColor c = e->colorAtPoint(0, 0, QPointF(), ZqColor());
    QCOMPARE(c.greenF(), 1.0);
    QCOMPARE(c.blueF(), 0.0);
    // A uid no colour bears falls back to the library's default colour.
    e->setFadeInColor(QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    QCOMPARE(e->colorAtPoint(0, 0, QPointF(), ZqColor()).getQColor(true), QColor(Qt::magenta));
}

void TestEffectColor::rowWithoutGroupGivesBlackSilently()
{
    EffectScene scene;
    // Adds a row that holds no group, and the effect is moved onto it below.
    scene.show->showGroupList()->appendRow(nullptr);
    TestEffect* e = scene.addEffect(0, 30);
    e->setRow(1);
    MessageCatcher catcher;
    // Frame 100 lies outside 0 - 29 and would normally log a line. The silence shows that the
    // missing group is noticed before the frame is checked.
    QVERIFY(e->colorAtPoint(100, 0, QPointF(), ZqColor(Qt::white)).isBlack());
    QVERIFY(e->colorAtPoint(5, 0, QPointF(), ZqColor(Qt::white)).isBlack());
    QVERIFY(catcher.messages().isEmpty());
}

void TestEffectColor::listFallbackAnswersEveryPoint()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 10);
    e->setFadeIn(5);
    e->setFadeInColor(QStringLiteral("#000000"));
    const QVector<QPointF> points(3, QPointF(2, 2));
    const QVector<ZqColor> under(3, ZqColor(Qt::white));
    // Without list support the list call goes through the point call for each node. Frame 1 of a
    // five-frame fade from black gives 1 / 5 = 0.2 of the red hook colour at every point.
    const QVector<ZqColor> out = e->colorAtPointList(1, points, under, {});
    QCOMPARE(out.size(), 3);
    for (const ZqColor& c : out)
        QVERIFY(qAbs(c.redF() - 0.2) < 1e-4);
    MessageCatcher catcher;
    QCOMPARE(e->colorAtPointList(10, points, under, {}).size(), 3);
    QCOMPARE(catcher.messages().size(), 3); // each node checks its own frame
}

// With list support the hook answers for all points together and the fade is laid over that list.
// The frame is then checked once per call, not once per node as in the fallback.
void TestEffectColor::listSupportBlendsTheWholeList()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 10);
    e->listSupport = true;
    e->setFadeOut(5);
    e->setFadeOutColor(QStringLiteral("#0000ff"));
    const QVector<QPointF> points(4, QPointF());
    const QVector<ZqColor> out = e->colorAtPointList(8, points, QVector<ZqColor>(4), {});
    QCOMPARE(out.size(), 4);
    for (const ZqColor& c : out) // u = 1 of 5: weight 0.2 on red
        QVERIFY(qAbs(c.redF() - 0.2) < 1e-4 && qAbs(c.blueF() - 0.8) < 1e-4);
    MessageCatcher catcher;
    const QVector<ZqColor> invalid = e->colorAtPointList(11, points, QVector<ZqColor>(4), {});
    QCOMPARE(catcher.messages(), QStringList{"colorAtPointList: invalid frame 11 (0 - 9)"});
    // An invalid frame still answers with one colour per point, so a caller may index the result
    // by node without checking its size.
    QCOMPARE(invalid.size(), 4);
    QVERIFY(invalid.first().isBlack());
}

// What a group paints over all its nodes for an effect that colours them alike.
void TestEffectColor::uniformColorIsFadedOnceAndBlackOutsideTheEffect()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 10);
    // An empty optional means there is no single colour for the whole group, which differs from
    // black.
    QVERIFY(!e->uniformColor(8)); // answers point by point
    e->listSupport = true;
    e->setFadeOut(5);
    e->setFadeOutColor(QStringLiteral("#0000ff"));
    const std::optional<ZqColor> c = e->uniformColor(8);
    QVERIFY(c);
    QVERIFY(qAbs(c->redF() - 0.2) < 1e-4 && qAbs(c->blueF() - 0.8) < 1e-4);
    MessageCatcher catcher;
    const std::optional<ZqColor> outside = e->uniformColor(11);
    // The line names colorAtPointList, so the uniform colour shares the list call's frame check
    // and its text.
    QCOMPARE(catcher.messages(), QStringList{"colorAtPointList: invalid frame 11 (0 - 9)"});
    QVERIFY(outside && outside->isBlack());
}

void TestEffectColor::listFallbackNumbersNodesByGroupOrder_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("followsOrder");
    QTest::addColumn<QList<int>>("ordinals");
    QTest::newRow("list order by default") << 4 << false << QList<int>{0, 1, 2};
    // The nodes carry the orders 7, 3 and 1, and the effect receives them counted from zero: 6, 2
    // and 0. They are not renumbered to close the gaps, so an ordinal can exceed the number of
    // nodes in the list.
    QTest::newRow("rows, effect follows the order") << 4 << true << QList<int>{6, 2, 0};
    QTest::newRow("columns, effect follows the order") << 5 << true << QList<int>{6, 2, 0};
    // Following the group order is not enough on its own: in mode 0 the effect still gets the
    // plain list positions.
    QTest::newRow("automatic order: list order") << 0 << true << QList<int>{0, 1, 2};
}

void TestEffectColor::listFallbackNumbersNodesByGroupOrder()
{
    QFETCH(int, mode);
    QFETCH(bool, followsOrder);
    QFETCH(QList<int>, ordinals);
    EffectScene scene;
    scene.group->setMode(mode);
    TestEffect* e = scene.addEffect(0, 10);
    if (followsOrder)
        e->followGroupOrder();
    OrderedNode a(nullptr, 7), b(nullptr, 3), c(nullptr, 1);
    // The colours are ignored here. What counts is the side effect, as TestEffect records in
    // ordinals the numbers its hook was given.
    e->colorAtPointList(2, QVector<QPointF>(3), QVector<ZqColor>(3), {&a, &b, &c});
    QCOMPARE(e->ordinals, ordinals);
}

void TestEffectColor::activePreviewPaintsTheLoopFrame()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    QSignalSpy got(e, &Effect::gotPaintMapActiveEffect);
    QPainterPath outline;
    outline.addRect(0, 0, 6, 6);
    // Not editable yet: the preview clock has not run, so the first frame is shown.
    const QImage& image = e->paintMapActiveEffect(outline, nullptr, nullptr, nullptr);
    QCOMPARE(got.count(), 1);
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::green));
    // The image is reused while its size stays the same.
    const QImage* first = &e->mapImage();
    // The fractions are cut off, so 6.9 by 6.2 still means 6 by 6 pixels. The call also wipes the
    // picture: the pixel that was green above is transparent afterwards.
    e->ensureImageSize(QRectF(0, 0, 6.9, 6.2));
    QCOMPARE(&e->mapImage(), first);
    QCOMPARE(e->mapImage().size(), QSize(6, 6));
    QCOMPARE(e->mapImage().pixelColor(2, 2).alpha(), 0);
}

void TestEffectColor::eightBitFormsSayWhatTheyAre()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 10);
    e->setFadeIn(2);
    e->setFadeInColor(QStringLiteral("#0000ff"));
    MessageCatcher catcher;
    const QColor c = e->colorAtPoint(0, 0, QPointF(), QColor(Qt::white));
    QCOMPARE(c, QColor(Qt::blue)); // the base hook answers black, but frame 0 is the pure fade colour
    // One line comes from the public QColor call and one from the base hook it reaches. Their
    // order shows the path taken: colorAtPoint first, then colorAtPoint_impl.
    QCOMPARE(catcher.messages().size(), 2);
    QVERIFY(catcher.messages().at(0).startsWith("8-bit alert: Calling Effect::colorAtPoint("));
    QVERIFY(catcher.messages().at(1).startsWith("8-bit alert: Calling Effect::colorAtPoint_impl("));
}

void TestEffectColor::imagePathFadesTheOutline()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    e->setFadeIn(10);
    e->setFadeInColor(QStringLiteral("#0000ff"));
    QPainterPath outline;
    outline.addRect(0, 0, 20, 10);

    // The image takes the size of the outline's bounding box, and frame 0 has effect weight 0, so
    // the fade colour covers the body completely.
    QImage& first = e->paintMapImage(0, outline, nullptr, nullptr, nullptr);
    QCOMPARE(first.size(), QSize(20, 10));
    QCOMPARE(first.pixelColor(5, 5), QColor(0, 0, 255, 255));

    // Half way: the fade colour at half its alpha over the body (the base body is green).
    const QColor mid = e->paintMapImage(5, outline, nullptr, nullptr, nullptr).pixelColor(5, 5);
    QCOMPARE(mid.alpha(), 255);
    // Half of 255 is no whole number, so green comes out near 127 and blue near 128. One step
    // either way is accepted for rounding.
    QVERIFY2(qAbs(mid.green() - 127) <= 1 && qAbs(mid.blue() - 128) <= 1, qPrintable(mid.name()));

    // Frame 15 lies past the ten fade frames, so the body appears without any blue left from the
    // earlier calls.
    const QColor body = e->paintMapImage(15, outline, nullptr, nullptr, nullptr).pixelColor(5, 5);
    QCOMPARE(body, QColor(Qt::green));
}

void TestEffectColor::imagePathInvalidFrameLeavesImageClear()
{
    EffectScene scene;
    TestEffect* e = scene.addEffect(0, 30);
    QPainterPath outline;
    outline.addRect(0, 0, 8, 4);
    MessageCatcher catcher;
    const QImage& image = e->paintMapImage(40, outline, nullptr, nullptr, nullptr);
    QCOMPARE(catcher.messages(), QStringList{"paintMapImage_impl: invalid frame 40 (0 - 29)"});
    // The image is sized and cleared even though the frame is refused, so the caller gets a
    // transparent picture of the right size and not the previous one.
    QCOMPARE(image.size(), QSize(8, 4));
    QCOMPARE(image.pixelColor(3, 2).alpha(), 0);
}

// The test class is declared in this source file, so its moc output has to be included below under
// the file's own base name. Without it the class would lack its meta-object code and fail to link.
LP_TEST_MAIN(TestEffectColor)
#include "tst_effectcolor.moc"
