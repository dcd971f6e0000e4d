#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

// The fixture artwork's drawing modes: each mode names the fill and stroke
// colours the artwork is drawn in. Output ports register a "selected" and an
// "unselected" mode under their uid, so fixtures take their port's colour.
class SvgLibrary : public QObject
{
    Q_OBJECT
public:
    struct Mode
    {
        QColor fill;
        QColor stroke;
        bool changed = false;
    };

    static SvgLibrary* Instance();
    static void cleanup();

    // Stores (replacing) the mode and marks it changed.
    void registerMode(const QString& name, const QColor& fill, const QColor& stroke);
    // The mode's colours and whether it changed since the last call; an
    // unregistered mode answers translucent black and false.
    bool getModeColors(QColor& fill, QColor& stroke, const QString& name);
    bool hasMode(const QString& name) const { return m_modes.contains(name); }

private:
    explicit SvgLibrary(QObject* parent = nullptr);

    QHash<QString, Mode> m_modes;
};
