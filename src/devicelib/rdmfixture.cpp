/*
 * Keeps the last known RDM properties of one fixture and fetches them on demand. A getter that
 * finds its value unread, or a hard read switched on, marks the value unread, emits a request and
 * returns what it then holds; the answer arrives through handleSetFixtureProperty, which stores
 * and reports it. Writes also leave as a signal and do not touch the stored value, so a new
 * setting shows once an answer brings it. The property name is the key that joins request, answer
 * and member. DMX address, name and image path live in the base classes, the rest in Impl.
 */
#include "rdmfixture.h"

#include "devicelib/fixturepropertynames.h"
#include "devicelib/unreadpropertyvalue.h"

#include <QStringList>

namespace ZqDeviceLib {

namespace {

// Doubles as the unread mark of the name, which is a plain string: name() keeps asking for as long
// as it finds this text.
const QString kUnknownName = QStringLiteral("Unknown device");
// These names must match the answers letter for letter. RDMHelper spells the same names as
// literals in its reports; if one side changed, the answer would still be reported here but stored
// nowhere.
const QString kDeviceName = QStringLiteral("device_name");
const QString kFirmwareVersion = QStringLiteral("fixture_firmware_version");
const QString kManufacturer = QStringLiteral("rdm_manufacturer_description");
const QString kFootprint = QStringLiteral("rdm_footprint");
const QString kRdmFirmware = QStringLiteral("rdm_firmware_version");
const QString kPersonalities = QStringLiteral("rdm_personalities");
const QString kModelId = QStringLiteral("rdm_model_id");
const QString kModelDescription = QStringLiteral("rdm_model_description");
const QString kRdmType = QStringLiteral("rdm_type");
const QString kPersonality = QStringLiteral("rdm_fixturePersonality");
const QString kSupportedParameters = QStringLiteral("rdm_supported_parameter");
const QString kImagePath = QStringLiteral("device_image_path");

// Model keys of the maker's own RDM fixtures, searched in this order.
struct ModelKey
{
    const char* key;
    const char* type;
    const char* image;
};
// Each key is looked for anywhere inside the model description, and the first hit wins, so a key
// that contained another one would have to stand before it.
const ModelKey kModelKeys[] = {
    {"0028_QUORVEL", "0028", "OrlenNiche_Color.png"},
    {"0026_QUORVEL", "0026", "OrlenFlood_Color.png"},
    {"0032_QUORVEL", "0032", "ORLEN_FLOOD_LP.png"},
    {"0027_QUORVEL", "0027", "OrlenLinear_Color.png"},
};

// A device label as the fixture sent it: zero bytes dropped, blanks trimmed.
QString labelOf(const QVariant& value)
{
    // Raw bytes are read as Latin-1, one character per byte; QVariant's own conversion would take
    // them for UTF-8.
    QString text = value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray())
                                                            : value.toString();
    // The zeros go first because trimmed() does not count them as blanks: "Par", blank, zero
    // becomes "Par", blank and only then "Par".
    text.remove(QChar(0));
    return text.trimmed();
}

} // namespace

// The single values start unread, so the first call of their getters sends a request. The
// personality list has no such mark and simply starts empty.
struct RDMFixture::Impl
{
    QVariant manufacturer = unreadPropertyValue();
    QVariant footprint = unreadPropertyValue();
    QVariant firmwareVersion = unreadPropertyValue();
    QVariantList personalities;
    QVariant modelId = unreadPropertyValue();
    QVariant modelDescription = unreadPropertyValue();
    QVariant rdmType = unreadPropertyValue();
    QVariant personality = unreadPropertyValue();
    QVariant channelsPerPixel = unreadPropertyValue();

    // The members an answer of that name is stored in as it comes.
    QVariant* plainMember(const QString& name)
    {
        if (name == kManufacturer)
            return &manufacturer;
        if (name == kModelId)
            return &modelId;
        if (name == kPersonality)
            return &personality;
        if (name == kChannelsPerPixel)
            return &channelsPerPixel;
        if (name == kRdmFirmware)
            return &firmwareVersion;
        if (name == kFootprint)
            return &footprint;
        // Null tells both handlers that the name needs a step of its own, or is only passed on.
        return nullptr;
    }
};

RDMFixture::RDMFixture(QObject* parent) : ZqDMXFixtureDevice(parent), d(new Impl)
{
    setDeviceCategory(Category::RdmFixture);
    setFixtureType(TypeRdm);
    setObjectName(QStringLiteral("RDMFixture UID[%1]").arg(uid()));
}

RDMFixture::~RDMFixture() = default;

void RDMFixture::ask(const QString& propertyName)
{
    emit rdmHardPropertyGet(dorvUID(), uid(), serialNumber(), propertyName);
}

QVariant RDMFixture::askIfNeeded(QVariant& value, const QString& propertyName)
{
    // While a hard read is on, each call sends another request, even if an answer has just been
    // stored.
    if (isUnread(value) || hardReadRequested()) {
        // Reset before the request goes out: value refers to the member itself, so an answer
        // delivered during the emit is kept and returned instead of being wiped afterwards.
        value = unreadPropertyValue();
        ask(propertyName);
    }
    return value;
}

// The caller gets the unread value when a request has just gone out and must wait for the report
// of the same name.
QVariant RDMFixture::getModelID() { return askIfNeeded(d->modelId, kModelId); }
QVariant RDMFixture::getManufacturerDescription() { return askIfNeeded(d->manufacturer, kManufacturer); }
QVariant RDMFixture::getRDMFootprint() { return askIfNeeded(d->footprint, kFootprint); }
QVariant RDMFixture::getRDMFirmwareVersion() { return askIfNeeded(d->firmwareVersion, kRdmFirmware); }
QVariant RDMFixture::getFixturePersonality() { return askIfNeeded(d->personality, kPersonality); }
QVariant RDMFixture::numChannelsPerPixel() { return askIfNeeded(d->channelsPerPixel, kChannelsPerPixel); }

QVariant RDMFixture::firstPixelDMXOffset()
{
    // The address belongs to the base class, so askIfNeeded works on a copy and the result is
    // stored back; otherwise the old address would remain there while the answer is pending.
    QVariant offset = dmx();
    storeDMXStartAddress(askIfNeeded(offset, kDmxOffset));
    return offset;
}

QVariant RDMFixture::getModelDescription()
{
    if (isUnread(d->modelDescription) || hardReadRequested()) {
        d->modelDescription = unreadPropertyValue();
        // The type is derived from the description by takeModelKey, so it goes stale together with
        // it.
        d->rdmType = unreadPropertyValue();
        ask(kModelDescription);
    }
    report(kRdmType, d->rdmType);
    return d->modelDescription;
}

QVariantList RDMFixture::getRDMPersonalities()
{
    if (hardReadRequested()) {
        // Emptied before asking, because the handler appends; without this a second read would
        // list each personality twice.
        d->personalities.clear();
        ask(kPersonalities);
    }
    return d->personalities;
}

QVariantList RDMFixture::getSupportedParameters()
{
    ask(kSupportedParameters);
    return {};
}

QVariant RDMFixture::rdmType() const { return d->rdmType; }

QString RDMFixture::name()
{
    if (Device::name() == kUnknownName || hardReadRequested()) {
        Device::setName(kUnknownName);
        ask(kDeviceName);
    }
    return Device::name();
}

void RDMFixture::setName(const QString& name) { Device::setName(name); }

QVariant RDMFixture::getFirmwareVersion()
{
    // The RDM fixture's software label is rdm_firmware_version; this one is
    // only ever given by a supply, never asked for.
    const QVariant version = storedFirmwareVersion();
    if (isUnread(version) || hardReadRequested())
        report(kFirmwareVersion, version);
    return version;
}

void RDMFixture::write(const QVariant& stored, const QString& propertyName, const QVariant& value)
{
    // Writing the value already held sends nothing.
    if (value == stored)
        return;
    // Listeners see the property as unread until an answer reports it again; the stored value
    // itself stays as it was.
    report(propertyName, unreadPropertyValue());
    emit rdmHardPropertySet(dorvUID(), uid(), serialNumber(), propertyName, value);
}

void RDMFixture::setFixturePersonality(const QVariant& value) { write(d->personality, kPersonality, value); }

void RDMFixture::setFirstPixelDMXOffset(const QVariant& offset) { write(dmx(), kDmxOffset, offset); }

// Derives type and image from the description: one that contains the second key gives type 0026
// and its image. Without a match both stay as they were, and nothing is reported.
void RDMFixture::takeModelKey(const QString& description)
{
    for (const ModelKey& key : kModelKeys) {
        if (!description.contains(QLatin1String(key.key)))
            continue;
        d->rdmType = QString::fromLatin1(key.type);
        setImagePath(QString::fromLatin1(key.image));
        report(kRdmType, d->rdmType);
        report(kImagePath, imagePath());
        return;
    }
}

void RDMFixture::handleSetFixtureProperty(const QString& propertyName, const QVariant& value)
{
    // Differs from value only for the name, which is reported in its cleaned form.
    QVariant reported = value;
    if (QVariant* member = d->plainMember(propertyName)) {
        *member = value;
    } else if (propertyName == kDmxOffset) {
        storeDMXStartAddress(value);
    } else if (propertyName == kDeviceName) {
        reported = labelOf(value);
        setName(reported.toString());
    } else if (propertyName == kPersonalities) {
        const QStringList entries = value.toStringList();
        // Appends without looking for duplicates; getRDMPersonalities clears the list before a new
        // read.
        for (const QString& entry : entries)
            d->personalities.append(entry);
    } else if (propertyName == kModelDescription) {
        d->modelDescription = value;
        takeModelKey(value.toString());
    }
    // Names that no branch knows, such as the supported parameters, are still reported, so
    // listeners get answers that are not stored.
    report(propertyName, reported);
}

// An int argument also lands here, since C++ prefers a built-in conversion to one through
// QVariant. A numeric model description is stored without a search for a model key.
void RDMFixture::handleSetFixtureProperty(const QString& propertyName, uint value)
{
    const QVariant number(value);
    if (QVariant* member = d->plainMember(propertyName))
        *member = number;
    else if (propertyName == kDmxOffset)
        storeDMXStartAddress(number);
    else if (propertyName == kModelDescription)
        d->modelDescription = number;
    else if (propertyName == kFirmwareVersion)
        storeFirmwareVersion(number);
    report(propertyName, number);
}

} // namespace ZqDeviceLib
