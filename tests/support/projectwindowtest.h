#pragma once

#include "support/fakeclock.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QTemporaryDir;
class Quillon;
class ScriptedPrompts;

// The shown main window with every dialog answered by script, and a folder
// of its own for each test function: the ground of the tests that take a
// project through edits, saves, undo and opens. A test class derives from
// it and calls startTests(), openWindow() and closeWindow() from its
// initTestCase(), init() and cleanup().
class ProjectWindowTest : public QObject
{
    Q_OBJECT
protected:
    ProjectWindowTest();
    ~ProjectWindowTest() override;

    // Visualizers on the emulated networks; the program's clock stands still.
    void startTests();
    // A fresh folder and settings, and the window shown with the keys.
    void openWindow();
    void closeWindow();

    QAction* fileAction(const QString& text) const;
    QString filePath(const QString& name) const;
    int fixtureCount() const;
    // Chooses an entry of the map's menu; a file dialog it opens is answered with file.
    void chooseFromMapMenu(const QString& entry, const QString& file = QString());
    // The window has the keys, as it has once a dialog of its is gone.
    void giveWindowTheKeys();
    // Opens the file through File > Open, answering Discard when asked; the
    // open project comes back, the file refused (with an error box) or the
    // open cancelled in its progress dialog.
    void openThatComesBack(const QString& file, bool cancel);
    // The trigger list hands a change of its slots to its views a moment later,
    // as one reset; one still pending when a slot's dialog opens would close it.
    static void settleTriggerList();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
    // The saved file's date stays the same between two saves.
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
};
