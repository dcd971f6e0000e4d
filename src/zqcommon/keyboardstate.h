#pragma once

#include <Qt>

namespace ZqCommonUtils {

// The keyboard modifiers held right now, for code that asks outside an event.
// Tests set them with setOverride().
class KeyboardState
{
public:
    static Qt::KeyboardModifiers modifiers();
    static void setOverride(bool active, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
};

} // namespace ZqCommonUtils
