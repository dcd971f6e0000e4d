#pragma once

#include <QString>
#include <QVariant>

// A bool kept in the settings store. Stored bools read back as the text
// "true" or "false" once the settings come from disk; anything else, a
// damaged or foreign value included, reads as false.
inline bool storedBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString)
        return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return false;
}
