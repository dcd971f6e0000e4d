#pragma once

#include "devicelib/zqdmxfixturedevice.h"

#include <QVariantList>

namespace ZqDeviceLib {

// A fixture of any maker found by RDM discovery. Its serial number is its RDM
// UID. Its RDM properties, and the inherited ones it serves itself, are read
// and written over RDM: a value that is unread, or whose fresh read was asked
// for, is requested through rdmHardPropertyGet; a write leaves through
// rdmHardPropertySet. The fixture module passes both up to the supply and
// hands the answers back to handleSetFixtureProperty.
class RDMFixture : public ZqDMXFixtureDevice
{
    Q_OBJECT
    Q_PROPERTY(QVariant rdm_model_id READ getModelID)
    Q_PROPERTY(QVariant rdm_model_description READ getModelDescription)
    Q_PROPERTY(QVariant rdm_manufacturer_description READ getManufacturerDescription)
    Q_PROPERTY(QVariant rdm_footprint READ getRDMFootprint)
    Q_PROPERTY(QVariant rdm_firmware_version READ getRDMFirmwareVersion)
    Q_PROPERTY(QVariantList rdm_personalities READ getRDMPersonalities)
    Q_PROPERTY(QVariant rdm_fixturePersonality READ getFixturePersonality WRITE setFixturePersonality)

public:
    explicit RDMFixture(QObject* parent = nullptr);
    ~RDMFixture() override;

    QVariant getModelID();
    QVariant getManufacturerDescription();
    QVariant getRDMFootprint();
    QVariant getRDMFirmwareVersion();
    QVariant getFixturePersonality();
    // Also reports the rdm type, asked or not.
    QVariant getModelDescription();
    // Asks again only on a hard read; the list grows with every answer.
    QVariantList getRDMPersonalities();
    // Asks on every call; the answer is only reported.
    QVariantList getSupportedParameters();
    // The digits of the model key found in the model description.
    QVariant rdmType() const;

    // The fixture's new setting arrives with the next read.
    void setFixturePersonality(const QVariant& value);

    void setName(const QString& name) override;
    QString name() override;
    QVariant numChannelsPerPixel() override;
    QVariant getFirmwareVersion() override;
    void setFirstPixelDMXOffset(const QVariant& offset) override;
    QVariant firstPixelDMXOffset() override;

    // An answer relayed from the supply: stored under its name and reported.
    void handleSetFixtureProperty(const QString& propertyName, const QVariant& value);
    // A value a supply reports as a number.
    void handleSetFixtureProperty(const QString& propertyName, uint value);

signals:
    void rdmHardPropertyGet(quint32 dorvUID, quint32 fixtureUID, quint64 sn, QString propertyName);
    void rdmHardPropertySet(quint32 dorvUID, quint32 fixtureUID, quint64 sn, QString propertyName, QVariant value);

private:
    // Asks for the property when value is unread or a hard read is on; the
    // value then becomes unread. Returns the value.
    QVariant askIfNeeded(QVariant& value, const QString& propertyName);
    void ask(const QString& propertyName);
    void write(const QVariant& stored, const QString& propertyName, const QVariant& value);
    // Stores an answer under its name; false when no member holds it.
    bool store(const QString& propertyName, const QVariant& value);
    void takeModelKey(const QString& description);
    void reportRdm(const QString& propertyName, const QVariant& value);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ZqDeviceLib
