// Playing a large show on the map as the window shows it: the map widget in
// its scroll area at window size (1600 x 1000), zoomed to fit the project as
// after opening it, the effect page active and the show simulating. Each
// iteration moves the playhead one frame on, as the play timer does, and
// paints the map into an image through its paint event, as the screen would.
// The project: tiles of 144 nodes under twenty groups, two shows whose rows
// hold fixed-colour, strobe and colour wash effects (see support/tileproject).
// Argument: the number of tiles (70 tiles = 10,080 nodes, 500 = 72,000).
//
// BM_PlayShowOnMap is the whole frame; BM_ShowFrameWithoutMap renders the
// same frames of the same show without drawing them, so painting's share of
// a frame is what the first takes more than the second. Their effects paint
// each group in one colour.
// BM_PlayShowOnMapMixed plays, on the same map, a show of the effects that
// give every node a colour of its own, a different kind on each row and a
// wave modifier over some rows; BM_PlayEffectKindOnMap/K/70 plays one kind
// alone on every row (its label names the kind).
// Every frame benchmark counts the nodes painted one by one and those
// painted in their group's single colour.
// Targets: at most 25 ms a frame at 72,000 nodes (40 frames a second) and
// 5 ms at 10,000, on one core; each kind alone at most 8 ms at 10,080.
#include "effects/imagefadeeffect.h"
#include "effects/texteffect.h"
#include "effects/videoeffect.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/addresslayer.h"
#include "map/fixturelayer.h"
#include "map/layertype.h"
#include "map/mapwidget.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"

#include "support/benchapplication.h"
#include "support/framecounters.h"
#include "support/testmovies.h"
#include "support/tileproject.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr int kShows = 2;
constexpr int kFrames = 4000; // the shows' length
constexpr qint64 kEffectLength = kFrames / TileProject::kEffectsPerRow;

// The kinds of effect that give each node a colour of its own, as a
// designer's shows hold them, with their type numbers.
struct Kind
{
    const char* name;
    int type;
};
constexpr Kind kKinds[] = {
    {"chase", 3},      {"chasing node", 20}, {"sweep", 13},        {"sweep node", 23}, {"streak", 2},
    {"burst", 9},      {"spiral", 14},       {"ripple", 6},        {"coloured bars", 5}, {"particle", 7},
    {"sparkle", 8},    {"text", 15},         {"image fade", 10},   {"video", 18},
};
constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));
constexpr int kWaveModifier = 22;

// The picture an image fade ends on and the movie a video plays, made once.
struct Media
{
    QTemporaryDir dir;
    QString picture;
    QString movie;

    Media()
    {
        QImage image(96, 64, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 96, 64);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(0.5, Qt::magenta);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(image.rect(), gradient);
        painter.end();
        picture = dir.filePath("sunset.png");
        image.save(picture);
        TestMovies::Spec spec;
        spec.seconds = 10;
        spec.width = 160;
        spec.height = 90;
        spec.fps = 25;
        spec.pattern = true;
        movie = dir.filePath("pattern.mov");
        if (!TestMovies::make(movie, spec))
            movie.clear();
    }
};

Media& media()
{
    static Media* made = new Media;
    return *made;
}

// An effect of the kind set up as a designer leaves it: the palette a new
// effect gets, the text typed in, the pictures and the movie stretched over
// the whole group.
void dress(Effect* effect, const Group& group)
{
    const int w = int(group.width());
    const int h = int(group.height());
    if (auto* text = qobject_cast<TextEffect*>(effect)) {
        text->setText(QStringLiteral("Happy New Year"));
    } else if (auto* fade = qobject_cast<ImageFadeEffect*>(effect)) {
        fade->setEndImage(media().picture);
        fade->setStartWidth(w);
        fade->setStartHeight(h);
        fade->setEndWidth(w);
        fade->setEndHeight(h);
    } else if (auto* video = qobject_cast<VideoEffect*>(effect)) {
        // A new video effect starts with the demo movie beside the program, when the build put one there.
        if (video->getVideoPath().isEmpty())
            video->setVideoPath(media().movie);
        video->setStartX(0);
        video->setStartY(0);
        video->setStartWidth(w);
        video->setStartHeight(h);
    }
}

// Fills the show's rows: kindOf(band, k) gives the type of the k-th effect
// of the band's row. With waves, every fifth band gets a row of wave
// modifiers over it.
void fillShow(Show& show, const std::function<int(int band, int k)>& kindOf, bool waves)
{
    const QList<Group*> bands = GroupListModel::Instance()->groupList();
    int modifierRows = 0;
    if (waves) {
        for (int b = 2; b < bands.size(); b += 5) {
            if (show.prependShowGroup(bands.at(b)->uid()))
                ++modifierRows;
        }
    }
    ShowGroupList* rows = show.showGroupList();
    for (int n = 0; n < rows->rows(); ++n) {
        ShowGroup* row = rows->showGroupAtRow(n);
        const int band = row ? int(bands.indexOf(row->group())) : -1;
        if (band < 0)
            continue;
        for (int k = 0; k < TileProject::kEffectsPerRow; ++k) {
            const int type = n < modifierRows ? kWaveModifier : kindOf(band, k);
            if (Effect* e = show.addEffect(type, k * kEffectLength, kEffectLength, n, true, false))
                dress(e, *row->group());
        }
    }
}

struct Stage
{
    QScrollArea area;
    MapWidget* map = new MapWidget;
    Show* show = nullptr;
    QString error;

    // Without a filler the shows hold the tile project's single-colour
    // effects; with one, the first show's rows are filled by it.
    explicit Stage(int tiles, const std::function<void(Show&)>& filler = {})
    {
        // The Patch page never shows here: it is left out of the project's
        // port changes, whose cost on it is measured elsewhere.
        QObject::disconnect(map->fixtureLayer(), &FixtureLayer::portListChanged, map->addressLayer(), nullptr);
        area.setWidget(map);
        map->setScrollArea(&area);
        area.resize(1600, 1000);
        ShowModel::setMapWidget(map);
        Show::setEffectCreator(nullptr); // the real effect classes
        const QByteArray text = TileProject::make(*map, tiles, kShows, filler ? 0 : TileProject::kEffectsPerRow);
        const TileProject::Load load = TileProject::load(*map, text);
        if (text.isEmpty() || !load.ok || !TileProject::loadedWhole(*map, tiles, kShows)) {
            error = QStringLiteral("the project did not load whole: ") + load.error;
            return;
        }
        if (filler)
            filler(*ShowModel::Instance()->listShows().first());
        area.show();
        QCoreApplication::processEvents();
        map->zoomToFit();
        show = ShowModel::Instance()->listShows().first();
        ShowModel::Instance()->setShowActive(show->uid());
        map->setActiveLayer(EffectLayerType);
        show->setSimulating(true);
        QCoreApplication::processEvents();
    }
    ~Stage()
    {
        if (show)
            show->setSimulating(false);
        TileProject::clear(*map);
        ShowModel::setMapWidget(nullptr);
    }
};

// Plays the stage's show frame by frame onto the map at window size.
void playOnMap(benchmark::State& state, Stage& stage)
{
    if (!stage.show) {
        state.SkipWithError(qPrintable(stage.error));
        return;
    }
    QImage screen(stage.area.size(), QImage::Format_ARGB32_Premultiplied);
    qint64 frame = 0;
    // The first frame builds what later frames reuse; the play button pays it once.
    stage.show->setPlayheadLocation(frame++, 1);
    stage.show->simulateShowAtPlayhead();
    stage.area.render(&screen);
    FrameCounters counters;
    for (auto _ : state) {
        stage.show->setPlayheadLocation(frame, 1);
        stage.show->simulateShowAtPlayhead();
        stage.area.render(&screen);
        counters.add(stage.show->frameStatistics());
        frame = (frame + 1) % kFrames;
    }
    counters.report(state);
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["scale"] = stage.map->currentScale();
}

void BM_PlayShowOnMap(benchmark::State& state)
{
    ensureBenchApplication("bench_mapplayback");
    Stage stage(int(state.range(0)));
    playOnMap(state, stage);
    state.counters["nodes"] = double(state.range(0) * TileProject::kNodesPerTile);
}
BENCHMARK(BM_PlayShowOnMap)->Arg(70)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Row by row the kinds in turn, each row starting one kind further on, so
// every frame shows every kind; a wave modifier over every fifth row.
void BM_PlayShowOnMapMixed(benchmark::State& state)
{
    ensureBenchApplication("bench_mapplayback");
    Stage stage(int(state.range(0)), [](Show& show) {
        fillShow(show, [](int band, int k) { return kKinds[(band + k) % kKindCount].type; }, true);
    });
    playOnMap(state, stage);
    state.counters["nodes"] = double(state.range(0) * TileProject::kNodesPerTile);
}
// No minimum time of its own, so the smoke pass's short run holds for it;
// measured figures take --benchmark_min_time=3 on the command line.
BENCHMARK(BM_PlayShowOnMapMixed)->Arg(70)->Arg(500)->Unit(benchmark::kMillisecond);

// One kind on every row: the first argument picks it, the second the tiles.
void BM_PlayEffectKindOnMap(benchmark::State& state)
{
    ensureBenchApplication("bench_mapplayback");
    const Kind kind = kKinds[state.range(0)];
    state.SetLabel(kind.name);
    Stage stage(int(state.range(1)), [&kind](Show& show) {
        fillShow(show, [&kind](int, int) { return kind.type; }, false);
    });
    playOnMap(state, stage);
    state.counters["nodes"] = double(state.range(1) * TileProject::kNodesPerTile);
}
BENCHMARK(BM_PlayEffectKindOnMap)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kKindCount - 1, 1), {70}})
    ->Unit(benchmark::kMillisecond);

void BM_ShowFrameWithoutMap(benchmark::State& state)
{
    ensureBenchApplication("bench_mapplayback");
    Stage stage(int(state.range(0)));
    if (!stage.show) {
        state.SkipWithError(qPrintable(stage.error));
        return;
    }
    qint64 frame = 1;
    FrameCounters counters;
    for (auto _ : state) {
        stage.show->setPlayheadLocation(frame, 1);
        stage.show->paintSimulation(nullptr, frame, false);
        counters.add(stage.show->frameStatistics());
        frame = (frame + 1) % kFrames;
    }
    counters.report(state);
    state.counters["nodes"] = double(state.range(0) * TileProject::kNodesPerTile);
}
BENCHMARK(BM_ShowFrameWithoutMap)->Arg(70)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
