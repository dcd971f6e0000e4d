/*
 * An undoable command that reports itself as modifying the document; the configuration is held by
 * QPointer, which reads null once that object is destroyed instead of dangling.
 */
#pragma once

#include "command.h"

#include <QPointer>
#include <QString>

class BriselConfiguration;

// Chooses the rendered show the USB show player plays.
class SetBRXShowCommand : public Command
{
    Q_OBJECT
public:
    SetBRXShowCommand(QObject* parent, BriselConfiguration* configuration, const QString& showName);

    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    QPointer<BriselConfiguration> m_configuration;
    QString m_showName;
    QString m_oldShowName;
};
