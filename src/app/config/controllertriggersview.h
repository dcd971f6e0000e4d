#pragma once

#include "configpagelistview.h"

// The connected controller's triggers, read-only; rows can be dragged out.
class ControllerTriggersView : public ConfigPageListView
{
    Q_OBJECT
public:
    explicit ControllerTriggersView(QWidget* parent);
};
