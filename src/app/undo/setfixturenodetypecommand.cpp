/*
 * Changes a fixture's node type and restores both type and node addresses on undo. Subclasses
 * reuse execute() and replace only the choice of type and the texts, through the virtual methods.
 * A type that does not fit brings up a warning and leaves no undo step.
 */
#include "setfixturenodetypecommand.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "project/fixture.h"
#include "project/node.h"
#include "shell/prompts.h"

SetFixtureNodeTypeCommand::SetFixtureNodeTypeCommand(QObject* parent, Fixture* fixture, int nodeType)
    : MakeAllShowsDirtyCommand(parent), m_fixture(fixture), m_value(nodeType)
{
}

// Here the value is the type itself; a subclass may read it differently, as SetFixtureBPCCommand
// does with its position.
bool SetFixtureNodeTypeCommand::targetType(int& type) const
{
    type = m_value;
    return true;
}

QString SetFixtureNodeTypeCommand::refusalTitle() const
{
    return tr("Set Node Type Error");
}

QString SetFixtureNodeTypeCommand::refusalText() const
{
    return tr("The specified node type could not be set because the fixture would not be able to fit inside "
              "its DMX universe.");
}

QString SetFixtureNodeTypeCommand::text() const
{
    return tr("Set Node Type");
}

bool SetFixtureNodeTypeCommand::execute()
{
    m_oldType = m_fixture->nodeType();
    // Addresses must be read before setNodeType() lays the nodes out again. Clearing first keeps a
    // repeated run from appending to an old list.
    m_oldAddresses.clear();
    for (int i = 0; i < m_fixture->editableNodeCount(); ++i)
        m_oldAddresses.append(m_fixture->editableNode(i)->address());
    if (!targetType(m_newType))
        return false;
    // Already the wanted type: this succeeds without an undo step and stamps no show.
    if (m_newType == m_oldType)
        return true;
    if (!m_fixture->setNodeType(m_newType)) {
        PromptRequest request;
        request.icon = QMessageBox::Warning;
        request.title = refusalTitle();
        request.text = refusalText();
        request.buttons = QMessageBox::Ok;
        Prompts::instance()->messageBox(request);
        setLastError(refusalText());
        return false;
    }
    setDescription(text());
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetFixtureNodeTypeCommand::undo()
{
    m_fixture->setNodeType(m_oldType);
    // The type goes back first, then the addresses, matched by node index. The double bound covers
    // a node count that differs from the recorded one.
    for (int i = 0; i < m_oldAddresses.size() && i < m_fixture->editableNodeCount(); ++i) {
        Node* node = m_fixture->editableNode(i);
        const int address = m_oldAddresses.at(i);
        // A patched node moves through its port, which may refuse; the node then keeps its present
        // address.
        if (PowerSupplyPort* port = ControllerModel::Instance()->powerSupplyPort(node->portUid())) {
            if (port->tryChangeNodeAddress(node, address))
                port->changeNodeAddress(node, address);
        } else {
            node->setAddress(address);
        }
    }
    MakeAllShowsDirtyCommand::undo();
}

void SetFixtureNodeTypeCommand::redo()
{
    m_fixture->setNodeType(m_newType);
    MakeAllShowsDirtyCommand::redo();
}
