#pragma once

#include "powersupply.h"

// The light-string controller's supply: one supply port of its own.
class FenrowPowerSupply : public PowerSupply
{
    Q_OBJECT
public:
    FenrowPowerSupply(QObject* parent, ControllerPort* port);

    QString type() const override;
};
