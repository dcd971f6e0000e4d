/*
 * Builds a power supply that names itself and adds its single port during construction, so it has
 * a port from the start.
 */
#include "fenrowpowersupply.h"

#include "powersupplyport.h"

FenrowPowerSupply::FenrowPowerSupply(QObject* parent, ControllerPort* port) : PowerSupply(parent, port)
{
    setSupplyName(tr("Fenrow Power Supply"));
    appendPort(new PowerSupplyPort(this, this, false));
}

QString FenrowPowerSupply::type() const
{
    return QStringLiteral("FenrowPowerSupply");
}
