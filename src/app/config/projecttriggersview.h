#pragma once

#include "configpagelistview.h"

// The project's 256 trigger slots: edited by a double click or the edit key,
// reordered by dragging rows onto another row.
class ProjectTriggersView : public ConfigPageListView
{
    Q_OBJECT
public:
    explicit ProjectTriggersView(QWidget* parent);
};
