#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVector>

class ZqDMX;

// What a command asks a driver to do. Codes 3, 21 to 24, 28 and 29 are unused.
enum class ASYNCCMD : qint32 {
    DiscoverDevices = 0,
    DiscoverPorts = 1,
    DiscoverFixtures = 2,
    UsbConnect = 4,
    UsbDisconnect = 5,
    DvDorvProgram = 6,
    UsbGetFileList = 7,
    UsbWriteFile = 8,
    UsbGetFileToPath = 9,
    UsbGetFileToDevice = 10,
    UsbSendObject = 11,
    UsbGetObject = 12,
    UsbGetActiveEffect = 13,
    UsbSetActiveEffect = 14,
    UsbEnableLivePlay = 15,
    SendZqDMX = 16,
    FixturePropertyGet = 17,
    FixturePropertySet = 18,
    ValueGet = 19,
    ValueSet = 20,
    AdvancedModeEntry = 25,
    AdvancedModeReset = 26,
    HighlightSerialNumber = 27,
    SetRefreshRate = 30,
    SetFirmware = 31,
    RdmPropertyGet = 32,
    RdmPropertySet = 33,
    ClearQueueAndReset = 34,
    ClearQueue = 35,
    NoCommand = 0xFFFF
};

// One request on its way to a driver thread: a code, 34 argument slots used by
// index, an optional packet, per-channel values and a raw byte payload. It is
// handed on by pointer; whoever takes the last step with it deletes it, and
// the packet goes with it.
class ZqCommand : public QObject
{
    Q_OBJECT
public:
    static constexpr int ArgumentCount = 34;

    explicit ZqCommand(QObject* parent = nullptr);
    ~ZqCommand() override;

    void setCommand(ASYNCCMD command) { m_command = command; }
    ASYNCCMD command() const { return m_command; }

    // Always exactly ArgumentCount slots: assign by index, never append.
    QVector<QVariant>& arguments() { return m_arguments; }
    const QVector<QVariant>& arguments() const { return m_arguments; }

    // Takes ownership of packet; a packet attached before is deleted.
    void setZqDMXPacket(ZqDMX* packet);
    ZqDMX* zqdmxPacket() const { return m_packet; }

    QVector<QVariant>& miscData() { return m_miscData; }
    const QVector<QVariant>& miscData() const { return m_miscData; }
    QByteArray& byteArray() { return m_byteArray; }
    const QByteArray& byteArray() const { return m_byteArray; }

    // The object a request is about (an effect to send or to fill), kept on
    // the side that queued the command: drivers get its values in the
    // argument slots and never see the object itself.
    void setSubject(QObject* subject) { m_subject = subject; }
    QObject* subject() const { return m_subject; }

    // Makes ZqCommand* known to queued connections by name.
    static void registerMetaType();

private:
    ASYNCCMD m_command = ASYNCCMD::NoCommand;
    QVector<QVariant> m_arguments;
    ZqDMX* m_packet = nullptr;
    QVector<QVariant> m_miscData;
    QByteArray m_byteArray;
    QPointer<QObject> m_subject;
};
