#pragma once

#include "effects/effect.h"

#include <QString>
#include <QVariant>

// What the sweep across the map and the sweep along the node order share:
// their two fade percentages (limits, names, editors) and the entries of the
// map's edit widget that the palette-band effects have in common.
namespace SweepProperties {

// A written percentage held within 0..100.
double clampPercentage(int percent);

// "bgFadePercentage" or "fadePercentage".
bool isFadePercentage(const QString& name);

// The display name of a fade percentage in the effect's own translation
// context; a null string for any other property.
QString displayName(const Effect& effect, const QString& name);

constexpr Effect::EditWidgetFactoryEnum kPercentageEditor = Effect::EditPositiveIntegerAndZero;
constexpr int kMaxPercentage = 100;

// The two percentage entries of the edit widget, as the given editor kind.
QList<EffectPropertyEditWidget::Property> percentageEntries(const Effect& effect, int kind, double bgFade,
                                                            double fade);

// An entry of the edit widget drawn with one icon, of any kind but on/off.
EffectPropertyEditWidget::Property entry(const char* name, int kind, const char* icon, const QString& label,
                                         const QVariant& value);

// An on/off entry of the edit widget, drawn with the icon of its value.
EffectPropertyEditWidget::Property toggleEntry(const char* name, const char* iconOn, const char* iconOff,
                                               const QString& label, bool value);

// The "FG Mixing Ignores BG" entry.
EffectPropertyEditWidget::Property transparentFgEntry(const Effect& effect, bool value);

} // namespace SweepProperties
