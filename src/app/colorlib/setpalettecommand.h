#pragma once

#include "undo/makeallshowsdirtycommand.h"

#include <QStringList>

// Replaces a palette's colours ("Modify Palette").
class SetPaletteCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetPaletteCommand(const QString& uid, const QStringList& colors, QObject* parent);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QString m_uid;
    QStringList m_oldColors;
    QStringList m_newColors;
};
