#pragma once

#include "devicelib/device.h"
#include "devicelib/fixturedevice.h"
#include "devicelib/port.h"
#include "devicelib/zqcommand.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

namespace ZqDeviceLib {

class DriverThread;

// How a supply is reached.
enum class DORV_INTERFACE : quint8 { Ethernet = 0, UsbDmx = 1, UsbPlayer = 2, Unset = 255 };

// A power/data supply: its serial number, its output ports with the fixtures
// on them, the counts the facade asks for, the firmware check, and the queues
// through which all of its work reaches its driver object, one command at a
// time. Each port has a queue of its own for port work (light data, fixture
// programming, highlights); one more queue holds whole-device work and runs
// first. A queue's head stays in it while the driver runs it and leaves when
// the driver reports its end.
//
// Ownership of commands: a command given to the supply is the supply's until
// it is handed to the driver and ended (the supply destroys it), or handed
// out fire-and-forget (the driver destroys it). A command the supply ends
// while the driver still holds it (queued on the driver's thread or running)
// is freed only once the driver lets it go: taken back unrun, or after the
// driver has run it; so no driver runs on freed memory. That needs the link
// to the driver made by linkDriver. A command a clear drops while the driver
// runs it is kept until its end report. On destruction the supply ends its
// driver first, then frees every command it still holds, fire-and-forget
// ones the driver never got to included.
//
// Everything here runs on the supply's thread; only the driver lives elsewhere.
class DorvDevice : public Device
{
    Q_OBJECT
    Q_PROPERTY(quint64 dorv_serial_number READ serialNumber)
    Q_PROPERTY(QString dorv_serial_number_string READ serialNumberLong)
    Q_PROPERTY(quint8 dorv_port_count READ portCount)
    Q_PROPERTY(quint8 dorv_interface_type READ dorvInterface)
    Q_PROPERTY(bool has_latest_firmware READ getHasLatestFirmware)
    Q_PROPERTY(quint8 special_identifier READ specialIdentifier)
    Q_PROPERTY(QVariant dorv_node_count READ nodeCount)

public:
    // Either queue refuses work at this size.
    static constexpr int QueueLimit = 100;
    // The set-receiving window of wrapped property writes.
    static constexpr int SetsWindowMs = 900;
    static constexpr quint8 NoSetsPort = 255;

    explicit DorvDevice(QObject* parent = nullptr);
    ~DorvDevice() override;

    void setSerialNumber(quint64 sn);
    quint64 serialNumber() const;
    // Upper-case hex, zero-padded to 8 (short) or 16 digits; never cut.
    QString serialNumberString(bool shortForm) const;
    void setDorvInterface(DORV_INTERFACE kind);
    quint8 dorvInterface() const;

    // Ports take the next position whatever the index says: add them in
    // index order.
    void addPort(Port::PortType type, quint8 index);
    quint8 portCount() const;
    Port* getPort(quint8 index) const;
    QList<quint32> fixtureUIDList() const;
    QList<quint32> fixtureUIDListByPort(quint8 index) const;
    QList<quint32> dravicFixtureUIDList() const;
    QList<quint32> proxyFixtureUIDList() const;
    void appendProxyFixtureUid(quint32 fixtureUid);
    void removeProxyFixtureUid(quint32 fixtureUid);
    // Fixtures on a one-port supply; unread when it cannot say.
    QVariant nodeCount() const;
    void handleFixtureAlreadyExists(int fixtureUid);

    void highlightSerialNumber(quint64 sn, bool byte1Mask, bool byte2Mask, bool byte3Mask, bool byte4Mask,
                               quint8 ch1DMX, quint8 ch2DMX, quint8 ch3DMX, quint32 universe);
    // The module addresses fixtures blind itself; a supply has nothing to add.
    void blindFixtureAddressBySN(const QHash<quint64, quint16>& addresses);

    void setLatestOstrelFirmwareVersion(quint32 major, quint32 minor, quint32 build);
    void setLatestTranqelPRoFirmware(quint32 major, quint32 minor, quint32 build);
    void setRuloLatestFirmware(quint32 major, quint32 minor, quint32 build);
    // Compares the device's firmware with the latest stored for its product.
    bool getHasLatestFirmware();
    // Same, for a packed 0x00MMmmbb version.
    void checkLatestFirmware(quint32 packed, quint32 major, quint32 minor, quint32 build);

    // The queues.
    void commandExecutor();
    void endPortCommand(quint8 portIndex, ASYNCCMD code);
    void endDeviceCommand(ASYNCCMD code);
    void restartDiscoveryTimer(int ms);
    bool portCommandQueueFull(quint8 portIndex);
    bool deviceCommandQueueFull();
    bool portCommandRequested(quint8 portIndex) const;
    bool deviceCommandRequested() const;
    bool portsBusy() const;

    // What is waiting, head first, for diagnostics and tests; the supply
    // keeps ownership.
    QList<ZqCommand*> portQueue(quint8 portIndex) const;
    QList<ZqCommand*> deviceQueue() const;
    bool isPortRunning(quint8 portIndex) const;
    bool isDeviceRunning() const;
    bool isReceivingSets() const;

    DriverThread* driverThread() const;

    // Hooks a supply kind fills in.
    virtual void setDriverThread(DriverThread* driver);
    // Called just before a device command is handed out. Return false to
    // refuse it: it is not sent, and the executor takes it off the queue and
    // destroys it. The base sends everything.
    virtual bool deviceSpecificDeviceCommandExecutor(ZqCommand* cmd);
    // Called just before a port command is handed out; true sends it. A
    // supply that takes the command off the queue (takePortCommand) and
    // releases the port before returning true makes it fire-and-forget: the
    // driver then owns it. Returning false sends nothing; a command left at
    // the head keeps the port held, one taken off is the hook's.
    virtual bool deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd);
    // true for a device command the supply ends itself rather than on the
    // driver's report: the driver is handed a copy, which it deletes.
    virtual bool driverOwnsDeviceCommand(const ZqCommand* cmd) const;
    // false: the link to the driver becomes a direct-when-possible one for
    // one hand-over; true: back to queued.
    virtual void unqueueCommand(bool queued);
    // The link state of a USB supply; port work waits for it.
    virtual bool connected() const;
    // Closes a USB supply's link after a driver fault; other supplies have none.
    virtual void usbDisconnect(bool wait);
    // A supply found lost (a driver fault, or no answer in time) lets its link
    // go at once, without waiting on the device; the base disconnects.
    virtual void abandonLink();
    // False while the link is already being closed or opened again: a driver
    // fault then tells of a link that was let go, not of the next one.
    virtual bool linkSettled() const;
    // Major in the high byte, minor in the low: the firmware the check reads
    // for a USB DMX interface or a third-generation player.
    virtual quint16 getFirmwareVersion();
    // The whole firmware version, 0x00MMmmbb, of a supply that knows it; the
    // base spreads getFirmwareVersion() as major.minor.0.
    virtual quint32 packedFirmwareVersion();
    // A supply that can be told to restart itself does so; the others log
    // that they cannot.
    virtual void reset();
    // The universe port commands carry (slot 4) when handed out; an invalid
    // value leaves slot 4 as the port set it.
    virtual QVariant universe() const;

public slots:
    void handleEndLastCommand(int deviceUid);
    void handleDorvDeviceFault(quint32 dorvUID, quint32 faultID);
    void receivePortCommand(quint8 portIndex, ZqCommand* portCmd);
    bool isInAdvancedMode();
    void stopReceivingSets();
    void handleUnidirectionalCommandReply(quint32 dorvUID, quint8 portIndex, quint32 cmdType);
    void handleAssignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name,
                                     FixtureDevice::FixtureType type);
    virtual void handleDiscoverTimeout();

signals:
    void fixturePropertyMapByteData(quint32 sn, QString propertyName, QVector<QVariant> propertyData);
    void proxyFixturePropertyMapByteData(quint32 sn, QString propertyName, QVector<QVariant> propertyData);
    void emptyQueue();
    void doneDiscoveringFixture(int uid);
    void sendCommand(ZqCommand* cmd);
    void updateProperty(quint32 uid, QString propertyID, QVariant value);
    void createdDorvPort(quint32 uid, quint8 portIndex);
    void discoveredFixture(quint32 dorvUID, quint8 portIndex, quint64 sn);
    void discoveredPixelChain(quint32 dorvUID, quint8 portIndex, quint32 numPixels, quint32 dorvProductType);
    void assignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name);
    void assignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name,
                               FixtureDevice::FixtureType type);
    void disconnectedFixtureFromPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void destroyedFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void dorvBusy(quint32 dorvUID, bool busy);
    void discoveryTimerStart(int ms, bool start);
    void fileTransferProgress(quint32 percentage);
    void settingValues(int uid);

protected:
    // A derived setDriverThread stores its driver here.
    void setDriver(DriverThread* driver);
    // Ends the driver (its thread stops, queued work is dropped) and forgets
    // it. Safe to call twice.
    void shutdownDriver();
    // Device work: appends and runs the executor. Callers check
    // deviceCommandQueueFull() first.
    void appendDeviceCommand(ZqCommand* cmd);
    // Appends without running the executor: the work goes out when it next runs.
    void enqueueDeviceCommand(ZqCommand* cmd);
    // Takes the head of a port's queue; the caller owns it.
    ZqCommand* takePortCommand(quint8 portIndex);
    void setPortRunning(quint8 portIndex, bool running);
    // For port hooks. Fire and forget: the head leaves the queue for the
    // driver to own and the port is free at once.
    void handOutPortHead(quint8 portIndex);
    // The head is destroyed unsent and the port let go: held by a command
    // that is gone it would never move again.
    void dropPortHead(quint8 portIndex);
    // A programming-mode entry or reset going out marks its port.
    void followAdvancedMode(quint8 portIndex, const ZqCommand* cmd);
    // Code, slots, values and bytes; never a packet.
    static ZqCommand* copyCommand(const ZqCommand* cmd);
    // Stops the discovery timer when it runs.
    void stopDiscoveryTimer();
    bool hasDiscoveryTimer() const;
    bool discoveryTimerRunning() const;
    // Stops and discards the discovery timer; the next restart makes a new one.
    void destroyDiscoveryTimer();
    // Forgets every counted fixture: the node count reads unread again.
    void clearNodeCount();
    // The link from sendCommand to the driver's receiveCommand, made anew
    // with this connection type; nothing without a driver. Supplies link
    // their driver only through this.
    void linkDriver(Qt::ConnectionType type);
    void setDiscoveringFixtures(bool on);
    void setSettingValue(bool on);
    bool logWanted() const;

private:
    QString serialNumberLong() const { return serialNumberString(false); }

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ZqDeviceLib
