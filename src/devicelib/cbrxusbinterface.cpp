#include "cbrxusbinterface.h"

#include "devicelib/effectvalues.h"
#include "zqcommon/clock.h"

#include <QBuffer>
#include <QDebug>
#include <QFileDevice>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

// The link's own diagnostics: on a busy link they come by the packet, so only
// warnings show unless "lumaplot.devicelib.brx.debug=true" asks for them.
Q_LOGGING_CATEGORY(lcBrxLink, "lumaplot.devicelib.brx", QtWarningMsg)

namespace ZqDeviceLib {

namespace {
constexpr int Attempts = 3;
// Longest single wait on the port, so waits follow the program's clock.
constexpr int WaitSliceMs = 50;
constexpr int AckPayloadSize = 4;
constexpr char ContinueAck[AckPayloadSize] = {0, 0, 0, 0};
constexpr char StopAck[AckPayloadSize] = {1, 0, 0, 0};
constexpr char HostName[] = "brisel.local";
constexpr char ShowFilePath[] = "/v1/custom_show.sho";
constexpr char ShowNamePath[] = "/v1/custom_show.json";
constexpr char PlaybackPath[] = "/v1/playback.json";
constexpr char PassthroughPath[] = "/v1/passthrough.bin";
constexpr char DescriptorPath[] = "/v1/descriptor.json";
constexpr char MfgPath[] = "/v1/mfg.json";
constexpr char FactorySerial[] = "10020000";
// The show file header keeps the show's name in bytes 28 to 59.
constexpr int ShowHeaderSize = 60;
constexpr int ShowNameOffset = 28;
const QByteArray Crlf = QByteArrayLiteral("\r\n");

// Who uses a port: one at a time.
struct PortUse
{
    // The interface a driver holds the port with.
    const CBrxUSBInterface* holder = nullptr;
    QWeakPointer<CBrxUSBInterface> held;
    // A look or a discovery asks on the port.
    bool asked = false;
};

// Players share one list of discovered interfaces; refreshes run one at a
// time. Ports are shared by the drivers, the looks and the discoveries (the
// ports outlast the list: a listed interface gives its port back as it goes).
struct Discovery
{
    QMutex portLock;
    QWaitCondition portGivenBack;
    QHash<QString, PortUse> ports;
    QMutex listLock;
    QMutex refreshLock;
    QList<CBrxUSBInterface::Handle> list;
};

Discovery& discovery()
{
    static Discovery instance;
    return instance;
}

// Takes the port for one question of a look or a discovery. A port a driver
// holds is not asked: false, with the interface it holds it with (none when
// that has gone). Looks and discoveries run one at a time, so a port is
// asked once at a time; a port listed twice is asked once.
bool takeToAsk(const QString& port, CBrxUSBInterface::Handle& holder)
{
    Discovery& shared = discovery();
    QMutexLocker lock(&shared.portLock);
    PortUse& use = shared.ports[port];
    if (use.holder) {
        holder = use.held.toStrongRef();
        return false;
    }
    if (use.asked)
        return false;
    use.asked = true;
    return true;
}

void giveBackAsked(const QString& port)
{
    Discovery& shared = discovery();
    QMutexLocker lock(&shared.portLock);
    const auto use = shared.ports.find(port);
    if (use != shared.ports.end()) {
        use->asked = false;
        if (!use->holder)
            shared.ports.erase(use);
    }
    shared.portGivenBack.wakeAll();
}

QByteArray requestText(const char* methodWord, const QString& path, const QByteArray& body, bool post)
{
    const QByteArray pathBytes = path.toUtf8();
    QByteArray text;
    text.reserve(128 + pathBytes.size() + body.size());
    text.append(methodWord).append(pathBytes).append(" HTTP/1.1").append(Crlf);
    text.append("Host: ").append(HostName).append(Crlf);
    text.append("User-Agent: BrxUSBLib").append(Crlf);
    if (post)
        text.append("Content-Length: ").append(QByteArray::number(body.size())).append(Crlf);
    text.append(Crlf);
    if (post)
        text.append(body).append(Crlf).append(Crlf);
    return text;
}

const char* textMethodWord(int method)
{
    switch (method) {
    case CBrxUSBInterface::Get: return "GET ";
    case CBrxUSBInterface::Post: return "POST ";
    case CBrxUSBInterface::Head: return "HEAD ";
    case CBrxUSBInterface::Delete: return "DELETE ";
    default: return "";
    }
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// How a name appears in messages: control characters spelled out.
QString shownName(const QString& name)
{
    QString shown;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

QString textUpToZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

QString firstLine(const QString& text)
{
    const int end = text.indexOf(QLatin1String("\r\n"));
    return end < 0 ? text : text.left(end);
}

QVariantMap parseJsonMap(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed().toUtf8());
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

QString jsonText(const QVariantMap& map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

// Undoes what a failed attempt wrote, so the next one starts where the
// exchange began. Only devices that can be cut can be rewound.
bool rewindDestination(QIODevice* device, qint64 start)
{
    if (device->isSequential())
        return false;
    if (auto* buffer = qobject_cast<QBuffer*>(device)) {
        buffer->buffer().truncate(int(start));
        return buffer->seek(start);
    }
    if (auto* file = qobject_cast<QFileDevice*>(device))
        return file->flush() && file->resize(start) && file->seek(start);
    return false;
}
} // namespace

// ---------------------------------------------------------------- packets

zqdp_packet_t packetUnion::header() const
{
    zqdp_packet_t h;
    h.flag = field(0);
    h.channel = field(2);
    h.length = field(4);
    h.checksum = field(6);
    return h;
}

void packetUnion::setHeader(quint16 flag, quint16 channel, quint16 length, quint16 checksum)
{
    qToLittleEndian<quint16>(flag, bytes);
    qToLittleEndian<quint16>(channel, bytes + 2);
    qToLittleEndian<quint16>(length, bytes + 4);
    qToLittleEndian<quint16>(checksum, bytes + 6);
}

void packetUnion::setChecksum(quint16 checksum)
{
    qToLittleEndian<quint16>(checksum, bytes + 6);
}

int packetUnion::payloadLength() const
{
    return qBound(0, int(length()) - ZqdpHeaderSize, ZqdpMaxPayload);
}

quint16 packetUnion::field(int offset) const
{
    return qFromLittleEndian<quint16>(bytes + offset);
}

quint16 zqdp_generate_checksum(const packetUnion& packet)
{
    const int length = qMin<int>(packet.length(), ZqdpMaxPacket);
    quint32 sum = 0;
    auto add = [&sum](quint32 word) {
        sum += word;
        if (sum > 0xFFFF)
            sum = (sum & 0xFFFF) + 1;
    };
    for (int offset = 0; offset + 1 < length; offset += 2) {
        if (offset == 6)
            continue; // the checksum field itself counts as 0
        add(qFromLittleEndian<quint16>(packet.bytes + offset));
    }
    if (length % 2)
        add(quint32(packet.bytes[length - 1]) << 8);
    return quint16(~sum & 0xFFFF);
}

// ---------------------------------------------------------------- the interface

struct CBrxUSBInterface::Impl
{
    SerialPortInfo portInfo;
    std::unique_ptr<QSerialPort> port;
    QString serialNumber;
    QString productString;
    QString productionDate;
    QString firmwareVersion;
    QString driverVersion;
    int fragmentSize = MaxFragmentSize;
    int byteWaitMs = DefaultByteWaitMs;
    // The wait for each answer of the request under way.
    int replyWaitMs = DefaultByteWaitMs;
    std::atomic<bool> abortRequested{false};
    std::atomic<bool> cut{false};
    std::atomic<bool> claimed{false};
    // The port failed as a port does when its device is gone.
    bool linkLost = false;
    // A whole wait passed without a byte from the player: it has stopped
    // answering, and waiting again for every request would only multiply the
    // wait. Requests fail at once until the next connect().
    bool silent = false;
    // Bytes the running attempt put into its destination.
    qint64 writtenThisAttempt = 0;
    // Why the last request was refused before it was sent.
    QString lastError;
    packetUnion send;
    packetUnion receive;
    packetUnion ack;
};

CBrxUSBInterface::CBrxUSBInterface(const SerialPortInfo& portInfo, const QString& serialNumber,
                                   const QString& firmwareVersion, int messageSize,
                                   const QString& productString, const QString& productionDate,
                                   QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>())
{
    d->portInfo = portInfo;
    d->serialNumber = serialNumber;
    d->firmwareVersion = firmwareVersion;
    d->productString = productString;
    d->productionDate = productionDate;
    d->fragmentSize = qBound(1, messageSize, MaxFragmentSize);
}

CBrxUSBInterface::~CBrxUSBInterface()
{
    disconnect();
    release();
}

QString CBrxUSBInterface::byteWaitSettingKey()
{
    return QStringLiteral("devicelib/usbPlayerByteWaitMs");
}

QString CBrxUSBInterface::getLibraryVersion()
{
    return QStringLiteral("1.0");
}

int CBrxUSBInterface::connect()
{
    if (isOpen())
        return Success;
    const int waitMs = QSettings().value(byteWaitSettingKey(), DefaultByteWaitMs).toInt();
    d->byteWaitMs = waitMs > 0 ? waitMs : DefaultByteWaitMs;

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(d->portInfo.portName);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setParity(QSerialPort::NoParity);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
    if (!port->open(QIODevice::ReadWrite)) {
        qCDebug(lcBrxLink) << "CBrxUSBInterface: cannot open" << d->portInfo.portName << port->errorString();
        return PortOpenFailed;
    }
    d->port = std::move(port);
    d->linkLost = false;
    d->silent = false;
    d->cut.store(false);
    d->replyWaitMs = d->byteWaitMs;
    return Success;
}

int CBrxUSBInterface::disconnect()
{
    if (d->port) {
        d->port->close();
        d->port.reset();
    }
    return Success;
}

bool CBrxUSBInterface::linkLost() const { return d->linkLost; }

bool CBrxUSBInterface::isSilent() const { return d->silent; }

bool CBrxUSBInterface::isOpen() const
{
    return d->port && d->port->isOpen();
}

SerialPortInfo CBrxUSBInterface::portInfo() const { return d->portInfo; }
QString CBrxUSBInterface::getSerialNumber() const { return d->serialNumber; }
QString CBrxUSBInterface::getFirmwareVersion() const { return d->firmwareVersion; }
QString CBrxUSBInterface::getDriverVersion() const { return d->driverVersion; }
QString CBrxUSBInterface::getProductString() const { return d->productString; }
QString CBrxUSBInterface::getProductionDate() const { return d->productionDate; }
int CBrxUSBInterface::fragmentSize() const { return d->fragmentSize; }

void CBrxUSBInterface::abortFileTransfer()
{
    d->abortRequested.store(true);
}

void CBrxUSBInterface::cut()
{
    d->cut.store(true);
}

bool CBrxUSBInterface::isCut() const
{
    return d->cut.load();
}

void CBrxUSBInterface::setThread(QThread* thread)
{
    if (parent() || this->thread() == thread)
        return;
    const bool push = this->thread() == QThread::currentThread();
    const bool pull = this->thread() == nullptr && thread == QThread::currentThread();
    if (push || pull)
        moveToThread(thread);
}

bool CBrxUSBInterface::claim(const std::atomic<bool>* giveUp)
{
    Discovery& shared = discovery();
    QMutexLocker lock(&shared.portLock);
    // A question asked on the port ends within its wait; the wait for it is
    // looked at in slices so that giveUp ends it.
    while (shared.ports.value(d->portInfo.portName).asked) {
        if (giveUp && giveUp->load())
            return false;
        shared.portGivenBack.wait(&shared.portLock, WaitSliceMs);
    }
    PortUse& use = shared.ports[d->portInfo.portName];
    if (use.holder)
        return false;
    use.holder = this;
    use.held = sharedFromThis();
    d->claimed.store(true);
    return true;
}

void CBrxUSBInterface::release()
{
    if (!d->claimed.load())
        return;
    Discovery& shared = discovery();
    QMutexLocker lock(&shared.portLock);
    const auto use = shared.ports.find(d->portInfo.portName);
    if (use != shared.ports.end() && use->holder == this) {
        use->holder = nullptr;
        use->held.clear();
        if (!use->asked)
            shared.ports.erase(use);
    }
    d->claimed.store(false);
    shared.portGivenBack.wakeAll();
}

bool CBrxUSBInterface::isClaimed() const
{
    return d->claimed.load();
}

bool CBrxUSBInterface::isBeingAsked() const
{
    Discovery& shared = discovery();
    QMutexLocker lock(&shared.portLock);
    const auto use = shared.ports.constFind(d->portInfo.portName);
    return use != shared.ports.cend() && use->asked;
}

QString CBrxUSBInterface::lastError() const
{
    return d->lastError;
}

bool CBrxUSBInterface::refuseUnsafePath(const QString& path)
{
    d->lastError.clear();
    // A space or a line break would end the request line early and start
    // another request inside this one.
    if (!path.contains(QLatin1Char(' ')) && !hasControlCharacter(path))
        return false;
    d->lastError = tr("The request path \"%1\" holds spaces or control characters; nothing was sent.")
                       .arg(shownName(path));
    qCWarning(lcBrxLink).noquote() << "CBrxUSBInterface:" << d->lastError;
    return true;
}

bool CBrxUSBInterface::effectPath(const QString& effectName, QString& path)
{
    d->lastError.clear();
    if (hasControlCharacter(effectName)) {
        d->lastError = tr("The effect name \"%1\" holds control characters; nothing was sent.")
                           .arg(shownName(effectName));
        qCWarning(lcBrxLink).noquote() << "CBrxUSBInterface:" << d->lastError;
        return false;
    }
    // One path segment, percent-encoded: the player's own names (letters,
    // digits and underscores) go out as they are.
    path = QStringLiteral("/v1/%1.json").arg(QString::fromLatin1(QUrl::toPercentEncoding(effectName)));
    return true;
}

// ---------------------------------------------------------------- framing

bool CBrxUSBInterface::generateZqDPPacket(const QByteArray& fragment, quint16 flag, packetUnion& packet,
                                          bool checksummed) const
{
    if (fragment.size() > ZqdpMaxPayload) {
        qCDebug(lcBrxLink) << "CBrxUSBInterface: a fragment of" << fragment.size() << "bytes does not fit a packet";
        return false;
    }
    const quint16 length = quint16(fragment.size() + ZqdpHeaderSize);
    packet.setHeader(flag, Channel, length, 0);
    if (!fragment.isEmpty())
        std::memcpy(packet.bytes + ZqdpHeaderSize, fragment.constData(), size_t(fragment.size()));
    if (checksummed)
        packet.setChecksum(zqdp_generate_checksum(packet));
    return true;
}

int CBrxUSBInterface::getNumberOfZqDPPacketsNeeded(const QByteArray& text) const
{
    return int((qint64(text.size()) + d->fragmentSize - 1) / d->fragmentSize);
}

int CBrxUSBInterface::getNumberOfZqDPPacketsNeeded(const QIODevice* device) const
{
    const qint64 size = device ? device->size() : 0;
    return int((size + d->fragmentSize - 1) / d->fragmentSize);
}

QByteArray CBrxUSBInterface::getHTTPFragment(const QByteArray& text, int index) const
{
    return text.mid(index * d->fragmentSize, d->fragmentSize);
}

quint16 CBrxUSBInterface::fragmentFlag(int index, int count)
{
    if (count == 1)
        return OnlyPacket;
    if (index == 0)
        return FirstPacket;
    return index == count - 1 ? LastPacket : MiddlePacket;
}

// ---------------------------------------------------------------- the exchange

bool CBrxUSBInterface::waitForBytesAvailable(int count)
{
    return waitForBytesAvailable(count, ZqCommonUtils::Clock::instance()->elapsedMs());
}

bool CBrxUSBInterface::waitForBytesAvailable(int count, qint64 since)
{
    QSerialPort* port = d->port.get();
    if (!port || !port->isOpen())
        return false;
    ZqCommonUtils::Clock* clock = ZqCommonUtils::Clock::instance();
    for (;;) {
        const qint64 available = port->bytesAvailable();
        if (count == 0 ? available >= 1 : (count > 0 && available >= count))
            return true;
        const qint64 left = d->replyWaitMs - (clock->elapsedMs() - since);
        if (left <= 0 || d->cut.load())
            return false;
        port->clearError();
        // In slices, so the wait ends on the program's clock, not the port's.
        if (!port->waitForReadyRead(int(qMin<qint64>(left, WaitSliceMs)))) {
            const QSerialPort::SerialPortError error = port->error();
            if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
                qCDebug(lcBrxLink) << "CBrxUSBInterface: port error while waiting:" << port->errorString();
                d->linkLost = true;
                return false;
            }
            if (!port->isOpen())
                return false;
        }
    }
}

bool CBrxUSBInterface::writePacket(const packetUnion& packet, int length)
{
    QSerialPort* port = d->port.get();
    const qint64 written = port->write(reinterpret_cast<const char*>(packet.bytes), length);
    if (written <= 0) {
        d->linkLost = port->error() != QSerialPort::NoError && port->error() != QSerialPort::TimeoutError;
        return false;
    }
    if (written < length)
        qCDebug(lcBrxLink) << "CBrxUSBInterface: wrote" << written << "of" << length << "bytes";
    ZqCommonUtils::Clock* clock = ZqCommonUtils::Clock::instance();
    const qint64 start = clock->elapsedMs();
    while (port->bytesToWrite() > 0) {
        const qint64 left = d->byteWaitMs - (clock->elapsedMs() - start);
        if (left <= 0 || d->cut.load())
            return false;
        port->clearError();
        if (!port->waitForBytesWritten(int(qMin<qint64>(left, WaitSliceMs)))
            && (!port->isOpen() || (port->error() != QSerialPort::NoError && port->error() != QSerialPort::TimeoutError)))
            return false;
    }
    return true;
}

bool CBrxUSBInterface::readPacket(packetUnion& packet, qint64 since)
{
    QSerialPort* port = d->port.get();
    if (!waitForBytesAvailable(ZqdpHeaderSize, since)) {
        // A wait cut short says nothing of the player.
        if (port->isOpen() && port->bytesAvailable() == 0 && !d->linkLost && !d->cut.load())
            d->silent = true;
        return false;
    }
    if (port->read(reinterpret_cast<char*>(packet.bytes), ZqdpHeaderSize) != ZqdpHeaderSize)
        return false;
    const int length = packet.length();
    if (length < ZqdpHeaderSize || length > ZqdpMaxPacket) {
        qCDebug(lcBrxLink) << "CBrxUSBInterface: refused a packet length of" << length;
        return false;
    }
    // An empty payload needs no wait: the packet is complete with its header.
    const int payload = length - ZqdpHeaderSize;
    if (payload > 0
        && (!waitForBytesAvailable(payload)
            || port->read(reinterpret_cast<char*>(packet.bytes + ZqdpHeaderSize), payload) != payload))
        return false;
    return true;
}

bool CBrxUSBInterface::sendHostAcknowledgement(bool stop)
{
    const QByteArray payload(stop ? StopAck : ContinueAck, AckPayloadSize);
    generateZqDPPacket(payload, HostAck, d->ack, true);
    return writePacket(d->ack, d->ack.length());
}

void CBrxUSBInterface::discardPendingBytes()
{
    // Whatever a failed attempt left unread belongs to no packet of this one.
    // Output stays: an acknowledgement still on its way must reach the player.
    d->port->clear(QSerialPort::Input);
}

CBrxUSBInterface::Exchange CBrxUSBInterface::sendAndReceiveZqDP(const packetUnion& packet, int length, bool last,
                                                                QString& reply, QIODevice* destination,
                                                                qint64 expectedSize, qint64 byteLimit)
{
    if (!isOpen() || d->silent || d->cut.load() || length < ZqdpHeaderSize || length > ZqdpMaxPacket)
        return Exchange::Failed;
    const qint64 start = destination ? destination->pos() : 0;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // Each attempt starts clean: what the last one stored would otherwise
        // be stored again when the player sends its reply from the start.
        if (attempt > 0 && destination && d->writtenThisAttempt > 0
            && !rewindDestination(destination, start)) {
            qCDebug(lcBrxLink) << "CBrxUSBInterface: cannot rewind the destination for another attempt";
            return Exchange::Failed;
        }
        d->writtenThisAttempt = 0;
        discardPendingBytes();
        const Exchange result = attemptExchange(packet, length, last, reply, destination, expectedSize, byteLimit);
        if (result != Exchange::Failed)
            return result;
        // Another attempt helps against a garbled packet, not against a
        // player that has gone quiet or a port that has failed.
        if (!isOpen() || d->silent || d->linkLost || d->cut.load())
            break;
    }
    return Exchange::Failed;
}

CBrxUSBInterface::Exchange CBrxUSBInterface::attemptExchange(const packetUnion& packet, int length, bool last,
                                                             QString& reply, QIODevice* destination,
                                                             qint64 expectedSize, qint64 byteLimit)
{
    packetUnion& in = d->receive;
    // The acknowledgement's wait counts from the moment the packet goes out.
    const qint64 sent = ZqCommonUtils::Clock::instance()->elapsedMs();
    if (!writePacket(packet, length))
        return Exchange::Failed;
    if (!readPacket(in, sent))
        return Exchange::Failed;
    if (zqdp_generate_checksum(in) != in.checksum() || in.payloadLength() != AckPayloadSize
        || std::memcmp(in.payload(), ContinueAck, AckPayloadSize) != 0) {
        qCDebug(lcBrxLink) << "CBrxUSBInterface: the player did not acknowledge the packet";
        return Exchange::Failed;
    }
    if (!last)
        return Exchange::Done;

    QByteArray replyBytes;
    bool textPhase = true;
    qint64 allowance = byteLimit > 0 ? byteLimit : -1; // -1: no limit
    qint64 received = 0;
    int packetCount = 0;
    for (;;) {
        if (!readPacket(in, ZqCommonUtils::Clock::instance()->elapsedMs())) {
            qCDebug(lcBrxLink) << "CBrxUSBInterface: reply packet missing; attempt given up";
            return Exchange::Failed;
        }
        const quint16 flag = in.flag();
        const int size = in.payloadLength();
        bool marked = false;
        if (size > 0) {
            if (textPhase) {
                replyBytes.append(reinterpret_cast<const char*>(in.payload()), size);
                if (zqdp_generate_checksum(in) != in.checksum()) {
                    qCDebug(lcBrxLink) << "CBrxUSBInterface: reply packet with a wrong checksum";
                    marked = true;
                } else if (flag == OnlyPacket || flag == LastPacket || destination) {
                    // In a download the first reply packet is the reply text, the rest file data.
                    reply = textUpToZero(replyBytes);
                    textPhase = false;
                }
            } else {
                if (destination) {
                    const qint64 count = allowance >= 0 ? qMin<qint64>(size, allowance) : size;
                    if (count > 0) {
                        const qint64 written =
                            destination->write(reinterpret_cast<const char*>(in.payload()), count);
                        if (written > 0)
                            d->writtenThisAttempt += written;
                        if (written != count) {
                            qCDebug(lcBrxLink) << "CBrxUSBInterface: cannot write to the destination";
                            marked = true;
                        }
                    }
                    if (allowance >= 0)
                        allowance -= count;
                }
                received += size;
            }
            if (flag == FirstPacket || flag == MiddlePacket) {
                const bool aborted = d->abortRequested.load();
                const bool stop = aborted || allowance == 0;
                if (!sendHostAcknowledgement(stop))
                    return Exchange::Failed;
                if (stop)
                    return aborted ? Exchange::Aborted : Exchange::Done;
            }
        }
        ++packetCount;
        if (packetCount % 10 == 0 && expectedSize > 0) {
            const float percent = float(received) / float(expectedSize) * 100.0f;
            emit fileTransferProgress(quint32(qMin(percent, 100.0f)));
        }
        if (marked) {
            qCDebug(lcBrxLink) << "CBrxUSBInterface: attempt given up after a bad reply packet";
            return Exchange::Failed;
        }
        if (flag == OnlyPacket || flag == LastPacket)
            return Exchange::Done;
    }
}

// ---------------------------------------------------------------- requests

QByteArray CBrxUSBInterface::wrapInHTTP(int method, const QString& path, const QString& body)
{
    return requestText(textMethodWord(method), path, body.toUtf8(), method == Post);
}

QByteArray CBrxUSBInterface::wrapInHTTP(int method, const QString& path, const QByteArray& body)
{
    const char* word = method == Get ? "GET " : method == Post ? "POST " : "";
    return requestText(word, path, body, method == Post);
}

QByteArray CBrxUSBInterface::httpHeaderForShowTransfer(int method, const QIODevice* device)
{
    Q_UNUSED(device); // the file follows in packets of its own, so the length is always 0
    const char* word = method == ShowGet ? "GET " : method == ShowPost ? "POST " : method == ShowDelete ? "DELETE " : "";
    QByteArray text;
    text.append(word).append(ShowFilePath).append(" HTTP/1.1").append(Crlf);
    text.append("Host: ").append(HostName).append(Crlf);
    text.append("User-Agent: BrxUSBLib").append(Crlf);
    if (method == ShowPost)
        text.append("Content-Length: 0").append(Crlf);
    text.append(Crlf);
    return text;
}

QByteArray CBrxUSBInterface::serializeObject(const QObject* object, const QStringList& leaveOut)
{
    return jsonText(EffectValues::read(*object, leaveOut)).toUtf8();
}

bool CBrxUSBInterface::sendTextRequest(const QByteArray& text, bool checksummed, QString& reply)
{
    d->abortRequested.store(false);
    const int count = getNumberOfZqDPPacketsNeeded(text);
    for (int i = 0; i < count; ++i) {
        if (!generateZqDPPacket(getHTTPFragment(text, i), fragmentFlag(i, count), d->send, checksummed))
            return false;
        if (sendAndReceiveZqDP(d->send, d->send.length(), i == count - 1, reply) != Exchange::Done)
            return false;
    }
    return true;
}

CBrxUSBInterface::Exchange CBrxUSBInterface::sendSinglePacket(const QByteArray& text, bool checksummed,
                                                              QString& reply, QIODevice* destination,
                                                              qint64 expectedSize, qint64 byteLimit)
{
    if (!generateZqDPPacket(text, OnlyPacket, d->send, checksummed))
        return Exchange::Failed;
    return sendAndReceiveZqDP(d->send, d->send.length(), true, reply, destination, expectedSize, byteLimit);
}

bool CBrxUSBInterface::sendAndReceiveData(const QString& path, int method, const QString& body,
                                          bool checksummed, QString& reply)
{
    if (refuseUnsafePath(path))
        return false;
    QString text;
    if (!sendTextRequest(wrapInHTTP(method, path, body), checksummed, text))
        return false;
    if (!checksummed)
        return true;
    // The status part ends one line further down when the reply has a length line.
    const int t = text.contains(QLatin1String("Content-Length")) ? 2 : 1;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const QString status = lines.mid(0, t + 1).join(QStringLiteral("\r\n"));
    if (method == Head)
        reply = text.contains(QLatin1String("404 NOT FOUND")) ? text : lines.mid(t).join(QStringLiteral("\r\n"));
    else
        reply = lines.mid(t + 1).join(QStringLiteral("\r\n"));
    return status.contains(QLatin1String("200 OK"));
}

bool CBrxUSBInterface::sendAndReceiveData(const QString& path, int method, const QByteArray& body,
                                          bool checksummed, QString& reply)
{
    if (refuseUnsafePath(path))
        return false;
    d->abortRequested.store(false);
    QString text;
    if (sendSinglePacket(wrapInHTTP(method, path, body), checksummed, text) != Exchange::Done)
        return false;
    if (!checksummed)
        return true;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    reply = lines.mid(2).join(QStringLiteral("\r\n"));
    return lines.value(0).contains(QLatin1String("200 OK"));
}

bool CBrxUSBInterface::read(const QString& path, QString& reply)
{
    return sendAndReceiveData(path, Get, QString(), true, reply);
}

bool CBrxUSBInterface::write(const QString& path, const QString& body, bool checksummed, QString& reply)
{
    return sendAndReceiveData(path, Post, body, checksummed, reply);
}

bool CBrxUSBInterface::write(const QString& path, const QByteArray& body, bool checksummed, QString& reply)
{
    return sendAndReceiveData(path, Post, body, checksummed, reply);
}

bool CBrxUSBInterface::reset(const QString& path, const QString& body, bool checksummed, QString& reply)
{
    return sendAndReceiveData(path, Delete, body, checksummed, reply);
}

// ---------------------------------------------------------------- resources

int CBrxUSBInterface::getShowFileSize(qint64& size)
{
    QString output;
    if (sendAndReceiveData(QString::fromLatin1(ShowFilePath), Head, QString(), true, output)) {
        output.remove(QStringLiteral("Content-Length: "));
        bool ok = false;
        const qulonglong value = output.trimmed().toULongLong(&ok);
        size = ok ? qint64(value) : 0;
    } else if (output.contains(QLatin1String("404"))) {
        size = 0;
    }
    return Success;
}

int CBrxUSBInterface::getShowFile(QIODevice* destination, qint64 byteLimit)
{
    if (!destination)
        return ReadFailed;
    qint64 size = 0;
    getShowFileSize(size);
    if (size <= 0)
        return ReadFailed;
    QString reply;
    const Exchange result =
        sendSinglePacket(httpHeaderForShowTransfer(ShowGet, nullptr), true, reply, destination, size, byteLimit);
    // A download the user stopped is not a file.
    if (result != Exchange::Done)
        return ReadFailed;
    return firstLine(reply).contains(QLatin1String("200 OK")) ? Success : ReadFailed;
}

int CBrxUSBInterface::getShowFileName(QString& name)
{
    d->abortRequested.store(false);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Only the header matters: the player is told to stop after it.
    if (getShowFile(&buffer, ShowHeaderSize) != Success) {
        qCDebug(lcBrxLink) << "CBrxUSBInterface: cannot read the show file's header";
        return Success;
    }
    buffer.seek(0);
    const QByteArray header = buffer.read(ShowHeaderSize);
    if (header.size() < ShowHeaderSize) {
        name.clear();
        return Success;
    }
    QByteArray field = header.mid(ShowNameOffset, ShowHeaderSize - ShowNameOffset);
    const int zero = field.indexOf('\0');
    if (zero >= 0)
        field.truncate(zero);
    name = QString::fromLatin1(field).toUpper() + QStringLiteral(".SHO");
    return Success;
}

int CBrxUSBInterface::setShowFileName(const QString& name)
{
    QString reply;
    const QString body = jsonText({{QStringLiteral("sho_name"), name}});
    return write(QString::fromLatin1(ShowNamePath), body, true, reply) ? Success : WriteFailed;
}

int CBrxUSBInterface::setShowFile(QIODevice* source)
{
    d->abortRequested.store(false);
    if (!source || !source->isReadable())
        return WriteFailed;
    const qint64 size = source->size();
    const bool post = size > 0;
    if (post && !source->seek(0))
        return WriteFailed;
    const QByteArray header = httpHeaderForShowTransfer(post ? ShowPost : ShowDelete, source);
    const int s = d->fragmentSize;
    const int count = int((size + s - 1) / s) + 1;

    QString reply;
    for (int i = 0; i < count; ++i) {
        QByteArray chunk = header;
        if (i > 0) {
            const qint64 want = qMin<qint64>(s, size - qint64(i - 1) * s);
            chunk = source->read(want);
            if (chunk.size() != want) {
                qCDebug(lcBrxLink) << "CBrxUSBInterface: the show file changed while it was sent";
                return WriteFailed;
            }
        }
        const bool aborted = d->abortRequested.exchange(false);
        if (aborted && i == 0)
            return WriteFailed;
        // An abort ends the request properly with this packet as its last.
        const quint16 flag = aborted ? quint16(LastPacket) : fragmentFlag(i, count);
        const bool last = aborted || i == count - 1;
        if (!generateZqDPPacket(chunk, flag, d->send, true)
            || sendAndReceiveZqDP(d->send, d->send.length(), last, reply) != Exchange::Done)
            return WriteFailed;
        if (aborted)
            return WriteFailed;
        if (i % 10 == 0)
            emit fileTransferProgress(quint32(float(i) * 100.0f / float(count)));
    }
    return firstLine(reply).contains(QLatin1String("200 OK")) ? Success : WriteFailed;
}

int CBrxUSBInterface::getActiveEffectName(QString& name)
{
    QString output;
    if (!read(QString::fromLatin1(PlaybackPath), output))
        return ReadFailed;
    name = parseJsonMap(output).value(QStringLiteral("active_effect")).toString();
    return Success;
}

int CBrxUSBInterface::setActiveEffectName(const QString& name)
{
    QString reply;
    const QString body = jsonText({{QStringLiteral("active_effect"), name}});
    return write(QString::fromLatin1(PlaybackPath), body, true, reply) ? Success : WriteFailed;
}

int CBrxUSBInterface::setLivePlayActive(bool on)
{
    QString reply;
    const QString stream = on ? QStringLiteral("passthrough") : QStringLiteral("active_effect");
    const QString body = jsonText({{QStringLiteral("output_stream"), stream}});
    return write(QString::fromLatin1(PlaybackPath), body, true, reply) ? Success : WriteFailed;
}

int CBrxUSBInterface::getEffectData(QObject* effect, const QString& effectName)
{
    if (!effect)
        return ReadFailed;
    QVariantMap values;
    const int status = getEffectData(effectName, values);
    if (status == Success)
        EffectValues::write(*effect, values);
    return status;
}

int CBrxUSBInterface::getEffectData(const QString& effectName, QVariantMap& values)
{
    QString path;
    QString output;
    if (!effectPath(effectName, path) || !read(path, output))
        return ReadFailed;
    values = parseJsonMap(output);
    return Success;
}

int CBrxUSBInterface::setEffectData(QObject* effect, const QString& effectName, const QStringList& leaveOut)
{
    if (!effect)
        return WriteFailed;
    return setEffectData(effectName, EffectValues::read(*effect, leaveOut));
}

int CBrxUSBInterface::setEffectData(const QString& effectName, const QVariantMap& values)
{
    QString path;
    if (!effectPath(effectName, path))
        return WriteFailed;
    QString reply;
    return write(path, jsonText(values), true, reply) ? Success : WriteFailed;
}

int CBrxUSBInterface::resetEffectData(QObject* effect, const QString& effectName, const QStringList& leaveOut)
{
    Q_UNUSED(leaveOut);
    if (!effect)
        return WriteFailed;
    return resetEffectData(effectName);
}

int CBrxUSBInterface::resetEffectData(const QString& effectName)
{
    QString path;
    if (!effectPath(effectName, path))
        return WriteFailed;
    QString reply;
    return reset(path, QString(), true, reply) ? Success : WriteFailed;
}

QByteArray CBrxUSBInterface::dmxFrameBody(quint8 startCode, const quint8* slotData, quint16 slotCount)
{
    QByteArray body(1 + slotCount, Qt::Uninitialized);
    body[0] = char(startCode);
    if (slotCount > 0)
        std::memcpy(body.data() + 1, slotData, slotCount);
    return body;
}

int CBrxUSBInterface::dmxFrame(quint8 unused, quint8 startCode, const quint8* slotData, quint16 slotCount)
{
    Q_UNUSED(unused);
    QString reply;
    // Frames come 40 a second: one that waits longer than a moment for its
    // answer finds a player that no longer plays them.
    d->replyWaitMs = qMin(d->byteWaitMs, int(LiveFrameWaitMs));
    // Live frames go unchecked: one packet without checksum and no status read.
    const bool sent =
        write(QString::fromLatin1(PassthroughPath), dmxFrameBody(startCode, slotData, slotCount), false, reply);
    d->replyWaitMs = d->byteWaitMs;
    return sent ? Success : WriteFailed;
}

// ---------------------------------------------------------------- discovery

bool CBrxUSBInterface::readDescriptor(QVariantMap& descriptor)
{
    descriptor.clear();
    d->replyWaitMs = qMin(d->byteWaitMs, int(IdentifyWaitMs));
    const auto restore = qScopeGuard([this] { d->replyWaitMs = d->byteWaitMs; });
    QString text;
    if (!read(QString::fromLatin1(DescriptorPath), text)) {
        qCDebug(lcBrxLink) << "CBrxUSBInterface: no descriptor from" << d->portInfo.portName;
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed().toUtf8());
    if (!document.isObject()) {
        qCDebug(lcBrxLink) << "CBrxUSBInterface: the descriptor from" << d->portInfo.portName << "is not JSON";
        return false;
    }
    descriptor = document.object().toVariantMap();
    const QString serialKey = QStringLiteral("serial_number");
    // Players that left the factory unprogrammed report a shared serial in
    // their descriptor; their own is in the manufacturing data.
    if (descriptor.value(serialKey).toString() == QLatin1String(FactorySerial)) {
        QString mfg;
        read(QString::fromLatin1(MfgPath), mfg);
        if (mfg.contains(serialKey)) {
            const QString own = parseJsonMap(mfg).value(serialKey).toString();
            if (!own.isEmpty())
                descriptor.insert(serialKey, own);
        }
    }
    return true;
}

CBrxUSBInterface::Handle CBrxUSBInterface::probe(const SerialPortInfo& info)
{
    QVariantMap values;
    {
        CBrxUSBInterface candidate(info, QString(), QString(), ProbeMessageSize, QString(), QString());
        if (candidate.connect() != Success || !candidate.readDescriptor(values))
            return {};
    }
    return described(info, values);
}

CBrxUSBInterface::Handle CBrxUSBInterface::described(const SerialPortInfo& info, const QVariantMap& descriptor)
{
    const QString serial = descriptor.value(QStringLiteral("serial_number")).toString();
    const QString firmware = descriptor.value(QStringLiteral("firmware_version")).toString();
    const QString product = descriptor.value(QStringLiteral("product_string")).toString();
    const QString date = descriptor.value(QStringLiteral("production_date")).toString();
    const int messageSize = qMax(descriptor.value(QStringLiteral("message_size")).toInt(), int(MinMessageSize));
    Handle found(new CBrxUSBInterface(info, serial, firmware, messageSize, product, date));
    // Free of any thread, so the driver that connects it can take it into its own.
    found->setThread(nullptr);
    return found;
}

namespace {
bool isPlayerPort(const SerialPortInfo& info)
{
    return info.vendorID == CBrxUSBInterface::UsbVendorId && info.productID == CBrxUSBInterface::UsbProductId
           && !info.portName.isEmpty();
}

bool serialReads(const QString& text, quint64 serial)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    return ok && value == serial;
}

bool hasSerial(const CBrxUSBInterface& interface, quint64 serial)
{
    return serialReads(interface.getSerialNumber(), serial);
}

// One port's question in a look, asked on a thread of its own.
struct Question
{
    // NotOpened: the port did not open, or failed as it was asked.
    enum class Outcome { Asking, NotOpened, Answered, Unanswered };
    SerialPortInfo port;
    std::unique_ptr<CBrxUSBInterface> candidate;
    std::unique_ptr<QThread> thread;
    Outcome outcome = Outcome::Asking;
    QVariantMap descriptor;
};
} // namespace

CBrxUSBInterface::Handle CBrxUSBInterface::findController(quint64 serial, const QStringList& skip, Look& look)
{
    if (serial >> 32 || look.cut.load())
        return {};
    Discovery& shared = discovery();
    QMutexLocker refreshing(&shared.refreshLock);
    // A look with no time left asks nothing: it would only cut its questions.
    ZqCommonUtils::Clock* clock = ZqCommonUtils::Clock::instance();
    if (clock->elapsedMs() >= look.deadline)
        return {};
    // The questions are set up here and asked on their own threads (a
    // serial port needs an event dispatcher in its thread); only their cut
    // crosses threads. Each port is opened, asked and closed on its thread.
    std::vector<std::unique_ptr<Question>> questions;
    const QList<SerialPortInfo> ports = SerialPortLister::instance()->ports();
    for (const SerialPortInfo& info : ports) {
        if (!isPlayerPort(info) || skip.contains(info.portName))
            continue;
        auto question = std::make_unique<Question>();
        question->port = info;
        question->candidate =
            std::make_unique<CBrxUSBInterface>(info, QString(), QString(), ProbeMessageSize, QString(), QString());
        questions.push_back(std::move(question));
    }
    QMutex lock;
    QWaitCondition answered;
    std::atomic<bool> stop{false};
    for (const auto& question : questions) {
        Question* asked = question.get();
        asked->thread.reset(QThread::create([asked, &lock, &answered, &stop] {
            CBrxUSBInterface& candidate = *asked->candidate;
            Question::Outcome outcome = Question::Outcome::NotOpened;
            QVariantMap descriptor;
            // A port a driver holds is its player's, open and busy: not asked.
            Handle holder;
            const bool taken = takeToAsk(asked->port.portName, holder);
            if (taken && candidate.connect() == Success) {
                // Opening forgets a cut that came before it.
                if (stop.load())
                    candidate.cut();
                if (candidate.readDescriptor(descriptor))
                    outcome = Question::Outcome::Answered;
                else if (candidate.isSilent() || candidate.isCut())
                    outcome = Question::Outcome::Unanswered;
                else if (!candidate.linkLost())
                    outcome = Question::Outcome::Answered; // with something that names no player
                candidate.disconnect();
            }
            if (taken)
                giveBackAsked(asked->port.portName);
            QMutexLocker locker(&lock);
            asked->outcome = outcome;
            asked->descriptor = descriptor;
            answered.wakeAll();
        }));
        asked->thread->start();
    }

    // Waits in slices, so the deadline is kept on the program's clock.
    Question* found = nullptr;
    {
        QMutexLocker locker(&lock);
        for (;;) {
            bool asking = false;
            for (const auto& question : questions) {
                if (question->outcome == Question::Outcome::Asking)
                    asking = true;
                else if (question->outcome == Question::Outcome::Answered && !found
                         && serialReads(question->descriptor.value(QStringLiteral("serial_number")).toString(),
                                        serial))
                    found = question.get();
            }
            if (found || !asking || look.cut.load() || clock->elapsedMs() >= look.deadline)
                break;
            answered.wait(&lock, WaitSliceMs);
        }
    }
    // What is still asked is given up: the player is found, or the look ends.
    stop.store(true);
    for (const auto& question : questions)
        question->candidate->cut();
    for (const auto& question : questions)
        question->thread->wait();

    look.answered = 0;
    look.unanswered = 0;
    for (const auto& question : questions) {
        if (question.get() == found)
            continue;
        // Cut short by the player found, or by the look's own end: only
        // the end of the look leaves a question unanswered.
        if (question->outcome == Question::Outcome::Answered)
            ++look.answered;
        else if (question->outcome == Question::Outcome::Unanswered && !found)
            ++look.unanswered;
    }
    if (!found || look.cut.load())
        return {};
    const Handle player = described(found->port, found->descriptor);
    QMutexLocker listLock(&shared.listLock);
    shared.list.removeIf([&](const Handle& interface) {
        return !interface->isClaimed()
               && (interface->portInfo().portName == found->port.portName || hasSerial(*interface, serial));
    });
    shared.list.append(player);
    return player;
}

QList<CBrxUSBInterface::Handle> CBrxUSBInterface::getControllerList(bool refresh)
{
    Discovery& shared = discovery();
    if (refresh) {
        QMutexLocker refreshing(&shared.refreshLock);
        QList<Handle> previous;
        {
            QMutexLocker lock(&shared.listLock);
            previous = shared.list;
        }
        QList<SerialPortInfo> candidates;
        const QList<SerialPortInfo> ports = SerialPortLister::instance()->ports();
        for (const SerialPortInfo& info : ports) {
            if (isPlayerPort(info))
                candidates.append(info);
        }
        // The ports are probed all at once: a silent port costs its three
        // waits while the others are asked, not before them. A player a
        // driver holds stays as it is: its port is open and busy, and its
        // driver goes on using that interface. Which of the two a port is
        // is settled as the probe takes it, so that a driver's claim comes
        // before it or waits for it to end.
        // QThreads, as a serial port needs an event dispatcher in its thread.
        std::vector<Handle> results(size_t(candidates.size()));
        std::vector<std::unique_ptr<QThread>> probes;
        for (size_t i = 0; i < results.size(); ++i) {
            probes.emplace_back(QThread::create([&results, &candidates, i] {
                const SerialPortInfo& info = candidates.at(qsizetype(i));
                if (!takeToAsk(info.portName, results[i]))
                    return;
                results[i] = probe(info);
                giveBackAsked(info.portName);
            }));
            probes.back()->start();
        }
        for (const auto& thread : probes)
            thread->wait();
        QList<Handle> found;
        for (const Handle& player : results) {
            if (player)
                found.append(player);
        }
        {
            QMutexLocker lock(&shared.listLock);
            shared.list = found;
        }
        // The previous interfaces go now, unless a driver still holds one.
        previous.clear();
    }
    QMutexLocker lock(&shared.listLock);
    return shared.list;
}

} // namespace ZqDeviceLib
