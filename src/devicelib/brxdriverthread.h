#pragma once

#include "devicelib/cbrxusbinterface.h"
#include "devicelib/driverthread.h"

#include <QMutex>
#include <QStringList>
#include <QVariantMap>

#include <atomic>

class QBuffer;
class QIODevice;

namespace ZqDeviceLib {

// The driver of one USB show player (or, without a serial number, the one
// that discovers them). It runs each command on its own thread against the
// player's link and answers with device properties: "usb_connected",
// "usb_got_file_list", "usb_wrote_file" and the other "usb_" results. Every
// USB command gets its answer, false when there is no link to run it on, so
// the device's queue never waits for one that cannot come.
class BrxDriverThread : public DriverThread
{
    Q_OBJECT
public:
    static constexpr quint64 NoSerialNumber = ~quint64(0);

    explicit BrxDriverThread(QObject* parent = nullptr);
    ~BrxDriverThread() override;

    // The factory names the player right after making its driver.
    void associateWithSN(unsigned long long serialNumber);
    quint64 serialNumber() const;
    QString libraryVersion() const;
    // The player's interface in the current discovery list: the last one
    // whose serial reads as this driver's serial number.
    CBrxUSBInterface::Handle getDeviceInterface() const;
    bool isConnected() const;

    // A serial number text read as an unsigned 32-bit hexadecimal number (0: unreadable).
    static quint64 serialNumberFromText(const QString& text);
    // "V1P2P3" gives 0x010200: major and minor after the first character.
    static quint64 firmwareFromText(const QString& text);

    void commandUSBConnect(quint32 uid);
    void commandUSBEnableLivePlay(quint32 uid, bool on);
    void commandUSBDisconnect(quint32 uid);
    void commandUSBGetFileList(quint32 uid);
    void commandUSBWriteFile(quint32 uid, QIODevice* source, const QString& fileName);
    void commandUSBGetFile(quint32 uid, const QString& fileName, const QString& localPath);
    void commandUSBGetFile(quint32 uid, const QString& fileName, QIODevice* buffer, int byteLimit);
    // Effects travel as their name and plain values; the objects stay with
    // the device that queued the command (see USBDorvDevice).
    void commandUSBSendQObject(quint32 uid, const QString& effectName, const QVariantMap& values,
                               const QStringList& properties);
    void commandUSBGetQObject(quint32 uid, const QString& effectName);
    void commandUSBGetActiveEffect(quint32 uid);
    void commandUSBSetActiveEffect(quint32 uid, const QString& effectName);

public slots:
    // Called directly from the device's thread while a transfer runs here.
    void handleAbortFileTransfer() override;
    void receiveCommand(ZqCommand* command) override;

public:
    void sendZqDMX(QVector<QVariant> arguments, ZqDMX* packet) override;
    virtual void commandDiscoverDorv();

protected:
    // The link's request under way gives up, and nothing more is sent.
    void cutShort() override;

signals:
    void endLastCommand(int uid);
    void discoveredDevice(quint64 sn, quint64 fw, QString driver);
    void dorvDeviceFault(quint32 dorvUID, quint32 faultID);
    void fileTransferProgress(quint32 percentage);

private:
    CBrxUSBInterface::Handle heldInterface() const;
    void setHeldInterface(const CBrxUSBInterface::Handle& interface);
    // Closes and hands back the held interface, free of this thread again.
    void releaseInterface();
    enum class Opening {
        Chosen,    // open, and the player chosen answers on it
        Failed,    // not open, and the player is not to be looked for elsewhere
        Elsewhere, // its port does not open, another answers there or none does: the player may be on another port
    };
    // Opens the player's link and makes sure the player chosen answers on
    // it. When not, the link is let go again, nothing sent on it but the
    // question, and fault says why (NotFoundFault: another player, or
    // something that does not say which player it is, answers there;
    // SilentFault: nothing answers there in time).
    // giveUp ends a wait for the port (the driver must end).
    Opening openChosen(const CBrxUSBInterface::Handle& interface, quint32& fault, const std::atomic<bool>& giveUp);
    void reportFailedConnect(quint32 uid, quint32 fault);
    void setLook(CBrxUSBInterface::Look* look);
    // The fault a failed request of the interface means (0: none, the
    // player answered).
    static quint32 faultOf(const CBrxUSBInterface& interface);
    // A request the link refused before sending goes to the device log with its reason.
    void logRefusal(const CBrxUSBInterface& interface);
    void report(quint32 uid, const char* property, const QVariant& value);

    QString m_libraryVersion;
    std::atomic<quint64> m_serialNumber{NoSerialNumber};
    mutable QMutex m_interfaceLock;
    CBrxUSBInterface::Handle m_interface;
    QMetaObject::Connection m_progressRelay;
    // The look of the connect under way, if any (under m_interfaceLock).
    CBrxUSBInterface::Look* m_look = nullptr;
};

} // namespace ZqDeviceLib
