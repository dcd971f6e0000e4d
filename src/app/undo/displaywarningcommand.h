#pragma once

#include "command.h"

// Shows a warning box when it runs; factories return it in place of an edit
// they do not offer. It is never pushed and undo/redo show nothing.
class DisplayWarningCommand : public Command
{
    Q_OBJECT
public:
    DisplayWarningCommand(QObject* parent, const QString& message);

    bool execute() override;
    void undo() override {}
    void redo() override {}

private:
    QString m_message;
};
