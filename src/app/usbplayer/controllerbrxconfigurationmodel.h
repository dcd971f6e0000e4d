#pragma once

#include "projectbrxconfigurationmodel.h"

// The configuration read from the connected player, shown read-only: it
// changes only by a fresh read from the player.
class ControllerBrxConfigurationModel : public ProjectBrxConfigurationModel
{
    Q_OBJECT
public:
    using ProjectBrxConfigurationModel::ProjectBrxConfigurationModel;

    // No editor for any row.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    // An edit here would become a project undo step on the player's copy.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
};
