/*
 * Moves a node to a new address after checking the range and asking the node's port. All checks
 * come before the first write, so a refused address leaves the node as it was. Execute, undo and
 * redo share move, which goes through the port when the port accepts the address and otherwise
 * writes to the node directly.
 */
#include "setnodeaddresscommand.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "project/node.h"
#include "project/nodeframe.h"

namespace {
constexpr int kLastAddress = 511;
}

SetNodeAddressCommand::SetNodeAddressCommand(QObject* parent, Node* node, int address)
    : MakeAllShowsDirtyCommand(parent), m_node(node), m_new(address)
{
}

bool SetNodeAddressCommand::execute()
{
    // An unchanged address succeeds without leaving an undo step.
    if (m_new == m_node->address())
        return true;
    if (m_new < 0 || m_new > kLastAddress) {
        // Users see addresses counted from 1: a stored 512 is refused as 513, outside 1 to 512.
        setLastError(tr("DMX address %1 is outside 1 to %2").arg(m_new + 1).arg(kLastAddress + 1));
        return false;
    }
    PowerSupplyPort* port = ControllerModel::Instance()->powerSupplyPort(m_node->portUid());
    if (port && !port->tryChangeNodeAddress(m_node, m_new))
        return false;
    m_old = m_node->address();
    move(m_new);
    setDescription(tr("Set DMX Address"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetNodeAddressCommand::move(int address)
{
    PowerSupplyPort* port = ControllerModel::Instance()->powerSupplyPort(m_node->portUid());
    if (port && address >= 0 && port->tryChangeNodeAddress(m_node, address)) {
        port->changeNodeAddress(m_node, address);
        return;
    }
    m_node->setAddress(address);
    if (!port)
        return;
    // Undo gives back an address the port never took (a node loaded off its
    // port): the node leaves the port again.
    m_node->frame()->output().port = nullptr;
    port->handleNodesMoved();
}

void SetNodeAddressCommand::undo()
{
    move(m_old);
    MakeAllShowsDirtyCommand::undo();
}

void SetNodeAddressCommand::redo()
{
    move(m_new);
    MakeAllShowsDirtyCommand::redo();
}
