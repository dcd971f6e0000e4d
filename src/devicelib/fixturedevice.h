#pragma once

#include "devicelib/device.h"

#include <QColor>
#include <QList>
#include <QVariant>
#include <QVector>

#include <memory>

class ZqColor;
class ZqCommand;

namespace ZqDeviceLib {

// Base of every fixture the library models. Adds to Device what every fixture
// has: the supply and port it hangs on, its kind, the shape of its DMX
// footprint (pixels x channels x bytes per channel), its DMX start address, and
// the two ways of turning data into light-data commands for its port.
//
// Values the hardware reports start unread and are filled as it answers; an
// unassigned fixture stores what its setters are given, an assigned one asks
// the hardware and waits for the answer.
class FixtureDevice : public Device
{
    Q_OBJECT
    Q_PROPERTY(quint32 fixture_dorv READ dorvUID)
    Q_PROPERTY(quint8 fixture_port_index READ portIndex)
    Q_PROPERTY(QVariant fixture_num_chans_per_pixel READ numChannelsPerPixel)
    Q_PROPERTY(QVariant fixture_firmware_version READ getFirmwareVersion)
    Q_PROPERTY(QVariant fixture_footprint READ footprint)

public:
    enum FixtureType : quint8 {
        TypeNotSet = 0,
        TypeZqDMX = 1,       // serial-numbered fixture of the maker
        TypeRdm = 2,
        TypeDravicString = 3, // driver-chip pixel string
        TypeHybridString = 4
    };
    Q_ENUM(FixtureType)

    static constexpr quint32 NoDorv = 0xFFFFFFFF;
    static constexpr quint8 NoPort = 255;
    // The most light bytes one command carries: a whole universe.
    static constexpr int MaxLightBytes = 512;

    // The byte a fixture takes for a bit resolution: a flag (0 8-bit, 1
    // 16-bit) or a bit count (8, 16) in; 1 for 8-bit and 0 for 16-bit out.
    static int bitResolutionByte(const QVariant& value);

    explicit FixtureDevice(QObject* parent = nullptr);
    ~FixtureDevice() override;

    void setFixtureType(FixtureType type);
    FixtureType type() const;

    void setDorvUID(quint32 dorvUID);
    quint32 dorvUID() const;
    void setPortIndex(quint8 portIndex);
    quint8 portIndex() const;
    bool isAssigned() const;

    void setNumChannelsPerPixel(const QVariant& channels);
    QVariant pixelCount();
    QVariant footprint();
    QVariant bitResolution();
    void setBitResolution(const QVariant& value);
    // The DMX start address as stored, without asking the hardware.
    QVariant dmx() const;

    void assignToPort(quint32 dorvUID, quint8 portIndex);
    void disconnectFromPort();

    // Light-data commands for the port (code 16, slot 22 the DMX start
    // address, misc data one entry per byte); null when the fixture cannot
    // send. The caller owns the command.
    ZqCommand* createLightDataCommand(const QVector<quint8>& bytes);
    // Pixel p shows colour p modulo the list's length; flag is unused.
    ZqCommand* createColorDataCommand(const QList<QColor>& colors, bool flag);
    // Sends raw channel bytes through the port at once.
    void setFixtureChannelData(const QVector<quint8>& bytes);

    virtual QVariant numChannelsPerPixel();
    virtual QVariant getFirmwareVersion();
    virtual void setPixelCount(const QVariant& count);
    virtual void setFirstPixelDMXOffset(const QVariant& offset);
    virtual QVariant firstPixelDMXOffset();
    // The bytes one pixel of this fixture shows for a colour.
    virtual QList<unsigned char> zqDMXFixtureFillColorBuffer(const ZqColor& color);
    virtual void updateFootPrint();
    virtual void setFootprintUnknown();
    // Resets every value read from the hardware to unread.
    virtual void clearProperties() = 0;

public slots:
    void setDiscovered(bool discovered) override;

signals:
    void changeObjectType(quint32 uid, quint32 type);
    void fixtureCommand(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, ZqCommand* cmd);
    void assignFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name);
    void dravicStringFound(quint32 dorvUID, quint32 fixtureUID, quint8 portIndex, quint32 nodeCount);
    void disconnectProxyFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID);

protected:
    // The stored values, read without reports or hardware requests.
    QVariant storedPixelCount() const;
    QVariant storedChannelsPerPixel() const;
    QVariant storedBitResolution() const;
    QVariant storedFootprint() const;
    QVariant storedFirmwareVersion() const;

    // What the subclasses set as the hardware answers.
    void storeBitResolution(const QVariant& value);
    void storeFootprint(const QVariant& value);
    void storeFirmwareVersion(const QVariant& value);
    void storeDMXStartAddress(const QVariant& value);
    void storePixelCount(const QVariant& value);
    quint8 bytesPerChannel() const;
    void setBytesPerChannel(quint8 bytes);
    QVariant intensityChannels() const;
    void setIntensityChannels(const QVariant& channels);
    QVariant storedLedMode() const;
    void storeLedMode(const QVariant& mode);
    bool ledModeIsOne() const;
    // Stores channels per pixel without recomputing the footprint.
    void storeChannelsPerPixel(const QVariant& channels);
    // Bytes x (channels + intensity) x pixels, each unread value counting 0,
    // saturated to the int range: the counts come from the hardware.
    static int footprintOf(quint8 bytesPerChannel, const QVariant& channels, const QVariant& pixels,
                           const QVariant& intensity);

    // A report with the fixture's category and its own uid; "twice" adds one
    // with the supply uid, where the application looks for it too.
    void report(const QString& name, const QVariant& value);
    void reportTwice(const QString& name, const QVariant& value);
    void reportForSupply(const QString& name, const QVariant& value);

private:
    ZqCommand* newLightDataCommand() const;
    ZqCommand* lightDataCommandOf(const QVector<quint8>& bytes, int count) const;
    int lightByteCount() const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ZqDeviceLib
