#pragma once

#include "selection/mapselectionitemdelegate.h"

class Background;

// Opens the editors of the background image's rows. The palette editor, a
// window of its own, stays open until its OK or Cancel; any other editor
// writes its value when it closes or loses its window.
class BackgroundItemDelegate : public MapSelectionItemDelegate
{
    Q_OBJECT
public:
    explicit BackgroundItemDelegate(Background* model);
};
