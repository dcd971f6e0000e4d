/*
 * Passes create, save, load and reset calls on to the project's four list models, each reached
 * through its single Instance(). No state is kept here; the models hold it. Saving and loading
 * take the models in the same order, which is also the order of their elements under the
 * controller's element. Clearing works through the controllers first and then the lists.
 */
#include "projectslots.h"

#include "alarmsmodel.h"
#include "controller.h"
#include "controllermodel.h"
#include "configurationlistmodel.h"
#include "usbplayer/briselconfigurationmodel.h"

#include <QDomDocument>

namespace ProjectSlots {

namespace {
template <typename Model>
void append(Model* model, QDomDocument& doc, QDomElement& parent, bool& ok)
{
    // A fresh flag for each model, so an earlier failure is neither passed into the next one nor
    // overwritten by its success; ok can only go from true to false here.
    bool modelOk = true;
    parent.appendChild(model->createElement(doc, modelOk));
    if (!modelOk)
        ok = false;
}
} // namespace

void create()
{
    ConfigurationListModel::Instance();
    FenrowConfigurationListModel::Instance();
    BriselConfigurationModel::Instance();
    AlarmsModel::Instance();
}

void appendElements(QDomDocument& doc, QDomElement& controllerElement, bool& ok)
{
    append(ConfigurationListModel::Instance(), doc, controllerElement, ok);
    append(FenrowConfigurationListModel::Instance(), doc, controllerElement, ok);
    append(BriselConfigurationModel::Instance(), doc, controllerElement, ok);
    append(AlarmsModel::Instance(), doc, controllerElement, ok);
}

void loadElements(QDomElement& controllerElement, QString& error)
{
    ConfigurationListModel::Instance()->loadElement(controllerElement, error);
    FenrowConfigurationListModel::Instance()->loadElement(controllerElement, error);
    BriselConfigurationModel::Instance()->loadElement(controllerElement, error);
    AlarmsModel::Instance()->loadElement(controllerElement, error);
}

void reset()
{
    ConfigurationListModel::Instance()->resetItems();
    FenrowConfigurationListModel::Instance()->resetItems();
    AlarmsModel::Instance()->resetItems();
}

void clearProjectTriggersAndAlarms()
{
    // The controllers go first, since reset() then leaves the lists refilled.
    for (Controller* controller : ControllerModel::Instance()->listControllers())
        controller->clearProjectTriggersAndAlarms();
    reset();
}

} // namespace ProjectSlots
