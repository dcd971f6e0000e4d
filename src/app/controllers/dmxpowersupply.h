#pragma once

#include "powersupply.h"

// The third-generation player's supply: one supply port of its own.
class DMXPowerSupply : public PowerSupply
{
    Q_OBJECT
public:
    DMXPowerSupply(QObject* parent, ControllerPort* port);

    QString type() const override;
};
