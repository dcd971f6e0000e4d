/*
 * Builds, writes, reloads and checks a large project through the application's own models. make()
 * fills the models, turns them into XML, edits that XML for the hand-made node orders and the
 * optional shift, and empties the models, so only the text remains. load() clears them again,
 * feeds the text to one model after another and times each stage; loadedWhole() then inspects the
 * models. These are shared by the whole process, so make() and load() both discard the project
 * that was open.
 */
#include "tileproject.h"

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
#include "project/projectfilepreprocessor.h"
#include "project/xmltree.h"
#include "shell/preferences.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/undomanager.h"

#include <QBuffer>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QHash>
#include <QSignalBlocker>
#include <QSize>

#include <algorithm>
#include <ctime>

namespace TileProject {

namespace {
constexpr int kTileModel = 2; // "Velta Tile FX"
constexpr int kColumns = 25;
} // namespace

// Indexed by Load::Stage, so the order here must follow the enum's.
const char* const Load::stageNames[StageCount] = {"parse_s",  "palettes_s", "controllers_s", "fixtures_s", "groups_s",
                                                  "background_s", "shows_s", "done_s"};

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void clear(MapWidget& map)
{
    ShowModel::Instance()->clear();
    ShowModel::Instance()->deleteUnusedShows();
    // The map first: a new controller would list its ports to every fixture still on it.
    map.clear();
    ControllerModel::Instance()->deleteFakeController();
    ControllerModel::Instance()->createFakeController();
    GroupListModel::Instance()->clear();
    UndoManager::Instance()->clear();
    PaletteLibrary::Instance()->clear();
}

QByteArray make(MapWidget& map, int tiles, int showCount, int effectsPerRow, bool leftOfTheMap)
{
    clear(map);
    FixtureLayer& layer = *map.fixtureLayer();
    ControllerModel* controllers = ControllerModel::Instance();
    {
        // The pages that list the ports learn of them once, not port by port.
        QSignalBlocker quiet(controllers->fakeController());
        while (controllers->fakeController()->portList().size() < tiles)
            controllers->addPortToFakeController();
    }
    // Emitted by hand once the blocker's scope has closed, as a blocked controller would drop this
    // signal too.
    emit controllers->fakeController()->loadedPorts(false);

    // Rounds up, so a part-filled last row counts: 500 tiles give 20 rows, 501 give 21.
    const int rows = (tiles + kColumns - 1) / kColumns;
    // A throwaway tile, made only to learn the size. The 10 added is the gap between neighbours,
    // so w and h are the grid's pitch and not the tile's size.
    Fixture* probe = FixtureFactory::CreateFixture(nullptr, layer, kTileModel, -1);
    const double w = probe->width() + 10, h = probe->height() + 10;
    delete probe;
    // The map grows to hold the tiles, from the size the preferences gave it
    // before any project was made here: a larger project made earlier in the
    // same run must not leave a smaller one on a larger map, with scroll bars
    // and room that the project alone would not have.
    Preferences* prefs = Preferences::Instance();
    static const QSize firstMap(prefs->mapWidth(), prefs->mapHeight());
    prefs->setMapWidth(std::max(firstMap.width(), int(kColumns * w) + 200));
    prefs->setMapHeight(std::max(firstMap.height(), int(rows * h) + 200));

    QList<QList<Fixture*>> bands(kGroups);
    for (int i = 0; i < tiles; ++i) {
        Fixture* f = FixtureFactory::CreateFixture(&layer, layer, kTileModel, -1);
        const int row = i / kColumns;
        f->setLocation(10 + (i % kColumns) * w, 10 + row * h);
        layer.addFixture(f);
        controllers->insertFixture(f);
        // Rows are spread over the twenty bands: of 20 rows each gets its own band, of 40 rows 0
        // and 1 share band 0, and of 2 rows only bands 0 and 10 get tiles, leaving the other
        // groups with empty orders.
        bands[std::min(kGroups - 1, row * kGroups / rows)].append(f);
    }

    ShowModel* shows = ShowModel::Instance();
    shows->createDefaultConfiguration();
    while (shows->listShows().size() < showCount)
        shows->createNewShow(map);

    QHash<QString, QStringList> handOrders;
    // With 500 tiles this is exactly h: band 0 runs from y = 5 to h + 5, around tiles that run
    // from 10 to h.
    const double bandHeight = double(rows) * h / kGroups;
    for (int g = 0; g < kGroups; ++g) {
        Group* group = GroupListModel::Instance()->addNewGroup(map, QStringLiteral("Band %1").arg(g + 1));
        group->setX(5);
        group->setY(5 + g * bandHeight);
        group->setWidth(kColumns * w + 10);
        group->setHeight(bandHeight);
        QStringList order;
        for (Fixture* f : std::as_const(bands[g])) {
            // Prepending reverses the order: the last node of the band's last tile comes first,
            // the first node of its first tile last.
            for (Node* n : f->nodes())
                order.prepend(n->uid());
        }
        handOrders.insert(group->uid(), order);
    }

    const int effectTypes[] = {0, 12, 4}; // fixed colour, strobe, colour wash
    for (Show* show : shows->listShows()) {
        for (int row = 0; row < kGroups; ++row) {
            // Row 1 starts with a strobe, then a colour wash, then a fixed colour. Effect k = 3
            // starts at frame 300, where the one before it ends.
            for (int k = 0; k < effectsPerRow; ++k)
                show->addEffect(effectTypes[(row + k) % 3], k * 100, 100, row, true, false);
        }
    }

    // What the project writer does.
    QDomDocument doc(QStringLiteral("Lumaplot2ProjectFile"));
    QDomElement root = doc.createElement(QStringLiteral("Lumaplot2"));
    root.setAttribute(QStringLiteral("fileVersion"), ProjectFilePreprocessor::kCurrentFileVersion);
    doc.appendChild(root);
    // Has to come before the library is written, or these palettes would be absent from the file;
    // they are pruned once the shows are written too.
    shows->addTempSingleColorEffectPalettes();
    bool ok = true;
    root.appendChild(PaletteLibrary::Instance()->createElement(doc, ok));
    root.appendChild(map.createElement(doc, ok));
    root.appendChild(controllers->createElement(doc, ok));
    root.appendChild(shows->createElement(doc, ok, QString()));
    shows->pruneUnneededPalettes();

    // The hand orders go into the XML and not into the models: each group, matched by uid, has its
    // NodeOrder swapped for one numbered from 1.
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
    // The last column of tiles ends at x = 25w and the groups at 25w + 15, so taking off 25w + 20
    // puts those edges at -20 and -5.
    if (leftOfTheMap) {
        // Past the last tile's far corner: the whole layout moves together.
        const double dx = kColumns * w + 20, dy = rows * h + 20;
        const QDomElement onTheMap = root.firstChildElement(MapWidget::documentElementName());
        for (const char* tag : {"Fixture", "Group"}) {
            const QDomNodeList elements = onTheMap.elementsByTagName(QString::fromLatin1(tag));
            for (int i = 0; i < elements.size(); ++i) {
                QDomElement e = elements.at(i).toElement();
                e.setAttribute(QStringLiteral("x"), e.attribute(QStringLiteral("x")).toDouble() - dx);
                e.setAttribute(QStringLiteral("y"), e.attribute(QStringLiteral("y")).toDouble() - dy);
            }
        }
    }
    QByteArray text = doc.toByteArray(2);
    clear(map);
    return ok ? text : QByteArray();
}

bool loadedWhole(const MapWidget& map, int tiles, int shows)
{
    const auto& fixtures = map.fixtureLayer()->fixtures();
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
    // For 500 tiles the groups' orders must add up to 72,000 entries.
    return ordered == qsizetype(tiles) * kNodesPerTile && ShowModel::Instance()->listShows().size() == shows;
}

double Load::loaders() const
{
    double sum = 0;
    // Skips Parse, the enum's first stage, but includes Done.
    for (int s = Palettes; s < StageCount; ++s)
        sum += stage[s];
    return sum;
}

// A failed stage turns `ok` false and the && then skips the later loaders, so a failure is not
// followed by loads that build on it. The laps and the closing steps still run.
Load load(MapWidget& map, const QByteArray& text)
{
    clear(map);
    Load load;
    // Taken after clear(), whose cost so falls in no stage. Each lap charges the time since the
    // last mark to its stage and moves the mark on.
    double mark = threadSeconds();
    QElapsedTimer wall;
    auto lap = [&](Load::Stage s) {
        const double now = threadSeconds();
        load.stage[s] = now - mark;
        mark = now;
    };

    // Parsed as the program parses a project file: the palettes', the map's
    // and the shows' parts compactly.
    QDomDocument doc;
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    ProjectFilePreprocessor preprocessor(doc, buffer);
    preprocessor.setReadCompactly({PaletteLibrary::documentElementName(), MapWidget::documentElementName(),
                                   ShowModel::documentElementName()});
    const bool parsed = preprocessor.process(load.error);
    const XmlElement root = preprocessor.fileRoot();
    lap(Load::Parse);
    // Started after the parse lap, so `wall` spans the same stages as loaders().
    wall.start();
    QString& error = load.error;
    bool ok = parsed && PaletteLibrary::Instance()->loadDocument(root, error);
    lap(Load::Palettes);
    // Reads from the QDomDocument, unlike its neighbours: the controllers' part is not among those
    // named for compact reading.
    ok = ok && ControllerModel::Instance()->loadDocument(doc, error);
    lap(Load::Controllers);
    // The map's reader, layer by layer.
    const XmlElement mapElement = root.firstChildElement(MapWidget::documentElementName());
    ok = ok && map.fixtureLayer()->loadElement(mapElement, error);
    lap(Load::Fixtures);
    ok = ok && map.groupLayer()->loadElement(mapElement, error);
    lap(Load::Groups);
    ok = ok && map.backgroundLayer()->loadElement(mapElement, error);
    lap(Load::Background);
    ok = ok && ShowModel::Instance()->loadDocument(root, error);
    lap(Load::Shows);
    ControllerModel::Instance()->doneLoadingProject();
    UndoManager::Instance()->clear();
    lap(Load::Done);
    load.wall = double(wall.nsecsElapsed()) * 1e-9;
    load.ok = ok;
    return load;
}

} // namespace TileProject
