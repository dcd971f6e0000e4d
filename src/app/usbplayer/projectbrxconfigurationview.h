#pragma once

#include "brxconfigurationtableview.h"

class BriselConfiguration;

// The project's USB show player configuration on the configuration page,
// edited in place; its menu copies it to the connected player.
class ProjectBrxConfigurationView : public BrxConfigurationTableView
{
    Q_OBJECT
public:
    explicit ProjectBrxConfigurationView(QWidget* parent = nullptr);

    // The configuration the shown tree holds, or null.
    BriselConfiguration* configuration() const;
    // The menu's actions as a widget of their own.
    QWidget* contextMenuWidget(Qt::Orientation orientation);
};
