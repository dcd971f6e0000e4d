#pragma once

#include "effects/washeffect.h"

// A wash through shades of white whose palette and fade colours come from a
// preset theme; choosing a theme is one undoable step, and editing the
// palette or the fade colours by hand turns the theme into "modified" (-1).
class WhiteWashEffect : public WashEffect
{
    Q_OBJECT
    Q_PROPERTY(int theme READ getTheme WRITE setThemeWithCommand)
public:
    struct ThemeAttributes
    {
        QString palette; // colour strings joined with "|"
        QString fadeInColor;
        QString fadeOutColor;
    };

    WhiteWashEffect(QObject* parent, IPanAndScale* panAndScale);

    int getTheme() override { return m_theme; }
    void setTheme(int theme) override { m_theme = theme; }
    // The property writer: an undoable theme change, except while the effect
    // reads its stored element.
    void setThemeWithCommand(int theme);
    Command* createSetEffectThemeCommand(QObject* parent, int theme) override;

    void setPalette(const QString& uid) override;
    // Changes the palette and leaves the theme alone; the theme command uses it.
    void setPaletteNotThroughPropertySetter(const QString& uid);

    static QStringList themeList();
    static ThemeAttributes getThemeAttributes(int theme);

    bool loadElement(const XmlElement& element, QString& error) override;

    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

private:
    int m_theme = 0;
    bool m_loading = false;
};
