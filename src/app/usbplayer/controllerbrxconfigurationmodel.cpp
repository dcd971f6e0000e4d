/*
 * Turns the inherited editable table read-only by offering no editor and refusing every write.
 */
#include "controllerbrxconfigurationmodel.h"

QWidget* ControllerBrxConfigurationModel::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&)
{
    return nullptr;
}

bool ControllerBrxConfigurationModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}
