#pragma once

#include "abstractconfigaction.h"
#include "configactionutils.h"

#include <QList>

#include <memory>

// Base of the actions that hand the player colours (fixed, fade, sparkle,
// sweep, streak). It keeps their colour references in the kind's order:
// slot 0 goes to the record's first colour, slot 1 to the second.
// References are stored as given and never checked: the colour library
// resolves them (and adds plain values it does not hold yet).
class ColorConfigAction : public AbstractConfigAction
{
    Q_OBJECT
public:
    ~ColorConfigAction() override;

    QStringList getAllColors() const override;

    // The colours were read from the record: they already are what the
    // player gives back, and compare as they stand; and the record's colours
    // are written back as they were read, so that a table read and written
    // again keeps its bytes, whatever colour values it holds. Setting a
    // colour ends it; a copy keeps it.
    void markColorsAsRead(const engine_state& record);

signals:
    // Every colour set, loaded or copied, also when unchanged.
    void colorUidChanged(const QString& uid);

public slots:
    // The editors report colours as they change; the action never follows
    // them, since accepting an edit makes a new action.
    void handle_editWidget_colorChanged(engine_hsb hsb);

protected:
    // Fixed, fade and sparkle convert a reference through its screen colour,
    // sweep and streak through the colour value itself.
    enum Conversion { ThroughQColor, ThroughZqColor };
    struct ColorSetting
    {
        QString attribute;
        QString whenNew;
        QString whenMissing;
    };

    ColorConfigAction(QObject* parent, const QList<ColorSetting>& settings, Conversion conversion);
    // The "fgColorUid" and "bgColorUid" pair of the sparkle, sweep and streak
    // actions: green over black when new, red over cyan when missing.
    static QList<ColorSetting> foregroundAndBackground();

    QString colorUid(int slot) const;
    void setColorUid(int slot, const QString& uid);

    // The colour attributes of the kind's element, in slot order.
    void saveColors(QDomElement& element) const;
    void loadColors(const QDomElement& element);
    // Code and colour slots; the kind adds its numbers.
    void fillColors(engine_state& record, quint8 actionCode) const;
    QStringList colorTexts(bool comparison) const;
    void copyColorsTo(ColorConfigAction& copy) const;
    ConfigActionUtils::ColorConversion conversion() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_colors;
};
