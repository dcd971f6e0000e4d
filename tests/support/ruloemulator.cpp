/*
 * Bytes the host writes to the chip come in through the out hook to receive(), which collects them
 * until whole frames can be cut out and recorded. dispatch() then acts on each frame by its label,
 * and answer() sends the reply back through the chip, spoilt by a queued fault if one waits for
 * that label. The test's settings and the recorded state share one mutex, which is released before
 * the chip is called or another method that locks it.
 */
#include "support/ruloemulator.h"

#include "support/simusbbus.h"

#include <QMutexLocker>

namespace {

constexpr char Start = char(0x7E);
constexpr char End = char(0xE7);
constexpr quint8 RdmStartCode = 0xCC;
constexpr int PageSize = 64;

} // namespace

// The simulated RDM line is set up with 0x454E above the 32 bits of the serial number: 0x00012345
// gives 0x454E00012345.
RuloEmulator::RuloEmulator(SimUsbBus& bus, const Spec& spec)
    : m_spec(spec)
    , m_rdm((quint64(0x454E) << 32) | spec.serialNumber)
    , m_rate(spec.outputRate)
{
    SimChipSpec chipSpec;
    chipSpec.manufacturer = "Tavrin";
    chipSpec.product = spec.product;
    chipSpec.serial = spec.usbSerial;
    m_chip = bus.addChip(chipSpec);
    m_chip->setOutHook([this](int, const QByteArray& bytes) { receive(bytes); });
}

RuloEmulator::~RuloEmulator()
{
    // The hook captures this object, so it must be gone before the members are.
    m_chip->setOutHook(nullptr);
}

// Puts the label and the data length, low byte first, between the delimiters. Four data bytes
// under label 10 give 7E 0A 04 00, the data and E7, nine bytes in all; a length of 300 is written
// as 2C 01.
QByteArray RuloEmulator::frame(quint8 label, const QByteArray& data)
{
    QByteArray out;
    out.append(Start);
    out.append(char(label));
    out.append(char(data.size() & 0xFF));
    out.append(char((data.size() >> 8) & 0xFF));
    out.append(data);
    out.append(End);
    return out;
}

void RuloEmulator::addFault(quint8 label, Fault fault, int times)
{
    QMutexLocker lock(&m_mutex);
    for (int k = 0; k < times; ++k)
        m_faults.append({label, fault});
}

void RuloEmulator::setSilent(bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_silent = silent;
}

void RuloEmulator::refusePage(int page, int times)
{
    QMutexLocker lock(&m_mutex);
    for (int k = 0; k < times; ++k)
        m_refusedPages.append(page);
}

void RuloEmulator::unplugAtPage(int page)
{
    QMutexLocker lock(&m_mutex);
    m_unplugPage = page;
}

void RuloEmulator::push(const QByteArray& bytes) { m_chip->pushData(0, bytes); }

QList<RuloEmulator::Frame> RuloEmulator::frames() const
{
    QMutexLocker lock(&m_mutex);
    return m_frames;
}

QList<RuloEmulator::Frame> RuloEmulator::frames(quint8 label) const
{
    QMutexLocker lock(&m_mutex);
    QList<Frame> out;
    for (const Frame& f : m_frames)
        if (f.label == label)
            out.append(f);
    return out;
}

void RuloEmulator::clearFrames()
{
    QMutexLocker lock(&m_mutex);
    m_frames.clear();
}

quint8 RuloEmulator::outputRate() const
{
    QMutexLocker lock(&m_mutex);
    return m_rate;
}

QByteArray RuloEmulator::uploaded() const
{
    QMutexLocker lock(&m_mutex);
    return m_uploaded;
}

int RuloEmulator::uploadsBegun() const
{
    QMutexLocker lock(&m_mutex);
    return m_uploads;
}

void RuloEmulator::receive(const QByteArray& bytes)
{
    // Frames are handled after the lock is released, because dispatch() and answer() lock the same
    // non-recursive mutex.
    QList<Frame> complete;
    {
        QMutexLocker lock(&m_mutex);
        if (m_unplugged)
            return;
        m_rx += bytes;
        for (;;) {
            const int at = m_rx.indexOf(Start);
            if (at < 0) {
                m_rx.clear();
                break;
            }
            m_rx.remove(0, at);
            // Start, label and two length bytes must be there before the length can be read; a
            // partial frame waits in m_rx for the next write.
            if (m_rx.size() < 4)
                break;
            const int length = quint8(m_rx[2]) | quint8(m_rx[3]) << 8;
            // The 5 are the four header bytes and the end delimiter.
            if (m_rx.size() < length + 5)
                break;
            if (m_rx[4 + length] != End) {
                // Not a frame: look for the next start.
                m_rx.remove(0, 1);
                continue;
            }
            Frame f{quint8(m_rx[1]), m_rx.mid(4, length)};
            m_frames.append(f);
            complete.append(f);
            m_rx.remove(0, length + 5);
        }
    }
    for (const Frame& f : complete)
        dispatch(f);
}

void RuloEmulator::dispatch(const Frame& f)
{
    switch (f.label) {
    case 1: {
        QMutexLocker lock(&m_mutex);
        // A new upload forgets the pages taken before and numbers them from 0 again; the host gets
        // no answer.
        ++m_uploads;
        m_uploaded.clear();
        m_pageIndex = 0;
        break;
    }
    case 2: {
        bool refuse = false;
        {
            QMutexLocker lock(&m_mutex);
            const int page = m_pageIndex++;
            // The default of -1 matches no page. Once the flag is set, receive() ignores further
            // writes.
            if (page == m_unplugPage) {
                m_unplugged = true;
                lock.unlock();
                m_chip->unplug();
                return;
            }
            // A page is refused on request or when it isn't exactly 64 bytes. After refusePage(3,
            // 2), page 3 is refused twice and taken the third time, since the index goes back from
            // 4 to 3 each time.
            refuse = m_refusedPages.removeOne(page) || f.data.size() != PageSize;
            if (refuse)
                --m_pageIndex; // the same page comes again
            else
                m_uploaded += f.data;
        }
        answer(2, refuse ? QByteArray("FALS") : QByteArray("TRUE"));
        break;
    }
    case 3: {
        QByteArray data;
        {
            QMutexLocker lock(&m_mutex);
            // Low byte first: firmware 0x0203, the initial user bytes 9 and 1 and rate 40 go out
            // as 03 02 09 01 28.
            data.append(char(m_spec.firmware & 0xFF));
            data.append(char(m_spec.firmware >> 8));
            data.append(char(m_userBytes[0]));
            data.append(char(m_userBytes[1]));
            data.append(char(m_rate));
        }
        answer(3, data);
        break;
    }
    case 4:
        // The first two bytes are skipped and a shorter frame changes nothing. The new values show
        // in the next answer to label 3.
        if (f.data.size() >= 5) {
            QMutexLocker lock(&m_mutex);
            m_userBytes[0] = quint8(f.data[2]);
            m_userBytes[1] = quint8(f.data[3]);
            m_rate = quint8(f.data[4]);
        }
        break;
    case 7:
    case 11: {
        // Label 7 with another start code ends here, recorded but unanswered.
        if (f.data.isEmpty() || (f.label == 7 && quint8(f.data[0]) != RdmStartCode))
            break;
        const auto* bytes = reinterpret_cast<const quint8*>(f.data.constData());
        if (f.label == 7)
            m_rdm.sendRDMCommand(bytes, quint16(f.data.size()));
        else
            m_rdm.sendRDMDiscover(bytes, quint16(f.data.size()));
        quint8 reply[600];
        // Goes in as the room in the buffer and is read back as the length of the reply.
        quint16 length = sizeof reply;
        const int result = m_rdm.recvRDMResponse(reply, &length);
        // No reply on the line means no frame to the host, which has to time out by itself.
        if (result == ZqDeviceLib::RDMLine::NothingReceived)
            break;
        // The first byte is 0 for a good reply, which follows it, and 1 alone for other results.
        QByteArray data(1, char(result == ZqDeviceLib::RDMLine::Received ? 0 : 1));
        if (result == ZqDeviceLib::RDMLine::Received)
            data.append(reinterpret_cast<const char*>(reply), length);
        answer(5, data);
        break;
    }
    case 10: {
        const quint32 sn = m_spec.serialNumber;
        // Low byte first: 0x00012345 goes out as 45 23 01 00.
        const char bytes[4] = {char(sn & 0xFF), char((sn >> 8) & 0xFF), char((sn >> 16) & 0xFF),
                               char((sn >> 24) & 0xFF)};
        answer(10, QByteArray(bytes, 4));
        break;
    }
    // Other labels, DMX output among them, just stay in the recorded frames.
    default:
        break;
    }
}

void RuloEmulator::answer(quint8 label, const QByteArray& data)
{
    bool haveFault = false;
    Fault fault = Fault::Silent;
    {
        QMutexLocker lock(&m_mutex);
        // Returns before the faults are looked at, so they stay queued while the interface is
        // silent.
        if (m_silent)
            return;
        for (int k = 0; k < m_faults.size(); ++k) {
            if (m_faults[k].first == label) {
                // The oldest fault for the label is used up by this answer; those for other labels
                // keep their place.
                fault = m_faults.takeAt(k).second;
                haveFault = true;
                break;
            }
        }
    }
    QByteArray out = frame(label, data);
    if (haveFault) {
        switch (fault) {
        case Fault::Noise:
            // The second prepend lands in front: first the stray bytes with a false start, then
            // the label 9 frame with a start byte in its data, then the answer.
            out.prepend(frame(9, QByteArray("\x01\x7E\x00", 3)));
            out.prepend(QByteArray("\x00\x7E\xE7\x11", 4));
            break;
        case Fault::Cut:
            // With four data bytes, six of the nine bytes go out, while the length field still
            // says 4.
            out = out.left(4 + data.size() / 2);
            break;
        case Fault::BadEnd:
            out[out.size() - 1] = '\0';
            break;
        case Fault::Short:
            // Built anew so that the length agrees with the data: four bytes become three,
            // announced as three.
            out = frame(label, data.left(data.size() - 1));
            break;
        case Fault::Silent:
            return;
        }
    }
    m_chip->pushData(0, out);
}
