#pragma once

#include <QStringList>
#include <QVariantMap>

class QObject;

namespace ZqDeviceLib {

// An effect's parameters as plain values. The effect objects belong to the
// thread that made them (reading some of their properties makes objects
// there), so they are read and written on that thread and only the values
// travel to and from a driver thread.
class EffectValues
{
public:
    // Every readable property, objectName included, except those named in leaveOut.
    static QVariantMap read(const QObject& object, const QStringList& leaveOut);
    // Each value whose key names a property of the object, in key order,
    // converted to the property's type (or as it is for a QVariant property).
    // Other keys, values that do not convert and numbers beyond what an
    // integral property holds (with a warning) are left out.
    static void write(QObject& object, const QVariantMap& values);
};

} // namespace ZqDeviceLib
