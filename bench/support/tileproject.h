#pragma once

#include <QByteArray>
#include <QString>

class MapWidget;

// A large project for the benchmarks: tiles of 144 nodes in rows of 25, each
// on a supply port of its own, under twenty groups in bands down the map
// whose node orders, made by hand, name every node once, and shows whose
// twenty rows hold fixed-colour, strobe and colour wash effects of 100
// frames each, end to end. 500 tiles make 72,000 nodes.
namespace TileProject {

constexpr int kNodesPerTile = 144;
constexpr int kGroups = 20;

// What opening a project clears, through the map the shows draw on.
void clear(MapWidget& map);

constexpr int kEffectsPerRow = 40;

// Builds the project with the models on the map, writes it as the project
// writer does and clears it again. Empty when a model could not write its part.
// Every fixed-colour effect brings a palette of its own into the file.
// leftOfTheMap: every fixture and group stands left of and above the map in
// the file, as an older or hand-edited file can have them.
QByteArray make(MapWidget& map, int tiles, int shows, int effectsPerRow = kEffectsPerRow,
                bool leftOfTheMap = false);

// Whether the loaded project is whole: every tile on the map and patched,
// every node once in a group's order, and that many shows.
bool loadedWhole(const MapWidget& map, int tiles, int shows);

// Every model reads its element from the parsed text, in the order the
// project reader uses, each step timed in processor time of this thread.
struct Load
{
    enum Stage { Parse, Palettes, Controllers, Fixtures, Groups, Background, Shows, Done, StageCount };
    static const char* const stageNames[StageCount];

    double stage[StageCount] = {};
    double wall = 0; // the loaders' span on the clock
    QString error;
    bool ok = false;

    // The loaders' time, without the parse.
    double loaders() const;
};
Load load(MapWidget& map, const QByteArray& text);

// Processor time of the calling thread, in seconds: the one-core figure,
// also on a busy machine.
double threadSeconds();

} // namespace TileProject
