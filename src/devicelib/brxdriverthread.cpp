#include "brxdriverthread.h"

#include "devicelib/device.h"
#include "devicelib/variantpointer.h"
#include "devicelib/zqcommand.h"
#include "zqcommon/clock.h"
#include "zqdmx/zqdmx.h"

#include <QBuffer>
#include <QMutexLocker>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThread>

namespace ZqDeviceLib {

namespace {
// The chosen one's old port may take a whole question's wait before the look
// begins: the look still has time then for a player that answers at once.
static_assert(CBrxUSBInterface::IdentifyWaitMs < CBrxUSBInterface::ConnectLookLimitMs);

// Objects handed over in command slots: a QObject pointer is checked for the
// type wanted, an untyped pointer is taken as the caller made it.
template <typename T>
T* objectFromSlot(const QVariant& value)
{
    if (value.metaType().flags() & QMetaType::PointerToQObject)
        return qobject_cast<T*>(*static_cast<QObject* const*>(value.constData()));
    return static_cast<T*>(pointerFromVariant(value));
}
}

BrxDriverThread::BrxDriverThread(QObject* parent) : DriverThread(parent)
{
    setObjectName(QStringLiteral("BrxDriverThread"));
    setDriverType(BrxDriver);
    m_libraryVersion = CBrxUSBInterface::getLibraryVersion();
    // The link is closed on the thread that used it, as that thread ends.
    QObject::connect(workerThread(), &QThread::finished, this, [this] { releaseInterface(); },
                     Qt::DirectConnection);
    if (parent)
        logLine(LOG_FINEST_TRACE, QStringLiteral("Thread created by %1.").arg(parent->objectName()));
}

BrxDriverThread::~BrxDriverThread()
{
    // Owners end drivers through shutdown(); should one be deleted while its
    // worker runs, stop the worker while this object is still whole.
    QThread* worker = workerThread();
    if (worker->isRunning() && QThread::currentThread() != worker) {
        worker->quit();
        worker->wait();
    }
    releaseInterface();
}

void BrxDriverThread::associateWithSN(unsigned long long serialNumber)
{
    m_serialNumber.store(serialNumber);
}

quint64 BrxDriverThread::serialNumber() const
{
    return m_serialNumber.load();
}

QString BrxDriverThread::libraryVersion() const
{
    return m_libraryVersion;
}

bool BrxDriverThread::isConnected() const
{
    return !heldInterface().isNull();
}

quint64 BrxDriverThread::serialNumberFromText(const QString& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    return ok ? value : 0;
}

quint64 BrxDriverThread::firmwareFromText(const QString& text)
{
    const QStringList parts = text.mid(1).split(QLatin1Char('P'));
    if (parts.size() < 2)
        return 0;
    return (quint64(parts.at(0).toUInt()) << 16) | (quint64(parts.at(1).toUInt()) << 8);
}

CBrxUSBInterface::Handle BrxDriverThread::getDeviceInterface() const
{
    const quint64 wanted = serialNumber();
    if (wanted >> 32)
        return {};
    CBrxUSBInterface::Handle match;
    const auto list = CBrxUSBInterface::getControllerList(false);
    for (const CBrxUSBInterface::Handle& interface : list) {
        bool ok = false;
        const uint serial = interface->getSerialNumber().toUInt(&ok, 16);
        if (ok && serial == wanted)
            match = interface;
    }
    return match;
}

CBrxUSBInterface::Handle BrxDriverThread::heldInterface() const
{
    QMutexLocker lock(&m_interfaceLock);
    return m_interface;
}

void BrxDriverThread::setHeldInterface(const CBrxUSBInterface::Handle& interface)
{
    QMutexLocker lock(&m_interfaceLock);
    m_interface = interface;
}

void BrxDriverThread::releaseInterface()
{
    CBrxUSBInterface::Handle interface;
    {
        QMutexLocker lock(&m_interfaceLock);
        interface.swap(m_interface);
    }
    if (!interface)
        return;
    QObject::disconnect(m_progressRelay);
    interface->disconnect();
    interface->setThread(nullptr);
    interface->release();
}

quint32 BrxDriverThread::faultOf(const CBrxUSBInterface& interface)
{
    if (interface.linkLost())
        return Device::LinkGoneFault;
    return interface.isSilent() ? quint32(Device::SilentFault) : 0;
}

void BrxDriverThread::report(quint32 uid, const char* property, const QVariant& value)
{
    // A request that failed because the player is gone or silent closes the
    // link: the device hears it as a fault, as it does from a failed frame.
    // The fault goes first, so that whoever waits for the answer knows why
    // it failed when it comes.
    if (value == QVariant(false)) {
        const CBrxUSBInterface::Handle interface = heldInterface();
        if (const quint32 fault = interface ? faultOf(*interface) : 0)
            emit dorvDeviceFault(uid, fault);
    }
    emit devicePropertyValue(uid, QString::fromLatin1(property), value);
}

void BrxDriverThread::logRefusal(const CBrxUSBInterface& interface)
{
    const QString reason = interface.lastError();
    if (!reason.isEmpty())
        logLine(LOG_WARNING, reason);
}

void BrxDriverThread::reportFailedConnect(quint32 uid, quint32 fault)
{
    report(uid, "usb_connected", false);
    emit endLastCommand(int(uid));
    emit dorvDeviceFault(uid, fault);
}

// ---------------------------------------------------------------- commands

void BrxDriverThread::receiveCommand(ZqCommand* command)
{
    if (!command)
        return;
    logLine(LOG_FINEST_TRACE, QStringLiteral("Received command %1.").arg(int(command->command())));
    const QVector<QVariant> arguments = command->arguments();
    const quint32 uid = arguments.value(0).toUInt();
    switch (command->command()) {
    case ASYNCCMD::DiscoverDevices: commandDiscoverDorv(); break;
    case ASYNCCMD::UsbConnect: commandUSBConnect(uid); break;
    case ASYNCCMD::UsbDisconnect:
        if (isConnected())
            commandUSBEnableLivePlay(uid, false);
        commandUSBDisconnect(uid);
        break;
    case ASYNCCMD::DvDorvProgram:
        // Nothing to program on this player; the port's queue moves on.
        emit unidirectionalCommandReply(uid, quint8(arguments.value(1).toUInt()),
                                        quint32(ASYNCCMD::DvDorvProgram));
        break;
    case ASYNCCMD::UsbGetFileList: commandUSBGetFileList(uid); break;
    case ASYNCCMD::UsbWriteFile:
        commandUSBWriteFile(uid, objectFromSlot<QIODevice>(arguments.value(24)), arguments.value(14).toString());
        break;
    case ASYNCCMD::UsbGetFileToPath:
        commandUSBGetFile(uid, arguments.value(25).toString(), arguments.value(14).toString());
        break;
    case ASYNCCMD::UsbGetFileToDevice:
        commandUSBGetFile(uid, arguments.value(25).toString(), objectFromSlot<QIODevice>(arguments.value(30)),
                          arguments.value(32).toInt());
        break;
    case ASYNCCMD::UsbSendObject:
        commandUSBSendQObject(uid, arguments.value(29).toString(), arguments.value(26).toMap(),
                              arguments.value(28).toStringList());
        break;
    case ASYNCCMD::UsbGetObject: commandUSBGetQObject(uid, arguments.value(29).toString()); break;
    case ASYNCCMD::UsbGetActiveEffect: commandUSBGetActiveEffect(uid); break;
    case ASYNCCMD::UsbSetActiveEffect: commandUSBSetActiveEffect(uid, arguments.value(27).toString()); break;
    case ASYNCCMD::UsbEnableLivePlay: commandUSBEnableLivePlay(uid, arguments.value(31).toBool()); break;
    case ASYNCCMD::HighlightSerialNumber: zqdmxHighlightSerialNumber(arguments); break;
    default: runLinePortCommand(command); break;
    }
}

void BrxDriverThread::commandUSBConnect(quint32 uid)
{
    if (isConnected()) {
        logLine(LOG_WARNING, QStringLiteral("commandUSBConnect(): Brisel already connected."));
        report(uid, "usb_connected", true);
        return;
    }
    logLine(LOG_FINEST_TRACE, QStringLiteral("commandUSBConnect()"));
    // Held from the start, so that a driver that must end cuts the look too.
    CBrxUSBInterface::Look look;
    look.deadline = ZqCommonUtils::Clock::instance()->elapsedMs() + CBrxUSBInterface::ConnectLookLimitMs;
    setLook(&look);
    const auto forget = qScopeGuard([this] { setLook(nullptr); });
    quint32 fault = Device::NotFoundFault;
    CBrxUSBInterface::Handle interface = getDeviceInterface();
    QStringList asked;
    Opening opening = Opening::Elsewhere;
    if (interface) {
        asked << interface->portInfo().portName;
        opening = openChosen(interface, fault, look.cut);
    }
    if (opening == Opening::Elsewhere) {
        // The port the player was found on no longer opens, is another
        // player's now or does not say who is there, or the player was not
        // found at all: it may be back under another name. The other ports
        // are asked all at once, so that ports that do not answer keep the
        // look from none of the others, and the look ends in time for the
        // connect's answer to come within its limit.
        logLine(LOG_WARNING, QStringLiteral("commandUSBConnect(): looking for the player on every other port."));
        interface = CBrxUSBInterface::findController(serialNumber(), asked, look);
        if (interface) {
            opening = openChosen(interface, fault, look.cut);
        } else if (look.unanswered > 0 && !look.cut.load()) {
            // Not among the players that answered; it may be one that did not.
            fault = Device::NotAmongAnswersFault;
            logLine(LOG_WARNING, QStringLiteral("commandUSBConnect(): the player is not among the %1 that answered; "
                                                "%2 did not answer.")
                                     .arg(look.answered)
                                     .arg(look.unanswered));
        }
        // Not found, the first failure stands (a port that does not open
        // may be another program's).
    }
    if (opening == Opening::Chosen)
        report(uid, "usb_connected", true);
    else
        reportFailedConnect(uid, fault);
}

BrxDriverThread::Opening BrxDriverThread::openChosen(const CBrxUSBInterface::Handle& interface, quint32& fault,
                                                    const std::atomic<bool>& giveUp)
{
    fault = Device::LinkGoneFault;
    // A discovery or a look asking who is there on the port gives it back
    // first; another driver holding the same player makes it unavailable here.
    if (interface->isBeingAsked())
        logLine(LOG_FINE_TRACE, QStringLiteral("commandUSBConnect(): %1 is being asked who is there; the connect "
                                               "waits for the answer.")
                                    .arg(interface->portInfo().portName));
    if (!interface->claim(&giveUp))
        return Opening::Failed;
    interface->setThread(QThread::currentThread());
    if (interface->thread() != QThread::currentThread()) {
        interface->release();
        return Opening::Failed;
    }
    m_progressRelay = QObject::connect(interface.data(), &CBrxUSBInterface::fileTransferProgress, this,
                                       &BrxDriverThread::fileTransferProgress);
    if (interface->connect() != CBrxUSBInterface::Success) {
        QObject::disconnect(m_progressRelay);
        interface->disconnect();
        interface->setThread(nullptr);
        interface->release();
        return Opening::Elsewhere;
    }
    // Held while it is asked, so that a driver that must end cuts the question short.
    setHeldInterface(interface);
    // A port's name goes to whichever player is plugged in next: the one that
    // answers must say it is the player chosen before it is sent anything.
    QVariantMap descriptor;
    const bool described = interface->readDescriptor(descriptor);
    if (described
        && serialNumberFromText(descriptor.value(QStringLiteral("serial_number")).toString()) == serialNumber())
        return Opening::Chosen;
    if (const quint32 lost = faultOf(*interface))
        fault = lost;
    else if (!interface->isCut())
        fault = Device::NotFoundFault;
    if (described)
        logLine(LOG_WARNING, QStringLiteral("commandUSBConnect(): %1 answers as player %2, not as the one chosen.")
                                 .arg(interface->portInfo().portName,
                                      descriptor.value(QStringLiteral("serial_number")).toString()));
    releaseInterface();
    // Another player, or one that leaves the question unanswered, holds the
    // name now: the player chosen may answer under another.
    return fault == Device::NotFoundFault || fault == Device::SilentFault ? Opening::Elsewhere : Opening::Failed;
}

void BrxDriverThread::commandUSBEnableLivePlay(quint32 uid, bool on)
{
    const CBrxUSBInterface::Handle interface = heldInterface();
    const bool accepted = interface && interface->setLivePlayActive(on) == CBrxUSBInterface::Success;
    report(uid, "usb_live_play_enabled", accepted);
}

void BrxDriverThread::commandUSBDisconnect(quint32 uid)
{
    if (isConnected()) {
        logLine(LOG_FINEST_TRACE, QStringLiteral("commandUSBDisconnect()"));
        releaseInterface();
    }
    report(uid, "usb_connected", false);
}

void BrxDriverThread::commandUSBGetFileList(quint32 uid)
{
    const CBrxUSBInterface::Handle interface = heldInterface();
    if (!interface) {
        report(uid, "usb_got_file_list", false);
        return;
    }
    // The player holds one show file: the list is its name and size.
    QString name;
    interface->getShowFileName(name);
    qint64 size = 0;
    if (!name.isEmpty())
        interface->getShowFileSize(size);
    // A player that could not be asked holds what it held: no list, rather
    // than a list that says it holds nothing.
    if (faultOf(*interface)) {
        report(uid, "usb_got_file_list", false);
        return;
    }
    QVariantMap list;
    list.insert(name, int(size));
    report(uid, "usb_got_file_list", list);
}

void BrxDriverThread::commandUSBWriteFile(quint32 uid, QIODevice* source, const QString& fileName)
{
    Q_UNUSED(fileName); // the upload always replaces the player's one show file
    const CBrxUSBInterface::Handle interface = heldInterface();
    const bool written = interface && source && interface->setShowFile(source) == CBrxUSBInterface::Success;
    report(uid, "usb_wrote_file", written);
}

void BrxDriverThread::commandUSBGetFile(quint32 uid, const QString& fileName, const QString& localPath)
{
    Q_UNUSED(fileName);
    const CBrxUSBInterface::Handle interface = heldInterface();
    if (!interface) {
        report(uid, "usb_got_file", false);
        return;
    }
    // The old file stays until the new one has arrived whole.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        report(uid, "usb_got_file", false);
        return;
    }
    if (interface->getShowFile(&file, 0) == CBrxUSBInterface::Success && file.commit()) {
        report(uid, "usb_got_file", localPath);
        return;
    }
    file.cancelWriting();
    report(uid, "usb_got_file", false);
}

void BrxDriverThread::commandUSBGetFile(quint32 uid, const QString& fileName, QIODevice* buffer, int byteLimit)
{
    Q_UNUSED(fileName);
    const CBrxUSBInterface::Handle interface = heldInterface();
    if (!interface || !buffer) {
        report(uid, "usb_got_file2", false);
        return;
    }
    if (!buffer->isOpen())
        buffer->open(QIODevice::ReadWrite);
    if (interface->getShowFile(buffer, qMax(byteLimit, 0)) == CBrxUSBInterface::Success)
        report(uid, "usb_got_file2", variantFromPointer(buffer));
    else
        report(uid, "usb_got_file2", false);
}

void BrxDriverThread::commandUSBSendQObject(quint32 uid, const QString& effectName, const QVariantMap& values,
                                            const QStringList& properties)
{
    const CBrxUSBInterface::Handle interface = heldInterface();
    if (!interface) {
        report(uid, "usb_sent_qobject", false);
        return;
    }
    const int status = properties.contains(QStringLiteral("reset")) ? interface->resetEffectData(effectName)
                                                                     : interface->setEffectData(effectName, values);
    if (status == CBrxUSBInterface::Success) {
        report(uid, "usb_sent_qobject", true);
        return;
    }
    logRefusal(*interface);
    report(uid, "usb_sent_qobject", false);
}

void BrxDriverThread::commandUSBGetQObject(quint32 uid, const QString& effectName)
{
    const CBrxUSBInterface::Handle interface = heldInterface();
    QVariantMap values;
    if (interface && interface->getEffectData(effectName, values) == CBrxUSBInterface::Success) {
        report(uid, "usb_got_qobject", values);
        return;
    }
    if (interface)
        logRefusal(*interface);
    report(uid, "usb_got_qobject", false);
}

void BrxDriverThread::commandUSBGetActiveEffect(quint32 uid)
{
    const CBrxUSBInterface::Handle interface = heldInterface();
    QString name;
    if (interface && interface->getActiveEffectName(name) == CBrxUSBInterface::Success)
        report(uid, "usb_got_active_effect", name);
    else
        report(uid, "usb_got_active_effect", false);
}

void BrxDriverThread::commandUSBSetActiveEffect(quint32 uid, const QString& effectName)
{
    const CBrxUSBInterface::Handle interface = heldInterface();
    if (interface && interface->setActiveEffectName(effectName) == CBrxUSBInterface::Success) {
        report(uid, "usb_active_effect_set", true);
        report(uid, "usb_got_active_effect", effectName);
        return;
    }
    report(uid, "usb_active_effect_set", false);
}

void BrxDriverThread::sendZqDMX(QVector<QVariant> arguments, ZqDMX* packet)
{
    const CBrxUSBInterface::Handle interface = heldInterface();
    if (!interface || !packet)
        return;
    if (interface->dmxFrame(0, packet->startCode(), packet->constData(), packet->payloadSize())
        != CBrxUSBInterface::Success) {
        const quint32 fault = faultOf(*interface);
        emit dorvDeviceFault(arguments.value(0).toUInt(), fault ? fault : quint32(Device::SilentFault));
    }
}

void BrxDriverThread::cutShort()
{
    if (const CBrxUSBInterface::Handle interface = heldInterface())
        interface->cut();
    QMutexLocker lock(&m_interfaceLock);
    if (m_look)
        m_look->cut.store(true);
}

void BrxDriverThread::setLook(CBrxUSBInterface::Look* look)
{
    QMutexLocker lock(&m_interfaceLock);
    m_look = look;
}

void BrxDriverThread::commandDiscoverDorv()
{
    if (serialNumber() != NoSerialNumber)
        return;
    logLine(LOG_FINEST_TRACE, QStringLiteral("Searching for Brx devices..."));
    const auto list = CBrxUSBInterface::getControllerList(true);
    for (const CBrxUSBInterface::Handle& interface : list) {
        const quint64 sn = serialNumberFromText(interface->getSerialNumber());
        if (sn == 0)
            continue;
        emit discoveredDevice(sn, firmwareFromText(interface->getFirmwareVersion()), interface->getDriverVersion());
    }
}

void BrxDriverThread::handleAbortFileTransfer()
{
    if (const CBrxUSBInterface::Handle interface = heldInterface())
        interface->abortFileTransfer();
}

} // namespace ZqDeviceLib
