/*
 * Copies an object's Qt properties into a map of plain values and back, so the values can leave
 * the object's thread. Both directions go through the meta-object and match by property name.
 * Writing checks each number's range first and then converts it; a value that fails is skipped and
 * the rest still go in.
 */
#include "effectvalues.h"

#include <QDebug>
#include <QMetaProperty>
#include <QObject>

#include <limits>

namespace ZqDeviceLib {

namespace {

// Whether a number fits an integral property type; other types always fit.
bool numberFits(const QVariant& value, QMetaType type)
{
    // The low bound stays 0 for the unsigned types, so -1 is refused for a UInt property, just as
    // 300 is for a UChar one.
    double low = 0.0;
    double high = 0.0;
    switch (type.id()) {
    case QMetaType::Int: low = std::numeric_limits<int>::min(); high = std::numeric_limits<int>::max(); break;
    case QMetaType::UInt: high = std::numeric_limits<uint>::max(); break;
    case QMetaType::Short: low = std::numeric_limits<short>::min(); high = std::numeric_limits<short>::max(); break;
    case QMetaType::UShort: high = std::numeric_limits<ushort>::max(); break;
    case QMetaType::Char:
    case QMetaType::SChar: low = -128.0; high = 127.0; break;
    case QMetaType::UChar: high = 255.0; break;
    // Below 2^63, so the bound itself converts exactly.
    case QMetaType::LongLong: low = -9223372036854774784.0; high = 9223372036854774784.0; break;
    // The largest double below 2^64; the type's true maximum would round up to 2^64 and let that
    // through.
    case QMetaType::ULongLong: high = 18446744073709549568.0; break;
    default: return true;
    }
    // Other source types, such as strings, pass unchecked and are left to the conversion in
    // write().
    const int source = value.metaType().id();
    if (source != QMetaType::Double && source != QMetaType::LongLong && source != QMetaType::ULongLong
        && source != QMetaType::Int && source != QMetaType::UInt)
        return true;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // NaN fails both comparisons and is refused.
    return ok && number >= low && number <= high;
}

} // namespace

QVariantMap EffectValues::read(const QObject& object, const QStringList& leaveOut)
{
    QVariantMap values;
    const QMetaObject* meta = object.metaObject();
    // Counts inherited properties, base class first, so one redeclared in a subclass replaces the
    // base's entry in the map.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (property.isReadable() && !leaveOut.contains(name))
            values.insert(name, property.read(&object));
    }
    return values;
}

void EffectValues::write(QObject& object, const QVariantMap& values)
{
    const QMetaObject* meta = object.metaObject();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int index = meta->indexOfProperty(it.key().toUtf8().constData());
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        // A copy, because convert() below changes the value in place and the caller's map is
        // const.
        QVariant value = it.value();
        if (!numberFits(value, property.metaType())) {
            qWarning().noquote() << QStringLiteral("EffectValues: the player's \"%1\" of %2 does not fit the "
                                                   "parameter and was left out")
                                        .arg(it.key(), value.toString());
            continue;
        }
        if (property.metaType().id() == QMetaType::QVariant) {
            // canConvert() judges only the pair of types; convert() can still fail on the content,
            // as with "abc" for an int, and then nothing is written.
            property.write(&object, value);
        } else if (value.canConvert(property.metaType()) && value.convert(property.metaType())) {
            property.write(&object, value);
        }
    }
}

} // namespace ZqDeviceLib
