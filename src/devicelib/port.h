#pragma once

#include "devicelib/device.h"
#include "devicelib/fixturedevice.h"
#include "logger/logpriority.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class ZqColor;
class ZqCommand;
class ZqDMX_LightData;

namespace ZqDeviceLib {

// One DMX output of a supply: a universe with a live byte buffer, the fixtures
// that hang on it, and the place where live frames, channel data and fixture
// commands become commands for the supply's queue. Every command leaves
// through sendPortCommand, which reaches the supply's receivePortCommand
// directly (same thread); the receiver owns it.
//
// Channels are zero-based buffer indices. The buffer holds 512 bytes, fewer
// while a merge without padding has shortened it; no write ever lands past its
// current length.
class Port : public QObject
{
    Q_OBJECT
public:
    // Set by the supply, never read by the port. An Ethernet supply passes
    // whatever type byte its hardware reports, hence the byte-wide type.
    enum PortType : quint8 { PortTypeNotSet = 0, PortTypeDmx = 1, PortTypeUsbPlayer = 2 };
    Q_ENUM(PortType)

    static constexpr int UniverseSize = 512;

    Port(QObject* parent, quint32 dorvUID, quint8 index);
    ~Port() override;

    quint32 dorvUID() const;
    quint8 index() const;
    void setPortType(PortType type);
    PortType portType() const;
    void setFullBufferSend(bool on);
    bool fullBufferSend() const;
    void setInAdvancedMode(bool on);
    bool isInAdvancedMode() const;

    QList<quint32> fixtureUIDList() const;
    QList<quint32> dravicFixtureUIDList() const;
    QVector<quint8> dmxBuffer() const;
    // Back to 512 zero bytes; sends nothing.
    void clearChannelData();

    // Neither setter sends: the next frame carries the values.
    void setChannelData(quint16 channel, quint8 value);
    // A 16-bit value, high byte first, into bytes 2 x index and 2 x index + 1.
    void setChannelData(quint8 index, quint16 value);

    // Stores a frame (at most 512 bytes are taken) and, with send set, sends
    // the whole buffer as one light-data command. flag travels in slot 5 for
    // the supply's executor.
    void setDMXBuffer(const QVector<quint8>& buffer, bool flag, bool send, quint32 universe);
    // A packet holding the whole buffer; the caller owns it.
    ZqDMX_LightData* createLightPacket() const;
    // Channels startDMX to endDMX - 1 get the colour's red, green or blue by
    // channel number modulo 3; every other channel is 0. Sends the buffer.
    void fillBufferWithDataLight(const ZqColor& color, int startDMX, int endDMX, bool padWithBlack);
    // Merges fixtures' light-data commands into one frame and sends it. The
    // commands are only read.
    void mergeLightDataCommands(const QList<ZqCommand*>& cmdList, int startDMX, int endDMX, bool padWithBlack,
                                quint32 universe);
    // Takes over a command a fixture of this port built.
    void handleFixtureCommand(quint32 fixtureUID, ZqCommand* cmd);

    void assignFixture(Device::Category category, quint32 fixtureUID, const QString& name,
                       FixtureDevice::FixtureType type);
    void dravicStringFound(quint32 fixtureUID);
    void disconnectProxyFixture(quint32 fixtureUID);
    void destroyProxyFixture(quint32 fixtureUID);

    // Fills the EEPROM slots (9 to 11, 13) of a blind write to a serialised
    // fixture and converts a bit resolution to its EEPROM byte (slot 7). A
    // property that cannot be set blind gets "invalid" in slot 9: the command
    // must not be sent.
    void setBlindSetZqDMXCommandArguements(const QString& propertyName, ZqCommand* cmd);
    // Puts the property code of a blind write to a hybrid string in slot 12
    // and converts a bit resolution to the string's flag (slot 7). A property
    // that cannot be written gets "invalid" in slot 12: the command must not
    // be sent.
    void setBlindSetVXTYPECommandArguements(const QString& propertyName, ZqCommand* cmd);

    // Fixture programming without a reply channel. The access path says how
    // a blind write addresses the property: 0 by EEPROM address (serialised
    // fixtures), 1 by property code (hybrid strings), any other value with
    // the common slots only.
    static constexpr quint8 AccessByEeprom = 0;
    static constexpr quint8 AccessByPropertyCode = 1;

    // Lights the fixture with this serial number; the masks and levels say
    // how (the driver builds the serial-number packet from them).
    void highlightSerialNumber(quint64 sn, bool byte1Mask, bool byte2Mask, bool byte3Mask, bool byte4Mask,
                               quint8 ch1DMX, quint8 ch2DMX, quint8 ch3DMX, quint32 universe);
    void blindFixtureAddressBySN(quint8 accessPath, quint64 sn, quint16 dmxAddress);
    // Dropped, without a word, when the path's table does not know the name.
    void blindSetFixtureProperty(quint8 accessPath, quint64 sn, const QString& propertyName,
                                 const QVariant& value);
    // Node counts of ports 0 and 1, base light, same address (non-zero is
    // on), red, green, blue: seven values, or nothing is sent.
    void dorv60DvProgram(const QList<quint8>& values);

    void clearQueue();
    // With afterPending the supply's reset waits behind the queued commands;
    // without it they are dropped.
    void clearQueueAndReset(bool afterPending);

public slots:
    virtual void test();

signals:
    void log(LOGPRIORITY logLevel, LOGTYPE logType, QString objectName, QString logMessage);
    void sendPortCommand(quint8 portIndex, ZqCommand* cmd);
    void assignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name);
    void assignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name,
                               FixtureDevice::FixtureType type);
    void disconnectedFixtureFromPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);
    void destroyedFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);

private:
    void resetBuffer();
    void sendBuffer(bool flag, quint32 universe);
    ZqCommand* newBlindWrite(quint8 accessPath, quint64 sn, const QString& propertyName,
                             const QVariant& value) const;
    // The product type of the supply that owns the port, when it is a device.
    bool supplyIsTrimDevice() const;
    void logLine(eLogPriority priority, const QString& text);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ZqDeviceLib
