/*
 * Takes a fixture off a power supply port and puts it back on undo, holding both through guarded
 * pointers, as either may be destroyed before undo or redo runs.
 */
#include "removefixturefromportcommand.h"

#include "controllers/powersupplyport.h"
#include "project/fixture.h"

RemoveFixtureFromPortCommand::RemoveFixtureFromPortCommand(QObject* parent, PowerSupplyPort& port, Fixture& fixture)
    : MakeAllShowsDirtyCommand(parent), m_port(&port), m_fixture(&fixture)
{
    setDescription(tr("Remove Fixture from Power Supply Port"));
}

bool RemoveFixtureFromPortCommand::execute()
{
    // The port goes with the project's own controller it belongs to.
    if (!m_port || !m_fixture) {
        setLastError(tr("The power supply port or the fixture no longer exists"));
        return false;
    }
    m_port->removeFixture(m_fixture);
    // Pushed only after the checks and the removal, so a refused command does not enter the undo
    // history.
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void RemoveFixtureFromPortCommand::undo()
{
    // With either object gone the port is left alone, but the base undo still runs.
    if (m_port && m_fixture)
        m_port->insertFixture(m_fixture);
    MakeAllShowsDirtyCommand::undo();
}

void RemoveFixtureFromPortCommand::redo()
{
    if (m_port && m_fixture)
        m_port->removeFixture(m_fixture);
    MakeAllShowsDirtyCommand::redo();
}
