/*
 * Turns a choice of channel width into a node type for SetFixtureNodeTypeCommand, keeping the
 * fixture's IO mode, and supplies the step name and the refusal texts.
 */
#include "setfixturebpccommand.h"

#include "project/fixture.h"
#include "project/nodeprofilefactory.h"

SetFixtureBPCCommand::SetFixtureBPCCommand(QObject* parent, Fixture* fixture, int index)
    : SetFixtureNodeTypeCommand(parent, fixture, index)
{
}

bool SetFixtureBPCCommand::targetType(int& type) const
{
    // m_value is a zero-based index, so 0 asks for 1 byte (8 bits) per channel and 1 for 2 bytes
    // (16 bits). A negative profile makes this return false.
    type = NodeProfileFactory::profileForIOModeIDAndByteCount(m_fixture->ioMode(), m_value + 1);
    return type >= 0;
}

QString SetFixtureBPCCommand::refusalTitle() const
{
    return tr("Set Bits Per Channel Error");
}

QString SetFixtureBPCCommand::refusalText() const
{
    return tr("The specified bits per channel could not be set because the fixture would not be able to fit "
              "inside its DMX universe.");
}

QString SetFixtureBPCCommand::text() const
{
    return tr("Set Bits Per Channel");
}
