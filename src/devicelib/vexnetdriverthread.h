#pragma once

#include "devicelib/driverthread.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMetaType>

namespace ZqDeviceLib {

// One fixture heard by the second form of the blink scan. The supply only
// takes the reply as a sign of life; the driver owns the entry, and it must
// stay valid until the reply has been delivered.
struct BlinkScan2_Reply_Entry
{
    quint64 serialNumber = 0;
    quint8 portIndex = 0;
    quint16 chainIndex = 0;
    quint32 pixelCount = 0;
};

} // namespace ZqDeviceLib

Q_DECLARE_METATYPE(ZqDeviceLib::BlinkScan2_Reply_Entry*)

namespace ZqDeviceLib {

// What a driver of the Ethernet supplies must answer with. The driver takes
// the supply's commands through receiveCommand, reaches the supply at the
// IPv4 address in slot 2 speaking the protocol version in slot 3, and
// answers through these signals: one signalDorvSetProperty per value write
// (code 20), one signalDeviceVariableReply per value read (code 19), one
// discoveredPorts per port discovery (code 1), discoveringFixtures and a
// reply per fixture or chain for a fixture discovery (code 2), one
// signalBlinkEEReadResponse per EEPROM byte asked for (code 17 with an
// address range) and one signalDeviceVariableReply per property code read
// (code 17 without one).
//
// Ownership: the supply keeps every command except light data and
// highlights (codes 16 and 27), which the driver deletes once sent, and a
// fixture discovery (code 2), which arrives as the driver's own copy for it
// to delete when done (the supply ends the discovery at its quiet time,
// whatever the driver is doing). A light
// data or highlight command marked in ReplyWantedSlot is the exception: the
// supply holds it at the head of its port queue while fixture discovery
// listens, and the driver answers it with unidirectionalCommandReply and
// leaves it alone.
class VexNETDriverThread : public DriverThread
{
    Q_OBJECT
public:
    static constexpr int ReplyWantedSlot = 24;

    explicit VexNETDriverThread(QObject* parent = nullptr) : DriverThread(parent)
    {
        qRegisterMetaType<BlinkScan2_Reply_Entry*>();
        qRegisterMetaType<QHostAddress>();
        setObjectName(QStringLiteral("VexNETDriverThread"));
    }

signals:
    void blinkScanResponse(const QHostAddress& address, quint8 portIndex, quint64 sn);
    void blinkScanResponsePixelChain(const QHostAddress& address, quint8 portIndex, quint16 chainIndex,
                                     quint32 numPixels);
    void signalBlinkEEReadResponse(unsigned long ip, unsigned long sn, unsigned char address, unsigned char value);
    void signalBlinkScan2Response(unsigned long ip, unsigned char portIndex, unsigned char entryCount,
                                  ZqDeviceLib::BlinkScan2_Reply_Entry* entries);
    void discoveringFixtures(int uid);
    void signalDeviceVariableReply(unsigned long ip, quint16 valueID, quint32 value);
    void settingValues(int uid);
    void signalDorvSetProperty(int uid, QHostAddress address, bool ok);
    // The answer to a port discovery: count port type bytes, port 0 first.
    void discoveredPorts(quint32 count, QByteArray types);
};

} // namespace ZqDeviceLib
