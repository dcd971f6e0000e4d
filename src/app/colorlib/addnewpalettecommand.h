#pragma once

#include "undo/makeactiveshowdirtycommand.h"

#include <QStringList>

// Adds a palette holding a copy of a colour list ("Duplicate Palette"). The
// new palette is marked deleted by undo and dropped for good when the command
// leaves the redo stack. It counts as a change of the project but stamps no show.
class AddNewPaletteCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    AddNewPaletteCommand(QObject* parent, const QStringList& colors);
    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override;
    QString paletteUid() const { return m_uid; }

private:
    QStringList m_colors;
    QString m_uid;
};
