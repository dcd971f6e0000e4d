#pragma once

#include "support/simrdmline.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

class SimChip;
class SimUsbBus;

// What tells one emulated USB DMX interface from another.
struct RuloInterfaceSpec
{
    quint32 serialNumber = 0x00012345;
    quint16 firmware = 0x0203;
    // Chosen by the driver from the chip's description.
    QByteArray product = "DMX USB PRO";
    QByteArray usbSerial = "EN012345";
    quint8 outputRate = 40;
};

// A USB DMX/RDM interface behind a simulated USB serial chip. It reads the
// host's frames from the chip's bulk-OUT writes and answers through the
// chip's receive data: serial number (label 10), parameters (3, 4), firmware
// upload (1, 2: T R U E or a refusal per page), DMX (6) and other start
// codes (7). RDM requests (label 7 with start code 0xCC, discovery on 11)
// go to a simulated RDM line whose replies come back as label 5. Faults can
// be laid on the next answers: noise or another label's frame before them,
// a cut frame, a wrong end byte, short data, or silence.
class RuloEmulator
{
public:
    using Spec = RuloInterfaceSpec;

    struct Frame
    {
        quint8 label;
        QByteArray data;
    };

    enum class Fault {
        Noise,      // stray bytes and a frame of label 9 go out before the answer
        Cut,        // the answer stops half way through its data
        BadEnd,     // the end delimiter is 0x00
        Short,      // one data byte fewer, its length saying so
        Silent      // no answer
    };

    explicit RuloEmulator(SimUsbBus& bus, const Spec& spec = Spec());
    ~RuloEmulator();

    SimChip* chip() const { return m_chip; }
    const Spec& spec() const { return m_spec; }
    SimRdmLine& rdm() { return m_rdm; }

    // The next `times` answers to label `label` get the fault.
    void addFault(quint8 label, Fault fault, int times = 1);
    void setSilent(bool silent);
    // Refuses the page with this index (0 first) the next `times` it comes.
    void refusePage(int page, int times = 1);
    // Unplugs the chip when this page (0 first) arrives, instead of answering.
    void unplugAtPage(int page);
    // Sends these bytes to the host as they stand.
    void push(const QByteArray& bytes);

    QList<Frame> frames() const;
    QList<Frame> frames(quint8 label) const;
    void clearFrames();
    quint8 outputRate() const;
    // The pages taken since the last begin of an upload, in order.
    QByteArray uploaded() const;
    int uploadsBegun() const;

    static QByteArray frame(quint8 label, const QByteArray& data);

private:
    void receive(const QByteArray& bytes);
    void dispatch(const Frame& frame);
    void answer(quint8 label, const QByteArray& data);

    Spec m_spec;
    SimChip* m_chip = nullptr;
    mutable QMutex m_mutex;
    SimRdmLine m_rdm;
    QByteArray m_rx;
    QList<Frame> m_frames;
    QList<QPair<quint8, Fault>> m_faults;
    QList<int> m_refusedPages;
    int m_unplugPage = -1;
    bool m_silent = false;
    bool m_unplugged = false;
    quint8 m_rate;
    QByteArray m_uploaded;
    int m_pageIndex = 0;
    int m_uploads = 0;
    quint8 m_userBytes[2] = {9, 1};
};
