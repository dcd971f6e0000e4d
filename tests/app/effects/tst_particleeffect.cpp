/*
 * Drives ParticleEffect with a scripted random source, so that a particle's place, size and
 * opacity can be worked out by hand and compared exactly. The Field helper puts one effect on a
 * 100 x 50 group and sets it up for a single particle; asking for a node colour or a map picture
 * spawns that particle and steps it. The tests then read the particle itself and the number of
 * draws: a spawn takes four, so a second four tells of a respawn. Script and settings belong
 * before the first frame asked for, because that frame already spawns.
 */
#include "support/placeeffect.h"
#include "support/scriptedrandom.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "effects/particleeffect.h"
#include "effects/particlesystem.h"
#include "groups/group.h"

#include <QPainter>
#include <QRegion>

#include <cmath>
#include <limits>

// The particle field: the draws of a spawn and a step in order, the steps
// each path takes, the field's size and limits, what respawns it, the
// direction the angle gives on the nodes and on the map, and the background
// that turns transparent under particles.
class TestParticleEffect : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void spawnAndStepDrawInOrder();
    void stepsTakenByEachPath_data();
    void stepsTakenByEachPath();
    void densityGivesTheParticleCount_data();
    void densityGivesTheParticleCount();
    void upperLimitsHold_data();
    void upperLimitsHold();
    void whatRespawnsTheField_data();
    void whatRespawnsTheField();
    void angleTurnsTravelOnNodesAndMap_data();
    void angleTurnsTravelOnNodesAndMap();
    void alternatingPathsKeepTheField();
    void transparentForegroundCutsTheBackground();
    void samplingMixesTheCoveringParticlesInOrder();
    void presentation();
};

namespace {
// A particle field on the scene's 100 x 50 group at zoom 1, scripted.
struct Field
{
    // The script answers the draws one by one, and the fallback answers when it has run out. Spawn
    // draws count in thousandths, so 250 as the first one gives x = 0.25.
    explicit Field(const QList<int>& script, int fallback = 1000, qint64 start = 0, qint64 duration = 1000)
    {
        effect = placeEffect(scene, new ParticleEffect(nullptr, &scene.map), start, duration);
        effect->setPaletteColors({ZqColor(Qt::red)});
        // Density 1 means 500 particles on this area, so 0.0025 comes to 1.25, which is cut to 1.
        effect->setDensity(0.0025); // one particle
        auto made = ScriptedRandom::make(script, fallback);
        effect->setRandomSource(std::move(made.first));
        // The source itself moves into the effect; this shared state is what lets a test count the
        // draws afterwards.
        random = made.second;
    }

    // Asking for a colour also drives the field: a frame not asked for before steps it once, a
    // repeated frame leaves it alone. The colour underneath is black, so it adds no red.
    ZqColor node(qint64 frame, const QPointF& point = QPointF())
    {
        return effect->colorAtPoint(frame, 0, point, ZqColor(Qt::black));
    }
    // The map picture into the effect's own image.
    void map(qint64 frame) { effect->paintMapImage(frame, scene.group->getPainterPath(), nullptr, nullptr, nullptr); }
    // The map picture straight into a painter, placed at the offset.
    void mapInto(QPainter& painter, qint64 frame, QPointF offset)
    {
        // Large enough to hold the group at each offset used here, so the region cuts nothing off.
        QRegion region(0, 0, 1000, 1000);
        effect->paintMapImage(frame, scene.group->getPainterPath(), &region, &offset, &painter);
    }
    // Needs at least one particle, since front() on an empty list is undefined. A frame must have
    // been asked for first, with a density that gives one.
    const ParticleSystem::Particle& particle() const { return effect->particleSystem().particles().front(); }
    int count() const { return int(effect->particleSystem().particles().size()); }

    EffectScene scene;
    ParticleEffect* effect = nullptr;
    std::shared_ptr<ScriptedRandom::State> random;
};

// The red-weighted centre of what shows at a set of points.
template <typename RedAt>
QPointF redCentre(const QRect& area, RedAt redAt)
{
    // Each point weighs in with its red, so a particle that fades evenly keeps its centre; only
    // movement or a cut at the area's edge shifts it.
    double sum = 0.0, x = 0.0, y = 0.0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=
    // here.
    for (int j = area.top(); j <= area.bottom(); ++j) {
        for (int i = area.left(); i <= area.right(); ++i) {
            const double r = redAt(i, j);
            sum += r;
            x += r * i;
            y += r * j;
        }
    }
    // With no red at all there is no centre. The far away point cannot be taken for one inside the
    // area, and two empty pictures give a travel of zero, which fails the length check.
    return sum > 0.0 ? QPointF(x / sum, y / sum) : QPointF(-1e9, -1e9);
}
} // namespace

// QtTest runs this after every test function and data row. The palette library is one shared
// instance, so palettes left in it would be there for the next test.
void TestParticleEffect::cleanup()
{
    PaletteLibrary::Instance()->clear();
}

// Follows one particle from its spawn through its whole rise to the respawn, with a script that
// holds exactly the draws needed. A draw too many, too few or out of order shifts all later
// values.
void TestParticleEffect::spawnAndStepDrawInOrder()
{
    // Spawn: x, depth, size, decay share. Then one jitter draw per step once
    // across the start line, and a spawn two crossings deep once over the top.
    const double baseSize = 0.25 + 0.4 * 0.25;
    // The size is 0.35, so the speed is 35, and at velocity 1 a tenth of it, 3.5 pixels, is the
    // rise of one step.
    const int speed = int(baseSize * 100.0);
    const double rise = speed * 1.0 / 10.0;
    // Depth 0.5 on an area 50 pixels high, times the 3 of a first spawn, gives -75.
    const double y0 = -(0.5 * 50.0 * 1.0 * 3.0);
    int jitterSteps = 0;
    // Repeats the particle's own additions to find how many steps draw jitter. Step 22 is the
    // first across the line at y = 2, step 35 the last within the height at 47.5, so there are 14.
    // Step 36 would reach 51 and respawns instead, without a jitter draw.
    for (double y = y0 + rise; y / 50.0 <= 1.0; y += rise)
        jitterSteps += y >= 0.0 ? 1 : 0;
    QList<int> script{250, 500, 400, 200};
    for (int i = 0; i < jitterSteps; ++i)
        script << 1500;
    // The same four draws as at a first spawn: x 0.1, depth 0.6, the smallest size and no decay.
    script << 100 << 600 << 0 << 0; // the respawn
    Field f(script);
    QCOMPARE(f.scene.group->width(), 100.0);
    QCOMPARE(f.effect->particleArea(), QRectF(0, 0, 100, 50));

    f.node(1);
    QCOMPARE(f.count(), 1);
    QCOMPARE(f.random->draws, 4);
    QCOMPARE(f.particle().x, 0.25);
    QCOMPARE(f.particle().baseSize, baseSize);
    QCOMPARE(f.particle().speed, speed);
    QCOMPARE(f.particle().decayFactor, 0.2 * 0.75);
    QCOMPARE(f.particle().alpha, 0.75);
    // The first frame spawns and steps in one go, so y is already -75 + 3.5 = -71.5.
    QCOMPARE(f.particle().y, y0 + rise);

    // Below the start line the steps draw nothing.
    int frame = 1;
    // Ends at frame 21 with y = -1.5, the last place below the line; the next frame crosses it.
    while (f.particle().y + rise < 0.0)
        f.node(++frame);
    QCOMPARE(f.random->draws, 4);
    f.node(++frame);
    QCOMPARE(f.random->draws, 5);
    // At y = 2 this is 0.04, so opacity falls to 0.96 * 0.75 = 0.72 and size to (1 - 0.15 * 0.04)
    // * 0.35 = 0.3479. The draw of 1500 moves x by half of 0.005.
    const double rel = f.particle().y / 50.0;
    QCOMPARE(f.particle().x, 0.25 + 0.005 * 0.5);
    QCOMPARE(f.particle().alpha, (1.0 - rel) * 0.75);
    QCOMPARE(f.particle().size, (1.0 - 0.2 * 0.75 * rel) * baseSize);

    // The frame bound keeps a field that never respawns from looping for ever, and stays inside
    // the effect's 1000 frames.
    while (f.random->draws < 4 + jitterSteps + 4 && frame < 900)
        f.node(++frame);
    QCOMPARE(f.random->draws, 4 + jitterSteps + 4);
    // All 22 entries are used and the fallback was not needed, so the script matched draw for
    // draw.
    QCOMPARE(f.random->overruns, 0);
    QCOMPARE(f.particle().x, 0.1);
    // A respawn goes two heights deep where the first spawn goes three: -(0.6 * 100) = -60. The
    // value is exact, so the step that respawns adds no rise.
    QCOMPARE(f.particle().y, -(0.6 * 50.0 * 1.0 * 2.0));
    QCOMPARE(f.particle().baseSize, 0.25);
    QCOMPARE(f.particle().size, 0.0);
}

void TestParticleEffect::stepsTakenByEachPath_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QString>("requests"); // n: nodes, m: map, then the frame
    QTest::addColumn<int>("steps");
    // A map paint catches up on all frames since the field's last one, while a node request takes
    // a single step however far the frame jumps.
    QTest::newRow("first map paint at 50") << qint64(0) << "m50" << 50;
    QTest::newRow("node at 50 after node at 10") << qint64(0) << "n10 n50" << 2;
    // For nodes any other frame counts as new, even an earlier one; the map takes no step
    // backwards.
    QTest::newRow("node backwards") << qint64(0) << "n10 n5" << 2;
    QTest::newRow("map backwards") << qint64(0) << "m20 m10" << 20;
    // One step for the node at 10, then ten for the map from 10 to 20: both paths share one frame
    // count.
    QTest::newRow("node then map") << qint64(0) << "n10 m20" << 11;
    QTest::newRow("map then nodes at that frame") << qint64(0) << "m20 n20" << 20;
    // An effect that starts at 100 and is first painted at 150 does not catch up on the 50 frames
    // before; it begins there and steps from the next frame on.
    QTest::newRow("late start first painted at 150") << qint64(100) << "m150" << 0;
    QTest::newRow("then one a frame") << qint64(100) << "m150 m151 m152" << 2;
}

void TestParticleEffect::stepsTakenByEachPath()
{
    QFETCH(qint64, start);
    QFETCH(QString, requests);
    QFETCH(int, steps);
    Field f({250, 999, 0, 0}, 1000, start);
    for (const QString& r : requests.split(' ')) {
        const qint64 frame = r.mid(1).toLongLong();
        if (r.startsWith('n'))
            f.node(frame);
        else
            f.map(frame);
    }
    // Deep below the start line: every step is one rise and draws nothing.
    QCOMPARE(f.random->draws, 4);
    // Size 0.25 gives speed 25 and a rise of 2.5. From -149.85 even 50 steps only reach -24.85, so
    // no row crosses the line and y alone tells the number of steps.
    const double y0 = -(0.999 * 50.0 * 3.0);
    QVERIFY2(qAbs(f.particle().y - (y0 + steps * 2.5)) < 1e-9, qPrintable(QString::number(f.particle().y)));
}

void TestParticleEffect::densityGivesTheParticleCount_data()
{
    QTest::addColumn<double>("density");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("count");
    // The count is density times 500 with the fraction cut off, so 0.001 gives 0.5 and thus no
    // particle.
    QTest::newRow("half") << 0.5 << 0.5 << 250;
    QTest::newRow("a thousandth: none") << 0.001 << 0.001 << 0;
    QTest::newRow("3 is held at 1") << 3.0 << 1.0 << 500;
    QTest::newRow("huge") << 1e300 << 1.0 << 500;
    QTest::newRow("negative") << -2.0 << 0.0 << 0;
    // NaN compares false with everything, so it needs a row of its own; it is stored as 0.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 0;
}

void TestParticleEffect::densityGivesTheParticleCount()
{
    QFETCH(double, density);
    QFETCH(double, stored);
    QFETCH(int, count);
    Field f({}, 0);
    f.effect->setBackgroundColor(QStringLiteral("#0000ff"));
    f.effect->setProperty("density", density); // as loading and pasting do
    QCOMPARE(f.effect->getDensity(), stored);
    const ZqColor c = f.node(1, QPointF(50, 25));
    QCOMPARE(f.count(), count);
    // With an empty field the background has to show by itself, without any tint.
    if (count == 0)
        QCOMPARE(c.getQColor(), QColor(Qt::blue));
}

void TestParticleEffect::upperLimitsHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    // Only the upper end is limited. Negative values are stored as given, unlike density, which is
    // held at 0.
    QTest::newRow("velocity 12") << "velocity" << 12.0 << 10.0;
    QTest::newRow("jitter 5000") << "jitter" << 5000.0 << 1000.0;
    QTest::newRow("height 25") << "height" << 25.0 << 20.0;
    QTest::newRow("negative velocity kept") << "velocity" << -3.0 << -3.0;
    QTest::newRow("negative jitter kept") << "jitter" << -7.0 << -7.0;
    QTest::newRow("negative height kept") << "height" << -1.5 << -1.5;
}

void TestParticleEffect::upperLimitsHold()
{
    QFETCH(QString, name);
    QFETCH(double, value);
    QFETCH(double, stored);
    FakePanAndScale map;
    ParticleEffect e(nullptr, &map);
    // QObject::setProperty returns true only for a declared property, so a misspelt name in the
    // table fails here.
    QVERIFY(e.setProperty(qPrintable(name), value));
    QCOMPARE(e.property(qPrintable(name)).toDouble(), stored);
}

void TestParticleEffect::whatRespawnsTheField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("respawns");
    // These four act on living particles. Size, velocity and height go into the spawn or the way
    // up, and a change of them starts the field afresh.
    QTest::newRow("jitter") << "jitter" << QVariant(9) << false;
    QTest::newRow("decay") << "decay" << QVariant(0.5) << false;
    QTest::newRow("fade") << "fade" << QVariant(0.3) << false;
    QTest::newRow("angle") << "angle" << QVariant(45.0) << false;
    QTest::newRow("size") << "size" << QVariant(0.3) << true;
    QTest::newRow("velocity") << "velocity" << QVariant(2.0) << true;
    QTest::newRow("height") << "height" << QVariant(2.0) << true;
}

void TestParticleEffect::whatRespawnsTheField()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(bool, respawns);
    Field f({250, 999, 0, 0}, 999); // a respawn goes deep below the start line too
    f.node(1);
    QCOMPARE(f.random->draws, 4);
    QVERIFY(f.effect->setProperty(qPrintable(name), value));
    f.node(2);
    // Both frames stay below the start line, where steps draw nothing, so the draws are spawns
    // alone: four for the first, four more for a respawn.
    QCOMPARE(f.random->draws, respawns ? 8 : 4);
}

void TestParticleEffect::angleTurnsTravelOnNodesAndMap_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("direction");
    // Screen coordinates, with y growing downwards, so rising is -1.
    QTest::newRow("90 rises") << 90.0 << QPointF(0, -1);
    QTest::newRow("0 goes right") << 0.0 << QPointF(1, 0);
    QTest::newRow("180 goes left") << 180.0 << QPointF(-1, 0);
    QTest::newRow("-90 goes down") << -90.0 << QPointF(0, 1);
    QTest::newRow("270 goes down") << 270.0 << QPointF(0, 1);
}

void TestParticleEffect::angleTurnsTravelOnNodesAndMap()
{
    QFETCH(double, angle);
    QFETCH(QPointF, direction);
    // One particle of 25 pixels in the middle, 5 pixels a step, no jitter.
    const QList<int> script{500, 0, 0, 0};
    const QRect outline(0, 0, 100, 50);
    // Must run before the first frame. A change of height or velocity after it would respawn the
    // particle from the fallback instead of the script.
    auto setUp = [&](Field& f) {
        f.effect->setAngle(angle);
        f.effect->setHeight(3.0);
        f.effect->setVelocity(2.0);
        f.effect->setJitter(0);
    };

    Field nodes(script);
    setUp(nodes);
    // The nodes step once a frame: every frame from the first is asked for.
    qint64 reached = 0;
    // Frames are asked for without a gap because a jump from 5 to 9 would be one step here, not
    // four. The scan then repeats the reached frame, which leaves the field still.
    auto nodeCentre = [&](qint64 frame) {
        while (reached < frame)
            nodes.node(++reached);
        return redCentre(outline, [&](int x, int y) { return nodes.node(frame, QPointF(x, y)).redF(); });
    };
    const QPointF n5 = nodeCentre(5);
    const QPointF n9 = nodeCentre(9);
    const QPointF nodeTravel = n9 - n5;

    // The map picture, painted straight into the map's painter with the
    // group placed at (100, 100).
    Field map(script);
    setUp(map);
    const QPointF offset(100, 100);
    // The map catches up by itself, so frames 5 and 9 can be painted directly and stand for the
    // same number of steps as on the nodes.
    auto mapCentre = [&](qint64 frame) {
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; black adds nothing to the red sum.
        image.fill(Qt::black);
        {
            // The painter lives in its own block so that it has finished before the pixels are
            // read.
            QPainter painter(&image);
            map.mapInto(painter, frame, offset);
        }
        return redCentre(outline.translated(100, 100), [&](int x, int y) { return qRed(image.pixel(x, y)) / 255.0; })
               - offset;
    };
    const QPointF m5 = mapCentre(5);
    const QPointF m9 = mapCentre(9);
    const QPointF mapTravel = m9 - m5;

    for (const QPointF& travel : {nodeTravel, mapTravel}) {
        const double length = std::hypot(travel.x(), travel.y());
        // Four steps of 5 pixels make 20, but the centre counts only what lies within the outline,
        // so less is asked for.
        QVERIFY2(length > 10.0, qPrintable(QStringLiteral("%1 %2").arg(travel.x()).arg(travel.y())));
        // Compares unit vectors; 0.1 allows for a little under 6 degrees.
        QVERIFY2(std::hypot(travel.x() / length - direction.x(), travel.y() / length - direction.y()) < 0.1,
                 qPrintable(QStringLiteral("%1 %2").arg(travel.x()).arg(travel.y())));
    }
    // The whole particle lies inside the group by then: map and nodes show
    // it in one place.
    QVERIFY2(std::hypot(n9.x() - m9.x(), n9.y() - m9.y()) < 1.5,
             qPrintable(QStringLiteral("%1 %2 / %3 %4").arg(n9.x()).arg(n9.y()).arg(m9.x()).arg(m9.y())));
}

void TestParticleEffect::alternatingPathsKeepTheField()
{
    Field f({250, 999, 0, 0}, 999);
    const double y0 = -(0.999 * 50.0 * 3.0);
    // Never filled, because only the particle's state is looked at and not the picture.
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    f.node(1);
    f.mapInto(painter, 2, QPointF(100, 100));
    f.node(3);
    f.map(4);
    f.effect->setTransparentFg(true); // the map paints into its own picture then
    f.mapInto(painter, 6, QPointF(40, 70));
    f.node(7);
    QCOMPARE(f.random->draws, 4);
    // Frames 1 to 4 take a step each, the map's jump to 6 takes two and the node at 7 one: seven
    // in all, with no respawn when the paths or the foreground setting change.
    QVERIFY(qAbs(f.particle().y - (y0 + 7 * 2.5)) < 1e-9);

    // A new zoom is a new area: the field starts again.
    f.scene.map.zoom = 2.0;
    f.node(8);
    QCOMPARE(f.effect->particleArea(), QRectF(0, 0, 200, 100));
    QCOMPARE(f.random->draws, 8);
}

void TestParticleEffect::transparentForegroundCutsTheBackground()
{
    // A particle just across the start line, at full spawn opacity.
    Field f({500, 0, 0, 0}, 1000);
    // Without fade the opacity stays at the spawn's 0.75 during the rise, which the expected alpha
    // relies on.
    f.effect->setFade(0.0);
    f.effect->setBackgroundColor(QStringLiteral("#0000ff"));
    f.effect->setTransparentFg(true);
    const ZqColor under(Qt::green);
    f.node(1);
    const ParticleSystem::Particle& p = f.particle();
    // x is a share of the width, y is measured upwards from the bottom edge, and size is a share
    // of the width as well. The point lies below the group's outline, which sampling by point does
    // not mind.
    const QPointF centre(100.0 * p.x, 50.0 - p.y + p.size * 100.0);
    const ZqColor hole = f.effect->colorAtPoint(1, 0, centre, under);
    QCOMPARE(hole.getQColor().rgb(), QColor(Qt::blue).rgb());
    // What the particle covers is taken out of the background: 255 - 191 = 64 is left. The colour
    // stays blue and only its alpha drops.
    QCOMPARE(hole.alpha8(), 255 - int(255 * 0.75));
    const ZqColor away = f.effect->colorAtPoint(1, 0, QPointF(5, 5), under);
    QCOMPARE(away.getQColor(), QColor(Qt::blue));

    f.effect->setTransparentFg(false);
    const QColor over = f.effect->colorAtPoint(1, 0, centre, under).getQColor();
    QCOMPARE(over.alpha(), 255);
    // Red at 0.75 over blue gives about 191 and 64. Green must be 0, as the background hides the
    // colour underneath.
    QVERIFY(over.red() > 150 && over.blue() > 40 && over.green() == 0);
}

void TestParticleEffect::samplingMixesTheCoveringParticlesInOrder()
{
    // A full field, turned, some steps in: each point against its particles'
    // own colours mixed one over the other in list order.
    ParticleSystem system(1.0, 0.25, 5, 0.75, 1.0, 1.0);
    system.setRandomSource(ZqCommonUtils::RandomSource::seeded(3));
    const QStringList colours{QStringLiteral("#ff0000"), QStringLiteral("#00ff00"), QStringLiteral("#2040ff")};
    const QRectF area(0, 0, 120, 80);
    for (int step = 0; step < 40; ++step) {
        system.updateParams(1.0, 30.0, 4.0, 0.25, 5, 0.75, 0.5, 1.0, area, colours);
        system.recalc();
    }
    int covered = 0;
    // The grid reaches 20 pixels beyond the area on all sides, so that points outside the upright
    // rectangle are compared too.
    for (int y = -20; y <= 100; y += 7) {
        for (int x = -20; x <= 140; x += 7) {
            const QPointF point(x, y);
            // The point turned about the area's centre into the upright field.
            const QTransform turn = system.rotation();
            // For a pure rotation this equals turning the point minus the centre and adding the
            // centre again, so the centre (60, 40) maps to itself.
            const QPointF q = turn.map(point + turn.inverted().map(area.center() - turn.mapRect(area).center()));
            ZqColor expected(Qt::transparent);
            bool any = false;
            for (const ParticleSystem::Particle& p : system.particles()) {
                QColor c;
                // Width and height both scale with the area's width, so a particle keeps its
                // proportions whatever the area's shape.
                if (p.colorAtPoint(q, p.size * 120.0, p.size * 120.0, 120.0, 80.0, c)) {
                    expected = ZqColor::mix(ZqColor(c), expected);
                    any = true;
                }
            }
            ZqColor sampled(Qt::transparent);
            QCOMPARE(system.colorAtPoint(point, sampled), any);
            if (!any)
                continue;
            ++covered;
            // Mixing works on premultiplied colours, so the result is divided by its alpha before
            // it is compared.
            expected = ZqColor::unpremultiply(expected);
            double r1, g1, b1, a1, r2, g2, b2, a2;
            sampled.getRgbF(&r1, &g1, &b1, &a1);
            expected.getRgbF(&r2, &g2, &b2, &a2);
            QVERIFY2(qAbs(r1 - r2) < 1e-3 && qAbs(g1 - g2) < 1e-3 && qAbs(b1 - b2) < 1e-3 && qAbs(a1 - a2) < 1e-3,
                     qPrintable(QStringLiteral("at %1 %2").arg(x).arg(y)));
        }
    }
    // Guards against a field that covers hardly any point, where the comparisons would prove
    // nothing.
    QVERIFY(covered > 50);
}

void TestParticleEffect::presentation()
{
    FakePanAndScale map;
    ParticleEffect e(nullptr, &map);
    QCOMPARE(e.effectTypeName(), QStringLiteral("Particle Effect"));
    QCOMPARE(e.getBackgroundColor(), QStringLiteral("#000000"));
    QVERIFY(!e.hasRepeat());
    QVERIFY(e.supportsOptimizedRendering());
    QVERIFY(e.needsRotateWidget());
    QStringList names;
    for (const EffectPropertyEditWidget::Property& p : e.propertyList())
        names << p.name;
    // The order counts as well as the names. The angle is not in the list, though it has an editor
    // of its own below.
    QCOMPARE(names, (QStringList{"density", "transparentFg", "velocity", "size", "jitter", "decay", "fade", "height"}));
    QCOMPARE(e.maxValueForProperty("jitter"), QVariant(1000));
    QCOMPARE(e.maxValueForProperty("height"), QVariant(20));
    QVERIFY(!e.maxValueForProperty("size").isValid());
    QCOMPARE(e.widgetFactoryForProperty("angle"), Effect::EditAngleValue);
    QCOMPARE(e.widgetFactoryForProperty("jitter"), Effect::EditPositiveIntegerAndZero);
    QCOMPARE(e.displayNameForProperty("transparentFg"), QStringLiteral("FG Is Color Under Effect"));

    // Without palette colours the nodes are black.
    EffectScene scene;
    // This effect gets no setPaletteColors call, so the white underneath must be replaced by black
    // and not show through.
    auto* bare = placeEffect(scene, new ParticleEffect(nullptr, &scene.map), 0, 100);
    QCOMPARE(bare->colorAtPoint(5, 0, QPointF(1, 1), ZqColor(Qt::white)).getQColor(), QColor(Qt::black));
}

LP_TEST_MAIN(TestParticleEffect)
#include "tst_particleeffect.moc"
