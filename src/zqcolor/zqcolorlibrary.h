#pragma once

#include "zqcolor/zqcolor.h"

#include <QHash>
#include <QObject>
#include <QString>

// The process-wide colour library: turns the colour references that effects,
// palettes and swatches store into colours. A reference is a colour uid, a uid
// immediately followed by a colour value text, or a colour value text alone.
class ZqColorLibrary : public QObject
{
    Q_OBJECT
public:
    static ZqColorLibrary* Instance();

    // Never fails: a uid no colour bears falls back to the value part, then to
    // the default colour (magenta).
    ZqColor get(const QString& reference);
    QColor getQColor(const QString& reference) { return get(reference).getQColor(true); }
    static QString color2Text(const ZqColor& color) { return color.aName(); }

    static QString UidAndValueToUid(const QString& reference);
    static QString UidAndValueToValue(const QString& reference);

    ZqColor defaultColor() const { return ZqColor(Qt::magenta); }

private:
    explicit ZqColorLibrary(QObject* parent = nullptr);

    // Bare value texts already parsed: each is parsed once, then served from
    // here during rendering.
    QHash<QString, ZqColor> m_explicitColors;
};
