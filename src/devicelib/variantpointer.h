#pragma once

#include <QVariant>

namespace ZqDeviceLib {

// Objects handed to a driver with a command (a source file, a buffer, an
// effect) and handed back in its results travel as untyped pointers in a
// QVariant. The caller keeps the object alive until the result arrives.
QVariant variantFromPointer(void* pointer);

// The pointer a slot carries: a void* value as it is, a QObject-derived
// pointer as its address, anything that converts to void* converted; else null.
void* pointerFromVariant(const QVariant& value);

} // namespace ZqDeviceLib
