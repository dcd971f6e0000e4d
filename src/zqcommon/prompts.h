#pragma once

#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QPoint;
class QPrinter;
class QWidget;

// What a message box should show.
struct PromptRequest
{
    struct CustomButton
    {
        QString text;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    };

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString iconPixmap; // resource path shown in place of the icon, when set
    QString title;
    QString text;
    QString informativeText;
    QString detailedText;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QList<CustomButton> customButtons; // added before the standard buttons
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget* parent = nullptr;
    bool windowModal = false;
};

// Which button closed a message box: a standard button, or the index of a
// custom one (then button is NoButton).
struct PromptAnswer
{
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    int customIndex = -1;
};

// Every modal conversation with the user goes through here: message boxes,
// text and list input, file and folder choosers, colour choosers and popup
// menus. The application installs the widget implementation; tests install a
// scripted one, so nothing modal ever runs under test.
class Prompts
{
public:
    virtual ~Prompts() = default;

    virtual PromptAnswer messageBox(const PromptRequest& request) = 0;
    // One-line text input; false when cancelled.
    virtual bool getText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                         QString* result) = 0;
    // A list to pick one entry from; false when cancelled or nothing was current.
    virtual bool chooseFromList(const QString& prompt, const QStringList& items, QString* choice) = 0;
    virtual QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
    virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) = 0;
    virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) = 0;
    // An invalid colour when cancelled.
    virtual QColor getColor(const QColor& initial, QWidget* parent, const QString& title) = 0;
    // The chosen action, already triggered as a menu triggers it, or null
    // when the menu was dismissed.
    virtual QAction* execMenu(QMenu* menu, const QPoint& globalPos) = 0;
    // The print dialog for printer; true when the user chose to print, with
    // the printer set up as chosen.
    virtual bool printDialog(QPrinter* printer, QWidget* parent) = 0;

    // The installed service; the widget implementation unless one was set.
    static Prompts* instance();
    // Installs prompts (not owned); nullptr restores the widget implementation.
    static void setInstance(Prompts* prompts);
};

// The real dialogs.
class WidgetPrompts : public Prompts
{
public:
    PromptAnswer messageBox(const PromptRequest& request) override;
    bool getText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                 QString* result) override;
    bool chooseFromList(const QString& prompt, const QStringList& items, QString* choice) override;
    QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QColor getColor(const QColor& initial, QWidget* parent, const QString& title) override;
    QAction* execMenu(QMenu* menu, const QPoint& globalPos) override;
    bool printDialog(QPrinter* printer, QWidget* parent) override;
};
