#pragma once

#include "devicelib/serialportlister.h"

#include <QMutex>

// The serial ports tests let discovery see: pseudo-terminals listed with the
// USB show player's ids, and any other entry a test adds.
class FakeSerialPortLister : public ZqDeviceLib::SerialPortLister
{
public:
    ~FakeSerialPortLister() override;

    // Installs this lister as the program's until destroyed.
    void install();

    void addPort(const ZqDeviceLib::SerialPortInfo& info);
    // A port listed as a USB show player (0471/2124).
    void addPlayer(const QString& portName);
    static ZqDeviceLib::SerialPortInfo playerPort(const QString& portName);
    // How long the link waits for bytes before an attempt fails.
    static void setByteWaitMs(int ms);
    void clear();

    QList<ZqDeviceLib::SerialPortInfo> ports() const override;
    // How often the ports were listed: once at the start of every discovery pass.
    int listings() const;

private:
    mutable QMutex m_mutex;
    mutable int m_listings = 0;
    QList<ZqDeviceLib::SerialPortInfo> m_ports;
    bool m_installed = false;
};
