/*
 * Turns a model index into a ready fixture and offers the same models as a picker tree. One table
 * holds each model's name, artwork, node count and starting profile, and the position of a row is
 * the index that the switches for allowed profiles and node layouts and the picker rows use, so
 * rows must keep their places. CreateFixture builds the fixture, adds the model's nodes, then sets
 * the IO mode and finally the hue lock, each step relying on the one before. The name list and the
 * profile cache are statics filled on first use.
 */
#include "fixturefactory.h"

#include "fixture.h"
#include "fixturetype.h"
#include "map/fixturelayer.h"
#include "map/ipanandscale.h"
#include "node.h"
#include "svglibrary.h"
#include "zqcommon/random.h"

#include <QCoreApplication>

namespace {
// One row of kModels. The array is sized by ModelCount, so extra rows do not compile, while
// missing ones would leave rows with null names and no nodes.
struct Model
{
    // Untranslated, because fixtureNameIndex() compares against exactly this text.
    const char* name;
    // Given to the Fixture constructor and to SvgLibrary as the key. Models may share it: 9 and 38
    // both use NicheTwelveFixture, so a key does not lead back to one model.
    const char* artwork;
    // Must equal the number of nodes addModelNodes() creates for the same index, since
    // nodeCountForFixtureType() answers from here without building a fixture.
    int nodes;
    // Starting profile as the number of a HuelockProfileID. It has to appear in allowedProfiles()
    // for the same index, though not necessarily first: model 38 starts at 15 while its list
    // begins with 14.
    int huelock;
};

// By model index.
const Model kModels[FixtureFactory::ModelCount] = {
    {"Rectangular Fixture", "RectangularFixture", 1, 0},
    {"Ambrel 12", "AmbrelFixture", 1, 0},
    {"Velta Tile FX", "TileFixture", 144, 0},
    {"Velta Module FX 6:9", "SixNineModuleFixture", 9, 0},
    {"Velta Module FX 6:36", "SixThirtySixModuleFixture", 36, 0},
    {"Kestova 48", "KestovaFortyEightFixture", 8, 0},
    {"Kestova 72", "KestovaSeventyTwoFixture", 12, 0},
    {"Ambrel 6", "AmbrelSixFixture", 1, 0},
    {"Niche 6", "NicheSixFixture", 1, 0},
    {"Niche 12", "NicheTwelveFixture", 1, 0},
    {"Parvane Dynafil (3 channel)", "ParvaneFixture1", 1, 0},
    {"Parvane Dynafil (6 channel)", "ParvaneFixture2", 2, 0},
    {"Tesmor Dynafil (2 Foot)", "TesmorTwoFootFixture", 2, 0},
    {"Tesmor Dynafil (4 Foot)", "TesmorFourFootFixture", 4, 0},
    {"Circular Fixture", "VeltaMRg2Fixture", 1, 0},
    {"Ondrix", "Nimbra2Fixture", 1, 0},
    {"Velta Trim Dynafil (2 Foot)", "VeltaTrimFixture", 20, 0},
    {"Engineering Module", "EngineeringModuleFixture", 144, 0},
    {"Ambrel ZRT", "AmbrelZRTFixture", 1, 1},
    {"Kestova ZRT (6 foot)", "KestovaZRTSeventyTwoFixture", 18, 1},
    {"Kestova ZRT (2 foot)", "KestovaZRTTwentyFourFixture", 6, 1},
    {"Single Channel", "SingleChannel", 1, 4},
    {"Cirrel, Linear Direct (1 Foot)", "CirrelLinearDirect1", 1, 2},
    {"Cirrel, Linear Direct (4 Foot)", "CirrelLinearDirect4", 4, 2},
    {"Spectrane Cirrel, Wash", "CirrelWash", 2, 2},
    {"Cirrel, Sheen (1 Foot)", "CirrelSheen1", 1, 2},
    {"Cirrel, Sheen (4 Foot)", "CirrelSheen4", 4, 2},
    {"Tesmor Dynafil (1 Foot)", "TesmorOneFootFixture", 1, 0},
    {"Tesmor Dynafil (3 Foot)", "TesmorThreeFootFixture", 3, 0},
    {"Umbrisk Dynafil", "UmbriskFixture", 1, 7},
    {"Parvane Compact Dynafil", "ParvaneFixtureHalf", 1, 0},
    {"Orlen Tube 1 pixel (1 Foot)", "OrlenTubeRGBOneFootFixture1px", 1, 0},
    {"Orlen Tube 2 pixel (1 Foot)", "OrlenTubeRGBOneFootFixture2px", 2, 0},
    {"Orlen Tube 1 pixel (4 Foot)", "OrlenTubeRGBFourFootFixture1px", 1, 0},
    {"Orlen Tube 2 pixel (4 Foot)", "OrlenTubeRGBFourFootFixture2px", 2, 0},
    {"Orlen Tube 4 pixel (4 Foot)", "OrlenTubeRGBFourFootFixture4px", 4, 0},
    {"Orlen Tube 8 pixel (4 Foot)", "OrlenTubeRGBFourFootFixture8px", 8, 0},
    {"Flare Dynafil gen4", "FlareG4Fixture", 1, 10},
    {"Vessra", "NicheTwelveFixture", 1, 15},
    {"Vessra Four Foot", "NicheFourFootFixture", 4, 15},
    {"Ondrix Dynafil gen2", "Nimbra2Fixture", 1, 17},
    {"Parvane (4 channel)", "ParvaneFixture1", 1, 21},
    {"Parvane Compact (4 channel)", "ParvaneFixtureHalf", 1, 21},
    {"TorvanElite 100", "TorvanElite100", 1, 35},
    {"TorvanElite 200", "TorvanElite200", 2, 35},
    {"TorvanElite 300", "TorvanElite300", 3, 35},
    {"TensilElite", "TensilElite", 1, 31},
};

// Guards the table lookups. The type -1 that a fixture without a model carries is not a model, so
// the lookups return their empty or zero result for it.
bool isModel(int index)
{
    return index >= 0 && index < FixtureFactory::ModelCount;
}

// Keeps the order of the numbers, which matters because huelockProfileIDFromIndex() addresses
// these lists by position.
QList<ColorUtils::HuelockProfileID> ids(std::initializer_list<int> values)
{
    QList<ColorUtils::HuelockProfileID> list;
    for (int v : values)
        list.append(static_cast<ColorUtils::HuelockProfileID>(v));
    return list;
}

QList<ColorUtils::HuelockProfileID> allowedProfiles(int index)
{
    // Models without a case, and indexes that are no model at all, share the default list holding
    // just profile 0, so the result is never empty.
    switch (index) {
    case 0:
    case 14: // every built-in profile except single channel and the TensilElite ones
        return ids({0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 34,
                    35, 36, 37});
    case 5:
    case 6: return ids({0, 8, 9});
    case 12:
    case 13:
    case 27:
    case 28: return ids({5, 6, 34, 0});
    case 18:
    case 19:
    case 20: return ids({1});
    case 21: return ids({4});
    case 22:
    case 23:
    case 24:
    case 25:
    case 26: return ids({2});
    case 29: return ids({7, 0});
    case 37: return ids({10, 11, 12, 13});
    case 38:
    case 39: return ids({14, 15, 16});
    case 40: return ids({17, 18, 19, 20});
    case 41:
    case 42: return ids({21, 22});
    case 43:
    case 44:
    case 45: return ids({35, 36, 37});
    case 46: return ids({31, 32, 33});
    default: return ids({0});
    }
}

// A new node's address before the caller places the fixture.
int randomAddress()
{
    // The draw takes no account of how many bytes the nodes will need, which is why
    // CreateFixture() has a fallback for nodes that run past the end of the universe.
    return int(ZqCommonUtils::Random::global().bounded(512));
}

// The picker's tree: categories, then model items with their artwork scales.
struct PickerItem
{
    int index;
    const char* displayName; // null: the untranslated catalogue name
    double sx;
    double sy;
    double zoom;
    int defaultProfile; // -1: left at 0
};

struct PickerCategory
{
    const char* title;
    // Copying a category copies a reference to the items, not the items themselves. They last as
    // long as the object first initialised with them, so the table in createItemTree() is static.
    std::initializer_list<PickerItem> items;
};
} // namespace

// Position equals model index, as the names are appended in table order.
QStringList FixtureFactory::fixtureNames;
// Entries need no invalidation, since allowedProfiles() depends on nothing but the index.
QMap<int, QList<ColorUtils::HuelockProfileID>> FixtureFactory::m_availableHuelockProfileIDsCache;

void FixtureFactory::fillNames()
{
    // Makes repeated calls harmless; a second fill would append the names again and break the
    // match between position and index.
    if (!fixtureNames.isEmpty())
        return;
    for (const Model& model : kModels)
        fixtureNames.append(QString::fromLatin1(model.name));
}

QString FixtureFactory::fixtureTypeName(int index)
{
    fillNames();
    // -1 (no model) is a fixture's type too.
    return isModel(index) ? fixtureNames.at(index) : QString();
}

int FixtureFactory::fixtureNameIndex(const QString& name)
{
    fillNames();
    // An exact, case-sensitive match that gives -1 for an unknown name, the same value as the type
    // of a fixture without a model. Picker labels can differ from catalogue names: "Vessra" gives
    // 38, but its label "Vessra (4 channel)" gives -1.
    return int(fixtureNames.indexOf(name));
}

int FixtureFactory::nodeCountForFixtureType(int index)
{
    return isModel(index) ? kModels[index].nodes : 0;
}

int FixtureFactory::defaultProfileForFixtureType(int index)
{
    // The picker row of model 21 repeats this 5, so the two have to change together.
    return index == 21 ? 5 : 0;
}

ColorUtils::HuelockProfileID FixtureFactory::huelockProfileID(int index)
{
    return static_cast<ColorUtils::HuelockProfileID>(isModel(index) ? kModels[index].huelock : 0);
}

QList<ColorUtils::HuelockProfileID> FixtureFactory::availableHuelockProfileIDs(int index)
{
    // Looks the index up without inserting, so a miss is told apart from a stored list. Indexes
    // that are no model are cached as well, with the default list.
    auto it = m_availableHuelockProfileIDsCache.constFind(index);
    if (it != m_availableHuelockProfileIDsCache.constEnd())
        return it.value();
    const QList<ColorUtils::HuelockProfileID> list = allowedProfiles(index);
    m_availableHuelockProfileIDsCache.insert(index, list);
    return list;
}

// Maps a position in the model's list, such as a row in a selection, to a profile id. For model 12
// the list is 5, 6, 34, 0, so position 2 gives 34.
ColorUtils::HuelockProfileID FixtureFactory::huelockProfileIDFromIndex(int index, int position)
{
    const QList<ColorUtils::HuelockProfileID> list = availableHuelockProfileIDs(index);
    // The check vanishes in builds with QT_NO_DEBUG, so callers must keep position within the list
    // themselves.
    Q_ASSERT_X(position >= 0 && position < list.size(), "FixtureFactory::huelockProfileIDFromIndex",
               "position in range");
    return list.at(position);
}

ColorUtils::HuelockProfileID FixtureFactory::defaultHuelockProfileID(int nodeType, int index)
{
    // The three ZRT models have one allowed profile, so the node type is not consulted for them.
    if (index >= 18 && index <= 20)
        return ColorUtils::FENROW_FLARE_ZRT;
    static const int byNodeType[] = {1, 1, 3, 4, 2, 2, 4}; // node types 2..8
    // The table starts at node type 2, hence the shift: node type 5 reads entry 3 and gives
    // profile 4. Types outside 2 to 8, including -1, fall through to the generic profile.
    if (nodeType >= 2 && nodeType <= 8)
        return static_cast<ColorUtils::HuelockProfileID>(byNodeType[nodeType - 2]);
    return ColorUtils::GENERIC_RGB;
}

QString FixtureFactory::defaultFixtureUid()
{
    return QStringLiteral("RectangularFixture");
}

QString FixtureFactory::artworkKeyForFixtureType(int index)
{
    return isModel(index) ? QString::fromLatin1(kModels[index].artwork) : QString();
}

QList<MapItem*> FixtureFactory::CreateFixtureTypes(QObject*)
{
    return {};
}

// Builds the picker rows in three levels: the "Fixtures" row, a row for each category, and the
// models beneath. The table here is separate from kModels, so a new model stays out of the picker
// until it gets a row; model 17 has none.
MapItem* FixtureFactory::createItemTree(QObject* parent)
{
    // Rows with a null displayName read fixtureNames by index further down, so the list must be
    // filled before the loop.
    fillNames();
    static const PickerCategory categories[] = {
        {QT_TRANSLATE_NOOP("QObject", "Generic Fixtures"),
         {{0, QT_TRANSLATE_NOOP("QObject", "Rectangular Fixture"), 1, 1, 0.65, -1},
          {14, QT_TRANSLATE_NOOP("QObject", "Circular Fixture"), 1, 1, 0.65, -1},
          {21, QT_TRANSLATE_NOOP("QObject", "Single Channel"), 0.5, 0.5, 1, 5}}},
        {QT_TRANSLATE_NOOP("QObject", "Sheen / Wash Fixtures"),
         {{7, QT_TRANSLATE_NOOP("QObject", "Ambrel 6"), 1, 1, 0.5, -1},
          {1, QT_TRANSLATE_NOOP("QObject", "Ambrel 12"), 1, 1, 0.5, -1},
          {37, QT_TRANSLATE_NOOP("QObject", "Flare Dynafil gen4"), 1, 1, 0.5, -1},
          {27, QT_TRANSLATE_NOOP("QObject", "Tesmor Dynafil (1 Foot)"), 0.5, 0.5, 1, -1},
          {12, QT_TRANSLATE_NOOP("QObject", "Tesmor Dynafil (2 Foot)"), 0.5, 0.5, 1, -1},
          {28, QT_TRANSLATE_NOOP("QObject", "Tesmor Dynafil (3 Foot)"), 0.5, 0.5, 1, -1},
          {13, QT_TRANSLATE_NOOP("QObject", "Tesmor Dynafil (4 Foot)"), 0.5, 0.5, 1, -1},
          {25, QT_TRANSLATE_NOOP("QObject", "Cirrel, Sheen (1 Foot)"), 0.5, 0.375, 1, -1},
          {26, QT_TRANSLATE_NOOP("QObject", "Cirrel, Sheen (4 Foot)"), 0.5, 0.375, 1, -1},
          {24, QT_TRANSLATE_NOOP("QObject", "Spectrane Cirrel, Wash"), 0.5, 0.375, 1, -1}}},
        {QT_TRANSLATE_NOOP("QObject", "Niche Fixtures"),
         {{8, QT_TRANSLATE_NOOP("QObject", "Niche 6"), 0.5, 0.5, 1, -1},
          {9, QT_TRANSLATE_NOOP("QObject", "Niche 12"), 0.5, 0.5, 1, -1},
          {38, QT_TRANSLATE_NOOP("QObject", "Vessra (4 channel)"), 0.5, 0.5, 1, -1},
          {39, QT_TRANSLATE_NOOP("QObject", "Vessra (4 foot, 4 channel)"), 0.5, 0.5, 1, -1}}},
        {QT_TRANSLATE_NOOP("QObject", "Flood / Spot Fixtures"),
         {{10, QT_TRANSLATE_NOOP("QObject", "Parvane Dynafil (3 channel)"), 0.75, 0.45, 1, -1},
          {11, QT_TRANSLATE_NOOP("QObject", "Parvane Dynafil (6 channel)"), 0.75, 0.45, 1, -1},
          {30, QT_TRANSLATE_NOOP("QObject", "Parvane Compact Dynafil"), 0.75, 0.45, 1, -1},
          {41, QT_TRANSLATE_NOOP("QObject", "Parvane (4 channel)"), 0.75, 0.45, 1, -1},
          {42, QT_TRANSLATE_NOOP("QObject", "Parvane Compact (4 channel)"), 0.75, 0.45, 1, -1},
          {43, QT_TRANSLATE_NOOP("QObject", "TorvanElite 100"), 0.65, 0.5, 1, -1},
          {44, QT_TRANSLATE_NOOP("QObject", "TorvanElite 200"), 0.65, 0.5, 1, -1},
          {45, QT_TRANSLATE_NOOP("QObject", "TorvanElite 300"), 0.65, 0.5, 1, -1},
          {15, QT_TRANSLATE_NOOP("QObject", "Ondrix"), 1, 1, 0.5, -1},
          {40, QT_TRANSLATE_NOOP("QObject", "Ondrix Dynafil gen2"), 1, 1, 0.5, -1}}},
        {QT_TRANSLATE_NOOP("QObject", "Theatrical / Touring Fixtures"),
         {{5, QT_TRANSLATE_NOOP("QObject", "Kestova 48"), 0.5, 0.5, 1, -1},
          {6, QT_TRANSLATE_NOOP("QObject", "Kestova 72"), 0.5, 0.5, 1, -1},
          {20, QT_TRANSLATE_NOOP("QObject", "Kestova ZRT (2 foot)"), 0.5, 0.5, 1, 2},
          {19, QT_TRANSLATE_NOOP("QObject", "Kestova ZRT (6 foot)"), 0.5, 0.5, 1, 2},
          {18, QT_TRANSLATE_NOOP("QObject", "Ambrel ZRT"), 1, 1, 0.5, 2}}},
        {QT_TRANSLATE_NOOP("QObject", "Direct View Fixtures"),
         {{46, QT_TRANSLATE_NOOP("QObject", "TensilElite"), 1, 1, 1, -1},
          {29, QT_TRANSLATE_NOOP("QObject", "Umbrisk Velta Dynafil"), 1, 1, 0.5, -1},
          {16, QT_TRANSLATE_NOOP("QObject", "Velta Trim Dynafil (2 Foot)"), 0.1, 0.375, 1, -1},
          {22, QT_TRANSLATE_NOOP("QObject", "Cirrel, Linear Direct (1 Foot)"), 0.5, 0.375, 1, -1},
          {23, QT_TRANSLATE_NOOP("QObject", "Cirrel, Linear Direct (4 Foot)"), 0.5, 0.375, 1, -1},
          {3, QT_TRANSLATE_NOOP("QObject", "Velta Module FX 6:9"), 1, 1, 0.25, -1},
          {4, QT_TRANSLATE_NOOP("QObject", "Velta Module FX 6:36"), 1, 1, 0.25, -1},
          {2, QT_TRANSLATE_NOOP("QObject", "Velta Tile FX"), 1, 1, 0.125, -1}}},
        {QT_TRANSLATE_NOOP("QObject", "Orlen Fixtures"),
         {{31, nullptr, 0.5, 0.5, 1, -1},
          {32, nullptr, 0.5, 0.5, 1, -1},
          {33, nullptr, 0.5, 0.5, 1, -1},
          {34, nullptr, 0.5, 0.5, 1, -1},
          {35, nullptr, 0.5, 0.5, 1, -1},
          {36, nullptr, 0.5, 0.5, 1, -1}}},
    };

    // A holder owned by parent carries the tree; the picker shows the rows
    // under "Fixtures", which it returns, as its top level.
    auto* holder = new FixtureType(nullptr, -1, 0, QString(), 0);
    holder->setParent(parent);
    auto* fixtures = new FixtureType(holder, -1, 0, QObject::tr("Fixtures"), 0);
    // Passing the parent row to the constructor is followed by an explicit appendChild(), and the
    // same pair of steps is repeated for categories and models.
    holder->appendChild(fixtures);
    SvgLibrary* library = SvgLibrary::Instance();
    for (const PickerCategory& category : categories) {
        // The titles were only marked by QT_TRANSLATE_NOOP; the translation happens here, in the
        // "QObject" context they were marked with.
        auto* group = new FixtureType(fixtures, -1, 0, QObject::tr(category.title), 0);
        fixtures->appendChild(group);
        for (const PickerItem& item : category.items) {
            auto* model = new FixtureType(group, item.index, 0, QString(), 0);
            group->appendChild(model);
            model->setDisplayName(item.displayName ? QObject::tr(item.displayName) : fixtureNames.at(item.index));
            // The result is dereferenced at once, so each model listed above relies on the library
            // having a pixmap for its artwork key.
            model->setPixmap(*library->getPixmap(artworkKeyForFixtureType(item.index), QStringLiteral("unselected"),
                                                 item.sx, item.sy, item.zoom));
            if (item.defaultProfile >= 0)
                model->setDefaultProfile(item.defaultProfile);
        }
    }
    return fixtures;
}

Fixture* FixtureFactory::CreateFixture(QObject* parent, FixtureLayer& layer)
{
    // Gives a bare fixture: rectangular artwork, no name set here and no nodes.
    return CreateFixture(parent, layer, -1, -1);
}

// Returns null for a type outside -1 to ModelCount - 1. With type -1 the nodeType argument is
// ignored and -1 is used. For a real model the layer must have a pan-and-scale object, as it is
// dereferenced for the nodes.
Fixture* FixtureFactory::CreateFixture(QObject* parent, FixtureLayer& layer, int type, int nodeType)
{
    if (type < -1 || type >= ModelCount)
        return nullptr;
    Fixture* f = nullptr;
    if (type == -1) {
        f = new Fixture(parent, layer, -1, "RectangularFixture", -1);
    } else {
        const QByteArray key = artworkKeyForFixtureType(type).toLatin1();
        // The pointer from constData() is valid only while key lives, which is to the end of this
        // branch.
        f = new Fixture(parent, layer, type, key.constData(), nodeType);
        // The fixture gets the translated name, while fixtureNameIndex() knows the untranslated
        // one, so use type() rather than the name to find the model again.
        f->setName(QCoreApplication::translate("QObject", fixtureTypeName(type).toUtf8().constData()));
        // Has to come after construction, because the layout reads the fixture's width and height,
        // and before the IO mode is set, because whether a mode fits depends on the nodes.
        addModelNodes(*f, *layer.panAndScale(), type);
    }

    // Colour settings of the model's colour-matching profile.
    const ColorUtils::HuelockProfileID profile =
        int(f->huelockProfileID()) == -1 ? ColorUtils::GENERIC_RGB : f->huelockProfileID();
    // The profile worked out above, with -1 replaced by the generic one, serves to look up
    // defaults and is not stored back in the fixture.
    const ColorUtils::IOModeID defaultMode = ColorUtils::defaultIOModeIDForHuelockProfileID(profile);
    // For example, at 3 bytes a node the 20 nodes of model 16 need 60 addresses; from a drawn
    // start of 500 only 12 are left in a universe of 512, and the mode is refused.
    if (!f->setIOModeID(defaultMode)) {
        // The nodes do not fit from their drawn first address in the default
        // mode. Staying in mode 0 could leave a mode the model does not allow:
        // take its first allowed mode, and when even that does not fit, lay
        // the nodes out from the start of the universe and take the default.
        const QList<ColorUtils::IOModeID> modes = ColorUtils::ioModesForHuelockProfileID(profile);
        if (modes.isEmpty() || !f->setIOModeID(modes.first())) {
            // Gives up the drawn addresses: the nodes now follow one another from address 0, which
            // leaves them the most room.
            f->setAllNodeAddresses(0);
            f->setIOModeID(defaultMode);
        }
    }
    // Comes last and reads the mode back from the fixture, because the fallback above may have
    // settled on a mode other than defaultMode.
    f->setHueLockEnabled(ColorUtils::defaultHueLockEnabled(profile, f->ioMode()) ? 1 : 0);
    return f;
}

// Creates the nodes of one model in coordinates relative to the fixture's top left corner. The
// order of the addNode() calls fixes the node order, and dependents are numbered by their offset
// from the master.
void FixtureFactory::addModelNodes(Fixture& f, IPanAndScale& ps, int type)
{
    const double W = f.width();
    const double H = f.height();
    // Only creates the node; the helpers below each hand it to addNode(), which takes it over.
    auto make = [&](int address, double x, double y, double w, double h, Node::Shape shape) {
        return new Node(ps, &f, address, x, y, w, h, shape);
    };
    auto single = [&](double x, double y, double w, double h, Node::Shape shape) {
        f.addNode(*make(randomAddress(), x, y, w, h, shape));
    };
    // N nodes side by side, each W/N wide; with dependents, nodes 1.. follow node 0.
    auto strip = [&](int n, double y, double h, bool dependents) {
        const double w = W / n;
        Node* master = nullptr;
        for (int i = 0; i < n; ++i) {
            Node* node = make(randomAddress(), i * w, y, w, h, Node::Rectangle);
            // Without dependents each node is added as editable. With them only the first is, and
            // the others follow it: with a master at 100 and 3 bytes a node, node 7 belongs at 100
            // + 7 × 3 = 121.
            if (!dependents || !master) {
                f.addNode(*node);
                master = node;
            } else {
                f.addNode(*node, *master, i);
            }
        }
    };
    // N nodes one above the other.
    auto stack = [&](int n, double x, double y0, double w, double h, double g, bool dependents) {
        Node* master = nullptr;
        for (int i = 0; i < n; ++i) {
            // The gap g lies between nodes only, so n nodes cover n × h + (n - 1) × g from y0
            // down.
            Node* node = make(randomAddress(), x, y0 + i * (h + g), w, h, Node::Rectangle);
            if (!dependents || !master) {
                f.addNode(*node);
                master = node;
            } else {
                f.addNode(*node, *master, i);
            }
        }
    };
    // Square nodes on a fixed grid, addressed 3 × i, all following their master.
    int gridIndex = 0;
    auto gridNode = [&](Node*& master, int offset, double x, double y, double size, bool showAddress) {
        // The index advances here, inside the argument, so a caller that needs the number of the
        // node being made must read gridIndex before the call. The addresses are fixed rather than
        // random: 144 nodes at 3 apart end with 429.
        Node* node = make(3 * gridIndex++, x, y, size, size, Node::Rectangle);
        node->setAddressVisible(showAddress);
        // The master is passed by reference, so the first call stores it in the caller's variable
        // and later calls find it there.
        if (!master) {
            f.addNode(*node);
            master = node;
        } else {
            f.addNode(*node, *master, offset);
        }
    };
    // Fills an n by n square from the bottom row up, left to right, with positions that do not
    // depend on W and H. For n = 3 the columns start at 16, 56 and 96, so the first node sits at
    // (16, 96) and the last at (96, 16).
    auto module = [&](int n, double first, double pitch) {
        Node* master = nullptr;
        int i = 0;
        for (int row = n - 1; row >= 0; --row) {
            for (int col = 0; col < n; ++col, ++i)
                gridNode(master, i, first + col * pitch, first + row * pitch, 8, i == 0);
        }
    };

    // A type without a case gets no nodes. When a layout changes, the node count in kModels has to
    // change with it.
    switch (type) {
    case 0:
    case 8:
    case 9:
    case 21:
    case 38: single(1, 1, W - 2, H - 2, Node::Rectangle); break;
    case 1:
    case 7:
    case 18:
    case 37: single(6, 6, W - 12, H - 24, Node::Rectangle); break;
    case 10:
    case 30: single(5, 5, W - 10, H - 10, Node::Rectangle); break;
    case 14: single(1, 1, W - 2, H - 2, Node::Ellipse); break;
    // Width is used for both sides so that the ellipse is a circle even when the artwork is taller
    // than it is wide.
    case 15: single(1, 1, W - 2, W - 2, Node::Ellipse); break;
    case 22:
    case 25:
    case 27:
    case 31:
    case 33: single(0, 0, W, H, Node::Rectangle); break;
    case 29: single(8, 8, W - 16, W - 16, Node::Ellipse); break;
    case 40: single(1, 1, W, H, Node::Ellipse); break;
    case 41:
    case 42: single(1, 1, W, H, Node::Rectangle); break;
    case 43: single(1, 0, W - 6, H - 5, Node::Rectangle); break;
    // Here the height sets the diameter. With W = 200 and H = 50 the circle starts at x = 75 and
    // is 49 across, close to the middle of the width.
    case 46: single(W / 2 - H / 2, 1, H - 1, H - 1, Node::Ellipse); break;

    case 5: strip(8, (H - W / 8) / 2, H, true); break;
    case 6: strip(12, (H - W / 12) / 2, H, true); break;
    case 12: strip(2, 0, H, false); break;
    case 13: strip(4, 0, H, false); break;
    case 16: strip(20, 0, H, true); break;
    case 19: strip(18, 0, H, true); break;
    case 20: strip(6, 0, H, true); break;
    case 23: strip(4, 0, H, false); break;
    case 24: strip(2, 0, H, false); break;
    case 26: strip(4, 0, H, false); break;
    case 28: strip(3, 0, H, false); break;
    case 32: strip(2, 0, H, false); break;
    case 34: strip(2, 0, H, false); break;
    case 35: strip(4, 0, H, false); break;
    case 36: strip(8, 0, H, false); break;
    case 39: strip(4, 0, H, false); break;

    // With H = 100 each node is 40 high: they cover 5 to 45 and 55 to 95, leaving a margin of 5 at
    // both ends.
    case 11: stack(2, 5, 5, W - 10, (H - 20) / 2, 10, true); break;
    case 44: stack(2, 3, 3, W - 6, (H - 12) / 2, 3, false); break;
    // With H = 75 each node is 20 high: they cover 3 to 23, 26 to 46 and 49 to 69, leaving 6 below
    // against 3 above.
    case 45: stack(3, 3, 3, W - 6, (H - 15) / 3, 3, false); break;

    case 3: module(3, 16, 40); break;
    case 4: module(6, 6, 20); break;
    case 2: {
        // Two halves of 72: columns 5 down to 0, then 6 up to 11, each column
        // from the bottom row up; each half follows its own master.
        for (int half = 0; half < 2; ++half) {
            // Declared inside the loop so that the second half starts with no master and its first
            // node, at address 3 × 72 = 216, becomes one.
            Node* master = nullptr;
            for (int k = 0; k < 6; ++k) {
                // Both halves run outwards from the middle: node 0 is at x = 101 and node 72 at x
                // = 121, both in the bottom row at y = 221.
                const int col = half == 0 ? 5 - k : 6 + k;
                for (int r = 0; r < 12; ++r) {
                    const int i = gridIndex;
                    // Counted from the half's own master: node 143 has offset 71, and 216 + 71 × 3
                    // = 429 agrees with its fixed address 3 × 143.
                    const int offset = i - 72 * half;
                    // The first and last node of each half.
                    const bool shown = i == 0 || i == 71 || i == 72 || i == 143;
                    gridNode(master, offset, 20 * col + 1, 221 - 20 * r, 13, shown);
                }
            }
        }
        break;
    }
    case 17: {
        // One master for all 144 nodes, unlike model 2. Columns run left to right and each from
        // the top down, so node 143 ends at (221, 221).
        Node* master = nullptr;
        for (int col = 0; col < 12; ++col) {
            for (int r = 0; r < 12; ++r) {
                const int i = gridIndex;
                gridNode(master, i, 20 * col + 1, 20 * r + 1, 13, i == 0 || i == 143);
            }
        }
        break;
    }
    default: break;
    }
}
