#pragma once

#include "devicelib/device.h"
#include "devicelib/fixturedevice.h"
#include "devicelib/zqcommand.h"
#include "logger/logpriority.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace ZqDeviceLib {

// Stands where a supply device owns its ports: it takes every port command
// (receivePortCommand), keeps them for the test to read, and declares the
// signals a port relays into its supply. It is a device, so a test can give
// it the product type a port asks its supply for. It lives in the library's
// namespace so its signal signatures are spelt as a port's are.
class RecordingSupply : public Device
{
    Q_OBJECT
public:
    explicit RecordingSupply(QObject* parent = nullptr);
    ~RecordingSupply() override;

    // Off: each command is counted and deleted at once, as a driver would.
    void setKeepCommands(bool keep) { m_keep = keep; }

    int count() const { return m_received; }
    ZqCommand* command(int i) const { return m_commands.at(size_t(i)).get(); }
    quint8 portIndexOf(int i) const { return m_portIndexes.at(size_t(i)); }
    ZqCommand* last() const { return m_commands.empty() ? nullptr : m_commands.back().get(); }
    void clear();

public slots:
    void receivePortCommand(quint8 portIndex, ZqCommand* cmd);

signals:
    void assignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name);
    void assignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name,
                               FixtureDevice::FixtureType type);
    void disconnectedFixtureFromPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void destroyedFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);

private:
    bool m_keep = true;
    int m_received = 0;
    std::vector<std::unique_ptr<ZqCommand>> m_commands;
    std::vector<quint8> m_portIndexes;
};

} // namespace ZqDeviceLib
