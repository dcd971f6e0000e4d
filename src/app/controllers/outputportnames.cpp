/*
 * Collects one name for each output from the first port of its first supply; a null controller
 * gives an empty list.
 */
#include "outputportnames.h"

#include "controller.h"
#include "controllerport.h"
#include "powersupply.h"
#include "powersupplyport.h"

QStringList outputPortNames(const Controller* controller)
{
    QStringList names;
    if (!controller)
        return names;
    for (ControllerPort* port : controller->portList()) {
        const QList<PowerSupply*> supplies = port->supplyList();
        QString name;
        if (!supplies.isEmpty() && !supplies.first()->portList().isEmpty())
            name = supplies.first()->portList().first()->portName();
        // Appended even when empty to keep the positions: outputs named A, none, C give A, empty,
        // C.
        names.append(name);
    }
    return names;
}
