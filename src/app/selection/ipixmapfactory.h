#pragma once

#include <QPixmap>
#include <QString>
#include <QVariant>

// The small picture a property row shows beside its value, keyed by the
// property's name (and, for on/off properties, by the value).
class IPixmapFactory
{
public:
    virtual ~IPixmapFactory() = default;
    virtual QPixmap createPixmap(const QString& key) = 0;
    virtual QPixmap createPixmap(const QString& key, QVariant value) = 0;
};
