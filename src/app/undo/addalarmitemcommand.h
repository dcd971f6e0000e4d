#pragma once

#include "command.h"

#include <QPointer>

class AlarmItem;
class AlarmsModel;

// Puts a new item into the alarm slot of its number, in place of the item
// that held it; undo puts the old one back.
class AddAlarmItemCommand : public Command
{
    Q_OBJECT
public:
    AddAlarmItemCommand(QObject* parent, AlarmsModel* model, AlarmItem* item);

    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    QPointer<AlarmItem> m_replaced;
    QPointer<AlarmItem> m_item;
    AlarmsModel* m_model;
};
