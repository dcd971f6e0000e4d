#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

class QPixmap;

// The fixture artwork: one SVG drawing per artwork key, drawn with a
// placeholder fill and stroke that each drawing mode recolours (selected,
// unselected, and the modes the output ports register under their uids, so
// fixtures take their port's colour). Rendered pixmaps are cached per
// artwork, colours, stretch and zoom until dropped.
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
    ~SvgLibrary() override;

    void loadLibrary();
    void loadSvg(const QString& key);

    // Stores (replacing) the mode and marks it changed.
    void registerMode(const QString& name, const QColor& fill, const QColor& stroke);
    // The mode's colours and whether it changed since the last call; an
    // unregistered mode answers translucent black and false.
    bool getModeColors(QColor& fill, QColor& stroke, const QString& name);
    bool hasMode(const QString& name) const { return m_modes.contains(name); }
    // Forgets every mode but the built-in ones and those named: the modes of
    // ports gone with a closed project would otherwise stay for good.
    void keepModes(const QSet<QString>& names);

    // Owned by the library; never null.
    QPixmap* getPixmap(const QString& key, const QString& mode, double sx, double sy, double zoom);
    QPixmap* getPixmap(const QString& key, const QString& mode, double zoom);
    // Lets go of every drawn pixmap (those of a closed project's ports among
    // them); each is drawn again when next asked for.
    void dropPixmaps();
    // The artwork's natural size (its view box); 0 for a key without a drawing.
    int defaultWidth(const QString& key);
    int defaultHeight(const QString& key);

    // The artwork keys, in load order.
    static QStringList artworkKeys();

private:
    explicit SvgLibrary(QObject* parent = nullptr);
    QByteArray recoloured(const QString& key, const QColor& fill, const QColor& stroke, double zoom);

    QHash<QString, QByteArray> m_drawings;
    QHash<QString, Mode> m_modes;
    // artwork and colours, then horizontal scale × zoom, then vertical scale × zoom
    QHash<QString, QMap<double, QMap<double, QPixmap*>>> m_pixmaps;
};
