/*
 * Lets queue tests drive DorvDevice without hardware. Static helpers build port commands, while
 * the executor overrides decide what happens as a command goes out. Driver signals come back
 * through queued connections, and calls to unqueueCommand and usbDisconnect are recorded for the
 * test.
 */
#include "testsupply.h"

#include "devicelib/driverthread.h"
#include "recordingdriver.h"

namespace ZqDeviceLib {

TestSupply::TestSupply(int ports, QObject* parent) : DorvDevice(parent)
{
    setObjectName(QStringLiteral("TestSupply UID[%1]").arg(uid()));
    setDiscovered(true);
    // Port indexes run from 0: three ports get 0, 1 and 2.
    for (int i = 0; i < ports; ++i)
        addPort(Port::PortTypeDmx, quint8(i));
}

TestSupply::~TestSupply() = default;

ZqCommand* TestSupply::queueDeviceCommand(ASYNCCMD code, bool wait)
{
    auto* cmd = new ZqCommand;
    cmd->setCommand(code);
    // Slot 0 carries the device uid here and in portCommand, which puts the port in slot 1.
    cmd->arguments()[0] = uid();
    cmd->arguments()[5] = wait;
    appendDeviceCommand(cmd);
    return cmd;
}

ZqCommand* TestSupply::portCommand(ASYNCCMD code, quint32 uid, quint8 port)
{
    auto* cmd = new ZqCommand;
    cmd->setCommand(code);
    cmd->arguments()[0] = uid;
    cmd->arguments()[1] = int(port);
    return cmd;
}

ZqCommand* TestSupply::write(quint32 uid, quint8 port, const QString& name, const QVariant& value, bool noReset,
                             int fixtureUid)
{
    ZqCommand* cmd = portCommand(ASYNCCMD::FixturePropertySet, uid, port);
    cmd->arguments()[5] = 0;
    cmd->arguments()[6] = name;
    cmd->arguments()[7] = value;
    // Derived from the fixture uid: 1 gives 0x10000001.
    cmd->arguments()[8] = quint64(0x10000000u + quint32(fixtureUid));
    cmd->arguments()[21] = noReset;
    cmd->arguments()[23] = fixtureUid;
    return cmd;
}

ZqCommand* TestSupply::read(quint32 uid, quint8 port, const QString& name, int fixtureUid)
{
    ZqCommand* cmd = portCommand(ASYNCCMD::FixturePropertyGet, uid, port);
    cmd->arguments()[6] = name;
    cmd->arguments()[23] = fixtureUid;
    return cmd;
}

void TestSupply::setDriverThread(DriverThread* driver)
{
    setDriver(driver);
    linkDriver(Qt::QueuedConnection);
    connect(driver, &DriverThread::unidirectionalCommandReply, this, &DorvDevice::handleUnidirectionalCommandReply,
            Qt::QueuedConnection);
    // Only a RecordingDriver gets this extra link; other drivers go without it.
    if (auto* recording = qobject_cast<RecordingDriver*>(driver))
        connect(recording, &RecordingDriver::endLastCommand, this, &DorvDevice::handleEndLastCommand,
                Qt::QueuedConnection);
}

bool TestSupply::deviceSpecificDeviceCommandExecutor(ZqCommand* cmd)
{
    // False refuses the command; codes not in the set pass.
    return !m_refused.contains(int(cmd->command()));
}

bool TestSupply::deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd)
{
    if (cmd->command() == ASYNCCMD::AdvancedModeEntry)
        getPort(portIndex)->setInAdvancedMode(true);
    else if (cmd->command() == ASYNCCMD::AdvancedModeReset)
        getPort(portIndex)->setInAdvancedMode(false);
    // No reply is awaited for these codes: the command leaves the port at once and the port stops
    // counting as running.
    if (m_fireAndForget.contains(int(cmd->command()))) {
        takePortCommand(portIndex);
        setPortRunning(portIndex, false);
    }
    return true;
}

void TestSupply::unqueueCommand(bool queued)
{
    m_unqueue.append(queued);
    // True forces replies through the event loop; false lets Qt call directly when sender and
    // receiver share a thread.
    linkDriver(queued ? Qt::QueuedConnection : Qt::AutoConnection);
}

void TestSupply::usbDisconnect(bool)
{
    // Only counted: connected() still answers from m_linkOpen, which the test sets itself.
    ++m_disconnects;
}

} // namespace ZqDeviceLib
