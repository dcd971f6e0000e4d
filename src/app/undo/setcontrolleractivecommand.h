#pragma once

#include "command.h"

#include <QPointer>
#include <QString>

class MacroCommand;

// Chooses the active controller by uid. The fixtures on the previously active
// controller's supply ports are taken off first, as one step with the choice.
class SetControllerActiveCommand : public Command
{
    Q_OBJECT
public:
    SetControllerActiveCommand(QObject* parent, const QString& uid);

    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override;
    // The choice itself is not read back from the project file; only taking
    // fixtures off supply ports changes what is stored.
    bool modifiesDocument() const override;

private:
    QString m_uid;
    QString m_previousUid;
    QPointer<MacroCommand> m_moveFixtures;
};
