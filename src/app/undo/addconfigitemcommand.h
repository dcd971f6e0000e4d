#pragma once

#include "command.h"

#include <QPointer>

class ConfigItem;
class ConfigurationListModel;

// Puts a new item into the trigger slot of its number, in place of the item
// that held it; undo puts the old one back.
class AddConfigItemCommand : public Command
{
    Q_OBJECT
public:
    AddConfigItemCommand(QObject* parent, ConfigurationListModel* model, ConfigItem* item);

    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    QPointer<ConfigItem> m_replaced;
    QPointer<ConfigItem> m_item;
    ConfigurationListModel* m_model;
};
