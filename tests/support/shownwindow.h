#pragma once

#include "shell/quillon.h"

#include <QTest>

#include <memory>

// A main window made into window and shown as the program shows it; with
// active, it also has the keys. False when the platform never showed it, or
// never made it active.
inline bool showMainWindow(std::unique_ptr<Quillon>& window, bool active = false)
{
    window = std::make_unique<Quillon>(nullptr, Qt::WindowFlags());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return false;
    if (!active)
        return true;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window.get());
}
