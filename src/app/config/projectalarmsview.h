#pragma once

#include "configpagelistview.h"

// The project's 64 alarm slots: edited by a double click or the edit key,
// reordered by dragging rows onto another row.
class ProjectAlarmsView : public ConfigPageListView
{
    Q_OBJECT
public:
    explicit ProjectAlarmsView(QWidget* parent);
};
