/*
 * Sets up a supply with a translated display name, a fixed type string and one port of its own.
 */
#include "briselpowersupply.h"

#include "controllers/powersupplyport.h"

BriselPowerSupply::BriselPowerSupply(QObject* parent, ControllerPort* port) : PowerSupply(parent, port)
{
    setSupplyName(tr("Brisel Power Supply"));
    appendPort(new PowerSupplyPort(this, this, false));
}

QString BriselPowerSupply::type() const
{
    // Not translated, unlike the supply name, so it is the same in every language.
    return QStringLiteral("BriselPowerSupply");
}
