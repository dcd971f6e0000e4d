#pragma once

#include "devicelib/driverthread.h"
#include "devicelib/rdmline.h"
#include "ftd2xx/ftd2xx.h"

#include <QByteArray>

#include <atomic>

class ZqCommand;

namespace ZqDeviceLib {

class RDMHelper;

// The driver of the USB DMX/RDM interface, a widget on a USB serial chip
// that speaks framed messages: 0x7E, a label, a 16-bit little-endian data
// length, the data, 0xE7. An unbound driver (no serial number) finds
// interfaces; a bound one opens the interface with its serial number and
// sends it DMX frames, RDM requests, output-rate settings and firmware.
// It is also the line the RDM engine talks through, on this driver's thread.
//
// The chip handle is only ever used on the worker thread (tests that call the
// frame helpers directly do so while the worker is idle).
class RuloDriverThread : public DriverThread, public RDMLine
{
    Q_OBJECT
public:
    static constexpr quint64 Unbound = ~quint64(0);
    // The interface's serial number carries its RDM manufacturer id above
    // the 32-bit number it reports.
    static constexpr quint64 SerialPrefix = quint64(0x454E) << 32;
    static constexpr int OutBufferSize = 1024;
    static constexpr int MaxReceived = 512;
    static constexpr int FirmwarePageSize = 64;
    static constexpr int FirmwarePages = 96;
    static constexpr int FirmwareSize = FirmwarePageSize * FirmwarePages;
    // How long a fast read (an RDM reply) waits for its first byte.
    static constexpr int FastReadMs = 20;
    static constexpr quint32 FaultUnreachable = 1;

    enum Label : quint8 {
        BeginUpload = 1,
        FirmwarePage = 2,
        GetParameters = 3,
        SetParameters = 4,
        ReceivedPacket = 5,
        SendDmx = 6,
        SendPacket = 7,
        GetSerial = 10,
        SendDiscovery = 11
    };

    explicit RuloDriverThread(QObject* parent = nullptr);
    ~RuloDriverThread() override;

    // The fast read's wait; FastReadMs unless set. Tests against a simulated
    // line on a loaded machine give its replies longer to come.
    static int fastReadMs();
    static void setFastReadMs(int ms);

    void associateWithSN(quint64 serialNumber);
    // The RDM engine of the owning device; not owned.
    void setHelper(RDMHelper* helper);
    RDMHelper* helper() const;
    void cmdDiscoverFixtures();
    bool isOpen() const;
    // The open interface's chip handle, null when disconnected.
    FT_HANDLE openHandle() const;

    // The bound serial number: its low 48 bits are the interface's RDM UID.
    quint64 serialNumber() const override;
    bool sendRDMCommand(const quint8* data, quint16 length) override;
    bool sendRDMDiscover(const quint8* data, quint16 length) override;
    int recvRDMResponse(quint8* buffer, quint16* length) override;

    // The chip driver's list, by index.
    quint32 getNumFTDIDevices();
    QString getFTDIDeviceString(quint32 index);
    bool itIsARuloPro(quint32 index);
    void purgeBuffers(FT_HANDLE handle);
    // Three attempts; the handle gets this driver's time-outs. Null on failure.
    FT_HANDLE openFTDIDevice(quint32 index);
    // 0 when the interface does not answer.
    quint64 getFTDIDeviceSerialNumber(FT_HANDLE handle);
    // 0 when the interface does not answer; then the handle is closed and
    // set to null.
    quint16 getFTDIDeviceFirmwareVersion(FT_HANDLE& handle);

    // One frame out; false when it does not fit or did not go out whole.
    bool sendData(FT_HANDLE handle, quint8 label, const quint8* data, int length);
    // The data of the next frame with this label, up to size bytes; frames
    // of other labels and noise before it are skipped. 0: no (or an empty)
    // frame, a cut one, or one announcing more than MaxReceived bytes.
    int receiveData(FT_HANDLE handle, quint8 label, quint8* buffer, int size, bool fast);

    void commandUSBConnect(int uid);
    void commandUSBDisconnect(int uid);
    void commandSetRefreshRate(const QVector<QVariant>& arguments);
    void commandSetFirmware(const QVector<QVariant>& arguments, const QByteArray& image);
    void cmdGetRDMProperty(const QVector<QVariant>& arguments);
    void cmdSetRDMProperty(const QVector<QVariant>& arguments);

public slots:
    void receiveCommand(ZqCommand* command) override;

public:
    void sendZqDMX(QVector<QVariant> arguments, ZqDMX* packet) override;
    void cmdDiscoverDorv() override;
    virtual void commandDiscoverDorv();

signals:
    void endLastCommand(int uid);
    void discoveredDevice(quint64 sn, quint16 fw);
    void updateFirmwareProgress(int percent);
    void dorvDeviceFault(quint32 dorvUID, quint32 faultID);

private:
    // Reads at least one byte (fewer than count may come) or reports 18.
    FT_STATUS hackRead(FT_HANDLE handle, quint8* buffer, quint32 count, quint32* got, bool fast);
    int receiveFrame(FT_HANDLE handle, quint8 label, quint8* buffer, int size, bool fast);
    bool readExactly(FT_HANDLE handle, quint8* buffer, int count, bool fast);
    // A request and its reply, the reply read up to twice; the reply's
    // length, 0 when none or a short one came.
    int request(FT_HANDLE handle, quint8 label, quint8* reply, int replySize);
    void closeInterface();
    bool uploadFirmware(const QByteArray& image, int size, bool* allAccepted);

    quint64 m_serialNumber = Unbound;
    quint32 m_readTimeout = 1000;
    quint32 m_writeTimeout = 1000;
    FT_HANDLE m_handle = nullptr;
    std::atomic<RDMHelper*> m_helper{nullptr};
};

} // namespace ZqDeviceLib
