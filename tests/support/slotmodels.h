#pragma once

#include "controllers/alarmsmodel.h"
#include "controllers/configurationlistmodel.h"

// The project's trigger and alarm lists.
inline ConfigurationListModel* triggers() { return ConfigurationListModel::Instance(); }
inline AlarmsModel* alarms() { return AlarmsModel::Instance(); }
