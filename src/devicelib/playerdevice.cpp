/*
 * Holds the program's view of one USB player and turns the player's answers into device state,
 * finished commands and signals. Answers come in through takePlayerResult, which first completes
 * the value, then updates the connection or effect state, ends the matching queued command and
 * finally tells listeners. The firmware version is kept as one packed number from which the
 * getters cut their own views.
 */
#include "playerdevice.h"

#include "devicelib/variantpointer.h"

#include <QHash>

#include <utility>

namespace ZqDeviceLib {

PlayerDevice::PlayerDevice(QObject* parent, const QString& className, int usbCategory, quint8 specialIdentifier)
    : USBDorvDevice(parent)
{
    setObjectName(QStringLiteral("%1 UID[%2]").arg(className).arg(uid()));
    setSerialNumber(PlaceholderSerialNumber);
    setUsbCategory(usbCategory);
    setSpecialIdentifier(specialIdentifier);
    setDorvInterface(DORV_INTERFACE::UsbPlayer);
}

PlayerDevice::~PlayerDevice() = default;

void PlayerDevice::setFirmwareVersion(quint64 version) { m_firmware = version; }
quint64 PlayerDevice::firmwareVersion() const { return m_firmware; }
// Keeps only the low two parts: for 0x010203 this gives 0x0203, while packedFirmwareVersion keeps
// all three.
quint16 PlayerDevice::getFirmwareVersion() { return quint16(m_firmware & 0xFFFF); }
quint32 PlayerDevice::packedFirmwareVersion() { return quint32(m_firmware & 0xFFFFFFFFu); }
void PlayerDevice::setDriverVersion(const QString& version) { m_driverVersion = version; }
QString PlayerDevice::driverVersionString() const { return m_driverVersion; }
// Leaves the caller's variant untouched.
void PlayerDevice::hardPropertyGet(const QString&, QVariant&) {}

QString PlayerDevice::firmwareVersionString()
{
    const quint64 packed = m_firmware;
    // One byte per part, highest first: 0x010203 gives "1.2.3". Bits above the low 24 are not
    // shown.
    return QStringLiteral("%1.%2.%3").arg((packed >> 16) & 0xFF).arg((packed >> 8) & 0xFF).arg(packed & 0xFF);
}

void PlayerDevice::takePlayerResult(quint32 resultUid, const QString& propertyName, const QVariant& propertyValue,
                                     bool allResults)
{
    logLine(LOG_FINEST_TRACE,
            QStringLiteral("handleDevicePropertyValue(%1, %2)").arg(propertyName, propertyValue.toString()));
    // Built once and shared by all players. A property missing here ends no command but is still
    // passed on by the signal below.
    static const QHash<QString, ASYNCCMD> results = {
        {QStringLiteral("usb_got_file_list"), ASYNCCMD::UsbGetFileList},
        {QStringLiteral("usb_wrote_file"), ASYNCCMD::UsbWriteFile},
        {QStringLiteral("usb_got_file"), ASYNCCMD::UsbGetFileToPath},
        {QStringLiteral("usb_got_file2"), ASYNCCMD::UsbGetFileToDevice},
        {QStringLiteral("usb_sent_qobject"), ASYNCCMD::UsbSendObject},
        {QStringLiteral("usb_got_qobject"), ASYNCCMD::UsbGetObject},
        {QStringLiteral("usb_got_active_effect"), ASYNCCMD::UsbGetActiveEffect},
        {QStringLiteral("usb_active_effect_set"), ASYNCCMD::UsbSetActiveEffect},
        {QStringLiteral("usb_live_play_enabled"), ASYNCCMD::UsbEnableLivePlay},
    };
    // Made whole while its request is still at the head of the queue.
    const QVariant value = takeObjectResult(propertyName, propertyValue);
    // Handled whatever allResults says, unlike the results in the table, which end commands and
    // change the effect state only when it is set.
    if (propertyName == QLatin1String("usb_connected")) {
        const bool open = propertyValue.toBool();
        setConnected(open);
        // A player that answers a connect is there, whatever a loss said.
        if (open)
            setDiscovered(true);
        endDeviceCommand(open ? ASYNCCMD::UsbConnect : ASYNCCMD::UsbDisconnect);
    } else if (allResults) {
        const auto result = results.constFind(propertyName);
        if (result != results.constEnd()) {
            bool ends = true;
            if (result.value() == ASYNCCMD::UsbSetActiveEffect) {
                // A successful set is followed by an answer with the active effect. That answer
                // finds the flag true, clears it and ends nothing; the next one finds it false and
                // ends the waiting read. A failed set expects no echo.
                m_setEffectEchoDue = propertyValue.toBool();
            } else if (result.value() == ASYNCCMD::UsbGetActiveEffect) {
                setCurrentEffectValue(value);
                // The set's echo: a read queued behind the set ends with its
                // own answer, not with this one.
                ends = !std::exchange(m_setEffectEchoDue, false);
            }
            if (ends)
                endDeviceCommand(result.value());
        }
    }
    // Sent last, so listeners find the state already updated and the command ended.
    emit devicePropertyValue(Category::Dorv, resultUid, propertyName, value);
    // A bool here carries no object, so it must not be unpacked as a pointer. The cast from void*
    // adjusts nothing and is right only if the pointer was stored as a QObject*.
    if (propertyName == QLatin1String("usb_got_qobject") && value.typeId() != QMetaType::Bool)
        emit devicePropertyObjectValue(resultUid, propertyName, static_cast<QObject*>(pointerFromVariant(value)));
}

} // namespace ZqDeviceLib
