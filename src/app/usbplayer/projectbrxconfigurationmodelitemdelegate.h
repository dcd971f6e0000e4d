#pragma once

#include "selection/propertyitemdelegate.h"

class ProjectBrxConfigurationModel;

// Draws the configuration's colour and palette values as swatches and keeps
// the popup colour and palette editors open until their OK or Cancel. A row
// without editor gets a false/true choice for a bool value, else the
// standard editor.
class ProjectBrxConfigurationModelItemDelegate : public PropertyItemDelegate
{
    Q_OBJECT
public:
    explicit ProjectBrxConfigurationModelItemDelegate(ProjectBrxConfigurationModel* model);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};
