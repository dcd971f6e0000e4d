/*
 * Compares a type name with the known ones in turn, case included: "DMXPowerSupply" gives a
 * DMXPowerSupply, while "dmxpowersupply" falls through to null, which
 * PowerSupply::objFromElement() turns into an error text.
 */
#include "powersupplyfactory.h"

#include "dmxpowersupply.h"
#include "fenrowpowersupply.h"
#include "powersupply.h"
#include "usbplayer/briselpowersupply.h"

PowerSupply* PowerSupplyFactory::createSupply(QObject* parent, const QString& type)
{
    if (type == QLatin1String("PowerSupply"))
        return new PowerSupply(parent, nullptr);
    if (type == QLatin1String("DMXPowerSupply"))
        return new DMXPowerSupply(parent, nullptr);
    if (type == QLatin1String("FenrowPowerSupply"))
        return new FenrowPowerSupply(parent, nullptr);
    if (type == QLatin1String("BriselPowerSupply"))
        return new BriselPowerSupply(parent, nullptr);
    return nullptr;
}
