/*
 * Reports the keyboard modifiers held, asking Qt for the live state unless an override is active,
 * in which case the stored values are returned.
 */
#include "keyboardstate.h"

#include <QGuiApplication>

namespace ZqCommonUtils {

namespace {
bool g_override = false;
Qt::KeyboardModifiers g_modifiers = Qt::NoModifier;
}

Qt::KeyboardModifiers KeyboardState::modifiers()
{
    if (g_override)
        return g_modifiers;
    return QGuiApplication::queryKeyboardModifiers();
}

void KeyboardState::setOverride(bool active, Qt::KeyboardModifiers modifiers)
{
    g_override = active;
    g_modifiers = modifiers;
}

} // namespace ZqCommonUtils
