/*
 * Turns requests for a USB DMX/RDM interface into queued commands, and the driver's reports back
 * into state and signals. A request passes mayRequest, is packed by queue into numbered argument
 * slots, and is admitted or refused by the executors at the end; a handler then finishes it by
 * calling endDeviceCommand with its code. RDM answers arrive separately, from the helper that the
 * driver thread is given. Discovery normally ends through a quiet-time timer, which also keeps DMX
 * off the line while it runs. A driver must be set before setHelper can do anything.
 */
#include "rulodevice.h"

#include "devicelib/rdmhelper.h"
#include "devicelib/rulodriverthread.h"

#include <QSet>

namespace ZqDeviceLib {

namespace {

// Positions in a command's argument list. A request fills only the slots it needs, so whoever
// reads the command must use the same numbers.
constexpr int SlotUid = 0;
constexpr int SlotRefreshRate = 26;
constexpr int SlotImageSize = 27;
constexpr int SlotRdmUid = 28;
constexpr int SlotFixtureUid = 29;
constexpr int SlotRdmName = 30;
constexpr int SlotRdmValue = 31;
// The category of an RDM fixture's property values.
constexpr int RdmFixtureCategory = 3;

// True for the names that may finish a queued RDM read. fixture_num_chans_per_pixel is absent, so
// handleRDMPropertyValue forwards it through its own branch without ending anything.
bool endsRdmRead(const QString& name)
{
    static const QSet<QString> names = {
        QStringLiteral("fixture_dmx_offset"),      QStringLiteral("device_name"),
        QStringLiteral("rdm_manufacturer_description"), QStringLiteral("rdm_supported_parameter"),
        QStringLiteral("rdm_personalities"),       QStringLiteral("rdm_model_id"),
        QStringLiteral("rdm_fixturePersonality"),  QStringLiteral("rdm_footprint"),
        QStringLiteral("rdm_firmware_version"),    QStringLiteral("rdm_model_description"),
    };
    return names.contains(name);
}

// The answer that completes a read: the engine reports the personality on
// its way to the footprint, and both texts for a model description, so an
// answer ends the read only when it is the one that read asked for.
QString completingAnswer(const QString& asked)
{
    // A read of fixture_num_chans_per_pixel is finished by rdm_footprint; any other read is
    // finished by an answer carrying the name that was asked for.
    return asked == QLatin1String("fixture_num_chans_per_pixel") ? QStringLiteral("rdm_footprint") : asked;
}

} // namespace

RuloDevice::RuloDevice(QObject* parent) : USBDorvDevice(parent)
{
    setObjectName(QStringLiteral("RuloDevice UID[%1]").arg(uid()));
    setUsbCategory(UsbDmxInterface);
    setSpecialIdentifier(InterfaceIdentifier);
    setDorvInterface(DORV_INTERFACE::UsbDmx);
    setSerialNumber(InterfaceSerialNumber);
}

RuloDevice::~RuloDevice()
{
    // The driver may be using the engine: stop it first.
    shutdownDriver();
}

// ------------------------------------------------------------------ requests

bool RuloDevice::mayRequest(bool needsLink)
{
    // A refused request is dropped silently: the callers neither log it nor report it to whoever
    // asked.
    if (!driverThread() || (needsLink && !connected()))
        return false;
    return !deviceCommandQueueFull();
}

// Logs the request, then builds the command: the device's uid in slot 0, the caller's slot and
// value pairs, and the raw bytes. The command is allocated here and handed to the device queue, so
// it must not be deleted here.
void RuloDevice::queue(ASYNCCMD code, eLogPriority priority, const QString& text,
                       std::initializer_list<std::pair<int, QVariant>> fields, const QByteArray& bytes)
{
    logLine(priority, text);
    auto* cmd = new ZqCommand;
    cmd->setCommand(code);
    cmd->arguments()[SlotUid] = uid();
    for (const auto& field : fields)
        cmd->arguments()[field.first] = field.second;
    cmd->byteArray() = bytes;
    appendDeviceCommand(cmd);
}

void RuloDevice::getRDMProperty(quint32 fixtureUid, quint64 rdmUid, const QString& name)
{
    if (mayRequest(true))
        queue(ASYNCCMD::RdmPropertyGet, LOG_INFO, QStringLiteral("Getting RDM %1 property").arg(name),
              {{SlotRdmUid, rdmUid}, {SlotFixtureUid, fixtureUid}, {SlotRdmName, name}});
}

void RuloDevice::setRDMProperty(quint32 fixtureUid, quint64 rdmUid, const QString& name, const QVariant& value)
{
    if (mayRequest(true))
        queue(ASYNCCMD::RdmPropertySet, LOG_INFO, QStringLiteral("Setting RDM %1 property").arg(name),
              {{SlotRdmUid, rdmUid}, {SlotFixtureUid, fixtureUid}, {SlotRdmName, name}, {SlotRdmValue, value}});
}

void RuloDevice::setRefreshRate(quint32 rate)
{
    if (mayRequest(true))
        queue(ASYNCCMD::SetRefreshRate, LOG_INFO, QStringLiteral("Setting Rulo refresh rate.."),
              {{SlotRefreshRate, rate}});
}

void RuloDevice::setFirmwareVersion(const char* data, int size)
{
    // A null pointer is accepted only with size 0. QByteArray copies the image, so the caller may
    // release its buffer as soon as this returns.
    if (size < 0 || (size > 0 && !data) || !mayRequest(true))
        return;
    queue(ASYNCCMD::SetFirmware, LOG_INFO, QStringLiteral("Setting Rulo firmware version.."),
          {{SlotImageSize, size}}, QByteArray(data, size));
}

void RuloDevice::discoverFixtures()
{
    // Ignored unless the capability equals 1, the bit that setFirmwareVersion(quint16) sets once a
    // recent enough version is known.
    if (m_rdmCapability == 1 && mayRequest(true))
        queue(ASYNCCMD::DiscoverFixtures, LOG_FINE_TRACE, QStringLiteral("Discovering RDM fixtures..."), {});
}

quint32 RuloDevice::getRefreshRate() const { return m_refreshRate; }
quint32 RuloDevice::getRDMCapability() const { return m_rdmCapability; }
quint16 RuloDevice::getFirmwareVersion() { return m_firmwareVersion; }

void RuloDevice::setFirmwareVersion(quint16 version)
{
    m_firmwareVersion = version;
    if (version >= FirstRdmFirmware)
        m_rdmCapability |= 1;
}

QString RuloDevice::firmwareVersionString()
{
    // High byte, dot, low byte, both in decimal: 0x0203 gives "2.3" and 0x010A gives "1.10".
    return QStringLiteral("%1.%2").arg(m_firmwareVersion >> 8).arg(m_firmwareVersion & 0xFF);
}

// ------------------------------------------------------------ driver and RDM

void RuloDevice::setDriverThread(DriverThread* driver)
{
    USBDorvDevice::setDriverThread(driver);
    if (!driver)
        return;
    // Any driver declaring these reports (the interface's, or a test's).
    const QMetaObject* mo = driver->metaObject();
    // The signals are looked up by signature at run time, so a driver class lacking one is still
    // accepted and that connection is simply skipped.
    if (mo->indexOfSignal("endLastCommand(int)") >= 0)
        connect(driver, SIGNAL(endLastCommand(int)), this, SLOT(handleEndLastCommand(int)));
    if (mo->indexOfSignal("dorvDeviceFault(quint32,quint32)") >= 0)
        connect(driver, SIGNAL(dorvDeviceFault(quint32,quint32)), this, SLOT(handleDorvDeviceFault(quint32,quint32)));
}

void RuloDevice::setHelper()
{
    // Does nothing when the driver is missing or of another class. It also stops when a helper
    // exists, so a repeated call cannot connect the handlers twice and deliver each answer double.
    auto* driver = qobject_cast<RuloDriverThread*>(driverThread());
    if (!driver || m_helper)
        return;
    // The driver doubles as the helper's RDMLine, which the helper does not own; the driver must
    // therefore outlive any use of the helper.
    m_helper = std::make_unique<RDMHelper>(driver);
    // The engine reports from the driver's thread: queued to this one.
    connect(m_helper.get(), &RDMHelper::discoveredRDMFixture, this, &RuloDevice::handleDiscoveredRDMFixture);
    connect(m_helper.get(), &RDMHelper::rdmPropertyValue, this, &RuloDevice::handleRDMPropertyValue);
    driver->setHelper(m_helper.get());
}

RDMHelper* RuloDevice::helper() const { return m_helper.get(); }

void RuloDevice::handleDevicePropertyValue(quint32 resultUid, const QString& propertyName,
                                           const QVariant& propertyValue)
{
    logLine(LOG_FINEST_TRACE,
            QStringLiteral("handleDevicePropertyValue(%1, %2)").arg(propertyName, propertyValue.toString()));
    if (propertyName == QLatin1String("usb_connected")) {
        const bool open = propertyValue.toBool();
        setConnected(open);
        // The reported state picks the command to finish: true ends a connect, false ends a
        // disconnect.
        endDeviceCommand(open ? ASYNCCMD::UsbConnect : ASYNCCMD::UsbDisconnect);
    } else if (propertyName == QLatin1String("refresh_rate")) {
        // Zero, a negative number or text that is no number keeps the previous rate, but the
        // command still ends and the value is forwarded as received below.
        if (propertyValue.toInt() > 0)
            m_refreshRate = propertyValue.toUInt();
        endDeviceCommand(ASYNCCMD::SetRefreshRate);
    } else if (propertyName == QLatin1String("usb_fw_version_string")) {
        // Only the low 16 bits count. A report of 515 is 0x0203, which is stored and sent on as
        // the text "2.3"; 0 means the upload failed.
        const quint16 version = quint16(propertyValue.toInt() & 0xFFFF);
        if (version == 0) {
            // A failed upload: the version the interface had is not known to
            // have changed, and the failure is passed on as it came.
            emit devicePropertyValue(Category::Dorv, resultUid, propertyName, propertyValue);
        } else {
            setFirmwareVersion(version);
            emit devicePropertyValue(Category::Dorv, resultUid, propertyName, firmwareVersionString());
            emit devicePropertyValue(Category::Dorv, resultUid, QStringLiteral("has_latest_firmware"),
                                     getHasLatestFirmware());
        }
        // Ends the upload on success and failure alike. The return skips the general emit at the
        // end, because both branches have already sent this property.
        endDeviceCommand(ASYNCCMD::SetFirmware);
        return;
    } else if (propertyName == QLatin1String("rdm_Programmed")) {
        // Only completes the pending set; this name is not passed on to listeners.
        endDeviceCommand(ASYNCCMD::RdmPropertySet);
        return;
    }
    emit devicePropertyValue(Category::Dorv, resultUid, propertyName, propertyValue);
}

// Forwards an RDM answer to the fixture that asked and decides whether it completes the read. The
// strings and the value are taken by copy.
void RuloDevice::handleRDMPropertyValue(quint32 fixtureUID, QString propertyName, QVariant propertyValue)
{
    if (endsRdmRead(propertyName)) {
        emit fixtureRDMPropertyData(fixtureUID, propertyName, propertyValue);
        const QList<ZqCommand*> queue = deviceQueue();
        // Only the read at the head can be completed. If it asked for rdm_model_description, an
        // rdm_manufacturer_description answer is forwarded but leaves the command pending until
        // the model text arrives.
        if (!queue.isEmpty() && queue.first()->command() == ASYNCCMD::RdmPropertyGet
            && completingAnswer(queue.first()->arguments().at(SlotRdmName).toString()) == propertyName)
            endDeviceCommand(ASYNCCMD::RdmPropertyGet);
    } else if (propertyName == QLatin1String("fixture_num_chans_per_pixel")) {
        emit fixtureRDMPropertyData(fixtureUID, propertyName, propertyValue);
        emit devicePropertyValue(Category(RdmFixtureCategory), fixtureUID, propertyName, propertyValue);
    }
    // Checked after every answer, including names not handled above, so emptyQueue can be emitted
    // repeatedly while the queue stays empty.
    if (deviceQueue().isEmpty())
        emit emptyQueue();
}

// ----------------------------------------------------------- fixture discovery

void RuloDevice::handleDiscoveredRDMFixture(quint64 sn)
{
    emit discoveredFixture(uid(), 0, sn);
    // Each fixture found starts the quiet time over, so discovery lasts until DiscoveryQuietMs
    // pass without a new one, however many there are. A report arriving after the timer is gone is
    // still announced but does not start another.
    if (hasDiscoveryTimer())
        restartDiscoveryTimer(DiscoveryQuietMs);
}

void RuloDevice::handleDiscoverTimeout()
{
    logLine(LOG_FINE_TRACE, QStringLiteral("No more fixture replies after %1ms.").arg(DiscoveryQuietMs));
    endDiscovery();
}

// Shared by the timeout and by usbDisconnect. The stop is announced only if a timer existed, while
// the command is ended in either case.
void RuloDevice::endDiscovery()
{
    if (hasDiscoveryTimer()) {
        destroyDiscoveryTimer();
        emit discoveryTimerStart(int(uid()), false);
    }
    endDeviceCommand(ASYNCCMD::DiscoverFixtures);
}

void RuloDevice::usbDisconnect(bool wait)
{
    // The disconnect stops the quiet-time timer, and the discovery would
    // then never end, holding the queue: end it now instead.
    const QList<ZqCommand*> queue = deviceQueue();
    if (connected() && hasDiscoveryTimer() && !queue.isEmpty()
        && queue.first()->command() == ASYNCCMD::DiscoverFixtures)
        endDiscovery();
    USBDorvDevice::usbDisconnect(wait);
}

// ------------------------------------------------------------------ admission

bool RuloDevice::deviceSpecificDeviceCommandExecutor(ZqCommand* cmd)
{
    // Written again at admission, so the uid slot is right even for a command that queue did not
    // build.
    cmd->arguments()[SlotUid] = uid();
    switch (cmd->command()) {
    case ASYNCCMD::UsbConnect:
    case ASYNCCMD::UsbDisconnect:
    case ASYNCCMD::DvDorvProgram:
    case ASYNCCMD::SetRefreshRate:
    case ASYNCCMD::SetFirmware:
    case ASYNCCMD::RdmPropertyGet:
    case ASYNCCMD::RdmPropertySet:
        return true;
    case ASYNCCMD::DiscoverFixtures:
        // The quiet time begins at admission, before any fixture has answered, so a line without
        // responders also reaches the timeout. If the timer is already running, it is neither
        // restarted nor announced again.
        if (!discoveryTimerRunning()) {
            restartDiscoveryTimer(DiscoveryQuietMs);
            emit discoveryTimerStart(int(uid()), true);
        }
        return true;
    default:
        // Not something this interface does: the queue destroys it unsent.
        return false;
    }
}

bool RuloDevice::deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd)
{
    // Refuses DMX and highlight commands during discovery; other port commands still reach
    // runUsbPortCommand. The code is read first, and cmd is not touched again once the port's head
    // has been dropped.
    const ASYNCCMD code = cmd->command();
    if ((code == ASYNCCMD::SendZqDMX || code == ASYNCCMD::HighlightSerialNumber) && discoveryTimerRunning()) {
        // DMX would talk over the discovery's replies; and the driver
        // deletes these, so one must never stay queued once sent.
        dropPortHead(portIndex);
        return false;
    }
    return runUsbPortCommand(portIndex, cmd);
}

} // namespace ZqDeviceLib
