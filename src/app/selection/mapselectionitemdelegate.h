#pragma once

#include "propertyitemdelegate.h"

// The delegate of the property models of things on the map (the annotations,
// the background image): as the table's own delegate, but every editor opens
// without a frame, and an editor that is a window of its own opens over the
// cell it edits.
class MapSelectionItemDelegate : public PropertyItemDelegate
{
    Q_OBJECT
public:
    MapSelectionItemDelegate(PropertyModel* model, QObject* parent);

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
