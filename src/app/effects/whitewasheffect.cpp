/*
 * Turns a theme index into a palette and two fade colours, and keeps the theme in step with
 * palette changes. A theme's white points give the palette, and the first and last of them give
 * the fade colours. A theme written through the property runs an undoable command, while a
 * different palette set by hand drops the theme to -1. During loadElement, m_loading switches both
 * off, so reading a file neither adds an undo step nor resets the theme.
 */
#include "effects/whitewasheffect.h"

#include "undo/setwhitewashthemecommand.h"
#include "undo/undomanager.h"

#include <QVector>

namespace {
struct WhitePoint
{
    double x;
    double y;
};

// The case numbers match the positions in themeList; any other index, -1 included, gives an empty
// list.
QVector<WhitePoint> whitePoints(int theme)
{
    switch (theme) {
    case 0: // black body
        return {{0.45766, 0.40983}, {0.43387, 0.40319}, {0.40775, 0.39292}, {0.38177, 0.37959},
                {0.36128, 0.36686}, {0.34464, 0.35506}, {0.32867, 0.34246}, {0.3123, 0.32825}};
    case 1: // white body
        return {{0.4431, 0.3806}, {0.4212, 0.3716}, {0.398, 0.371}, {0.3773, 0.3788}, {0.3458, 0.3628},
                {0.3114, 0.3389}};
    default:
        return {};
    }
}

// Black, but keeping the white point's chromaticity.
QString darkened(const WhitePoint& p)
{
    ZqColor c(p.x, p.y);
    c.setY(0);
    return c.aName();
}
} // namespace

WhiteWashEffect::WhiteWashEffect(QObject* parent, IPanAndScale* panAndScale)
    : WashEffect(parent, panAndScale, tr("White Wash Effect"))
{
    // These are the first and last points of theme 0, the initial m_theme, so change them together
    // with that list.
    setFadeInColor(darkened({0.45766, 0.40983}));
    setFadeOutColor(darkened({0.3123, 0.32825}));
    setLoop(false);
}

QStringList WhiteWashEffect::themeList() { return {tr("Black Body"), tr("White Body")}; }

WhiteWashEffect::ThemeAttributes WhiteWashEffect::getThemeAttributes(int theme)
{
    ThemeAttributes a;
    const QVector<WhitePoint> points = whitePoints(theme);
    // first() and last() below need at least one point; without points the three strings stay
    // empty.
    if (points.isEmpty())
        return a;
    QStringList colors;
    for (const WhitePoint& p : points)
        colors.append(ZqColor(p.x, p.y).aName());
    a.palette = colors.join(QLatin1Char('|'));
    a.fadeInColor = darkened(points.first());
    a.fadeOutColor = darkened(points.last());
    return a;
}

void WhiteWashEffect::setThemeWithCommand(int theme)
{
    const int themes = int(themeList().size());
    if (m_loading) {
        // -1: the palette was changed away from every preset.
        setTheme(checkedChoice(theme, -1, themes - 1, -1, "theme"));
        return;
    }
    // With two themes, 0 and 1 pass; -1 is reached through setPalette or a file, not chosen here.
    if (theme < 0 || theme >= themes)
        return;
    // The theme's palette, when it has to be made, belongs to this step.
    UndoManager::Edit edit;
    auto* command = new SetWhiteWashThemeCommand(this, theme, this);
    if (!command->execute())
        delete command;
}

Command* WhiteWashEffect::createSetEffectThemeCommand(QObject* parent, int theme)
{
    return new SetWhiteWashThemeCommand(this, theme, parent);
}

void WhiteWashEffect::setPalette(const QString& uid)
{
    // Compared before the base call because the old palette is needed; setting the same uid again
    // keeps the theme.
    if (uid != getPalette() && !m_loading)
        setTheme(-1);
    ColorListEffect::setPalette(uid);
}

void WhiteWashEffect::setPaletteNotThroughPropertySetter(const QString& uid) { ColorListEffect::setPalette(uid); }

bool WhiteWashEffect::loadElement(const XmlElement& element, QString& error)
{
    // The stored theme and the palette that follows it come back as they were
    // saved, with no command and no "modified".
    m_loading = true;
    // The result is held so that m_loading is cleared after a failed load too; left set, it would
    // keep later theme changes out of undo.
    const bool ok = WashEffect::loadElement(element, error);
    m_loading = false;
    return ok;
}

QString WhiteWashEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("theme"))
        return tr("Theme");
    return WashEffect::displayNameForProperty(name);
}

QString WhiteWashEffect::toolTipForProperty(const QString& name)
{
    if (name == QLatin1String("theme"))
        return tr("The current theme of the effect.  \"modified\" means that the effect has been modified to no "
                  "longer be set to a preset theme.");
    return Effect::toolTipForProperty(name);
}

Effect::EditWidgetFactoryEnum WhiteWashEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("theme"))
        return EditWhiteWashTheme;
    return WashEffect::widgetFactoryForProperty(name);
}
