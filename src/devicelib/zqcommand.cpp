/*
 * Gives each command its full list of argument slots and ownership of one DMX packet, which is
 * deleted when replaced or with the command.
 */
#include "zqcommand.h"

#include "zqdmx/zqdmx.h"

ZqCommand::ZqCommand(QObject* parent) : QObject(parent), m_arguments(ArgumentCount) {}

ZqCommand::~ZqCommand()
{
    delete m_packet;
}

void ZqCommand::setZqDMXPacket(ZqDMX* packet)
{
    // Without this return, setting the same packet again would delete the one being kept.
    if (packet == m_packet)
        return;
    delete m_packet;
    m_packet = packet;
}

void ZqCommand::registerMetaType()
{
    static const bool done = [] {
        qRegisterMetaType<ZqCommand*>("ZqCommand*");
        return true;
    }();
    Q_UNUSED(done);
}
