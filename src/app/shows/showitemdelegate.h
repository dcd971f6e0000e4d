#pragma once

#include "selection/propertyitemdelegate.h"

class Show;

// The property table's default delegate: the one of the active show's rows.
class ShowItemDelegate : public PropertyItemDelegate
{
    Q_OBJECT
public:
    ShowItemDelegate(Show* show, QObject* parent);
};
