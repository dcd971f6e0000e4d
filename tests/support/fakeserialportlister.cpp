/*
 * Answers port listings from a list in memory. One mutex guards the list and the listing counter,
 * so a test can add or clear ports while another thread lists them.
 */
#include "fakeserialportlister.h"

#include "devicelib/cbrxusbinterface.h"

#include <QSettings>

using ZqDeviceLib::CBrxUSBInterface;
using ZqDeviceLib::SerialPortInfo;

FakeSerialPortLister::~FakeSerialPortLister()
{
    // A lister that was never installed leaves the program's instance alone.
    if (m_installed)
        ZqDeviceLib::SerialPortLister::setInstance(nullptr);
}

void FakeSerialPortLister::install()
{
    ZqDeviceLib::SerialPortLister::setInstance(this);
    m_installed = true;
}

void FakeSerialPortLister::addPort(const SerialPortInfo& info)
{
    QMutexLocker lock(&m_mutex);
    m_ports.append(info);
}

SerialPortInfo FakeSerialPortLister::playerPort(const QString& portName)
{
    SerialPortInfo info;
    info.portName = portName;
    info.physName = portName;
    info.friendName = QStringLiteral("Brisel");
    info.vendorID = CBrxUSBInterface::UsbVendorId;
    info.productID = CBrxUSBInterface::UsbProductId;
    return info;
}

void FakeSerialPortLister::addPlayer(const QString& portName)
{
    addPort(playerPort(portName));
}

void FakeSerialPortLister::setByteWaitMs(int ms)
{
    // Goes to the application's stored settings, not to this object, so the value stays in force
    // after the lister is gone.
    QSettings().setValue(CBrxUSBInterface::byteWaitSettingKey(), ms);
}

void FakeSerialPortLister::clear()
{
    QMutexLocker lock(&m_mutex);
    m_ports.clear();
}

QList<SerialPortInfo> FakeSerialPortLister::ports() const
{
    QMutexLocker lock(&m_mutex);
    // Counted under the same lock as the copy below; clear() does not reset it.
    ++m_listings;
    return m_ports;
}

int FakeSerialPortLister::listings() const
{
    QMutexLocker lock(&m_mutex);
    return m_listings;
}
