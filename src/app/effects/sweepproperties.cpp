/*
 * Builds the entries of the effects' edit widget and holds the names, texts and limits of the two
 * fade percentages in one place. The percentage and on/off builders all go through entry, and the
 * effect is passed in where a text must be translated.
 */
#include "effects/sweepproperties.h"

#include <QMetaObject>

namespace SweepProperties {

namespace {
// These must match the Q_PROPERTY names of the effects, as isFadePercentage and displayName
// compare against them.
const char* const kBgFade = "bgFadePercentage";
const char* const kFade = "fadePercentage";

// metaObject() is virtual, so the translation context is the class of the effect passed in, not
// one shared by all callers.
QString tr(const Effect& effect, const char* text) { return effect.metaObject()->tr(text, nullptr, -1); }
} // namespace

EffectPropertyEditWidget::Property entry(const char* name, int kind, const char* icon, const QString& label,
                                         const QVariant& value)
{
    EffectPropertyEditWidget::Property p;
    p.name = QLatin1String(name);
    p.kind = kind;
    p.icon = QLatin1String(icon);
    p.label = label;
    p.value = value;
    return p;
}

// -5 becomes 0 and 130 becomes 100; the result is a double because the effects store it as one.
double clampPercentage(int percent) { return double(qMax(qMin(percent, kMaxPercentage), 0)); }

bool isFadePercentage(const QString& name) { return name == QLatin1String(kBgFade) || name == QLatin1String(kFade); }

QString displayName(const Effect& effect, const QString& name)
{
    // Callers test isFadePercentage first, since any other name falls through to the null string.
    if (name == QLatin1String(kBgFade))
        return tr(effect, "Background Fade Percentage");
    if (name == QLatin1String(kFade))
        return tr(effect, "Sweep Fade Percentage");
    return QString();
}

QList<EffectPropertyEditWidget::Property> percentageEntries(const Effect& effect, int kind, double bgFade,
                                                            double fade)
{
    return {entry(kBgFade, kind, ":/effectIcons/changeBackgroundFadePercentage.svg",
                  displayName(effect, QLatin1String(kBgFade)), bgFade),
            entry(kFade, kind, ":/effectIcons/changeFadePercentage.svg", displayName(effect, QLatin1String(kFade)),
                  fade)};
}

EffectPropertyEditWidget::Property toggleEntry(const char* name, const char* iconOn, const char* iconOff,
                                               const QString& label, bool value)
{
    // The kind is fixed here, so callers give only the two icons, which are filled in after entry
    // has set the common fields.
    EffectPropertyEditWidget::Property p = entry(name, 12, "", label, value);
    p.iconOn = QLatin1String(iconOn);
    p.iconOff = QLatin1String(iconOff);
    return p;
}

EffectPropertyEditWidget::Property transparentFgEntry(const Effect& effect, bool value)
{
    return toggleEntry("transparentFg", ":/effectIcons/transparentForeground.svg",
                       ":/effectIcons/transparentBackground.svg",
                       tr(effect, "FG Mixing Ignores BG"), value);
}

} // namespace SweepProperties
