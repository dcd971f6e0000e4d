#pragma once

#include "command.h"

#include <QPointer>

class AlarmItem;
class AlarmsModel;

// Empties a alarm slot: an empty item of the same number takes the
// deleted item's place; undo puts the deleted item itself back. The empty
// item belongs to the model while it holds the slot (resetting the lists
// destroys it); the command destroys it only when it is out of its slot.
class DeleteAlarmItemCommand : public Command
{
    Q_OBJECT
public:
    DeleteAlarmItemCommand(QObject* parent, AlarmsModel* model, AlarmItem* item);
    ~DeleteAlarmItemCommand() override;

    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    QPointer<AlarmItem> m_empty;
    QPointer<AlarmItem> m_item;
    AlarmsModel* m_model;
};
