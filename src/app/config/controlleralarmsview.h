#pragma once

#include "configpagelistview.h"

// The connected controller's alarms, read-only; rows can be dragged out.
class ControllerAlarmsView : public ConfigPageListView
{
    Q_OBJECT
public:
    explicit ControllerAlarmsView(QWidget* parent);
};
