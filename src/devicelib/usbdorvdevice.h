#pragma once

#include "devicelib/dorvdevice.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

class QIODevice;

namespace ZqDeviceLib {

// A supply reached over USB: the show players and the USB DMX interface. Its
// requests (connect, files, objects, effects, live play) become commands on
// the device queue; every outcome comes back later from the driver as a
// usb_ result property, which the player kinds turn into ended commands. No
// request blocks its caller. Without a driver (a proxy) every request is
// ignored.
class USBDorvDevice : public DorvDevice
{
    Q_OBJECT
    Q_PROPERTY(bool usb_connected READ connected)
    Q_PROPERTY(QString usb_fw_version_string READ firmwareVersionString)

public:
    // The kinds of USB supply; only the DMX interface changes behaviour.
    enum UsbCategory : int { UsbDmxInterface = 0, Os3Player = 1, BrxPlayer = 3, PlainUsb = 4 };

    explicit USBDorvDevice(QObject* parent = nullptr);
    ~USBDorvDevice() override;

    bool connected() const override;
    void setUsbCategory(int category);
    int getUsbCategory() const;

    // Queued behind a disconnect still under way, so that it opens a fresh link.
    void usbConnect(bool wait);
    void usbDisconnect(bool wait) override;
    // The request under way on the lost link gives up at once (nothing more
    // reaches the player), then the link is let go: port and stream closed.
    void abandonLink() override;
    bool linkSettled() const override;
    void getFileList(bool wait);
    // device must stay alive, untouched, until the command's result property
    // arrives. An object is read (to send) when queued and filled (when
    // read) as its result arrives, both on this device's thread; one that is
    // gone by then is answered with false.
    void writeFile(QIODevice* device, const QString& name, bool wait);
    void getFile(const QString& name, const QString& localPath, bool wait);
    void getFile(const QString& name, QIODevice* device, int value, bool wait);
    void sendQObject(QObject* object, const QStringList& properties, bool wait);
    void getQObject(QObject* object, const QString& name, bool wait);
    void getActiveEffect(bool wait);
    void setActiveEffect(const QString& name, bool wait);
    void enableLivePlay(bool enable, bool wait);
    // Reaches the driver at once, past the queue, so a running transfer stops.
    void abortFileTransfer();

    // The cached active effect; unread until the player has said (asks it).
    QVariant getCurrentEffect();
    void setCurrentEffect(const QVariant& name);

    // The supply program of one port; needs seven values.
    void dorv60DvProgram(quint8 portIndex, const QList<quint8>& values);

    // Only the USB DMX interface answers these; everyone else ignores them.
    virtual void getRDMProperty(quint32 fixtureUid, quint64 rdmUid, const QString& name);
    virtual void setRDMProperty(quint32 fixtureUid, quint64 rdmUid, const QString& name, const QVariant& value);

    void setDriverThread(DriverThread* driver) override;
    void unqueueCommand(bool queued) override;
    virtual QString firmwareVersionString();

public slots:
    virtual void handleDevicePropertyValue(quint32 uid, const QString& propertyName, const QVariant& propertyValue);

protected:
    // The port hook of the USB supplies: light data and highlights fire and
    // forget, programming steps wait for their end, the programming-mode
    // steps mark the port, anything else is dropped.
    bool runUsbPortCommand(quint8 portIndex, ZqCommand* cmd);
    // The player kinds move these as their driver's answers arrive.
    void setConnected(bool connected);
    void setCurrentEffectValue(const QVariant& effect);
    // A driver's answer to an object request, made whole on this side: the
    // values read from the player go into the request's object, and a
    // success is reported as that object. Other answers pass unchanged.
    QVariant takeObjectResult(const QString& propertyName, const QVariant& value);

private:
    enum class Link { Open, Closed, Any };
    // The common guard, the progress line and the queueing of one request.
    // A request refused for its link or a full queue gets result false.
    bool mayQueue(Link link, const char* result = nullptr);
    void queueRequest(ASYNCCMD code, const QString& text, bool wait,
                      std::initializer_list<std::pair<int, QVariant>> fields, QObject* subject = nullptr);

    bool m_connected = false;
    int m_usbCategory = PlainUsb;
    QVariant m_currentEffect;
};

} // namespace ZqDeviceLib
