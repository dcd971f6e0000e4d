#pragma once

#include "ipixmapfactory.h"

#include <QObject>

// The pictures beside property values, keyed by the property's name; on/off
// properties show one picture for true and another for false. Rendered
// afresh on every call.
class EffectPropertyPixmapFactory : public QObject, public IPixmapFactory
{
    Q_OBJECT
public:
    static EffectPropertyPixmapFactory* Instance();

    // As for the value -1, which reads as true.
    QPixmap createPixmap(const QString& key) override;
    // A null pixmap for a key without picture.
    QPixmap createPixmap(const QString& key, QVariant value) override;

private:
    EffectPropertyPixmapFactory() = default;
    static EffectPropertyPixmapFactory* instance;
};
