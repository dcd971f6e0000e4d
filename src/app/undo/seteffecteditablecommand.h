#pragma once

#include "undo/command.h"

// Makes an effect editable on the map or not; changes no stored data.
class SetEffectEditableCommand : public Command
{
    Q_OBJECT
public:
    SetEffectEditableCommand(Effect* effect, bool editable, QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QString m_effectUid;
    QString m_showUid;
    bool m_new;
    bool m_old = false;
};
