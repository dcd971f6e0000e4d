#include "usbdorvdevice.h"

#include "devicelib/driverthread.h"
#include "devicelib/effectvalues.h"
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/variantpointer.h"

#include <QIODevice>

namespace ZqDeviceLib {

namespace {
constexpr int kSlotUid = 0;
constexpr int kSlotWait = 5;
constexpr int kSlotLocalPath = 14;
constexpr int kSlotWriteName = 14;
constexpr int kSlotWriteDevice = 24;
constexpr int kSlotReadName = 25;
constexpr int kSlotValues = 26;
constexpr int kSlotEffect = 27;
constexpr int kSlotLeaveOut = 28;
constexpr int kSlotObjectName = 29;
constexpr int kSlotReadDevice = 30;
constexpr int kSlotLivePlay = 31;
constexpr int kSlotReadValue = 32;

// The link request the queue ends with (a connect or a disconnect not yet
// answered), or 0 when it holds none: what the link will be once it is done.
int lastLinkRequest(const QList<ZqCommand*>& queue)
{
    for (auto it = queue.crbegin(); it != queue.crend(); ++it) {
        const ASYNCCMD code = (*it)->command();
        if (code == ASYNCCMD::UsbConnect || code == ASYNCCMD::UsbDisconnect)
            return int(code);
    }
    return 0;
}
}

USBDorvDevice::USBDorvDevice(QObject* parent) : DorvDevice(parent), m_currentEffect(unreadPropertyValue())
{
    setObjectName(QStringLiteral("USBDorvDevice UID[%1]").arg(uid()));
}

USBDorvDevice::~USBDorvDevice()
{
    // Stop the driver while this is still a whole USB supply.
    shutdownDriver();
}

bool USBDorvDevice::connected() const { return m_connected; }
void USBDorvDevice::setConnected(bool connected) { m_connected = connected; }
void USBDorvDevice::setUsbCategory(int category) { m_usbCategory = category; }
int USBDorvDevice::getUsbCategory() const { return m_usbCategory; }
void USBDorvDevice::setCurrentEffectValue(const QVariant& effect) { m_currentEffect = effect; }

bool USBDorvDevice::mayQueue(Link link, const char* result)
{
    if (!driverThread())
        return false;
    if (!(link == Link::Open && !m_connected) && !(link == Link::Closed && m_connected) && !deviceCommandQueueFull())
        return true;
    // Refused: answered as the driver answers a request it has no link for,
    // so that whoever waits for the result is not left waiting. Posted, as a
    // driver's answer is.
    if (result) {
        const QString name = QString::fromLatin1(result);
        QMetaObject::invokeMethod(
            this, [this, name] { emit devicePropertyValue(Category::Dorv, uid(), name, QVariant(false)); },
            Qt::QueuedConnection);
    }
    return false;
}

void USBDorvDevice::queueRequest(ASYNCCMD code, const QString& text, bool wait,
                                 std::initializer_list<std::pair<int, QVariant>> fields, QObject* subject)
{
    logLine(LOG_INFO, text);
    auto* cmd = new ZqCommand;
    cmd->setCommand(code);
    cmd->setSubject(subject);
    QVector<QVariant>& args = cmd->arguments();
    args[kSlotUid] = uid();
    args[kSlotWait] = wait;
    for (const auto& field : fields)
        args[field.first] = field.second;
    appendDeviceCommand(cmd);
}

void USBDorvDevice::usbConnect(bool wait)
{
    // Behind a disconnect still under way it opens a fresh link once that
    // one is let go.
    const bool closing = lastLinkRequest(deviceQueue()) == int(ASYNCCMD::UsbDisconnect);
    if (!mayQueue(closing ? Link::Any : Link::Closed))
        return;
    m_currentEffect = unreadPropertyValue();
    queueRequest(ASYNCCMD::UsbConnect, QStringLiteral("Connecting to device..."), wait, {});
}

void USBDorvDevice::usbDisconnect(bool wait)
{
    // A link already closed answers as closed, unless a connect is on its way
    // (it is let go again behind that); a full queue leaves it open.
    const int last = lastLinkRequest(deviceQueue());
    const bool connecting = last == int(ASYNCCMD::UsbConnect);
    if (!mayQueue(connecting ? Link::Any : Link::Open, m_connected || connecting ? nullptr : "usb_connected"))
        return;
    // One pending disconnect is enough: faults from frames already on their
    // way would otherwise stack more behind it.
    if (last == int(ASYNCCMD::UsbDisconnect))
        return;
    stopDiscoveryTimer();
    queueRequest(ASYNCCMD::UsbDisconnect, QStringLiteral("Disconnecting from device..."), wait, {});
}

void USBDorvDevice::abandonLink()
{
    // Only the lost link's own request is cut: once a disconnect or a connect
    // is on its way, the request under way may be a new link's.
    if (DriverThread* driver = driverThread(); driver && m_connected && linkSettled())
        driver->interruptRequest();
    usbDisconnect(true);
}

bool USBDorvDevice::linkSettled() const
{
    return lastLinkRequest(deviceQueue()) == 0;
}

void USBDorvDevice::getFileList(bool wait)
{
    if (!mayQueue(Link::Any, "usb_got_file_list"))
        return;
    queueRequest(ASYNCCMD::UsbGetFileList, QStringLiteral("Get file listing from device..."), wait, {});
}

void USBDorvDevice::writeFile(QIODevice* device, const QString& name, bool wait)
{
    if (!mayQueue(Link::Open, "usb_wrote_file"))
        return;
    queueRequest(ASYNCCMD::UsbWriteFile, QStringLiteral("write file to device..."), wait,
                 {{kSlotWriteDevice, variantFromPointer(device)}, {kSlotWriteName, name}});
}

void USBDorvDevice::getFile(const QString& name, const QString& localPath, bool wait)
{
    if (!mayQueue(Link::Open, "usb_got_file"))
        return;
    queueRequest(ASYNCCMD::UsbGetFileToPath, QStringLiteral("Get file from device..."), wait,
                 {{kSlotReadName, name}, {kSlotLocalPath, localPath}});
}

void USBDorvDevice::getFile(const QString& name, QIODevice* device, int value, bool wait)
{
    if (!mayQueue(Link::Open, "usb_got_file2"))
        return;
    queueRequest(ASYNCCMD::UsbGetFileToDevice, QStringLiteral("Get file from device..."), wait,
                 {{kSlotReadName, name}, {kSlotReadDevice, variantFromPointer(device)}, {kSlotReadValue, value}});
}

void USBDorvDevice::sendQObject(QObject* object, const QStringList& properties, bool wait)
{
    if (!mayQueue(Link::Open, "usb_sent_qobject"))
        return;
    // Read here, on the object's own thread: the driver gets the values only.
    const QVariantMap values = object ? EffectValues::read(*object, properties) : QVariantMap();
    const QString name = object ? object->objectName() : QString();
    queueRequest(ASYNCCMD::UsbSendObject, QStringLiteral("send object to device..."), wait,
                 {{kSlotValues, values}, {kSlotLeaveOut, properties}, {kSlotObjectName, name}}, object);
}

void USBDorvDevice::getQObject(QObject* object, const QString& name, bool wait)
{
    if (!mayQueue(Link::Open, "usb_got_qobject"))
        return;
    queueRequest(ASYNCCMD::UsbGetObject, QStringLiteral("Get QObject from device..."), wait,
                 {{kSlotObjectName, name}}, object);
}

QVariant USBDorvDevice::takeObjectResult(const QString& propertyName, const QVariant& value)
{
    const bool sent = propertyName == QLatin1String("usb_sent_qobject");
    if (!sent && propertyName != QLatin1String("usb_got_qobject"))
        return value;
    const ASYNCCMD code = sent ? ASYNCCMD::UsbSendObject : ASYNCCMD::UsbGetObject;
    const QList<ZqCommand*> queue = deviceQueue();
    QObject* object = !queue.isEmpty() && queue.first()->command() == code ? queue.first()->subject() : nullptr;
    if (value.typeId() == QMetaType::Bool && !value.toBool())
        return value;
    // The request's object went away while the player answered: nothing to
    // report it on, nothing to fill.
    if (!object)
        return QVariant(false);
    if (!sent)
        EffectValues::write(*object, value.toMap());
    return variantFromPointer(object);
}

void USBDorvDevice::getActiveEffect(bool wait)
{
    if (!mayQueue(Link::Open, "usb_got_active_effect"))
        return;
    queueRequest(ASYNCCMD::UsbGetActiveEffect, QStringLiteral("Get active effect from device..."), wait, {});
}

void USBDorvDevice::setActiveEffect(const QString& name, bool wait)
{
    if (!mayQueue(Link::Open, "usb_active_effect_set"))
        return;
    queueRequest(ASYNCCMD::UsbSetActiveEffect, QStringLiteral("set active effect on device..."), wait,
                 {{kSlotEffect, name}});
}

void USBDorvDevice::enableLivePlay(bool enable, bool wait)
{
    if (!mayQueue(Link::Open, "usb_live_play_enabled"))
        return;
    queueRequest(ASYNCCMD::UsbEnableLivePlay,
                 enable ? QStringLiteral("Enable live play on device...")
                        : QStringLiteral("Disable live play on device..."),
                 wait, {{kSlotLivePlay, enable}});
}

void USBDorvDevice::abortFileTransfer()
{
    if (DriverThread* driver = driverThread(); driver && m_connected)
        driver->handleAbortFileTransfer();
}

QVariant USBDorvDevice::getCurrentEffect()
{
    if (isUnread(m_currentEffect))
        getActiveEffect(false);
    return m_currentEffect;
}

void USBDorvDevice::setCurrentEffect(const QVariant& name)
{
    m_currentEffect = unreadPropertyValue();
    setActiveEffect(name.toString(), false);
}

void USBDorvDevice::dorv60DvProgram(quint8 portIndex, const QList<quint8>& values)
{
    if (!driverThread() || portIndex >= portCount())
        return;
    if (deviceCommandQueueFull() || !m_connected)
        return;
    logLine(LOG_INFO, QStringLiteral("Programming Dorv-65CA device..."));
    if (Port* port = getPort(portIndex))
        port->dorv60DvProgram(values);
}

bool USBDorvDevice::runUsbPortCommand(quint8 portIndex, ZqCommand* cmd)
{
    cmd->arguments()[0] = uid();
    switch (cmd->command()) {
    case ASYNCCMD::SendZqDMX:
    case ASYNCCMD::HighlightSerialNumber:
        // The driver owns it from here; the port is free for the next frame.
        handOutPortHead(portIndex);
        return true;
    case ASYNCCMD::DvDorvProgram:
    case ASYNCCMD::FixturePropertySet:
    case ASYNCCMD::ClearQueueAndReset:
    case ASYNCCMD::ClearQueue:
        return true;
    case ASYNCCMD::AdvancedModeEntry:
    case ASYNCCMD::AdvancedModeReset:
        followAdvancedMode(portIndex, cmd);
        return true;
    default:
        // Not port work of a USB supply.
        dropPortHead(portIndex);
        return false;
    }
}

void USBDorvDevice::getRDMProperty(quint32, quint64, const QString&)
{
    if (m_usbCategory == UsbDmxInterface)
        logLine(LOG_WARNING, QStringLiteral("getRDMProperty() not reimplemented for this device."));
}

void USBDorvDevice::setRDMProperty(quint32, quint64, const QString&, const QVariant&)
{
    if (m_usbCategory == UsbDmxInterface)
        logLine(LOG_WARNING, QStringLiteral("setRDMProperty() not reimplemented for this device."));
}

void USBDorvDevice::setDriverThread(DriverThread* driver)
{
    setDriver(driver);
    if (!driver)
        return;
    linkDriver(Qt::QueuedConnection);
    connect(driver, &DriverThread::devicePropertyValue, this, &USBDorvDevice::handleDevicePropertyValue);
    connect(driver, &DriverThread::devicePropertyObjectValue, this, &Device::devicePropertyObjectValue);
    connect(driver, &DriverThread::unidirectionalCommandReply, this,
            &DorvDevice::handleUnidirectionalCommandReply, Qt::QueuedConnection);
}

void USBDorvDevice::unqueueCommand(bool queued)
{
    linkDriver(queued ? Qt::QueuedConnection : Qt::AutoConnection);
}

QString USBDorvDevice::firmwareVersionString()
{
    logLine(LOG_WARNING, QStringLiteral("firmwareVersionString() not reimplemented for this factory."));
    return QStringLiteral("Unknown");
}

void USBDorvDevice::handleDevicePropertyValue(quint32, const QString&, const QVariant&)
{
    logLine(LOG_WARNING, QStringLiteral("handleDevicePropertyValue() not reimplemented for this factory."));
}

} // namespace ZqDeviceLib
