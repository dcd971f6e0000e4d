/*
 * Shows modal Qt dialogs behind the Prompts interface and returns what the user chose. Callers go
 * through instance(), which gives the installed object or else one shared WidgetPrompts. Several
 * methods hand straight over to Qt's static dialog functions, while messageBox and chooseFromList
 * build a dialog on the stack, run it and read the result before it is destroyed.
 */
#include "zqcommon/prompts.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
Prompts* g_prompts = nullptr;
}

Prompts* Prompts::instance()
{
    static WidgetPrompts widgets;
    return g_prompts ? g_prompts : &widgets;
}

void Prompts::setInstance(Prompts* prompts)
{
    g_prompts = prompts;
}

PromptAnswer WidgetPrompts::messageBox(const PromptRequest& request)
{
    QMessageBox box(request.parent);
    if (!request.iconPixmap.isEmpty())
        box.setIconPixmap(QPixmap(request.iconPixmap));
    else
        box.setIcon(request.icon);
    // A null title keeps the box's default; an empty one that is not null is set.
    if (!request.title.isNull())
        box.setWindowTitle(request.title);
    // The texts carry names the user typed (groups, shows, files): shown as
    // typed, never read as markup. No box of the program writes markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    if (!request.informativeText.isEmpty()) {
        box.setInformativeText(request.informativeText);
        // The label exists only once an informative text is set, and is reached by the object name
        // Qt gives it. If no label has that name, its format is left alone.
        if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            informative->setTextFormat(Qt::PlainText);
    }
    if (!request.detailedText.isEmpty())
        box.setDetailedText(request.detailedText);
    // Kept in the order of the request, so a position in this list is the customIndex of the
    // answer.
    QList<QAbstractButton*> custom;
    for (const PromptRequest::CustomButton& b : request.customButtons)
        custom.append(box.addButton(b.text, b.role));
    box.setStandardButtons(request.buttons);
    // Must follow setStandardButtons: the box can only make a button it already has its default.
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    if (request.windowModal)
        box.setWindowModality(Qt::WindowModal);
    box.exec();

    PromptAnswer answer;
    QAbstractButton* clicked = box.clickedButton();
    // Custom buttons are looked up first, since standardButton() gives NoButton for them. With no
    // clicked button neither branch applies and the answer keeps its defaults, NoButton and -1.
    const int index = custom.indexOf(clicked);
    if (index >= 0)
        answer.customIndex = index;
    else if (clicked)
        answer.button = box.standardButton(clicked);
    return answer;
}

bool WidgetPrompts::getText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                            QString* result)
{
    bool ok = false;
    const QString entered = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    // On cancel *result is left untouched; a null result is allowed.
    if (ok && result)
        *result = entered;
    return ok;
}

bool WidgetPrompts::chooseFromList(const QString& prompt, const QStringList& items, QString* choice)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(prompt, &dialog));
    auto* list = new QListWidget(&dialog);
    list->addItems(items);
    list->setCurrentRow(-1);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // OK with no current item counts as cancelled, which also keeps currentItem() below from being
    // null.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return false;
    if (choice)
        *choice = list->currentItem()->text();
    return true;
}

QString WidgetPrompts::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

QString WidgetPrompts::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString WidgetPrompts::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QColor WidgetPrompts::getColor(const QColor& initial, QWidget* parent, const QString& title)
{
    return QColorDialog::getColor(initial, parent, title);
}

QAction* WidgetPrompts::execMenu(QMenu* menu, const QPoint& globalPos)
{
    return menu ? menu->exec(globalPos) : nullptr;
}

bool WidgetPrompts::printDialog(QPrinter* printer, QWidget* parent)
{
    if (!printer)
        return false;
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
