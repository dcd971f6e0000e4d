#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

// The process-wide store of palettes: ordered lists of colour references, each
// under a uid. Effects refer to palettes by uid and read them on every use.
class PaletteLibrary : public QObject
{
    Q_OBJECT
public:
    static PaletteLibrary* Instance();

    // The palette's colours in order; empty for an empty or unknown uid.
    const QStringList& get(const QString& uid) const;
    // Replaces (or adds) the palette's colours and tells the listeners.
    void set(const QString& uid, const QStringList& colors);

signals:
    void paletteChanged(const QString& paletteUid);

private:
    explicit PaletteLibrary(QObject* parent = nullptr);

    QHash<QString, QStringList> m_palettes;
};
