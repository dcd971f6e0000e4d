#pragma once

#include "brxconfigurationtableview.h"

// The connected player's configuration on the configuration page, read-only;
// its menu copies it into the project.
class ControllerBrxConfigurationView : public BrxConfigurationTableView
{
    Q_OBJECT
public:
    explicit ControllerBrxConfigurationView(QWidget* parent = nullptr);
};
