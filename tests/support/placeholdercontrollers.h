#pragma once

#include "controllers/controllermodel.h"
#include "player3/os3controller.h"
#include "usbplayer/briselcontroller.h"

// The controller model as the main window starts it: a placeholder of each
// player kind, the third-generation one active.
namespace PlaceholderControllers {

inline void create()
{
    ControllerModel* model = ControllerModel::Instance();
    Controller* os3 = model->createController(ControllerType::Os3);
    model->createController(ControllerType::Brisel)->setConnectable(false);
    model->setActiveController(os3->uid());
}

// Drops every controller a test found or added; the third-generation
// placeholder becomes active again.
inline void reset()
{
    ControllerModel* model = ControllerModel::Instance();
    model->clearRealControllers();
    for (Controller* listed : model->listControllers()) {
        if (qobject_cast<Os3Controller*>(listed))
            model->setActiveController(listed->uid());
    }
}

} // namespace PlaceholderControllers
