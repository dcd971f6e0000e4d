#pragma once

#include "shell/preferences.h"
#include "shell/quillon.h"

#include <QMenu>
#include <QMenuBar>
#include <QSettings>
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

// Settings as a first start finds them, with no update check from the window.
inline void useFreshSettings()
{
    QSettings().clear();
    QSettings().setValue("update_never_check", true);
    Preferences::Instance()->reload();
}

// Closes the window. The models outlive it: they are emptied while its map
// still exists.
inline void closeMainWindow(std::unique_ptr<Quillon>& window)
{
    if (window)
        window->doNewProject();
    window.reset();
}

// The File menu's entry whose text begins with text; null when there is none.
inline QAction* fileMenuEntry(const QMainWindow& window, const QString& text)
{
    for (QAction* menu : window.menuBar()->actions()) {
        if (menu->text() != QLatin1String("&File"))
            continue;
        for (QAction* action : menu->menu()->actions()) {
            if (action->text().startsWith(text))
                return action;
        }
    }
    return nullptr;
}
