#pragma once

#include "undo/makeactiveshowdirtycommand.h"

class MacroCommand;

// Creates one effect of a type, either at a row and start frame or on the
// row of a map group at its first free start. Undo flags it deleted; the
// effect is destroyed when the undone command is dropped.
class AddEffectCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    AddEffectCommand(const QString& showUid, int effectType, qint64 startFrame, int row, qint64 duration,
                     QObject* parent);
    AddEffectCommand(const QString& showUid, int effectType, const QString& groupUid, qint64 duration,
                     QObject* parent);

    Effect* addedEffect();

    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override;

private:
    QString m_effectUid;
    QString m_showUid;
    int m_effectType;
    qint64 m_startFrame;
    qint64 m_duration;
    int m_row;
    QString m_groupUid;
    MacroCommand* m_selectionMacro;
};
