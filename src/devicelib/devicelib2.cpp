#include "devicelib2.h"

#include "devicelib/filetransferobject.h"
#include "devicelib/filetransferobjectfactory.h"

#include <algorithm>

namespace ZqDeviceLib {

namespace {
// Kept so a long live-play session cannot grow the record without bound.
constexpr int MaxSentFramesKept = 4096;
}

DeviceLib2* DeviceLib2::instance()
{
    static DeviceLib2* lib = new DeviceLib2;
    return lib;
}

DeviceLib2::DeviceLib2() : m_transferFactory(new FileTransferObjectFactory(this)) {}

DeviceLib2::~DeviceLib2() = default;

void DeviceLib2::addNetworkSupply(quint32 uid, const QString& address, unsigned long long serialNumber,
                                  int portCount)
{
    Supply supply;
    supply.address = address;
    supply.serialNumber = serialNumber;
    supply.ports = QVector<QVector<unsigned char>>(std::max(0, portCount), QVector<unsigned char>(UniverseSize, 0));
    m_supplies.insert(uid, supply);
}

void DeviceLib2::removeSupply(quint32 uid)
{
    m_supplies.remove(uid);
}

FileTransferObject* DeviceLib2::getFileTransferObject(unsigned int uid)
{
    if (FileTransferObject* injected = m_injected.value(uid))
        return injected;
    const auto supply = m_supplies.constFind(uid);
    if (supply == m_supplies.constEnd())
        return nullptr;
    return m_transferFactory->createFileTransferObject(supply->address, uid, supply->serialNumber);
}

void DeviceLib2::setFileTransferObject(unsigned int uid, FileTransferObject* object)
{
    if (object)
        m_injected.insert(uid, object);
    else
        m_injected.remove(uid);
}

bool DeviceLib2::setPortDMXBuffer(unsigned int uid, bool allPorts, unsigned char portIndex,
                                  const QVector<unsigned char>& buffer, bool flag, bool send, unsigned int value)
{
    auto supply = m_supplies.find(uid);
    if (supply == m_supplies.end())
        return false;
    QVector<QVector<unsigned char>>& ports = supply->ports;
    if (!allPorts && portIndex >= ports.size())
        return false;

    const int count = std::min<int>(buffer.size(), UniverseSize);
    const int first = allPorts ? 0 : portIndex;
    const int last = allPorts ? std::min<int>(ports.size(), 16) - 1 : portIndex;
    for (int port = first; port <= last; ++port) {
        std::copy(buffer.constBegin(), buffer.constBegin() + count, ports[port].begin());
        if (!send)
            continue;
        if (m_sentFrames.size() >= MaxSentFramesKept)
            m_sentFrames.removeFirst();
        m_sentFrames.append({uid, port, ports[port], flag, value});
        emit portDMXBufferSent(uid, port);
    }
    return true;
}

QVector<unsigned char> DeviceLib2::portDMXBuffer(unsigned int uid, int portIndex) const
{
    const auto supply = m_supplies.constFind(uid);
    if (supply == m_supplies.constEnd() || portIndex < 0 || portIndex >= supply->ports.size())
        return {};
    return supply->ports.at(portIndex);
}

} // namespace ZqDeviceLib
