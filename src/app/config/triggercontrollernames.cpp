/*
 * Recognises a controller kind by comparing its name with the translated display name, so context
 * and text must match the controller's own.
 */
#include "triggercontrollernames.h"

#include <QCoreApplication>

bool TriggerControllerNames::isOstrel3(const QString& controllerName)
{
    return controllerName == QCoreApplication::translate("Os3Controller", "Ostrel3 Controller");
}

bool TriggerControllerNames::isFenrow(const QString& controllerName)
{
    return controllerName == QCoreApplication::translate("FenrowController", "Fenrow Controller");
}
