#pragma once

#include "effects/effect.h"

#include <QMetaObject>
#include <QString>

class QPainter;
class QPainterPath;
class QPointF;

// What the modifier effects share: their property texts, the colour form they
// hand back and the flat grey preview most of them draw on the map.
namespace ModifierUtils {

// One row of a modifier's property table; the texts are marked for
// translation in the modifier's own context.
struct PropertyText
{
    const char* name;
    const char* label;
    const char* toolTip; // null: Effect's answer
    Effect::EditWidgetFactoryEnum editor;
};

template <int N>
const PropertyText* find(const PropertyText (&table)[N], const QString& name)
{
    for (const PropertyText& row : table) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

// The translated text, or a null string when the table has none.
QString translated(const QMetaObject& context, const char* text);

// The property-table answers of a modifier from its table; names not in it
// get Effect's own answers.
template <int N>
QString displayName(Effect& effect, const PropertyText (&table)[N], const QString& name)
{
    const PropertyText* row = find(table, name);
    return row ? translated(*effect.metaObject(), row->label) : effect.Effect::displayNameForProperty(name);
}

template <int N>
QString toolTip(Effect& effect, const PropertyText (&table)[N], const QString& name)
{
    const PropertyText* row = find(table, name);
    return row ? translated(*effect.metaObject(), row->toolTip) : effect.Effect::toolTipForProperty(name);
}

template <int N>
Effect::EditWidgetFactoryEnum editor(Effect& effect, const PropertyText (&table)[N], const QString& name)
{
    const PropertyText* row = find(table, name);
    return row ? row->editor : effect.Effect::widgetFactoryForProperty(name);
}

// Colours measured as Yxy (or n-channel colours made from xy) keep their
// chromaticity when only their brightness changes.
bool isYxy(const ZqColor& color);

// The modifiers' result: Yxy with v as Y when the brightness of a Yxy colour
// was changed, HSV otherwise.
ZqColor hsvOrYxyResult(bool asYxy, double h, double s, double v, double a, const ZqColor& under);

// The grey map preview of a modifier: without a group the map image is left
// alone; otherwise the outline (moved by offset) is filled with the grey
// level on the given painter or on one made on the map image. With
// keepPainterState the painter is saved and restored around it; otherwise its
// clip stays set for the caller, who restores the painter.
QImage& paintGreyPreview(Effect& effect, const QPainterPath& outline, QPointF* offset, QPainter* painter,
                         double grey, bool keepPainterState);

// One entry of the map's edit widget, labelled with the property's name.
EffectPropertyEditWidget::Property editEntry(Effect& effect, const char* name, int kind, const char* icon,
                                             const QVariant& value);

// A value limited to [0, 1] (the unit range of the HSV components).
inline double unitClamp(double x)
{
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

} // namespace ModifierUtils
