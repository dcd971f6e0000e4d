/*
 * Owns the commands a port sends until clear() or its own destruction, unless told not to keep
 * them.
 */
#include "recordingsupply.h"

namespace ZqDeviceLib {

RecordingSupply::RecordingSupply(QObject* parent) : Device(parent)
{
    setDeviceCategory(Category::Dorv);
}

RecordingSupply::~RecordingSupply() = default;

void RecordingSupply::clear()
{
    m_received = 0;
    m_commands.clear();
    m_portIndexes.clear();
}

void RecordingSupply::receivePortCommand(quint8 portIndex, ZqCommand* cmd)
{
    // Counted even when deleted, so count() may exceed the valid indexes of command().
    ++m_received;
    if (!m_keep) {
        delete cmd;
        return;
    }
    m_commands.emplace_back(cmd);
    m_portIndexes.push_back(portIndex);
}

} // namespace ZqDeviceLib
