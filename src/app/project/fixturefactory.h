#pragma once

#include "map/mapitemfactory.h"
#include "zqcolor/colorutils.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Fixture;
class FixtureLayer;
class IPanAndScale;
class MapItem;
class QObject;

// The catalogue of the 47 fixture models (model index 0..46, -1 for none):
// their names, node counts, profiles and colour-matching profiles, the
// element picker's tree of them, and the construction of a fixture by model
// with its node layout.
class FixtureFactory : public MapItemFactory
{
public:
    static constexpr int ModelCount = 47;

    static QString fixtureTypeName(int index);
    static int fixtureNameIndex(const QString& name);
    static int nodeCountForFixtureType(int index);
    static int defaultProfileForFixtureType(int index);
    static ColorUtils::HuelockProfileID huelockProfileID(int index);
    static QList<ColorUtils::HuelockProfileID> availableHuelockProfileIDs(int index);
    static ColorUtils::HuelockProfileID huelockProfileIDFromIndex(int index, int position);
    static ColorUtils::HuelockProfileID defaultHuelockProfileID(int nodeType, int index);
    static QString defaultFixtureUid();
    // The artwork key of a model; empty outside the catalogue.
    static QString artworkKeyForFixtureType(int index);

    static QList<MapItem*> CreateFixtureTypes(QObject* parent);
    MapItem* createItemTree(QObject* parent) override;

    // A new fixture of the model, owned by parent; null outside -1..46.
    // nodeType -1 takes the model's default profile.
    static Fixture* CreateFixture(QObject* parent, FixtureLayer& layer, int type, int nodeType);
    static Fixture* CreateFixture(QObject* parent, FixtureLayer& layer);

    // The model names by index; filled by the first tree built (or first use).
    static QStringList fixtureNames;

private:
    static void fillNames();
    // Makes and adds the nodes of the model's layout, inside the fixture's
    // size as it stands right after construction.
    static void addModelNodes(Fixture& f, IPanAndScale& ps, int type);
    static QMap<int, QList<ColorUtils::HuelockProfileID>> m_availableHuelockProfileIDsCache;
};
