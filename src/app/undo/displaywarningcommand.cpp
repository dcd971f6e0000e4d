/*
 * Shows a warning through the prompt service in place of an edit. Execution reports success but
 * never pushes the command, although its push flag is set, so no undo step appears.
 */
#include "displaywarningcommand.h"

#include "shell/prompts.h"

#include <QApplication>

DisplayWarningCommand::DisplayWarningCommand(QObject* parent, const QString& message)
    : Command(parent, true), m_message(message)
{
}

bool DisplayWarningCommand::execute()
{
    PromptRequest request;
    request.icon = QMessageBox::Warning;
    request.title = tr("Warning");
    request.text = m_message;
    request.buttons = QMessageBox::Ok;
    request.defaultButton = QMessageBox::NoButton;
    request.parent = QApplication::activeWindow();
    Prompts::instance()->messageBox(request);
    return true;
}
