#pragma once

#include "map/mapitemfactory.h"
#include "zqcolor/zqcolor.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <memory>

class Effect;
class EffectType;
class IPanAndScale;
class MapItem;
class QObject;

// The one place that knows the effect types: the type table (id, name, icon),
// creating an effect by id, bare or with the type's default colours, turning a
// stored type name back into its id, cached icons for the timeline and the
// effect branch of the element picker.
class EffectFactory : public MapItemFactory
{
public:
    struct TypeRow
    {
        int id;
        const char* name;
        const char* icon;
    };

    // The colours a new effect of a type starts with, in the order they apply.
    struct DefaultColors
    {
        QList<ZqColor> palette;
        QString background; // empty: none
        bool backgroundBeforePalette = false;
        QString baseColor; // empty: none
        QColor appendedColor; // invalid: none (the strobe's creation colour)
    };

    EffectFactory();
    ~EffectFactory() override;

    // Null, with a debug line, for an id without a class.
    static Effect* CreateEffect(QObject* parent, IPanAndScale* panAndScale, int id);
    static Effect* CreateEffectWithDefaultPalette(QObject* parent, IPanAndScale* panAndScale, int id);
    static DefaultColors defaultColors(int id);

    // Case-sensitive; -1 for a name that is not in the table.
    static int translateEffectTypeNameToInt(const QString& name);
    // Borrowed from a cache kept for the program's life; never null, empty for
    // a type without an icon (one with no row in the table).
    static QPixmap* effectTypeName2Pixmap(const QString& name, int width, int height);
    static QPixmap* effectType2Pixmap(int id, int width, int height);

    static int numEffectTypes();
    // The ids an effect can be made of, in rising order: those of the table
    // and the ones made by id only.
    static QList<int> typeIds();
    static const TypeRow& effectTypeRow(int row);

    // One parentless item per table row; the caller owns them.
    static QList<EffectType*> CreateEffectTypes(QObject* parent);
    MapItem* createItemTree(QObject* parent) override;

    // The icons and timeline artwork live in this library's resources.
    static void ensureResources();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
