#pragma once

#include "devicelib/device.h"
#include "devicelib/dorvdevice.h"
#include "devicelib/filetransferobject.h"
#include "logger/logpriority.h"

#include <QColor>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <QVector>

class QIODevice;
namespace ZqCommonUtils {
class Timer;
}

namespace ZqDeviceLib {

class DorvModule;
class FileTransferObjectFactory;
class FixtureModule;

// The application's one way to its devices: a process-wide object, made on
// first use, that owns the supply module (the show players and supplies),
// the fixture module and the file transfer objects, starts the library's
// log and wires the modules to each other and to itself. Everything is
// addressed by device uid; most calls only decide which module a uid
// belongs to (supplies are asked first) and pass the call on. Property
// values are never returned: they arrive as devicePropertyValue.
//
// Scripts reach its slots and its two properties (the object is handed to
// the script engine as it is). Everything runs on the thread that first
// asked for the instance.
class DeviceLib2 : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString devlib_version_string READ getVersionString)
    Q_PROPERTY(quint16 devlib_log_level READ getLogLevel WRITE setLogLevel)

public:
    // A live frame handed to a supply port for sending, kept while frame
    // recording is on (tests of the controllers read them).
    struct SentFrame
    {
        quint32 uid = 0;
        int port = 0;
        QVector<unsigned char> buffer;
        bool flag = false;
        quint32 value = 0;
    };

    static DeviceLib2* instance();
    ~DeviceLib2() override;

    DorvModule* dorvModule() const { return m_dorvModule; }
    FixtureModule* fixtureModule() const { return m_fixtureModule; }
    QString getVersionString() const;

    // ------------------------------------------------------------ queries
    static Device::Category deviceCategoryFromIDorSN(quint64 idOrSN);
    static quint32 productTypeFromSN(quint64 sn);
    static quint32 genericTypeFromSN(quint64 sn);
    static QString productNameFromType(quint32 type);
    static QString productImageFromType(quint32 type);
    static QString productURLFromType(quint32 type);
    DORV_INTERFACE dorvDeviceInterface(quint32 uid) const;
    bool isDiscovered(quint32 uid) const;
    bool isProxyDevice(quint32 uid) const;
    quint8 getSpecialIdentifier(int uid) const;
    // A supply's category; for a fixture its kind (1 serialised, 2 RDM, 3
    // driver-chip chain, 4 hybrid string); 0 for anything else.
    int deviceCategory(quint32 uid) const;
    QList<quint32> getDorvDeviceList() const;
    QList<quint32> getCurrentlyAvailableDorvDeviceList() const;
    QList<quint64> getDorvProxySNs() const;
    // Always empty: fixtures are listed per supply.
    QList<quint32> getFixtureDeviceList() const;
    QList<quint32> fixtureUIDList(quint32 dorvUID) const;
    QList<quint32> fixtureUIDListByPort(quint32 dorvUID, quint8 portIndex) const;

    // ------------------------------------------------------ supplies, files
    // 0, or -2 when no supply has the uid; the outcome arrives as the
    // supply's "usb_connected".
    int dorvConnect(quint32 uid, bool wait);
    int dorvDisconnect(quint32 uid, bool wait);
    // A player the caller found lost (it stopped answering): the request
    // under way on its link gives up at once and the link is let go, as
    // after a fault the library found itself; the next connect opens a
    // fresh link. Nothing is said to the player.
    void abandonLink(quint32 uid);
    // No connect or disconnect of the supply is still on its way: a link
    // answer heard now answers the last one asked for. True for a uid no
    // supply has.
    bool linkSettled(quint32 uid) const;
    bool supportsFileTransfer(quint32 uid) const;
    void getFileList(quint32 uid);
    void writeFile(quint32 uid, const QIODevice* file, const QString& deviceFileName);
    void getFile(quint32 uid, const QString& deviceFileName, QString& localPath);
    void getFile(quint32 uid, const QString& deviceFileName, QIODevice* target, int offset);
    void sendQObject(quint32 uid, const QObject* object, const QStringList& propertyNames);
    void getQObject(quint32 uid, const QString& name, QObject* target);
    void getActiveEffect(quint32 uid);
    void setActiveEffect(quint32 uid, const QString& name);
    void enableLivePlay(quint32 uid, bool enable);
    void clearQueue(int uid);
    bool dorv60DvProgram(quint32 dorvUID, quint8 portIndex, const QList<quint8>& data);
    // Takes a raw firmware image: not for scripts.
    void setRuloProFirmwareVersion(int dorvUID, char* fileData, int fileSize);

    // The Ethernet supply's transfer object, made once from its address;
    // null for any other uid. One set with setFileTransferObject wins.
    FileTransferObject* getFileTransferObject(quint32 uid);
    // Another transfer object standing in for a supply's (not owned; null
    // removes it).
    void setFileTransferObject(quint32 uid, FileTransferObject* object);
    // Makes an Ethernet supply known that no discovery found: its address,
    // serial number (which names the product) and DMX ports. Returns its uid.
    quint32 addNetworkSupply(const QString& address, quint64 serialNumber, int portCount);
    void removeSupply(quint32 uid);

    // ------------------------------------------------------------ live DMX
    // False, storing and sending nothing, for a single port the supply lacks
    // (or no such supply); with allPorts every port 0 to 15 the supply has.
    bool setPortDMXBuffer(quint32 dorvUID, bool allPorts, quint8 portIndex, const QVector<quint8>& buffer,
                          bool flag, bool send, quint32 universe);
    QVector<quint8> getPortDMXBuffer(quint32 dorvUID, quint8 portIndex, bool& valid) const;

    void setFrameRecording(bool on);
    QList<SentFrame> sentFrames() const { return m_sentFrames; }
    void clearSentFrames() { m_sentFrames.clear(); }

    // ---------------------------------------------------------- properties
    void getDeviceProperty(quint32 uid, const QString& propertyName, bool hardRead);
    // Only names in the device's list are written; a fixture without a
    // supply of its own is written blind, by its serial number.
    void setDeviceProperty(quint32 uid, const QString& propertyName, const QVariant& value);
    QStringList devicePropertiesList(quint32 uid);
    bool isPropertyWritable(quint32 uid, const QString& propertyName);

    void getLog(QTextStream& stream);
    void test();

    // ------------------------------------------------------------ fixtures
    // 0xFFFFFFFF when no discovered fixture has the serial number.
    quint32 getFixtureUIDforSN(quint64 sn) const;
    void destroyProxyDevice(quint32 uid);
    void destroyFixture(quint32 uid);
    // Stores a value as if the fixture had reported it, programming nothing.
    void setDevicePropertyFromSNnoProgram(quint64 sn, const QString& propertyName, const QVariant& value);
    void assignOrphanToPort(quint32 fixtureUID, quint32 dorvUID, quint8 portIndex);
    void disconnectProxyFixture(quint32 fixtureUID);
    bool setFixtureChannelData(quint32 fixtureUID, const QVector<quint8>& bytes);
    void setFixturesChannelData(const QList<quint32>& fixtureUIDs, const QVector<quint8>& bytes);
    // The fixtures on a supply's port (or all its ports) get the colours; a
    // port without fixtures gets them straight in its buffer. An endDMX above
    // 65535 is refused.
    void setColor(quint32 dorvUID, bool allPorts, int portIndex, const QList<QColor>& colors, int startDMX,
                  int endDMX, bool padWithBlack, bool flag);
    void setFixturesColor(const QList<quint32>& fixtureUIDs, const QList<QColor>& colors, int startDMX, int endDMX,
                          bool padWithBlack, bool flag);
    // Colours channel by channel, red on channels divisible by 3, green and
    // blue after, repeating from startDMX; channel endDMX is never written.
    // No colours, or an endDMX above 65535, leave the buffer as it was.
    static void updateBuffer(QVector<quint8>& buffer, int startDMX, int endDMX, bool fullUniverse,
                             const QList<QColor>& colors);

public slots:
    void handlePropertyListChanged(quint32 uid, QStringList names);
    void handleAssignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name);
    void clearQueueResetDevices();
    void resetDevice(int uid);
    void removeDevices(QHash<quint32, quint64> snUidsHash);
    void highlightSerialNumber(quint32 dorvUID, quint64 sn, bool byte1Mask, bool byte2Mask, bool byte3Mask,
                               bool byte4Mask, quint8 ch1DMX, quint8 ch2DMX, quint8 ch3DMX);
    void createProxyDevice(quint64 deviceIDorSN, quint32 dorvUID = 0xFFFFFFFF, quint8 portIndex = 255);
    QHash<quint32, quint64> checkDevicesExistance(QList<quint64> SNs);
    void setLogLevel(quint16 level);
    quint16 getLogLevel();
    void setLogLength(quint16 length);
    void clearLog();
    void discoverDorvDevices();
    void discoverFixtureDevices(quint32 uid);
    void clearFixtureProperties(quint32 uid);
    void blindFixtureAddressBySN(QHash<quint64, quint16>& snDmxPairs);
    void blindSetFixtureProperty(quint64 sn, QString propertyName, QVariant propertyValue);
    void handleSetVexnetInterface(QNetworkAddressEntry entry);
    void getVexnetInterface(QHostAddress& ipAddress, quint32& netmask, QHostAddress& broadcastAddress);
    QList<QNetworkInterface> validNetworkInterfaces();
    void setRuloProRefreshRate(int dorvUID, quint32 refreshRate);
    void setLatestFirmwareVerison(QString appName, quint32 major, quint32 minor, quint32 build);
    void abortFileTransfer(quint32 uid);

signals:
    void restartAppDiscoveryTimer(int uid, bool start);
    void propertyListChanged(quint32 uid, QStringList names);
    void emptyQueue();
    void doneDiscoveringFixture(int uid);
    void updateFirmwareProgress(int percentage);
    void alreadyExists(quint32 uid, Device::Category dc, QString name);
    void alreadyExists(int dorvUid, int fixtureUid);
    void noneSerializedFixture(quint32 dorvUid, quint32 portIndex);
    void libraryError(quint32 errorCode, QVector<QVariant> additionalInfo, QString verboseError);
    void devicePropertyValue(Device::Category dc, quint32 uid, QString propertyName, QVariant propertyValue);
    void devicePropertyObjectValue(quint32 uid, QString propertyName, const QObject* value);
    void createdDorvDevice(quint32 uid, Device::Category dc, QString name);
    void createdFixtureDevice(quint32 dorvUid, quint32 fixtureUid, Device::Category dc, QString name);
    void log(LOGPRIORITY logLevel, LOGTYPE logType, QString objectName, QString logMessage);
    void createdDorvPort(quint32 dorvUID, quint8 portIndex);
    void dorvDeviceFault(quint32 dorvUID, quint32 faultID);
    void assignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name);
    void dravicStringFound(quint32 dorvUID, quint32 fixtureUID, quint8 portIndex, quint32 nodeCount);
    void disconnectedFixtureFromPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void destroyedFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void dorvBusy(quint32 dorvUID, bool busy);
    void discoveryTimerStart(int ms, bool start);
    void fileTransferCommandFinished(quint32 uid, quint32 commandID, quint32 commandType, bool error, QVariant info);
    void fileListInfo(quint32 uid, ZqDeviceLib::UrlInfo i);
    void fileTransferProgress(quint32 percentage);
    void settingValues(int uid);

private:
    DeviceLib2();
    void wireModules();
    void logLine(eLogPriority priority, const QString& text);
    bool isSupplyUid(quint32 uid) const;
    bool isFixtureUid(quint32 uid) const;

    ZqCommonUtils::Timer* m_queueResetTimer = nullptr;
    FixtureModule* m_fixtureModule = nullptr;
    DorvModule* m_dorvModule = nullptr;
    FileTransferObjectFactory* m_transferFactory = nullptr;
    QMap<quint32, QPointer<FileTransferObject>> m_injected;
    bool m_recordFrames = false;
    QList<SentFrame> m_sentFrames;
};

} // namespace ZqDeviceLib
