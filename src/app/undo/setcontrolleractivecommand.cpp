/*
 * Switches the active controller in the ControllerModel singleton, running a fixture-moving macro
 * first when a controller is already active. Execute and redo move the fixtures before the switch,
 * and undo switches back before undoing the moves, so the steps unwind in reverse order.
 * Controllers are named by uid between calls, not held by pointer.
 */
#include "setcontrolleractivecommand.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "macrocommand.h"

SetControllerActiveCommand::SetControllerActiveCommand(QObject* parent, const QString& uid)
    : Command(parent, true), m_uid(uid)
{
}

bool SetControllerActiveCommand::execute()
{
    ControllerModel* model = ControllerModel::Instance();
    Controller* chosen = model->controller(m_uid);
    if (!chosen) {
        // The list may have been refreshed since the page offered this uid.
        setLastError(tr("No controller with the uid %1 is listed").arg(m_uid));
        return false;
    }
    if (Controller* active = model->activeController()) {
        m_moveFixtures = chosen->createMoveFixturesFromControllerCommand(this, active);
        // The macro runs as a part of this command, so it must not record an undo step of its own.
        m_moveFixtures->setAddToUndoManager(false);
        if (!m_moveFixtures->execute()) {
            setLastError(m_moveFixtures->getLastError());
            return false;
        }
    }
    // Read before the switch, since undo needs the uid being replaced.
    m_previousUid = model->activeControllerUid();
    model->setActiveController(m_uid);
    setDescription(tr("Set Active Controller"));
    addToUndoManager();
    return true;
}

void SetControllerActiveCommand::undo()
{
    ControllerModel::Instance()->setActiveController(m_previousUid);
    if (m_moveFixtures)
        m_moveFixtures->undo();
}

void SetControllerActiveCommand::redo()
{
    if (m_moveFixtures)
        m_moveFixtures->redo();
    ControllerModel::Instance()->setActiveController(m_uid);
}

void SetControllerActiveCommand::cleanup()
{
    if (m_moveFixtures)
        m_moveFixtures->cleanup();
}

// Gives false when no controller was active at execute, as no macro was created then.
bool SetControllerActiveCommand::modifiesDocument() const
{
    return m_moveFixtures && m_moveFixtures->modifiesDocument();
}
