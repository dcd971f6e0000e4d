#pragma once

#include "devicelib/usbdorvdevice.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace ZqDeviceLib {

class RDMHelper;

// The USB DMX/RDM interface as a supply: one DMX output that can also find
// RDM fixtures and read and write their parameters. Requests become commands
// on the device queue for its driver (a RuloDriverThread); the answers come
// back as the driver's property values or the RDM engine's reports. RDM
// discovery needs firmware 2.0 or later and ends after a quiet time with no
// new fixture.
class RuloDevice : public USBDorvDevice
{
    Q_OBJECT
    Q_PROPERTY(quint32 refresh_rate READ getRefreshRate WRITE setRefreshRate)
    Q_PROPERTY(quint32 rdm_capability READ getRDMCapability)

public:
    static constexpr quint64 InterfaceSerialNumber = 0x0000454EFFFFFFFFull;
    static constexpr quint8 InterfaceIdentifier = 10;
    static constexpr int DiscoveryQuietMs = 4500;
    static constexpr quint16 UnknownFirmware = 0xFFFF;
    static constexpr quint16 FirstRdmFirmware = 0x0200;

    explicit RuloDevice(QObject* parent = nullptr);
    ~RuloDevice() override;

    void getRDMProperty(quint32 fixtureUid, quint64 rdmUid, const QString& name) override;
    void setRDMProperty(quint32 fixtureUid, quint64 rdmUid, const QString& name, const QVariant& value) override;
    // Queues the request; the property follows when the interface confirms.
    void setRefreshRate(quint32 rate);
    quint32 getRefreshRate() const;
    quint32 getRDMCapability() const;
    // Queues an upload of the image (copied).
    void setFirmwareVersion(const char* data, int size);
    void setFirmwareVersion(quint16 version);
    quint16 getFirmwareVersion() override;
    QString firmwareVersionString() override;
    void discoverFixtures();

    // Makes the RDM engine for the attached driver and hands it over; once.
    void setHelper();
    RDMHelper* helper() const;

    void setDriverThread(DriverThread* driver) override;
    bool deviceSpecificDeviceCommandExecutor(ZqCommand* cmd) override;
    bool deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd) override;
    void usbDisconnect(bool wait) override;

public slots:
    void handleDiscoverTimeout() override;
    void handleDiscoveredRDMFixture(quint64 sn);
    void handleRDMPropertyValue(quint32 fixtureUID, QString propertyName, QVariant propertyValue);
    void handleDevicePropertyValue(quint32 uid, const QString& propertyName, const QVariant& propertyValue) override;

signals:
    void fixtureRDMPropertyData(quint32 fixtureUID, QString propertyName, QVariant propertyVal);
    void fixturePropertyVXTypeData(quint32 fixtureUID, QString propertyName, quint32 propertyVal);

private:
    bool mayRequest(bool needsLink);
    void queue(ASYNCCMD code, eLogPriority priority, const QString& text,
               std::initializer_list<std::pair<int, QVariant>> fields, const QByteArray& bytes = QByteArray());
    void endDiscovery();

    quint16 m_firmwareVersion = UnknownFirmware;
    quint32 m_refreshRate = 0;
    quint32 m_rdmCapability = 0;
    std::unique_ptr<RDMHelper> m_helper;
};

} // namespace ZqDeviceLib
