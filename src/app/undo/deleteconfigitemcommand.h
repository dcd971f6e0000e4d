#pragma once

#include "command.h"

#include <QPointer>

class ConfigItem;
class ConfigurationListModel;

// Empties a trigger slot: an empty item of the same number takes the
// deleted item's place; undo puts the deleted item itself back. The empty
// item belongs to the model while it holds the slot (resetting the lists
// destroys it); the command destroys it only when it is out of its slot.
class DeleteConfigItemCommand : public Command
{
    Q_OBJECT
public:
    DeleteConfigItemCommand(QObject* parent, ConfigurationListModel* model, ConfigItem* item);
    ~DeleteConfigItemCommand() override;

    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    QPointer<ConfigItem> m_empty;
    QPointer<ConfigItem> m_item;
    ConfigurationListModel* m_model;
};
