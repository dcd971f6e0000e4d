#pragma once

#include "devicelib/dorvdevice.h"

#include <QList>
#include <QSet>
#include <QVariant>

namespace ZqDeviceLib {

class DriverThread;

// A supply kind for tests of the queues: discovered from the start, with the
// ports asked for. Like a real supply it marks a port as in programming mode
// as soon as the port's entry goes out (and out of it when a reset goes out),
// can make chosen port commands fire-and-forget, can refuse chosen device
// commands, and links a driver object the way the USB supplies do.
class TestSupply : public DorvDevice
{
    Q_OBJECT
public:
    explicit TestSupply(int ports = 1, QObject* parent = nullptr);
    ~TestSupply() override;

    void setFireAndForget(ASYNCCMD code) { m_fireAndForget.insert(int(code)); }
    void setRefused(ASYNCCMD code) { m_refused.insert(int(code)); }
    void setUniverse(const QVariant& universe) { m_universe = universe; }
    void setFirmware(quint16 version) { m_firmware = version; }
    void setLinkOpen(bool open) { m_linkOpen = open; }
    int disconnects() const { return m_disconnects; }
    // Every unqueueCommand argument, in order.
    QList<bool> unqueueCalls() const { return m_unqueue; }

    // A device command of this code, queued as a supply kind queues its work.
    ZqCommand* queueDeviceCommand(ASYNCCMD code, bool wait = false);
    using DorvDevice::setDiscoveringFixtures;
    using DorvDevice::setSettingValue;

    // Port commands as a port builds them.
    static ZqCommand* portCommand(ASYNCCMD code, quint32 uid, quint8 port);
    static ZqCommand* write(quint32 uid, quint8 port, const QString& name, const QVariant& value,
                            bool noReset = false, int fixtureUid = 1);
    static ZqCommand* read(quint32 uid, quint8 port, const QString& name, int fixtureUid = 1);

    void setDriverThread(DriverThread* driver) override;
    bool deviceSpecificDeviceCommandExecutor(ZqCommand* cmd) override;
    bool deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd) override;
    void unqueueCommand(bool queued) override;
    bool connected() const override { return m_linkOpen; }
    void usbDisconnect(bool wait) override;
    quint16 getFirmwareVersion() override { return m_firmware; }
    QVariant universe() const override { return m_universe; }

private:
    QSet<int> m_fireAndForget;
    QSet<int> m_refused;
    QVariant m_universe;
    QList<bool> m_unqueue;
    quint16 m_firmware = 0;
    bool m_linkOpen = true;
    int m_disconnects = 0;
};

} // namespace ZqDeviceLib
