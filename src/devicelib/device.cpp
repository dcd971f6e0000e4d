/*
 * Holds a device's identity and descriptive fields and serves its Qt properties by name. A read
 * enters at getProperty, which notes whether the hardware should be asked, runs the accessor
 * through the meta-object, filters the value and emits it with category and uid. Listing and the
 * writability question use the same meta-object, so properties declared by a subclass take part
 * without code here. Values and log lines leave as signals, which the constructor passes to the
 * parent's.
 */
#include "device.h"

#include "devicelib/signalrelay.h"
#include "devicelib/unreadpropertyvalue.h"

#include <QMetaProperty>

namespace ZqDeviceLib {

struct Device::Impl
{
    quint32 uid = 0;
    Category category = Category::None;
    quint32 productType = 0xFFFF;
    QString name = QStringLiteral("Unknown device");
    QString imagePath = QStringLiteral("Unknown image");
    QString productURL = QStringLiteral("Unknown URL");
    bool proxy = false;
    // Keeps the choice of the latest getProperty call until the next one replaces it.
    bool hardRead = false;
    quint8 specialIdentifier = 0;
    bool discovered = false;
};

Device::Device(QObject* parent) : QObject(parent), d(new Impl)
{
    registerLogMetaTypes();
    // Registered under the spelling the signals use, because queued connections made by signature
    // look argument types up by name.
    qRegisterMetaType<Device::Category>("Device::Category");
    qRegisterMetaType<UnreadPropertyValue>();

    // Drawn before the object name is set, since that name contains it and every log line carries
    // the name.
    d->uid = generateUID();
    setObjectName(QStringLiteral("Device UID[%1]").arg(d->uid));
    // Only these four signals are passed on here; the others the class declares need connections
    // of their own.
    SignalRelay::relay(this, parent, {SignalRelay::libraryError(), SignalRelay::log(),
                                      SignalRelay::devicePropertyValue(),
                                      SignalRelay::devicePropertyObjectValue()});
}

// Defined here, where Impl is complete, because unique_ptr cannot delete an incomplete type.
Device::~Device() = default;

quint32 Device::uid() const { return d->uid; }
Device::Category Device::rtti() const { return d->category; }
void Device::setDeviceCategory(Category category) { d->category = category; }
void Device::setProductType(quint32 productType) { d->productType = productType; }
quint32 Device::productType() const { return d->productType; }
void Device::setImagePath(const QString& path) { d->imagePath = path; }
QString Device::imagePath() const { return d->imagePath; }
void Device::setProductURL(const QString& url) { d->productURL = url; }
QString Device::productURL() const { return d->productURL; }
void Device::setProxy(bool proxy) { d->proxy = proxy; }
bool Device::isProxy() const { return d->proxy; }
bool Device::isDiscovered() const { return d->discovered; }
void Device::setSpecialIdentifier(quint8 identifier) { d->specialIdentifier = identifier; }
quint8 Device::specialIdentifier() const { return d->specialIdentifier; }
// The object name keeps the number drawn in the constructor. A negative argument wraps: -1 becomes
// 0xFFFFFFFF, which validateDeviceProperty reports as empty.
void Device::forceUID(int uid) { d->uid = static_cast<quint32>(uid); }
bool Device::hardReadRequested() const { return d->hardRead; }
quint8 Device::categoryValue() const { return static_cast<quint8>(d->category); }
quint16 Device::productTypeValue() const { return static_cast<quint16>(d->productType); }

quint32 Device::generateUID()
{
    // Devices are made on the library's thread only; the counter never goes back.
    static quint32 counter = 0;
    // The first device gets 0, so 0 is a real uid and cannot stand for "no device".
    return counter++;
}

QString Device::formatSN(quint64 sn)
{
    const quint64 upper = sn >> 32;
    const quint64 lower = sn & 0xFFFFFFFFull;
    // A number that fits 32 bits is written without a colon: 0x1A2B gives "00001a2b".
    if (upper == 0)
        return QStringLiteral("%1").arg(lower, 8, 16, QLatin1Char('0'));
    // The upper half takes four digits while it fits them, otherwise eight: 0x12 above 0x1A2B
    // gives "0012:00001a2b", 0x12345 gives "00012345:00001a2b".
    return QStringLiteral("%1:%2")
        .arg(upper, upper < 0x10000 ? 4 : 8, 16, QLatin1Char('0'))
        .arg(lower, 8, 16, QLatin1Char('0'));
}

void Device::validateDeviceProperty(const QString& propertyName, QVariant& value)
{
    // A uid of all ones names no device: report it as empty.
    if (propertyName == QLatin1String("device_uid") && value.toUInt() == 0xFFFFFFFFu)
        value = QVariant();
}

void Device::appendPropertiesUpToClass(QStringList& list, const QMetaObject* meta)
{
    static const QString stopClass = QStringLiteral("ZqDeviceLib::Device");
    if (!meta) {
        logLine(LOG_SEVERE, QStringLiteral("appendPropertiesUpToClass: NULL meta-object"));
        return;
    }
    // Recursing before appending puts base names first, and stopping at Device keeps QObject's own
    // objectName out. A class not derived from Device would climb until superClass() is null and
    // end in the log line above.
    if (QLatin1String(meta->className()) != stopClass)
        appendPropertiesUpToClass(list, meta->superClass());
    // Starting at the offset takes just the properties this class declares, so inherited ones are
    // not listed twice.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isReadable())
            list.append(QLatin1String(property.name()));
    }
}

void Device::getProperty(const QString& propertyName, bool hardRead)
{
    // Must be set before property() below, because the accessor that consults it runs inside that
    // call.
    d->hardRead = hardRead;
    QVariant value = property(propertyName.toLatin1().constData());
    // An unknown name yields an invalid value, and then no signal goes out.
    if (!value.isValid())
        return;
    // Comes after the validity test, so a uid blanked here is still emitted, as an empty value.
    validateDeviceProperty(propertyName, value);
    emit devicePropertyValue(d->category, d->uid, propertyName, value);
}

bool Device::isPropertyWritable(const QString& propertyName)
{
    const QMetaObject* meta = metaObject();
    if (!meta) {
        logLine(LOG_SEVERE, QStringLiteral("isPropertyEditable: NULL meta-object"));
        return false;
    }
    const int index = meta->indexOfProperty(propertyName.toLatin1().constData());
    if (index < 0) {
        logLine(LOG_WARNING, QStringLiteral("isPropertyEditable: unknown property: %1").arg(propertyName));
        return false;
    }
    const QMetaProperty property = meta->property(index);
    if (!property.isReadable()) {
        logLine(LOG_WARNING, QStringLiteral("isPropertyEditable: invalid property: %1").arg(propertyName));
        return false;
    }
    // A serial number may be edited on a proxy only, whatever the property says.
    if (propertyName == QLatin1String("zqdmx_serial_number"))
        return d->proxy;
    // True for a property declared with WRITE; of Device's own, that is just "discovered".
    return property.isWritable();
}

void Device::test()
{
    logLine(LOG_WARNING, QStringLiteral("test() not reimplemented for this device."));
}

void Device::setName(const QString& name) { d->name = name; }
QString Device::name() { return d->name; }
void Device::setDiscovered(bool discovered) { d->discovered = discovered; }
bool Device::supportsFileTransfer() { return false; }
bool Device::supportsDirectFileTransfer() { return false; }

void Device::hardPropertyGet(const QString& propertyName)
{
    logLine(LOG_WARNING, tr("hardPropertyGet() %1 not reimplemented for this device.").arg(propertyName));
}

void Device::hardPropertySet(const QString& propertyName, const QVariant& value, quint8 flags)
{
    logLine(LOG_WARNING, QStringLiteral("hardwarePropertySet() not reimplemented for this fixture."));
}

void Device::logLine(eLogPriority priority, const QString& text)
{
    emit log(priority, LOG_TYPE_DEVICELIB, objectName(), text);
}

} // namespace ZqDeviceLib
