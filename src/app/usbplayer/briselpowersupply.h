#pragma once

#include "controllers/powersupply.h"

// The USB show player's supply: one supply port of its own.
class BriselPowerSupply : public PowerSupply
{
    Q_OBJECT
public:
    BriselPowerSupply(QObject* parent, ControllerPort* port);

    QString type() const override;
};
