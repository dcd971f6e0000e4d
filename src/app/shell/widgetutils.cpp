/*
 * Builds requests for the prompt service and turns its answers into a plain bool or string. The
 * message boxes share box(), which fills in the icon, title, OK button and parent; each caller
 * then changes what differs and sends the request through Prompts::instance(). The rest works on
 * Qt directly: it moves windows, finds the data folder, writes filter strings for file dialogs and
 * holds the wait cursor.
 */
#include "widgetutils.h"

#include "preferences.h"
#include "productinfo.h"
#include "prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

namespace {
// WidgetUtils is no QObject and so has no tr() of its own. The context string here must match the
// one in the translation files, or the texts stay untranslated.
QString tr(const char* text)
{
    return QCoreApplication::translate("WidgetUtils", text);
}

// titleText needs a "%1" for the application name. It is translated before the name goes in, so a
// translation may place the name elsewhere in the title.
PromptRequest box(QMessageBox::Icon icon, const char* titleText, const QString& text)
{
    PromptRequest r;
    r.icon = icon;
    r.title = tr(titleText).arg(ProductInfo::applicationName());
    r.text = text;
    r.buttons = QMessageBox::Ok;
    // Null when none of the program's windows is active; the box then has no parent.
    r.parent = QApplication::activeWindow();
    return r;
}
}

void WidgetUtils::msg(const QString& text)
{
    Prompts::instance()->messageBox(box(QMessageBox::Information, "%1 Info", text));
}

void WidgetUtils::msg(const QString& text, const QString& informativeText)
{
    PromptRequest r = box(QMessageBox::Information, "%1 Info", text);
    r.informativeText = informativeText;
    Prompts::instance()->messageBox(r);
}

void WidgetUtils::detailedMessage(const QString& text, const QString& details)
{
    PromptRequest r = box(QMessageBox::Information, "%1 Info", text);
    r.detailedText = details;
    Prompts::instance()->messageBox(r);
}

void WidgetUtils::errorMsg(const QString& text)
{
    Prompts::instance()->messageBox(box(QMessageBox::Critical, "%1 Error", text));
}

void WidgetUtils::successMsg(const QString& text)
{
    PromptRequest r = box(QMessageBox::NoIcon, "%1 Success", text);
    // This resource image serves as the icon, hence the NoIcon above.
    r.iconPixmap = QStringLiteral(":/images/src/checkMark.png");
    Prompts::instance()->messageBox(r);
}

bool WidgetUtils::yesNoQuestion(const QString& text)
{
    PromptRequest r = box(QMessageBox::NoIcon, "%1 Confirmation", text);
    // Drops the parent that box() filled in, so this question belongs to no window.
    r.parent = nullptr;
    r.buttons = QMessageBox::Yes | QMessageBox::No;
    // Any answer other than Yes counts as no.
    return Prompts::instance()->messageBox(r).button == QMessageBox::Yes;
}

bool WidgetUtils::replaceFileQuestion(QWidget* parent, QFileInfo& file)
{
    PromptRequest r;
    r.icon = QMessageBox::Question;
    r.title = QString(); // none set
    r.text = QLatin1Char('"') + file.fileName() + tr("\" already exists. Do you want to replace it?");
    r.informativeText = tr("A file or folder with the same name already exists in the folder ") + file.dir().dirName()
                        + tr(". Replacing it will overwrite its current contents.");
    // An answer's customIndex is the position in this list. Replace must stay first, because the
    // return below tests for 0.
    r.customButtons.append({tr("Replace"), QMessageBox::AcceptRole});
    r.buttons = QMessageBox::Cancel;
    // Cancel is the default button, so pressing Enter without reading does not overwrite the file.
    r.defaultButton = QMessageBox::Cancel;
    r.parent = parent;
    r.windowModal = true;
    return Prompts::instance()->messageBox(r).customIndex == 0;
}

void WidgetUtils::listChooser(const QStringList& items, const QString& prompt, QString& choice)
{
    // Cleared before asking, so a cancelled dialog leaves an empty choice and not the caller's old
    // value.
    choice.clear();
    QString picked;
    if (Prompts::instance()->chooseFromList(prompt, items, &picked))
        choice = picked;
}

QString WidgetUtils::inputDialog(const QString& title, const QString& label, const QString& text)
{
    QString entered;
    // Cancelling and confirming an empty field both give back the text passed in, so a caller
    // cannot clear a value this way.
    if (Prompts::instance()->getText(nullptr, title, label, text, &entered) && !entered.isEmpty())
        return entered;
    return text;
}

QString WidgetUtils::browseForDirectory(const QString& caption, const QString& startFolder)
{
    return Prompts::instance()->getExistingDirectory(QApplication::activeWindow(), caption, startFolder);
}

QString WidgetUtils::browseForDirectory(const QString& caption)
{
    // Cancelling gives an empty result and leaves the remembered folder alone. Choosing
    // /home/shows stores "/home/shows/dummy", whose containing folder is /home/shows again.
    const QString result = browseForDirectory(caption, Preferences::Instance()->lastAccessedDirectoryPath());
    // The store keeps the folder that holds the path it is given.
    if (!result.isEmpty())
        Preferences::Instance()->setLastAccessedDirectoryPath(result + QStringLiteral("/dummy"));
    return result;
}

void WidgetUtils::centerWidgetOnActiveWindow(QWidget* widget)
{
    Q_ASSERT(widget);
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return;
    // With the active window at (100, 100) sized 800 by 600, the centre is (499, 399), and a 200
    // by 100 widget moves to (399, 349).
    const QPoint centre = active->geometry().center();
    widget->move(centre.x() - widget->width() / 2, centre.y() - widget->height() / 2);
}

bool WidgetUtils::ensureWindowIsOnDesktop(QWidget* window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return false;
    // The area leaves out space reserved by the system, such as a task bar, and belongs to the
    // primary screen.
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    if (area.contains(frame))
        return false;
    if (frame.left() < area.left())
        frame.translate(area.left() - frame.left(), 0);
    if (frame.top() < area.top())
        frame.translate(0, area.top() - frame.top());
    // In an area 1920 pixels wide, a 400-pixel frame starting at 1800 ends at 2199; it shifts by
    // 1919 - 2199 = -280 and starts at 1520.
    if (frame.right() > area.right())
        frame.translate(area.right() - frame.right(), 0);
    if (frame.bottom() > area.bottom())
        frame.translate(0, area.bottom() - frame.bottom());
    // For a top-level window, move() places the outer frame, so the frame rectangle is the right
    // one to correct.
    window->move(frame.topLeft());
    return true;
}

QString WidgetUtils::applicationSupportDir()
{
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    // The per-user data folder of every application, as Application Support is
    // on the Mac; callers add their own subfolders.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // mkpath() also succeeds when the folder exists. A failure is not cached, so the next call
    // tries again.
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return QString();
    cached = dir;
    return cached;
}

QString WidgetUtils::supportedImageFileTypes()
{
    QString list;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    // For png and jpg the list becomes "*.png *.jpg ". The ";;" in the result separates the
    // filters of a file dialog.
    for (const QByteArray& format : formats)
        list += QStringLiteral("*.%1 ").arg(QString::fromLatin1(format));
    return tr("Image Files (%1);;All Files (*.* *)").arg(list);
}

QString WidgetUtils::supportedVideoFileTypes()
{
    return tr("Movie Files (*.mov *.mpg *.mp4);;All Files (*.* *)");
}

// Qt keeps override cursors on a stack. Each object pushes one here and its destructor pops one,
// so the two calls must stay paired.
StWaitCursor::StWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

StWaitCursor::~StWaitCursor()
{
    QApplication::restoreOverrideCursor();
}
