#pragma once

#include <QString>
#include <QStringList>

class QFileInfo;
class QWidget;

// The small modal conversations with the user: information, error, success
// and confirmation boxes, list and text input, folder choice, the question
// before overwriting a file, and a few window and file helpers. All of it goes
// through the prompt service, so tests script the answers.
class WidgetUtils
{
public:
    static void msg(const QString& text);
    static void msg(const QString& text, const QString& informativeText);
    static void detailedMessage(const QString& text, const QString& details);
    static void errorMsg(const QString& text);
    static void successMsg(const QString& text);
    static bool yesNoQuestion(const QString& text);
    static bool replaceFileQuestion(QWidget* parent, QFileInfo& file);

    static void listChooser(const QStringList& items, const QString& prompt, QString& choice);
    static QString inputDialog(const QString& title, const QString& label, const QString& text);
    static QString browseForDirectory(const QString& caption, const QString& startFolder);
    // Starts in the last accessed folder and remembers the chosen one.
    static QString browseForDirectory(const QString& caption);

    static void centerWidgetOnActiveWindow(QWidget* widget);
    static void ensureWidgetIsVisible(QWidget*) {}
    // Moves a window back onto the desktop's available area; true when moved.
    static bool ensureWindowIsOnDesktop(QWidget* window);

    // The user's application data folder, created when missing; empty on failure.
    static QString applicationSupportDir();
    static QString supportedImageFileTypes();
    static QString supportedVideoFileTypes();

private:
    WidgetUtils() = delete;
};

// Shows the wait cursor for the life of the object; nests.
class StWaitCursor
{
public:
    StWaitCursor();
    ~StWaitCursor();
    StWaitCursor(const StWaitCursor&) = delete;
    StWaitCursor& operator=(const StWaitCursor&) = delete;
};
