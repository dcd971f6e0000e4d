/*
 * Turns queued commands into framed messages on a USB DMX/RDM interface, through the FTDI D2XX
 * calls, and sends the results back as signals. Commands enter at receiveCommand; sendData builds
 * the frames and receiveFrame picks the answers out of the byte stream. The light data, RDM, rate
 * and firmware paths share m_handle, which commandUSBConnect sets once an interface answers with
 * the bound serial number. A failed rate change or a broken upload closes it again, so a new
 * connect is needed afterwards. A driver without a serial number can search for interfaces but not
 * connect, so associateWithSN has to come before the connect.
 */
#include "rulodriverthread.h"

#include "devicelib/producttypeutilities.h"
#include "devicelib/rdmhelper.h"
#include "devicelib/zqcommand.h"
#include "zqcommon/clock.h"
#include "zqdmx/zqdmx.h"

#include <QHash>
#include <QLoggingCategory>

#include <chrono>
#include <cstring>

Q_LOGGING_CATEGORY(lcRuloDriver, "lumaplot.devicelib.rulo", QtWarningMsg)

namespace ZqDeviceLib {

namespace {

// A frame is the start byte, label, length low, length high, the data and the end byte, so it is
// five bytes longer than its data. Two zero bytes under label L go out as 7E L 02 00 00 00 E7.
constexpr quint8 StartDelimiter = 0x7E;
constexpr quint8 EndDelimiter = 0xE7;
// openFTDIDevice pauses after every attempt, the last one included, so an interface that cannot be
// opened costs 3 x 750 = 2250 ms.
constexpr int OpenAttempts = 3;
constexpr int OpenPauseMs = 750;
constexpr int ReopenPauseMs = 100;
constexpr int DisconnectSettleMs = 900;
constexpr int RefreshSettleMs = 1000;
constexpr quint32 MaxOutputRate = 40;
constexpr int UploadBeginMs = 900;
constexpr int UploadBeginRetryMs = 1000;
constexpr int PageGapMs = 150;
constexpr int UploadSettleMs = 1000;
constexpr int IdentifyGapMs = 10;
// Bytes 0 and 1 hold the firmware version and byte 4 the output rate. commandSetRefreshRate sends
// the same five bytes back with byte 4 changed.
constexpr int ParameterReplySize = 5;
constexpr int SerialReplySize = 4;
constexpr int PageReplySize = 4;
// A received packet: its status byte and up to 513 bytes of packet.
constexpr int PacketFrameSize = 514;

// Positions in a command's argument vector. They are read with value(), which gives an invalid
// QVariant for a position past the end, so a missing argument reads as 0 or an empty string rather
// than failing.
constexpr int SlotUid = 0;
constexpr int SlotHighlightSerial = 14;
constexpr int SlotRefreshPeriod = 26;
constexpr int SlotImageSize = 27;
constexpr int SlotRdmUid = 28;
constexpr int SlotReportUid = 29;
constexpr int SlotRdmName = 30;
constexpr int SlotRdmValue = 31;

const QString& connectedName()
{
    static const QString name = QStringLiteral("usb_connected");
    return name;
}

const QString& refreshName()
{
    static const QString name = QStringLiteral("refresh_rate");
    return name;
}

const QString& firmwareName()
{
    static const QString name = QStringLiteral("usb_fw_version_string");
    return name;
}

void sleepMs(int ms)
{
    ZqCommonUtils::Clock::instance()->sleepMs(ms);
}

// One value for the whole process: changing it changes the short deadline of every driver. It is
// atomic because a worker may be polling with it while another thread sets it.
std::atomic<int> g_fastReadMs{RuloDriverThread::FastReadMs};

} // namespace

int RuloDriverThread::fastReadMs()
{
    return g_fastReadMs.load();
}

// Zero or a negative number brings back the default FastReadMs. hackRead fetches the value on each
// call, so a change takes effect from the next short read.
void RuloDriverThread::setFastReadMs(int ms)
{
    g_fastReadMs.store(ms > 0 ? ms : FastReadMs);
}

RuloDriverThread::RuloDriverThread(QObject* parent) : DriverThread(parent)
{
    setObjectName(QStringLiteral("RuloDriverThread"));
    setDriverType(RuloDriver);
    logLine(LOG_FINEST_TRACE, QStringLiteral("Thread created by %1.").arg(parent ? parent->objectName() : QString()));
}

RuloDriverThread::~RuloDriverThread()
{
    // Owners end drivers through shutdown(): the worker has stopped.
    closeInterface();
}

void RuloDriverThread::associateWithSN(quint64 serialNumber) { m_serialNumber = serialNumber; }
// The pointer is only borrowed: RuloDevice keeps the engine in a unique_ptr, and nothing here
// deletes it. It may still be null when a command arrives, so users load it once into a local and
// test that.
void RuloDriverThread::setHelper(RDMHelper* helper) { m_helper.store(helper); }
RDMHelper* RuloDriverThread::helper() const { return m_helper.load(); }
bool RuloDriverThread::isOpen() const { return m_handle != nullptr; }
FT_HANDLE RuloDriverThread::openHandle() const { return m_handle; }
quint64 RuloDriverThread::serialNumber() const { return m_serialNumber; }

void RuloDriverThread::cmdDiscoverFixtures()
{
    if (RDMHelper* rdm = helper())
        rdm->discoverFixtures();
}

// ------------------------------------------------------------------ commands

void RuloDriverThread::receiveCommand(ZqCommand* command)
{
    if (!command)
        return;
    const ASYNCCMD code = command->command();
    logLine(LOG_FINEST_TRACE, QStringLiteral("Received command %1.").arg(static_cast<int>(code)));
    const QVector<QVariant> arguments = command->arguments();
    const int uid = int(arguments.value(SlotUid).toUInt());
    // Of the cases written out here, only HighlightSerialNumber deletes the command. The others
    // pass on its arguments or data and leave the object alone; the default case hands over the
    // whole command.
    switch (code) {
    case ASYNCCMD::DiscoverDevices:
        commandDiscoverDorv();
        break;
    case ASYNCCMD::DiscoverFixtures:
        // Without an engine the supply's quiet time still ends the discovery.
        cmdDiscoverFixtures();
        break;
    case ASYNCCMD::UsbConnect:
        commandUSBConnect(uid);
        break;
    case ASYNCCMD::UsbDisconnect:
        commandUSBDisconnect(uid);
        break;
    case ASYNCCMD::DvDorvProgram:
        sendSupplyProgram(arguments, command->zqdmxPacket());
        break;
    case ASYNCCMD::HighlightSerialNumber: {
        const quint64 sn = arguments.value(SlotHighlightSerial).toULongLong();
        // The low 16 bits of the product type decide: a type of 0x00020000 leaves 0 and is handled
        // as an RDM fixture, while 0x00020001 leaves 1 and takes the parent's path.
        if (ProductTypeUtilities::productTypeFromSN(sn) & 0xFFFF) {
            // One of the maker's own fixtures: it lights on its serial number.
            parentHighlightSerialNumber(arguments);
        } else if (RDMHelper* rdm = helper()) {
            // An RDM fixture: identify it alone.
            rdm->identifyFixture(RDMHelper::BroadcastUID, false);
            // The broadcast has just switched identification off everywhere, so that a fixture
            // picked earlier does not stay lit beside the new one. The pause keeps the two
            // requests apart on the line.
            mSleep(IdentifyGapMs);
            rdm->identifyFixture(sn, true);
        }
        // Handed out like light data: nobody else ends it.
        delete command;
        break;
    }
    case ASYNCCMD::SetRefreshRate:
        commandSetRefreshRate(arguments);
        break;
    case ASYNCCMD::SetFirmware:
        commandSetFirmware(arguments, command->byteArray());
        break;
    case ASYNCCMD::RdmPropertyGet:
        cmdGetRDMProperty(arguments);
        break;
    case ASYNCCMD::RdmPropertySet:
        cmdSetRDMProperty(arguments);
        emit devicePropertyValue(arguments.value(SlotReportUid).toUInt(), QStringLiteral("rdm_Programmed"), true);
        break;
    default:
        runLinePortCommand(command);
        break;
    }
}

void RuloDriverThread::cmdGetRDMProperty(const QVector<QVariant>& arguments)
{
    using Read = void (*)(RDMHelper*, int, quint64);
    // Maps a property name to the engine call that reads it. Lambdas without captures convert to
    // plain function pointers, and the table is built once. Two pairs of names share a call:
    // device_name with rdm_model_description, and fixture_num_chans_per_pixel with rdm_footprint.
    // A new readable property needs an entry here, or its read ends without a value.
    static const QHash<QString, Read> reads = {
        {QStringLiteral("fixture_dmx_offset"), [](RDMHelper* h, int r, quint64 u) { h->readDMXAddress(r, u); }},
        {QStringLiteral("device_name"), [](RDMHelper* h, int r, quint64 u) { h->getFixtureModelDescription(r, u); }},
        {QStringLiteral("rdm_manufacturer_description"),
         [](RDMHelper* h, int r, quint64 u) { h->getFixtureManufacturerDescription(r, u); }},
        {QStringLiteral("rdm_supported_parameter"),
         [](RDMHelper* h, int r, quint64 u) { h->getSupportedParametes(r, u); }},
        {QStringLiteral("rdm_personalities"),
         [](RDMHelper* h, int r, quint64 u) { h->getFixturePersonalityList(r, u); }},
        {QStringLiteral("rdm_fixturePersonality"),
         [](RDMHelper* h, int r, quint64 u) { h->getFixturePersonality(r, u); }},
        {QStringLiteral("fixture_num_chans_per_pixel"),
         [](RDMHelper* h, int r, quint64 u) { h->getFixtureChannelCount(r, u); }},
        {QStringLiteral("rdm_model_id"), [](RDMHelper* h, int r, quint64 u) { h->getFixtureModelID(r, u); }},
        {QStringLiteral("rdm_model_description"),
         [](RDMHelper* h, int r, quint64 u) { h->getFixtureModelDescription(r, u); }},
        {QStringLiteral("rdm_firmware_version"),
         [](RDMHelper* h, int r, quint64 u) { h->getFixtureFirmwareVersion(r, u); }},
        {QStringLiteral("rdm_footprint"), [](RDMHelper* h, int r, quint64 u) { h->getFixtureChannelCount(r, u); }},
    };
    RDMHelper* rdm = helper();
    const auto read = reads.constFind(arguments.value(SlotRdmName).toString());
    if (!rdm || read == reads.constEnd()) {
        // No answer will come to end the read: end it here, or the supply's
        // queue would wait for it for good.
        emit endLastCommand(int(arguments.value(SlotUid).toUInt()));
        return;
    }
    (*read)(rdm, int(arguments.value(SlotReportUid).toUInt()), arguments.value(SlotRdmUid).toULongLong());
}

void RuloDriverThread::cmdSetRDMProperty(const QVector<QVariant>& arguments)
{
    // Two names can be written; for another name nothing is sent. The method returns nothing, so
    // the caller's rdm_Programmed report does not depend on what happened here.
    RDMHelper* rdm = helper();
    if (!rdm)
        return;
    const QString name = arguments.value(SlotRdmName).toString();
    const quint64 uid = arguments.value(SlotRdmUid).toULongLong();
    const QVariant value = arguments.value(SlotRdmValue);
    if (name == QLatin1String("rdm_fixturePersonality"))
        rdm->setFixturePersonality(uid, value.toInt());
    else if (name == QLatin1String("fixture_dmx_offset"))
        rdm->programDMXAddress(uid, quint16(value.toUInt()));
}

// -------------------------------------------------------------------- frames

bool RuloDriverThread::sendData(FT_HANDLE handle, quint8 label, const quint8* data, int length)
{
    // Callers such as sendRDMCommand pass m_handle unchecked and rely on a null handle being
    // refused here. Null data is accepted with length 0 only, which is how BeginUpload is sent.
    if (!handle || length < 0 || length + 5 >= OutBufferSize || (length > 0 && !data)) {
        qCDebug(lcRuloDriver, "label %d: %d data bytes do not fit a frame", int(label), length);
        return false;
    }
    quint8 frame[OutBufferSize];
    frame[0] = StartDelimiter;
    frame[1] = label;
    // The length goes low byte first: 513 is 0x0201 and is sent as 01 02.
    frame[2] = quint8(length & 0xFF);
    frame[3] = quint8((length >> 8) & 0xFF);
    if (length > 0)
        std::memcpy(frame + 4, data, size_t(length));
    frame[4 + length] = EndDelimiter;
    const quint32 total = quint32(length + 5);
    quint32 written = 0;
    const FT_STATUS status = FT_Write(handle, frame, total, &written);
    // A partial write counts as a failure even with a good status, because the frame on the wire
    // would lack its end.
    if (status != Ftd2xx::StatusOk || written != total) {
        qCDebug(lcRuloDriver, "label %d: write failed (status %u, %u of %u bytes)", int(label), unsigned(status),
                unsigned(written), unsigned(total));
        return false;
    }
    return true;
}

// Reads up to count bytes and may return fewer, so *got has to be checked as well as the status.
// On the polling path a good status means at least one byte came, and an expired deadline is
// turned into StatusOtherError. The plain path returns whatever FT_Read reports, which can be a
// good status with no bytes.
FT_STATUS RuloDriverThread::hackRead(FT_HANDLE handle, quint8* buffer, quint32 count, quint32* got, bool fast)
{
    *got = 0;
    if (!fast && m_readTimeout >= 1000)
        return FT_Read(handle, buffer, count, got);
    // Short deadlines: poll with the shortest chip time-out until a byte
    // comes or the deadline (real time) has passed.
    FT_SetTimeouts(handle, 1, m_writeTimeout);
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::milliseconds(fast ? fastReadMs() : int(m_readTimeout));
    FT_STATUS status = Ftd2xx::StatusOk;
    // The test comes last, so the chip is read at least once however short the deadline is.
    do {
        status = FT_Read(handle, buffer, count, got);
        if (status != Ftd2xx::StatusOk || *got > 0)
            break;
    } while (std::chrono::steady_clock::now() < deadline);
    // Restored after errors too; otherwise a later plain read would give up after 1 ms.
    FT_SetTimeouts(handle, m_readTimeout, m_writeTimeout);
    if (status == Ftd2xx::StatusOk && *got == 0)
        return Ftd2xx::StatusOtherError;
    return status;
}

// Succeeds only when all count bytes have arrived. On the polling path the deadline starts afresh
// for every piece: if 5 bytes come as 2 and then 3, the second read asks for 3 at buffer + 2 with
// the full time again. The total wait can therefore exceed one deadline.
bool RuloDriverThread::readExactly(FT_HANDLE handle, quint8* buffer, int count, bool fast)
{
    if (!fast && m_readTimeout >= 1000) {
        // One plain read waits the whole time-out for all of it.
        quint32 got = 0;
        return hackRead(handle, buffer, quint32(count), &got, fast) == Ftd2xx::StatusOk && got == quint32(count);
    }
    int have = 0;
    while (have < count) {
        quint32 got = 0;
        if (hackRead(handle, buffer + have, quint32(count - have), &got, fast) != Ftd2xx::StatusOk || got == 0)
            return false;
        have += int(got);
    }
    return true;
}

// Looks for the start byte directly followed by the wanted label, so left-over bytes and frames
// with other labels are skipped. Returns the number of data bytes copied. Zero stands for a
// time-out, a broken frame and a frame without data alike.
int RuloDriverThread::receiveFrame(FT_HANDLE handle, quint8 label, quint8* buffer, int size, bool fast)
{
    quint8 previous = 0;
    bool havePrevious = false;
    for (;;) {
        quint8 byte = 0;
        if (!readExactly(handle, &byte, 1, fast))
            return 0;
        if (havePrevious && previous == StartDelimiter && byte == label)
            break;
        // Keeping the last byte makes the search overlap: in 7E 7E L the second 7E still counts as
        // the start, and the label after it matches.
        previous = byte;
        havePrevious = true;
    }
    quint8 lengthBytes[2];
    if (!readExactly(handle, lengthBytes, 2, fast))
        return 0;
    const int length = lengthBytes[0] | (lengthBytes[1] << 8);
    // Checked before the data is read, because the local buffer holds MaxReceived bytes and the
    // end delimiter but no more.
    if (length > MaxReceived)
        return 0;
    quint8 data[MaxReceived + 1];
    // The data and the end delimiter.
    if (!readExactly(handle, data, length + 1, fast) || data[length] != EndDelimiter)
        return 0;
    // A frame longer than the caller's buffer is cut, yet it has been read off the chip
    // completely, so the next search starts behind it.
    const int copied = qMin(length, size);
    if (copied > 0)
        std::memcpy(buffer, data, size_t(copied));
    return copied;
}

int RuloDriverThread::receiveData(FT_HANDLE handle, quint8 label, quint8* buffer, int size, bool fast)
{
    if (!handle || !buffer || size < 0)
        return 0;
    if (fast)
        FT_SetTimeouts(handle, uint32_t(fastReadMs()), m_writeTimeout);
    const int received = receiveFrame(handle, label, buffer, size, fast);
    if (fast)
        FT_SetTimeouts(handle, m_readTimeout, m_writeTimeout);
    return received;
}

// Sends the question once and listens for the answer up to twice. As receiveData never copies more
// than replySize, the result is either 0 or exactly replySize, and callers can test it like a
// bool.
int RuloDriverThread::request(FT_HANDLE handle, quint8 label, quint8* reply, int replySize)
{
    const quint8 zeros[2] = {0, 0};
    if (!sendData(handle, label, zeros, 2))
        return 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int got = receiveData(handle, label, reply, replySize, false);
        // A short reply counts as none: its fields would be read past it.
        if (got >= replySize)
            return got;
    }
    return 0;
}

// ------------------------------------------------------------------ the chip

quint32 RuloDriverThread::getNumFTDIDevices()
{
    // A failed listing counts as no devices, which ends the loops that walk the indexes.
    quint32 count = 0;
    if (FT_ListDevices(&count, nullptr, Ftd2xx::ListNumberOnly) != Ftd2xx::StatusOk)
        return 0;
    return count;
}

QString RuloDriverThread::getFTDIDeviceString(quint32 index)
{
    char description[64] = {};
    // With ListByIndex the first argument carries the index itself in the pointer's place; it is
    // not an address.
    if (FT_ListDevices(reinterpret_cast<void*>(quintptr(index)), description,
                       Ftd2xx::ListByIndex | Ftd2xx::ListDescription)
        != Ftd2xx::StatusOk)
        return QString();
    return QString::fromLatin1(description, int(strnlen(description, sizeof description)));
}

bool RuloDriverThread::itIsARuloPro(quint32 index)
{
    // The index is checked again because a device may have gone since the caller counted. A
    // matching description only makes a candidate: the serial number the device answers with
    // decides whether it is used.
    if (index >= getNumFTDIDevices())
        return false;
    const QString description = getFTDIDeviceString(index);
    return description.contains(QLatin1String("DMX USB PRO"), Qt::CaseInsensitive)
        || description.contains(QLatin1String("USB Serial Converter"), Qt::CaseInsensitive);
}

void RuloDriverThread::purgeBuffers(FT_HANDLE handle)
{
    FT_Purge(handle, Ftd2xx::PurgeTx);
    FT_Purge(handle, Ftd2xx::PurgeRx);
}

// Returns an open handle that the caller must close or keep, or null when all attempts failed.
FT_HANDLE RuloDriverThread::openFTDIDevice(quint32 index)
{
    FT_HANDLE handle = nullptr;
    for (int attempt = 0; attempt < OpenAttempts && !handle; ++attempt) {
        if (FT_Open(int(index), &handle) != Ftd2xx::StatusOk)
            handle = nullptr;
        // The pause also follows a successful open, so the chip has 750 ms before its time-outs
        // are set and the first question is sent.
        sleepMs(OpenPauseMs);
    }
    if (!handle)
        return nullptr;
    FT_SetTimeouts(handle, m_readTimeout, m_writeTimeout);
    // Drops bytes received before the open, which could otherwise be taken for the answer to the
    // first question.
    FT_Purge(handle, Ftd2xx::PurgeRx);
    return handle;
}

quint64 RuloDriverThread::getFTDIDeviceSerialNumber(FT_HANDLE handle)
{
    quint8 reply[SerialReplySize];
    if (!request(handle, GetSerial, reply, SerialReplySize))
        return 0;
    // The number arrives low byte first: 04 03 02 01 gives 0x01020304. SerialPrefix is then added
    // to form the 64-bit serial number that associateWithSN and the discovery work with.
    const quint32 number = quint32(reply[0]) | quint32(reply[1]) << 8 | quint32(reply[2]) << 16
        | quint32(reply[3]) << 24;
    return SerialPrefix | number;
}

// Takes the handle by reference because a missing answer closes it and sets it to null. Callers
// must test it before closing it themselves, and passing m_handle means the driver may be
// disconnected afterwards. A reply starting 04 02 gives version 0x0204.
quint16 RuloDriverThread::getFTDIDeviceFirmwareVersion(FT_HANDLE& handle)
{
    quint8 reply[ParameterReplySize];
    if (!request(handle, GetParameters, reply, ParameterReplySize)) {
        // A null handle also makes the request fail, and must not be passed to FT_Close.
        if (handle)
            FT_Close(handle);
        handle = nullptr;
        return 0;
    }
    return quint16(reply[0] | reply[1] << 8);
}

// May be called repeatedly, since the handle is cleared after closing. It emits nothing, so
// reporting the lost link is up to the caller.
void RuloDriverThread::closeInterface()
{
    if (!m_handle)
        return;
    FT_Close(m_handle);
    m_handle = nullptr;
}

// ----------------------------------------------------------- find and connect

void RuloDriverThread::cmdDiscoverDorv() { commandDiscoverDorv(); }

// Only a driver without a serial number searches. Candidates are opened, asked for serial number
// and firmware, and closed again before the next index, so none stays occupied by the search.
void RuloDriverThread::commandDiscoverDorv()
{
    if (m_serialNumber != Unbound)
        return;
    logLine(LOG_FINEST_TRACE, QStringLiteral("Searching for Rulo devices..."));
    // The count is read afresh for every index: interfaces come and go.
    for (quint32 index = 0; index < getNumFTDIDevices(); ++index) {
        if (!itIsARuloPro(index))
            continue;
        FT_HANDLE handle = openFTDIDevice(index);
        if (!handle)
            continue;
        const quint64 sn = getFTDIDeviceSerialNumber(handle);
        const quint16 firmware = getFTDIDeviceFirmwareVersion(handle);
        // The firmware question has already closed the handle if it got no answer. Such a device
        // is still reported, with firmware 0, as long as it gave its serial number.
        if (handle)
            FT_Close(handle);
        // A chip that never said its serial number is no interface we know.
        if (sn != 0)
            emit discoveredDevice(sn, firmware);
    }
}

// Opens the candidates one after another until one answers with the bound serial number. A driver
// already connected just confirms it and keeps its handle.
void RuloDriverThread::commandUSBConnect(int uid)
{
    if (m_serialNumber == Unbound)
        return;
    if (m_handle) {
        emit devicePropertyValue(quint32(uid), connectedName(), true);
        return;
    }
    logLine(LOG_INFO, QStringLiteral("Attempting to connect to Rulo..."));
    for (quint32 index = 0; index < getNumFTDIDevices(); ++index) {
        if (!itIsARuloPro(index))
            continue;
        FT_HANDLE handle = openFTDIDevice(index);
        if (!handle)
            continue;
        quint64 sn = getFTDIDeviceSerialNumber(handle);
        if (sn == 0) {
            // A widget that has just woken up may miss the first request:
            // open it afresh and ask once more.
            purgeBuffers(handle);
            sleepMs(ReopenPauseMs);
            FT_Close(handle);
            sleepMs(ReopenPauseMs);
            handle = openFTDIDevice(index);
            // A failed reopen ends the whole search, not just this index, and leads to the fault
            // report below.
            if (!handle)
                break;
            sn = getFTDIDeviceSerialNumber(handle);
        }
        if (sn == m_serialNumber) {
            // From here on the driver owns the handle; candidates that do not match are closed
            // before the next index is tried.
            m_handle = handle;
            emit devicePropertyValue(quint32(uid), connectedName(), true);
            return;
        }
        purgeBuffers(handle);
        sleepMs(ReopenPauseMs);
        FT_Close(handle);
    }
    // No usb_connected value is sent on this path, so the command is ended explicitly before the
    // fault is raised.
    emit endLastCommand(uid);
    emit dorvDeviceFault(quint32(uid), FaultUnreachable);
}

void RuloDriverThread::commandUSBDisconnect(int uid)
{
    if (!m_handle) {
        // Answered all the same: the supply's queue waits for this answer,
        // and a disconnect queued behind a failure finds nothing open.
        emit devicePropertyValue(quint32(uid), connectedName(), false);
        return;
    }
    logLine(LOG_FINEST_TRACE, QStringLiteral("commandUSBDisconnect()"));
    // Has to come before the close, while the engine can still reach the line; otherwise a fixture
    // being identified would stay lit.
    if (RDMHelper* rdm = helper())
        rdm->identifyFixture(RDMHelper::BroadcastUID, false);
    purgeBuffers(m_handle);
    sleepMs(ReopenPauseMs);
    closeInterface();
    // The answer is held back for 900 ms after the close, so a command waiting for it cannot
    // reopen the chip sooner.
    sleepMs(DisconnectSettleMs);
    emit devicePropertyValue(quint32(uid), connectedName(), false);
}

// ---------------------------------------------------------------- DMX and RDM

void RuloDriverThread::sendZqDMX(QVector<QVariant> arguments, ZqDMX* packet)
{
    // Without an open interface or a packet the data is dropped without raising a fault; a fault
    // is raised only when a write fails.
    if (!m_handle || !packet)
        return;
    quint8 data[1 + MaxReceived];
    // A longer payload is cut to MaxReceived, which together with the start code fills the buffer
    // exactly.
    const int payload = qMin(int(packet->payloadSize()), MaxReceived);
    data[0] = packet->startCode();
    if (payload > 0)
        std::memcpy(data + 1, packet->constData(), size_t(payload));
    // Start code 0 is ordinary dimmer data. Other start codes go out under the label that
    // sendRDMCommand also uses.
    const quint8 label = packet->startCode() == 0 ? SendDmx : SendPacket;
    if (!sendData(m_handle, label, data, payload + 1))
        emit dorvDeviceFault(arguments.value(SlotUid).toUInt(), FaultUnreachable);
}

bool RuloDriverThread::sendRDMCommand(const quint8* data, quint16 length)
{
    // Nothing is added to the data, so it must already begin with the start code, as sendZqDMX
    // arranges for this label.
    return sendData(m_handle, SendPacket, data, length);
}

bool RuloDriverThread::sendRDMDiscover(const quint8* data, quint16 length)
{
    return sendData(m_handle, SendDiscovery, data, length);
}

// On entry *length is the room in buffer, on Received the number of bytes copied. With
// NothingReceived or ReceiveError both are left untouched. The short deadline is used, so silence
// on the line costs little time.
int RuloDriverThread::recvRDMResponse(quint8* buffer, quint16* length)
{
    quint8 frame[PacketFrameSize];
    const int received = receiveData(m_handle, ReceivedPacket, frame, PacketFrameSize, true);
    if (received <= 0)
        return NothingReceived;
    if (frame[0] != 0)
        return ReceiveError;
    // The status byte is not part of the packet: 27 received bytes give at most 26, copied from
    // frame + 1.
    const int copied = qMin(received - 1, int(*length));
    if (copied > 0)
        std::memcpy(buffer, frame + 1, size_t(copied));
    *length = quint16(copied);
    return Received;
}

// ------------------------------------------------------------ output rate

void RuloDriverThread::commandSetRefreshRate(const QVector<QVariant>& arguments)
{
    const quint32 uid = arguments.value(SlotUid).toUInt();
    const quint32 period = arguments.value(SlotRefreshPeriod).toUInt();
    if (period == 0) {
        // No rate follows from it; the interface keeps its own.
        emit devicePropertyValue(uid, refreshName(), 0);
        return;
    }
    const quint8 zeros[2] = {0, 0};
    // The current parameters are read first because they can only be written as a block; the bytes
    // other than the rate then go back unchanged.
    bool ok = sendData(m_handle, GetParameters, zeros, 2);
    if (!ok && m_handle) {
        FT_Purge(m_handle, Ftd2xx::PurgeTx);
        ok = sendData(m_handle, GetParameters, zeros, 2);
    }
    quint8 parameters[ParameterReplySize];
    if (ok) {
        // From here ok stands for a complete reply. The question is not repeated, only listened
        // for a second time.
        ok = false;
        for (int attempt = 0; attempt < 2 && !ok; ++attempt)
            ok = receiveData(m_handle, GetParameters, parameters, ParameterReplySize, false) >= ParameterReplySize;
    }
    if (ok) {
        // The argument is a period in milliseconds and the interface wants frames per second: 30
        // gives 1000 / 30 = 33, while 10 gives 100 and is capped at 40.
        parameters[4] = quint8(qMin(1000 / period, MaxOutputRate));
        ok = sendData(m_handle, SetParameters, parameters, ParameterReplySize);
    }
    if (!ok) {
        // A failure at any step gives up the link, and the 0 that follows tells the supply that no
        // rate was confirmed.
        closeInterface();
        emit devicePropertyValue(uid, refreshName(), 0);
        return;
    }
    sleepMs(RefreshSettleMs);
    emit devicePropertyValue(uid, refreshName(), period);
}

// ------------------------------------------------------------------- firmware

bool RuloDriverThread::uploadFirmware(const QByteArray& image, int size, bool* allAccepted)
{
    // Returns false when the link fails, that is, when a write fails twice or a page gets no
    // answer. It returns true once all passes have run, and *allAccepted then tells whether the
    // interface took every page. The caller closes the interface in the first case and keeps it
    // open in the second.
    int offset = 0;
    for (int pass = 0; pass < FirmwarePages; ++pass) {
        if (pass == 0) {
            // The upload is announced once, before the first page, with an empty frame. If that
            // fails it is tried once more after 900 ms and given a longer wait.
            if (!sendData(m_handle, BeginUpload, nullptr, 0)) {
                sleepMs(UploadBeginMs);
                if (!sendData(m_handle, BeginUpload, nullptr, 0))
                    return false;
                sleepMs(UploadBeginRetryMs);
            } else {
                sleepMs(UploadBeginMs);
            }
        }
        // offset moves on only after an accepted page, and reaches at most 95 x 64 = 6080 here.
        // The page read from there stays inside the 6144 bytes that commandSetFirmware has
        // checked.
        const auto* page = reinterpret_cast<const quint8*>(image.constData()) + offset;
        if (!sendData(m_handle, FirmwarePage, page, FirmwarePageSize)) {
            sleepMs(PageGapMs);
            if (!sendData(m_handle, FirmwarePage, page, FirmwarePageSize))
                return false;
        }
        sleepMs(PageGapMs);
        quint8 reply[PageReplySize];
        bool answered = receiveData(m_handle, FirmwarePage, reply, PageReplySize, false) >= PageReplySize;
        sleepMs(PageGapMs);
        if (!answered) {
            // Only the answer is waited for again; sending the page a second time could have it
            // counted twice.
            answered = receiveData(m_handle, FirmwarePage, reply, PageReplySize, false) >= PageReplySize;
            sleepMs(PageGapMs);
            if (!answered)
                return false;
        }
        if (std::memcmp(reply, "TRUE", PageReplySize) == 0) {
            offset += FirmwarePageSize;
            // With a size of 6144, the 48th accepted page gives 3072 x 100 / 6144 = 50 percent.
            emit updateFirmwareProgress(offset * 100 / size);
        }
        // A refused page goes again in the next pass; the passes are fixed,
        // so the upload can no longer complete.
    }
    *allAccepted = offset == FirmwareSize;
    return true;
}

void RuloDriverThread::commandSetFirmware(const QVector<QVariant>& arguments, const QByteArray& image)
{
    const quint32 uid = arguments.value(SlotUid).toUInt();
    const int size = arguments.value(SlotImageSize).toInt();
    // The interface takes 96 pages of 64 bytes: anything else is no image of
    // it, and a short one would be read past its end.
    if (size / FirmwarePageSize * FirmwarePageSize != FirmwareSize || image.size() < FirmwareSize) {
        logLine(LOG_WARNING, QStringLiteral("Firmware image of %1 bytes refused: the interface takes %2.")
                                 .arg(size).arg(FirmwareSize));
        emit devicePropertyValue(uid, firmwareName(), false);
        return;
    }
    bool allAccepted = false;
    if (!uploadFirmware(image, size, &allAccepted)) {
        // An interface that stopped answering in mid-upload is not used further. The value 0 marks
        // this case, while false marks an image or page that was refused with the link left open.
        closeInterface();
        emit devicePropertyValue(uid, firmwareName(), 0);
        return;
    }
    if (!allAccepted) {
        logLine(LOG_WARNING, QStringLiteral("Firmware upload incomplete: the interface refused a page."));
        emit devicePropertyValue(uid, firmwareName(), false);
        return;
    }
    sleepMs(UploadSettleMs);
    // m_handle goes in by reference: if the interface does not answer after the upload, it is
    // closed here and version 0 is reported.
    const quint16 version = getFTDIDeviceFirmwareVersion(m_handle);
    emit devicePropertyValue(uid, firmwareName(), int(version));
}

} // namespace ZqDeviceLib
