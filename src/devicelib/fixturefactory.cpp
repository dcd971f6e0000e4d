/*
 * Turns discovery results and proxy requests into fixture objects, and keeps them findable by uid
 * and by serial number. The product type picks the class; the object is then filled in with its
 * signals blocked, marked discovered, and handed to populateLookupTables, which enters it in the
 * tables and announces it. A fixture can later be swapped for another class under the same uid, so
 * that uid, not the pointer, is its lasting identity. Removal clears the table entries before
 * listeners are told.
 */
#include "fixturefactory.h"

#include "devicelib/dravicstring.h"
#include "devicelib/elvitrimstring.h"
#include "devicelib/fenrownewfwstring.h"
#include "devicelib/fenrowstring.h"
#include "devicelib/fixtureproducts.h"
#include "devicelib/producttypeutilities.h"
#include "devicelib/rdmfixture.h"
#include "devicelib/sheen.h"
#include "devicelib/sheenwithresolution.h"
#include "devicelib/signalrelay.h"
#include "devicelib/trimstring.h"
#include "devicelib/zqcommand.h"

namespace ZqDeviceLib {

namespace {

// The only value of fixtureType that handleChangeObjectType acts on.
constexpr quint32 kSheenWithResolutionType = 5;
constexpr quint8 kElviTrimKind = 2;
constexpr quint8 kFenrowKind = 3;
// The lowest dorvFW that gets the newer Fenrow class: 16 does, 15 keeps the object it has.
constexpr int kFenrowNewFirmware = 16;

// The two values a supply reports when a fixture answered with no serial number.
bool meansNoSerialNumber(quint64 sn)
{
    // Both all-ones widths are checked, since a 32-bit one widened to 64 bits is
    // 0x00000000FFFFFFFF and not ~0. A number with only its low half all ones still passes.
    return sn == ~quint64(0) || sn == 0xFFFFFFFFull;
}

// The class of the families keyed by type >> 12.
FixtureDevice* objectOfFamily(quint32 family, QObject* parent)
{
    // Reached only after the narrower matches in createFixtureObjectFromType have failed. Type
    // 0x72300 lands here as family 0x72 and becomes a Sheen, while 0x72210 was already taken as a
    // WyraSheen.
    switch (family) {
    // Any type below 0x1000 shifts down to 0 and becomes an RDM fixture.
    case 0x0:
        return new RDMFixture(parent);
    case 0x1D:
    case 0x64: case 0x65: case 0x66: case 0x6B: case 0x6C: case 0x6D: case 0x6F:
        return new TrimString(parent);
    case 0x25: case 0x54: case 0x77:
        return new FixtureWithResolution(parent);
    case 0x30: case 0x31: case 0x49: case 0x4E: case 0x4F: case 0x60: case 0x62: case 0x63: case 0x6A:
        return new DravicString(parent);
    case 0x72:
        return new Sheen(parent);
    case 0x76: case 0x86:
        return new Ondrix(parent);
    case 0x80:
        return new AmbrelZRT(parent);
    case 0x85:
        return new Lirrane(parent);
    case 0x87:
        return new Ambrel(parent);
    case 0x89:
        return new FenrowString(parent);
    case 0x8A:
        return new WyraNiche(parent);
    case 0x8100:
        return new Parvane(parent);
    case 0x8200: case 0x8300:
        return new WyraSpan(parent);
    case 0x8400:
        return new MultiChannelSpan(parent);
    default:
        // An unknown family still gets a working serial-numbered fixture rather than null.
        return new ZqDMXFixtureDevice(parent);
    }
}

} // namespace

FixtureFactory::FixtureFactory(QObject* parent) : DeviceFactory(parent)
{
    setObjectName(QStringLiteral("FixtureFactory"));
    setFactoryType(DeviceFactory::FixtureFactory);
    qRegisterMetaType<FixtureDevice::FixtureType>("FixtureDevice::FixtureType");
    // These signatures are matched as text at run time, so a changed signal parameter must be
    // changed here as well; the compiler does not notice a mismatch.
    SignalRelay::relayDeclared(
        this, parent,
        {SIGNAL(assignFixtureToPort(FixtureDevice::FixtureType,quint32,quint8,quint32,QString)),
         SIGNAL(destroyProxyFixture(quint32,quint8,quint32)), SIGNAL(alreadyExists(int,int)),
         SIGNAL(noneSerializedFixture(quint32,quint32)), SIGNAL(propertyListChanged(quint32,QStringList)),
         SignalRelay::fixtureCommand(), SIGNAL(disconnectProxyFixture(quint32,quint8,quint32)),
         SIGNAL(dravicStringFound(quint32,quint32,quint8,quint32)), SignalRelay::readFixtureNodeCount()});
    logLine(LOG_INFO, QStringLiteral("Ready."));
}

FixtureFactory::~FixtureFactory() = default;

FixtureDevice* FixtureFactory::createFixtureObjectFromType(quint32 t)
{
    // Goes from the narrowest match to the widest: exact type, then without its last hex digit,
    // then two, then three. Tried the other way round, 0x10030 would fall into family 0x10 and
    // become the default class instead of an Ambrel.
    if (t == 0x2FF10 || t == 0x2FF14 || t == 0x2FF16 || t == 0x2FF18)
        return new ZeltFixture(this);
    switch (t >> 4) {
    case 0x1001:
        return new WyraFlareG3(this);
    case 0x1003:
        return new Ambrel(this);
    case 0x1004:
    case 0x1007:
        return new FixtureWithResolution(this);
    case 0x1005:
        return new Umbrisk(this);
    case 0x1009:
        return new Cirrel(this);
    default:
        break;
    }
    switch (t >> 8) {
    case 0x722:
        return new WyraSheen(this);
    case 0x721:
        return new Tesmor(this);
    default:
        break;
    }
    return objectOfFamily(t >> 12, this);
}

void FixtureFactory::nameAfter(FixtureDevice* fixture, quint32 type, bool custom)
{
    using P = ProductTypeUtilities;
    // The custom flag picks a second set of lookups for name, image and URL alike, so the three
    // stay consistent with each other.
    fixture->setName(custom ? P::customProductNameFromType(type) : P::productNameFromType(type));
    fixture->setImagePath(custom ? P::customProductImageFromType(type) : P::productImageFromType(type));
    fixture->setProductURL(custom ? P::customProductURLFromType(type) : P::productURLFromType(type));
}

void FixtureFactory::dress(FixtureDevice* fixture, quint32 productType)
{
    fixture->setProductType(productType);
    nameAfter(fixture, productType);
}

// ------------------------------------------------------------------ discovery

void FixtureFactory::handleDiscoveredSNFixture(quint32 dorvUID, quint8 portIndex, quint64 sn)
{
    // Has to come first: these values would otherwise be looked up and stored as if they were a
    // real serial number.
    if (meansNoSerialNumber(sn)) {
        // Made into an object it would carry a product type read from all ones.
        logLine(LOG_SEVERE, QStringLiteral("Dorv UID:%1 Port:%2 reported a fixture without a serial number; "
                                           "it is ignored.")
                                .arg(dorvUID)
                                .arg(portIndex));
        return;
    }
    // A fixture seen before keeps its object and uid. It only joins the current discovery round
    // again, and alreadyExists names the supply the object has stored, not the one in this call.
    if (FixtureDevice* known = m_discoveredBySN.value(sn, nullptr)) {
        known->setDiscovered(true);
        currentlyDiscovered().append(known->uid());
        emit alreadyExists(int(known->dorvUID()), int(known->uid()));
        return;
    }
    logLine(LOG_INFO, QStringLiteral("Discovered SN newDevice on Dorv UID:%1 Port:%2 SN:%3.")
                          .arg(dorvUID)
                          .arg(portIndex)
                          .arg(QStringLiteral("%1").arg(sn, 16, 16, QLatin1Char('0')).toUpper()));
    // The real fixture takes over from a proxy with the same serial number. The proxy goes first,
    // so its port entry is withdrawn before the new fixture is announced.
    if (FixtureDevice* proxy = m_proxiesBySN.value(sn, nullptr))
        destroyProxyDevice(proxy->uid());

    const quint32 type = ProductTypeUtilities::productType32BitsFromIDorSN(sn);
    FixtureDevice* fixture = createFixtureObjectFromType(type);
    if (!fixture)
        return;
    discoveredDevices().append(fixture->uid());
    currentlyDiscovered().append(fixture->uid());
    {
        // The setters below would report properties for a uid that is not in the device table yet.
        // The block ends before setDiscovered, whose signals are let through.
        const QSignalBlocker quiet(fixture);
        fixture->setDorvUID(dorvUID);
        fixture->setPortIndex(portIndex);
        // The number must be set before populateLookupTables runs, because that is where it is
        // entered in the serial number table.
        if (auto* serialised = qobject_cast<ZqDMXFixtureDevice*>(fixture))
            serialised->setSerialNumber(sn);
        dress(fixture, type);
    }
    fixture->setDiscovered(true);
    connect(fixture, &FixtureDevice::changeObjectType, this, &FixtureFactory::handleChangeObjectType);
    if (auto* rdm = qobject_cast<RDMFixture*>(fixture)) {
        connect(rdm, &RDMFixture::rdmHardPropertyGet, this, &FixtureFactory::rdmHardPropertyGet);
        connect(rdm, &RDMFixture::rdmHardPropertySet, this, &FixtureFactory::rdmHardPropertySet);
    }
    populateLookupTables(fixture);
}

void FixtureFactory::handleDiscoveredPixelChain(quint32 dorvUID, quint8 portIndex, quint32 numPixels,
                                                quint32 dorvProductType)
{
    // A chain has no serial number to recognise it by, so each call makes a new object with a new
    // uid.
    FixtureDevice* fixture = createFixtureObjectFromType(dorvProductType);
    if (!fixture)
        return;
    discoveredDevices().append(fixture->uid());
    currentlyDiscovered().append(fixture->uid());
    {
        const QSignalBlocker quiet(fixture);
        fixture->setDorvUID(dorvUID);
        fixture->setPortIndex(portIndex);
        fixture->setProductType(dorvProductType);
        fixture->setPixelCount(QVariant(numPixels));
        auto* chain = qobject_cast<DravicString*>(fixture);
        if (chain && ProductTypeUtilities::isSimpleDravicChainDorv(dorvProductType)) {
            // A simple chain hands its count over as the discovered node count and is not given
            // the product's name here; other products are named after the supply's type.
            chain->setDiscoveredNodeCount(QVariant(numPixels));
        } else {
            nameAfter(fixture, dorvProductType);
            fixture->setPixelCount(QVariant(numPixels));
        }
        // Connecting works while the fixture's signals are blocked; only emission is held back.
        connect(fixture, &FixtureDevice::dravicStringFound, this, &FixtureFactory::dravicStringFound);
    }
    fixture->setDiscovered(true);
    populateLookupTables(fixture);
}

// -------------------------------------------------------------------- proxies

void FixtureFactory::createProxyDevice(quint64 deviceIDorSN, quint32 dorvUID, quint8 portIndex)
{
    const quint32 type = ProductTypeUtilities::productType32BitsFromIDorSN(deviceIDorSN);
    FixtureDevice* fixture = createFixtureObjectFromType(type);
    if (!fixture)
        return;
    connect(fixture, &FixtureDevice::disconnectProxyFixture, this, &FixtureFactory::disconnectProxyFixture);
    connect(fixture, &FixtureDevice::dravicStringFound, this, &FixtureFactory::dravicStringFound);
    // A proxy attached later (an orphan given a port) must reach that port's list.
    connect(fixture, &FixtureDevice::assignFixtureToPort, this,
            [this, fixture](quint32 dorv, quint8 port, quint32 fixtureUID, const QString& name) {
                // The fixture's own signal lacks the type, which the factory's signal needs, so it
                // is added here. The captured pointer is valid whenever this runs, because the
                // fixture itself is the sender.
                emit assignFixtureToPort(fixture->type(), dorv, port, fixtureUID, name);
            });
    proxyDevices().append(fixture->uid());
    {
        const QSignalBlocker quiet(fixture);
        // Must be set before populateLookupTables, which chooses between the proxy and the
        // discovered serial number table by this flag.
        fixture->setProxy(true);
        fixture->setDorvUID(dorvUID);
        fixture->setProductType(type);
        fixture->setPortIndex(portIndex);
        nameAfter(fixture, type);
        auto* serialised = qobject_cast<ZqDMXFixtureDevice*>(fixture);
        // Being of a serialised class is not enough: the fixture's type must also be one that
        // populateLookupTables registers by serial number.
        if (serialised && (fixture->type() == FixtureDevice::TypeZqDMX || fixture->type() == FixtureDevice::TypeRdm))
            serialised->setSerialNumber(ProductTypeUtilities::proxySNFromIDorSN(deviceIDorSN));
    }
    fixture->setDiscovered(true);
    populateLookupTables(fixture);
    // A proxy Sheen takes the form with a resolution setting at once, whatever its firmware.
    if (fixture->specialIdentifier() == Sheen::Replaceable)
        handleChangeObjectType(fixture->uid(), kSheenWithResolutionType);
}

void FixtureFactory::forgetSerialNumbers(const QObject* object, const QObject* other)
{
    // Searches by object rather than by key, so an entry goes even if the fixture's serial number
    // no longer matches the key it was stored under.
    for (QHash<quint64, FixtureDevice*>* table : {&m_discoveredBySN, &m_proxiesBySN}) {
        for (auto it = table->begin(); it != table->end();) {
            // The null check keeps a call without a second object from matching entries by
            // accident. After an erase the loop goes on from the returned iterator, as the old one
            // is no longer valid.
            if (it.value() == object || (other && it.value() == other))
                it = table->erase(it);
            else
                ++it;
        }
    }
}

void FixtureFactory::destroyProxyDevice(quint32 uid)
{
    FixtureDevice* fixture = getFixtureDevice(uid);
    if (!fixture) {
        logLine(LOG_WARNING, QStringLiteral("destroyProxyDevice no object found for UID[%1]").arg(uid));
        return;
    }
    // A real fixture is left alone; this path deletes the object, which is meant for proxies only.
    if (!fixture->isProxy())
        return;
    logLine(LOG_FINEST_TRACE, QStringLiteral("Destroying proxy fixture UID[%1]").arg(uid));
    // A replaced proxy Sheen goes with its replacement, so no table keeps it.
    FixtureDevice* victim = fixture;
    // A replacement is a child of the Sheen it replaced and shares its uid, so a parent with that
    // uid is the old object. Deleting the parent takes the child with it; deleting only the child
    // would leave the old Sheen behind.
    auto* replaced = qobject_cast<Sheen*>(fixture->parent());
    if (replaced && replaced->uid() == uid)
        victim = replaced;
    deviceTable().remove(uid);
    proxyDevices().removeOne(uid);
    forgetSerialNumbers(fixture, victim);
    // The tables are already clear, so a slot looking up the uid finds nothing, but the object
    // must still exist here because its supply and port are read for the signal.
    emit destroyProxyFixture(fixture->dorvUID(), fixture->portIndex(), uid);
    delete victim;
}

void FixtureFactory::destroyFixture(quint32 uid)
{
    FixtureDevice* fixture = getFixtureDevice(uid);
    if (!fixture)
        return;
    // Takes the fixture out of every lookup but does not delete it, unlike destroyProxyDevice, so
    // pointers held elsewhere stay valid.
    forgetSerialNumbers(fixture);
    deviceTable().remove(uid);
    discoveredDevices().removeAll(uid);
    currentlyDiscovered().removeAll(uid);
    emit destroyProxyFixture(fixture->dorvUID(), fixture->portIndex(), uid);
}

// ------------------------------------------------------------------- tables

void FixtureFactory::populateLookupTables(Device* newDevice)
{
    // Q_ASSERT_X checks vanish in release builds, so callers must pass a real fixture. Its uid,
    // name, place, proxy flag and serial number have to be set by now, as they are read here.
    Q_ASSERT_X(newDevice, "DeviceLib2/Source/FixtureFactory", "NULL != newDevice");
    auto* fixture = qobject_cast<FixtureDevice*>(newDevice);
    Q_ASSERT_X(fixture, "DeviceLib2/Source/FixtureFactory", "a fixture");
    const quint32 uid = fixture->uid();
    deviceTable().insert(uid, fixture);
    const QString name = fixture->name();
    const quint32 dorvUID = fixture->dorvUID();
    const quint8 portIndex = fixture->portIndex();

    // Does two jobs: it returns the text for the log line and enters the fixture in a serial
    // number table. Removing the log lines below would therefore stop fixtures from being found by
    // serial number.
    auto enterSerialNumber = [this, fixture]() -> QString {
        auto* serialised = qobject_cast<ZqDMXFixtureDevice*>(fixture);
        if (!serialised)
            return QString();
        // An invalid number is still logged but never becomes a key, or unrelated fixtures could
        // overwrite each other's entry.
        if (ProductTypeUtilities::isSNValid(serialised->serialNumber()))
            (fixture->isProxy() ? m_proxiesBySN : m_discoveredBySN).insert(serialised->serialNumber(), fixture);
        return serialised->serialNumberString(false);
    };
    switch (fixture->type()) {
    case FixtureDevice::TypeZqDMX:
        logLine(LOG_INFO, QStringLiteral("New fixture UID[%1] SN[%2].").arg(uid).arg(enterSerialNumber()));
        break;
    case FixtureDevice::TypeRdm:
        logLine(LOG_INFO, QStringLiteral("New RDM fixture UID[%1] SN[%2].").arg(uid).arg(enterSerialNumber()));
        break;
    case FixtureDevice::TypeDravicString:
        // Strings carry no serial number, so listeners get the uid together with the pixel count.
        emit dravicStringFound(dorvUID, uid, portIndex, quint32(fixture->pixelCount().toInt()));
        break;
    case FixtureDevice::TypeHybridString:
        logLine(LOG_INFO, QStringLiteral("New fixture UID[%1] %2.").arg(uid).arg(name));
        break;
    default:
        break;
    }
    // One missing half is enough to announce the fixture as unplaced. A proxy created that way is
    // announced for its port later, through the connection made in createProxyDevice.
    if (dorvUID == FixtureDevice::NoDorv || portIndex == FixtureDevice::NoPort)
        emit createdFixtureDevice(dorvUID, uid, Device::Category::Fixture, name);
    else
        emit assignFixtureToPort(fixture->type(), dorvUID, portIndex, uid, name);
}

FixtureDevice* FixtureFactory::getFixtureDevice(quint32 uid) const
{
    // Gives null both for an unknown uid and for a device that is not a fixture, so one null check
    // covers both.
    return qobject_cast<FixtureDevice*>(deviceTable().value(uid, nullptr));
}

FixtureDevice* FixtureFactory::getFixtureDeviceBySN(quint64 sn) const
{
    // A discovered fixture wins when a proxy has the same serial number.
    if (FixtureDevice* fixture = m_discoveredBySN.value(sn, nullptr))
        return fixture;
    return m_proxiesBySN.value(sn, nullptr);
}

FixtureDevice* FixtureFactory::getProxyFixtureDeviceBySN(quint64 sn) const
{
    return m_proxiesBySN.value(sn, nullptr);
}

// -------------------------------------------------------------- replacements

void FixtureFactory::handleChangeObjectType(quint32 uid, quint32 fixtureType)
{
    if (fixtureType != kSheenWithResolutionType)
        return;
    auto* sheen = qobject_cast<Sheen*>(getFixtureDevice(uid));
    if (!sheen)
        return;
    // Made as a child of the old Sheen, which stays alive; destroyProxyDevice relies on this
    // parent link to remove the pair.
    auto* replacement = new SheenWithResolution(sheen);
    {
        const QSignalBlocker quiet(replacement);
        // Taking over the uid lets the uid lists and everyone who holds this uid go on unchanged.
        replacement->forceUID(int(sheen->uid()));
        replacement->setDorvUID(sheen->dorvUID());
        replacement->setPortIndex(sheen->portIndex());
        replacement->setSerialNumber(sheen->serialNumber());
        dress(replacement, sheen->productType());
        replacement->setDiscovered(true);
        replacement->setProxy(sheen->isProxy());
    }
    replacement->setSpecialIdentifier(Sheen::Replaced);
    sheen->setSpecialIdentifier(Sheen::Replaced);
    deviceTable().insert(uid, replacement);
    m_discoveredBySN.insert(replacement->serialNumber(), replacement);
    // Sent after the table points to the replacement, so a slot that looks up the uid gets the new
    // object.
    emit propertyListChanged(uid, devicePropertiesList(uid));
}

void FixtureFactory::handleUpdatePropertyList(quint32 uid, int dorvFW, quint8 kind)
{
    FixtureDevice* replaced = getFixtureDevice(uid);
    if (!replaced)
        return;
    FixtureDevice* replacement = nullptr;
    // Kind 2 is replaced at any supply firmware, kind 3 only from 16 on. Any other combination
    // leaves the current object in place.
    if (kind == kElviTrimKind)
        replacement = new ElviTrimString(this);
    else if (kind == kFenrowKind && dorvFW >= kFenrowNewFirmware)
        replacement = new FenrowNewFwString(this);
    if (!replacement)
        return;
    {
        // Nothing is announced: the string goes on under its uid.
        const QSignalBlocker quiet(replacement);
        // The old string is silenced too, because its pixelCount() getter reports each time it is
        // read.
        const QSignalBlocker quietToo(replaced);
        replacement->forceUID(int(replaced->uid()));
        replacement->setDorvUID(replaced->dorvUID());
        replacement->setPortIndex(replaced->portIndex());
        const quint32 type = replaced->productType();
        replacement->setProductType(type);
        replacement->setPixelCount(replaced->pixelCount());
        // Only the ElviTrim kind takes its name, image and URL from the custom lookups.
        nameAfter(replacement, type, kind == kElviTrimKind);
    }
    // The table entry for this uid now leads to the new string; uid lists need no change.
    deviceTable().insert(uid, replacement);
}

void FixtureFactory::test()
{
    logLine(LOG_FINEST_TRACE, QStringLiteral("test()"));
    // Only the device with uid 1 is tested, and nothing happens when there is none.
    if (Device* device = deviceTable().value(1, nullptr))
        device->test();
}

} // namespace ZqDeviceLib
