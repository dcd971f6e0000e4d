#pragma once

#include <QString>

// The trigger dialogs offer what the controller kind takes, told apart by the
// display name the controller gave itself (translated as the controllers
// translate it).
namespace TriggerControllerNames {
// The third-generation player: every transition and action kind.
bool isOstrel3(const QString& controllerName);
// The light-string controller: snap and fade transitions, stored shows only.
bool isFenrow(const QString& controllerName);
} // namespace TriggerControllerNames
