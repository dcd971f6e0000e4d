/*
 * Sets up a supply that is complete on construction: it has its name and its single port.
 */
#include "dmxpowersupply.h"

#include "powersupplyport.h"

DMXPowerSupply::DMXPowerSupply(QObject* parent, ControllerPort* port) : PowerSupply(parent, port)
{
    setSupplyName(tr("DMX Power Supply"));
    appendPort(new PowerSupplyPort(this, this, false));
}

QString DMXPowerSupply::type() const
{
    return QStringLiteral("DMXPowerSupply");
}
