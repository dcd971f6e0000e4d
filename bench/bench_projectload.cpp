// Opening a large project: every model reads its element from one parsed
// project document, in the order the project reader uses (palettes,
// controllers, map with fixtures, groups and background, shows, then the
// pruning of single-colour palettes and the end of loading).
// The project: tiles of 144 nodes, each on a supply port of its own, under
// twenty groups whose node orders, made by hand, name every node once, and
// three shows whose rows hold fixed-colour, strobe and palette effects.
// Argument: the number of tiles (500 tiles = 72,000 nodes).
#include "colorlib/palettelibrary.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/node.h"
#include "shell/preferences.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/undomanager.h"

#include "support/benchapplication.h"

#include <benchmark/benchmark.h>

#include <QDomDocument>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <ctime>

namespace {

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int kTileModel = 2; // "Velta Tile FX", 144 nodes
constexpr int kColumns = 25;
constexpr int kGroups = 20;
constexpr int kShows = 3;
constexpr int kEffectsPerRow = 40;

MapWidget& map()
{
    static MapWidget* widget = nullptr;
    if (!widget) {
        widget = new MapWidget;
        ShowModel::setMapWidget(widget);
        Show::setEffectCreator(nullptr); // the real effect classes
    }
    return *widget;
}

// What opening a project clears first.
void clearProject()
{
    ShowModel::Instance()->clear();
    ShowModel::Instance()->deleteUnusedShows();
    ControllerModel::Instance()->deleteFakeController();
    ControllerModel::Instance()->createFakeController();
    map().clear();
    GroupListModel::Instance()->clear();
    UndoManager::Instance()->clear();
    PaletteLibrary::Instance()->clear();
}

// Builds the project with the models, writes it, and gives every group a
// node order made by hand: its tiles' nodes, last to first.
QByteArray makeProject(int tiles)
{
    MapWidget& m = map();
    clearProject();
    FixtureLayer& layer = *m.fixtureLayer();
    ControllerModel* controllers = ControllerModel::Instance();
    while (controllers->fakeController()->portList().size() < tiles)
        controllers->addPortToFakeController();

    const int rows = (tiles + kColumns - 1) / kColumns;
    Fixture* probe = FixtureFactory::CreateFixture(nullptr, layer, kTileModel, -1);
    const double w = probe->width() + 10, h = probe->height() + 10;
    delete probe;
    Preferences* prefs = Preferences::Instance();
    prefs->setMapWidth(std::max(prefs->mapWidth(), int(kColumns * w) + 200));
    prefs->setMapHeight(std::max(prefs->mapHeight(), int(rows * h) + 200));

    QList<QList<Fixture*>> bands(kGroups);
    for (int i = 0; i < tiles; ++i) {
        Fixture* f = FixtureFactory::CreateFixture(&layer, layer, kTileModel, -1);
        const int row = i / kColumns;
        f->setLocation(10 + (i % kColumns) * w, 10 + row * h);
        layer.addFixture(f);
        controllers->insertFixture(f);
        bands[std::min(kGroups - 1, row * kGroups / rows)].append(f);
    }

    ShowModel* shows = ShowModel::Instance();
    shows->createDefaultConfiguration();
    while (shows->listShows().size() < kShows)
        shows->createNewShow(m);

    QHash<QString, QStringList> handOrders;
    const double bandHeight = double(rows) * h / kGroups;
    for (int g = 0; g < kGroups; ++g) {
        Group* group = GroupListModel::Instance()->addNewGroup(m, QStringLiteral("Band %1").arg(g + 1));
        group->setX(5);
        group->setY(5 + g * bandHeight);
        group->setWidth(kColumns * w + 10);
        group->setHeight(bandHeight);
        QStringList order;
        for (Fixture* f : std::as_const(bands[g])) {
            for (Node* n : f->nodes())
                order.prepend(n->uid());
        }
        handOrders.insert(group->uid(), order);
    }

    const int effectTypes[] = {0, 12, 4}; // fixed colour, strobe, palette
    for (Show* show : shows->listShows()) {
        for (int row = 0; row < kGroups; ++row) {
            for (int k = 0; k < kEffectsPerRow; ++k)
                show->addEffect(effectTypes[(row + k) % 3], k * 100, 100, row, true, false);
        }
    }

    // What the project writer does.
    QDomDocument doc(QStringLiteral("Lumaplot2ProjectFile"));
    QDomElement root = doc.createElement(QStringLiteral("Lumaplot2"));
    doc.appendChild(root);
    shows->addTempSingleColorEffectPalettes();
    bool ok = true;
    root.appendChild(PaletteLibrary::Instance()->createElement(doc, ok));
    root.appendChild(m.createElement(doc, ok));
    root.appendChild(controllers->createElement(doc, ok));
    root.appendChild(shows->createElement(doc, ok, QString()));
    shows->pruneUnneededPalettes();

    const QDomNodeList groups = doc.elementsByTagName(QStringLiteral("Group"));
    for (int i = 0; i < groups.size(); ++i) {
        QDomElement group = groups.at(i).toElement();
        group.setAttribute(QStringLiteral("nodeOrderSorted"), 0);
        group.setAttribute(QStringLiteral("nodeOrderSameIndex"), 1);
        QDomElement old = group.firstChildElement(QStringLiteral("NodeOrder"));
        QDomElement order = doc.createElement(QStringLiteral("NodeOrder"));
        const QStringList uids = handOrders.value(group.attribute(QStringLiteral("uid")));
        for (int n = 0; n < uids.size(); ++n) {
            QDomElement e = doc.createElement(QStringLiteral("node"));
            e.setAttribute(QStringLiteral("uid"), uids.at(n));
            e.setAttribute(QStringLiteral("nodeOrderOrderNumber"), n + 1);
            order.appendChild(e);
        }
        group.replaceChild(order, old);
    }
    QByteArray text = doc.toByteArray(2);
    clearProject();
    return ok ? text : QByteArray();
}

// Whether the loaded project is whole: every tile on the map and patched,
// every node once in a group's order.
bool loadedWhole(int tiles)
{
    const auto& fixtures = map().fixtureLayer()->fixtures();
    if (fixtures.size() != tiles)
        return false;
    for (Fixture* f : fixtures) {
        for (Node* n : f->nodes()) {
            if (!n->port())
                return false;
        }
    }
    qsizetype ordered = 0;
    for (Group* g : GroupListModel::Instance()->groupList())
        ordered += g->nodeOrder().size();
    return ordered == qsizetype(tiles) * 144 && ShowModel::Instance()->listShows().size() == kShows;
}

enum Stage { Parse, Palettes, Controllers, Fixtures, Groups, Background, Shows, Prune, Done, StageCount };
const char* const kStageNames[StageCount] = {"parse_s", "palettes_s", "controllers_s", "fixtures_s", "groups_s",
                                            "background_s", "shows_s", "prune_s", "done_s"};

struct Load
{
    double stage[StageCount] = {};
    double wall = 0; // the loaders' span on the clock
    QString error;
    bool ok = false;

    double loaders() const
    {
        double sum = 0;
        for (int s = Palettes; s < StageCount; ++s)
            sum += stage[s];
        return sum;
    }
};

// Clears the project, parses the text and has every model read its element,
// timing each step in processor time of this thread: the one-core figure,
// also on a busy machine.
Load loadProject(const QByteArray& text)
{
    clearProject();
    Load load;
    double mark = threadSeconds();
    QElapsedTimer wall;
    auto lap = [&](Stage s) {
        const double now = threadSeconds();
        load.stage[s] = now - mark;
        mark = now;
    };

    QDomDocument doc;
    const bool parsed = bool(doc.setContent(text));
    lap(Parse);
    wall.start();
    QString& error = load.error;
    bool ok = parsed && PaletteLibrary::Instance()->loadDocument(doc, error);
    lap(Palettes);
    ok = ok && ControllerModel::Instance()->loadDocument(doc, error);
    lap(Controllers);
    // The map's reader, layer by layer.
    QDomElement mapElement = doc.documentElement().firstChildElement(QStringLiteral("MapWidget"));
    ok = ok && map().fixtureLayer()->loadElement(mapElement, error);
    lap(Fixtures);
    ok = ok && map().groupLayer()->loadElement(mapElement, error);
    lap(Groups);
    ok = ok && map().backgroundLayer()->loadElement(mapElement, error);
    lap(Background);
    ok = ok && ShowModel::Instance()->loadDocument(doc, error);
    lap(Shows);
    ShowModel::Instance()->pruneUnneededPalettes();
    lap(Prune);
    ControllerModel::Instance()->doneLoadingProject();
    UndoManager::Instance()->clear();
    lap(Done);
    load.wall = double(wall.nsecsElapsed()) * 1e-9;
    load.ok = ok;
    return load;
}

// Targets: under 1.5 s at 500 tiles (72,000 nodes) on one core, the
// document already parsed; each doubling (250 to 500 to 1,000 tiles: fixtures,
// ports, palettes and effects all double) at most 2.3 times each loader's
// time, the controller loader's included. The map widget is built as the
// program builds it, its address page with it. The timed
// loads follow one untimed load: the first load after the project was built
// and cleared also pays for the allocator sorting the freed memory of the
// project before, and is reported apart as cold_s.
void BM_LoadProject(benchmark::State& state)
{
    ensureBenchApplication("bench_projectload");
    const int tiles = int(state.range(0));
    const QByteArray text = makeProject(tiles);
    if (text.isEmpty()) {
        state.SkipWithError("the project was not written");
        return;
    }
    const Load cold = loadProject(text);
    if (!cold.ok || !loadedWhole(tiles)) {
        state.SkipWithError(qPrintable(QStringLiteral("the project did not load whole: ") + cold.error));
        return;
    }
    double totals[StageCount] = {};
    double wallTotal = 0;
    bool whole = true;
    for (auto _ : state) {
        const Load load = loadProject(text);
        state.SetIterationTime(load.loaders());
        for (int s = 0; s < StageCount; ++s)
            totals[s] += load.stage[s];
        wallTotal += load.wall;
        whole = whole && load.ok && loadedWhole(tiles);
    }
    if (!whole)
        state.SkipWithError("the loaded project is not whole");
    for (int s = 0; s < StageCount; ++s)
        state.counters[kStageNames[s]] = benchmark::Counter(totals[s], benchmark::Counter::kAvgIterations);
    state.counters["wall_s"] = benchmark::Counter(wallTotal, benchmark::Counter::kAvgIterations);
    state.counters["cold_s"] = cold.loaders();
    state.counters["nodes"] = tiles * 144;
    state.counters["MB"] = double(text.size()) / (1024.0 * 1024.0);
    clearProject();
}
BENCHMARK(BM_LoadProject)->Arg(250)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
