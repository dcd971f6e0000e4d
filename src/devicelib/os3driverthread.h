#pragma once

#include "devicelib/driverthread.h"

namespace ZqDeviceLib {

class COs3USBInterface;

// The device library's driver of the third-generation show player. A driver
// without a serial number discovers players; one associated with a player's
// serial number connects to it, disconnects and sends it DMX packets on its
// ports. Every slot runs on the driver's own thread, where the player's link
// lives too.
class Os3DriverThread : public DriverThread
{
    Q_OBJECT
public:
    // No serial number: a discovery driver.
    static constexpr quint64 NoSerialNumber = ~quint64(0);

    explicit Os3DriverThread(QObject* parent = nullptr);
    ~Os3DriverThread() override;

    void associateWithSN(quint64 serialNumber);

    void commandUSBConnect(int uid);
    void commandUSBDisconnect(int uid);
    // The attached player with the associated serial number, connected to
    // nothing yet; null when there is none. The caller owns it.
    COs3USBInterface* getDeviceInterface();

public slots:
    void receiveCommand(ZqCommand* command) override;

public:
    void sendZqDMX(QVector<QVariant> arguments, ZqDMX* packet) override;
    virtual void commandDiscoverDorv();

signals:
    void endLastCommand(int uid);
    void discoveredDevice(quint64 sn, quint64 fw, QString driver);
    void dorvDeviceFault(quint32 dorvUID, quint32 faultID);

private:
    void reportConnected(int uid, bool connected);
    void connectFailed(int uid);

    QString m_libraryVersion;
    quint64 m_serialNumber = NoSerialNumber;
    COs3USBInterface* m_interface = nullptr;
};

} // namespace ZqDeviceLib
