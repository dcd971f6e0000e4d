/*
 * Takes a fixture off the layer and out of the controller model, while a tracker records what this
 * does to the groups covering its nodes. Undo rebuilds in order: port, layer, node addresses, then
 * groups.
 */
#include "deletefixturecommand.h"

#include "controllers/controllermodel.h"
#include "map/fixturelayer.h"
#include "project/fixture.h"
#include "controllers/powersupplyport.h"
#include "project/node.h"

DeleteFixtureCommand::DeleteFixtureCommand(QObject* parent, FixtureLayer& layer, Fixture& fixture)
    : MakeAllShowsDirtyCommand(parent), m_layer(layer), m_fixture(fixture)
{
    setDescription(tr("Delete Fixture"));
}

bool DeleteFixtureCommand::execute()
{
    // Read before the removal so that undo has the former port to give back.
    m_portUid = m_fixture.portUid();
    // Must come before the removal, while the groups still cover these nodes. Inside a fixture
    // macro the nodes are passed on to the macro's tracker instead.
    m_groups.begin(m_fixture.nodes());
    m_layer.removeFixture(&m_fixture);
    ControllerModel::Instance()->removeFixture(&m_fixture);
    m_groups.end(m_fixture.nodes());
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void DeleteFixtureCommand::undo()
{
    m_fixture.setPortUid(m_portUid);
    m_layer.addFixture(&m_fixture);
    // The nodes kept their addresses while off the map: file them back there.
    for (int i = 0; i < m_fixture.nodeCount(); ++i)
        ControllerModel::Instance()->insertAddressedNode(m_fixture.node(i));
    m_groups.undo();
    MakeAllShowsDirtyCommand::undo();
}

void DeleteFixtureCommand::redo()
{
    m_layer.removeFixture(&m_fixture);
    ControllerModel::Instance()->removeFixture(&m_fixture);
    m_groups.redo();
    MakeAllShowsDirtyCommand::redo();
}
