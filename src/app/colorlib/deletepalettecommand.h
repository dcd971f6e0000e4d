#pragma once

#include "undo/command.h"

// Marks a palette deleted; undo brings it back.
class DeletePaletteCommand : public Command
{
    Q_OBJECT
public:
    DeletePaletteCommand(QObject* parent, const QString& uid);
    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    QString m_uid;
};
