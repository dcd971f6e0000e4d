#pragma once

#include "mapselectionitemdelegate.h"

class AnnotationSelection;

// Opens the editors of the selected annotations' rows.
class AnnotationSelectionItemDelegate : public MapSelectionItemDelegate
{
    Q_OBJECT
public:
    explicit AnnotationSelectionItemDelegate(AnnotationSelection* selection);
};
