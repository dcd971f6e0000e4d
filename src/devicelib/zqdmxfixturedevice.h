#pragma once

#include "devicelib/fixturedevice.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

enum class ASYNCCMD : qint32;

namespace ZqDeviceLib {

// One of the maker's serial-numbered DMX fixtures. Its settings live in its
// own EEPROM, one fixed address range per property; the object caches one
// value per property, reads and writes them with fixture commands (code 17
// reads, code 18 writes, EEPROM access path) and takes the bytes the supply
// reads back in handleFixturePropertyMapByteData.
//
// Every cached value starts unread. A read or write request empties it before
// the command leaves; it becomes known again only when the answer is decoded.
// An unassigned fixture sends nothing; its setters store the value. A proxy
// (an offline placeholder) never reads: its writes store the value at once.
//
// The product classes publish, each for its model, a subset of these
// properties as Qt properties bound to the getters and setters below.
class ZqDMXFixtureDevice : public FixtureDevice
{
    Q_OBJECT
    Q_PROPERTY(QVariant fixture_dmx_offset READ firstPixelDMXOffset WRITE setFirstPixelDMXOffset)
    Q_PROPERTY(quint64 zqdmx_serial_number READ serialNumber)

public:
    static constexpr quint64 NoSerialNumber = ~quint64(0);

    // The inclusive EEPROM address range of a property.
    struct EepromRange
    {
        quint16 first = 0;
        quint16 last = 0;
    };
    // The range of a property that may be written blind, by serial number,
    // to a fixture without a device object; false for any other name.
    static bool blindSetRange(const QString& propertyName, EepromRange* range);

    explicit ZqDMXFixtureDevice(QObject* parent = nullptr);
    ~ZqDMXFixtureDevice() override;

    // A discovered fixture keeps its first serial number; a proxy takes any.
    void setSerialNumber(quint64 sn);
    quint64 serialNumber() const;
    // Upper-case hexadecimal, at least 8 digits in the short form, 16 otherwise.
    QString serialNumberString(bool shortForm) const;

    // The bytes the supply read for one property, one integer per EEPROM byte
    // in address order. For a proxy: [offset, -1] for "fixture_dmx_offset" only.
    void handleFixturePropertyMapByteData(const QString& propertyName, const QVector<QVariant>& bytes);

    // The cached value of a property, read from the fixture first when it is
    // unread or a hard read was asked for.
    QVariant getPropertyValue(const QString& propertyName);

    // Getters return the cached value, asking the fixture when needed; those
    // marked gated read as unread while the LED mode is 1.
    QVariant dimmingCurve();        // gated
    QVariant temperatureMode();
    QVariant umbriskTemperature();
    QVariant uiLockTime();          // gated
    QVariant controlModeChannelNum(); // gated
    QVariant ledMode();
    QVariant inputMode();
    QVariant ledSpeed();            // gated
    QVariant fixedRed();            // gated
    QVariant fixedGreen();          // gated
    QVariant fixedBlue();           // gated
    QVariant fixedAmber();          // gated
    QVariant fixedWhite();          // gated
    QVariant multiChannelEnabled();
    QVariant isOverTemperature();
    QVariant wasOverTemperature();
    QVariant currentTemperatureCelsius();
    QVariant huelockEnabled();
    QVariant startupRed();
    QVariant startupGreen();
    QVariant startupBlue();
    QVariant startupWarmWhite();
    QVariant startupCoolWhite();
    QVariant constantPower();
    QVariant liveScan();

    // Setters: an unassigned fixture stores the value, an assigned one writes
    // it to the fixture. Either way the property is reported as it now stands.
    void setDimmingCurve(const QVariant& value);
    void setTemperatureMode(const QVariant& value);
    void setUiLockTime(const QVariant& value);
    void setControlModeChannelNum(const QVariant& value);
    void setLedMode(const QVariant& value);
    void setInputMode(const QVariant& value);
    void setLedSpeed(const QVariant& value);
    void setFixedRed(const QVariant& value);
    void setFixedGreen(const QVariant& value);
    void setFixedBlue(const QVariant& value);
    void setFixedAmber(const QVariant& value);
    void setFixedWhite(const QVariant& value);
    void setMultiChannelEnabled(const QVariant& value);
    void setHueLockEnabled(const QVariant& value);
    void setStartupRed(const QVariant& value);
    void setStartupGreen(const QVariant& value);
    void setStartupBlue(const QVariant& value);
    void setStartupWarmWhite(const QVariant& value);
    void setStartupCoolWhite(const QVariant& value);
    void setConstantPower(const QVariant& value);
    void setLiveScan(const QVariant& value);

    void test() override;
    void hardPropertyGet(const QString& propertyName) override;
    void hardPropertySet(const QString& propertyName, const QVariant& value, quint8 saveSector) override;
    // Three or five channels (by control mode) of 1 or 2 bytes each.
    QList<unsigned char> zqDMXFixtureFillColorBuffer(const ZqColor& color) override;
    void clearProperties() override;

private:
    struct Row;
    static const Row* findRow(const QString& propertyName);
    QVariant cached(const Row& row) const;
    void store(const Row& row, const QVariant& value);
    QVariant plainGet(const Row& row);
    QVariant gatedGet(const Row& row);
    QVariant getByName(const char* propertyName, bool gated);
    void setByName(const char* propertyName, const QVariant& value);
    // The channel count a temperature, control or multi-channel mode gives.
    void applyChannelMode(const Row& row, const QVariant& value);
    ZqCommand* newPropertyCommand(ASYNCCMD code, const Row& row) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ZqDeviceLib
