// The show menu's choices: selecting, adding, deleting and renaming shows,
// each an undoable command of the show model, and the show name dialog.
#include "shows/showchooserwidget.h"

#include "shell/productinfo.h"
#include "shell/prompts.h"
#include "shell/quillon.h"
#include "shows/playtransport.h"
#include "shows/show.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"
#include "shows/showpopupbutton.h"
#include "undo/command.h"
#include "undo/macrocommand.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

void ShowChooserWidget::showError(const QString& text, const QString& detail)
{
    PromptRequest request;
    request.icon = QMessageBox::Warning;
    request.title = tr("Show Error");
    request.text = text.arg(detail);
    request.buttons = QMessageBox::Ok;
    request.parent = this;
    Prompts::instance()->messageBox(request);
}

void ShowChooserWidget::handleShowModelUpdated()
{
    if (!m_showButton)
        return;
    m_showButton->setShows(m_showModel->listShows());
    // The entry follows the active show wherever the rebuild put it; only
    // without one does the entry at the old place become active.
    const int active = m_showButton->indexOfUid(m_showModel->activeShowUid());
    if (active >= 0)
        m_showButton->setCurrentIndex(active);
    handleCurrentTabChanged(m_showButton->currentIndex());
}

void ShowChooserWidget::handleCurrentTabChanged(int index, MacroCommand* macro)
{
    const QString uid = m_showButton->uidAtIndex(index);
    // No entry there (the model is empty while it is cleared): nothing to select.
    if (uid.isEmpty() || uid == m_showModel->activeShowUid())
        return;
    Command* command = m_showModel->getSetShowActiveCommand(uid);
    if (macro) {
        macro->addCommand(command);
        return;
    }
    if (!command->execute()) {
        showError(tr("Select Show: %1"), command->getLastError());
        delete command;
    }
}

void ShowChooserWidget::handleShowActivated(const QString& uid)
{
    const int index = m_showButton->indexOfUid(uid);
    if (index < 0)
        return;
    m_showButton->setCurrentIndex(index);
    m_transport->setShow(m_showModel->activeShow());
}

void ShowChooserWidget::addNewShow()
{
    const QString proposed = m_showModel->nextShowName();
    const QString name = getShowConfiguration(tr("New Show"), proposed, true);
    if (name.isEmpty())
        return;
    Command* create = m_showModel->getCreateShowCommand();
    if (!create->execute()) {
        showError(tr("Create Show: %1"), create->getLastError());
        delete create;
        return;
    }
    // The model update during the command listed the new show last.
    const int last = m_showButton->showCount() - 1;
    const QString uid = m_showButton->uidAtIndex(last);
    if (Show* show = m_showModel->getShowByUid(uid))
        show->showGroupList()->setInitialRowTimelineConfig();
    if (name != proposed) {
        Command* rename = m_showModel->getRenameShowCommand(uid, name);
        if (!rename->execute())
            delete rename;
    }
    handleCurrentTabChanged(last);
}

void ShowChooserWidget::deleteCurrentShow()
{
    PromptRequest question;
    question.icon = QMessageBox::Warning;
    question.title = ProductInfo::applicationName();
    question.text = tr("Are you sure you want to delete %1?").arg(m_showButton->text());
    question.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    question.defaultButton = QMessageBox::NoButton;
    question.parent = Quillon::mainWidget();
    if (Prompts::instance()->messageBox(question).button != QMessageBox::Ok)
        return;
    const int index = m_showButton->currentIndex();
    auto* macro = new MacroCommand(this, true);
    // The neighbour is opened before the show goes, so that the selection
    // remembers the deleted show: undo brings it back as the open one. The
    // first show hands over to the one after it, which takes its place.
    handleCurrentTabChanged(index > 0 ? index - 1 : index + 1, macro);
    macro->addCommand(m_showModel->getDeleteShowCommand(m_showModel->activeShowUid()));
    macro->setDescription(tr("Delete Current Show"));
    if (!macro->execute()) {
        showError(tr("Delete Show: %1"), macro->getLastError());
        delete macro;
    }
}

void ShowChooserWidget::renameCurrentShow()
{
    const QString uid = m_showButton->uidAtIndex(m_showButton->currentIndex());
    Show* show = m_showModel->getShowByUid(uid);
    Q_ASSERT_X(show, "ShowChooserWidget::renameCurrentShow", "theShow");
    if (!show)
        return;
    const QString name = getShowName(tr("Rename Show"), show->showName());
    if (name.isEmpty() || name == show->showName())
        return;
    Command* rename = m_showModel->getRenameShowCommand(uid, name);
    if (!rename->execute())
        delete rename;
}

QString ShowChooserWidget::getShowName(const QString& title, const QString& name)
{
    return getShowConfiguration(title, name, false);
}

QString ShowChooserWidget::getShowConfiguration(const QString& title, const QString& name, bool offerRows)
{
    QWidget* parent = Quillon::mainWidget() ? Quillon::mainWidget() : window();
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Enter name for new show:")));
    auto* nameEdit = new QLineEdit(name);
    nameEdit->setObjectName(QStringLiteral("showName"));
    nameEdit->setMaxLength(8);
    // A letter, then up to seven letters or digits: what a player's file name
    // allows. An input mask would let a digit typed first slip into the
    // second place behind a blank, so a validator refuses it instead.
    nameEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z][A-Za-z0-9]{0,7}")), nameEdit));
    nameEdit->setFocus();
    nameEdit->selectAll();
    layout->addWidget(nameEdit);

    QComboBox* rows = nullptr;
    const QList<Show*> shows = m_showModel->listShows();
    if (offerRows) {
        layout->addWidget(new QLabel(tr("Select timeline row configuration to use:")));
        rows = new QComboBox;
        rows->setObjectName(QStringLiteral("rowConfiguration"));
        rows->addItem(QStringLiteral("Default"), 0);
        for (Show* show : shows) {
            rows->addItem(QStringLiteral("Same as ") + show->showName(), show->uid());
            if (show->uid() == m_showModel->timelineRowConfigShowUid())
                rows->setCurrentIndex(rows->count() - 1);
        }
        layout->addWidget(rows);
        layout->addSpacing(10);
    }
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (rows) {
        const int chosen = rows->currentIndex() - 1;
        m_showModel->setTimelineRowConfigShowUid(chosen >= 0 && chosen < shows.size() ? shows.at(chosen)->uid()
                                                                                       : QString());
    }
    return nameEdit->text();
}
