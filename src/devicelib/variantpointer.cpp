/*
 * Carries raw pointers through a QVariant and unwraps them again, without taking ownership of the
 * object.
 */
#include "variantpointer.h"

#include <QObject>

namespace ZqDeviceLib {

QVariant variantFromPointer(void* pointer)
{
    return QVariant::fromValue(pointer);
}

void* pointerFromVariant(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if (type.id() == QMetaType::VoidStar)
        return value.value<void*>();
    // constData() gives the address of the stored pointer, so one more dereference reaches the
    // object.
    if (type.flags() & QMetaType::PointerToQObject)
        return *static_cast<QObject* const*>(value.constData());
    QVariant converted = value;
    if (value.isValid() && converted.convert(QMetaType::fromType<void*>()))
        return converted.value<void*>();
    return nullptr;
}

} // namespace ZqDeviceLib
