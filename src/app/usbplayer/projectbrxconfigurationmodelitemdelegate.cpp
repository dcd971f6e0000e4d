/*
 * A delegate that asks for a boolean editor first and falls back to the base class's editor when
 * the answer is null, so the order of the two calls decides what a bool value gets.
 */
#include "projectbrxconfigurationmodelitemdelegate.h"

#include "projectbrxconfigurationmodel.h"

ProjectBrxConfigurationModelItemDelegate::ProjectBrxConfigurationModelItemDelegate(
    ProjectBrxConfigurationModel* model)
    : PropertyItemDelegate(model, model)
{
}

QWidget* ProjectBrxConfigurationModelItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                                const QModelIndex& index) const
{
    if (QWidget* editor = createBooleanEditor(parent, index))
        return editor;
    return PropertyItemDelegate::createEditor(parent, option, index);
}
