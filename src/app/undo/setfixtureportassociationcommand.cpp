/*
 * Patches or unpatches a fixture by port position, but keeps port UIDs for undo and redo. Those
 * therefore do not depend on the port list keeping its order.
 */
#include "setfixtureportassociationcommand.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "project/fixture.h"

SetFixturePortAssociationCommand::SetFixturePortAssociationCommand(QObject* parent, Fixture* fixture, int port)
    : MakeAllShowsDirtyCommand(parent), m_fixture(fixture), m_port(port)
{
}

bool SetFixturePortAssociationCommand::execute()
{
    m_oldUid = m_fixture->portUid();
    const Controller* controller = ControllerModel::Instance()->fakeController();
    if (!controller) {
        setLastError(tr("The project has no output ports"));
        return false;
    }
    // A position past the last port changes nothing but is still recorded.
    const QList<PowerSupplyPort*> ports = Fixture::projectSupplyPorts();
    // Position 0 clears the UID, and others are shifted by one: with three ports, 1 takes ports[0]
    // and 3 takes ports[2], while 4 matches no branch.
    if (m_port == 0) {
        m_fixture->setPortUid(QString());
    } else if (m_port > 0 && m_port <= ports.size()) {
        const QString uid = ports.at(m_port - 1)->uid();
        // Choosing the port already in use succeeds without an undo step.
        if (uid == m_oldUid)
            return true;
        m_fixture->setPortUid(uid);
    }
    // Read back from the fixture, so one line serves all branches.
    m_newUid = m_fixture->portUid();
    setDescription(tr("Set Port Association"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetFixturePortAssociationCommand::undo()
{
    m_fixture->setPortUid(m_oldUid);
    MakeAllShowsDirtyCommand::undo();
}

void SetFixturePortAssociationCommand::redo()
{
    m_fixture->setPortUid(m_newUid);
    MakeAllShowsDirtyCommand::redo();
}
