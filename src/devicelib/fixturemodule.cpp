/*
 * Sits between the rest of the device library and one FixtureFactory. Most calls that name a uid
 * are checked against the factory's ownership and then passed on, so an unknown uid gives an
 * empty, false or null answer. Channel bytes and colours take a longer path: each fixture builds
 * its own command, PortCommands groups the commands by supply and port, and emitPerPort sends one
 * list per port and frees it. Answers from the supplies come in by uid or serial number and reach
 * a fixture only if its class can take them.
 */
#include "fixturemodule.h"

#include "devicelib/dravicstring.h"
#include "devicelib/fixturefactory.h"
#include "devicelib/hybridstring.h"
#include "devicelib/producttypeutilities.h"
#include "devicelib/rdmfixture.h"
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/zqcommand.h"

#include <QMap>
#include <QPair>

namespace ZqDeviceLib {

// Commands grouped by supply uid and port index, so that a port gets one list per call however
// many fixtures it carries. The map is sorted, so ports are served by ascending supply uid, then
// port index. It holds raw pointers and frees none itself: a filled one must go through
// emitPerPort or its commands leak.
struct FixtureModule::PortCommands
{
    QMap<QPair<quint32, quint8>, QList<ZqCommand*>> lists;

    void add(const FixtureDevice* fixture, ZqCommand* cmd)
    {
        // The list is created on first use, so a port without a command has no entry and causes no
        // emission.
        lists[qMakePair(fixture->dorvUID(), fixture->portIndex())].append(cmd);
    }
};

FixtureModule::FixtureModule(QObject* parent) : DeviceModule(parent)
{
    setObjectName(QStringLiteral("FixtureModule"));
    logLine(LOG_INFO, QStringLiteral("Creating fixture factory..."));
    // The module is the Qt parent, so the factory is destroyed with it and the destructor has
    // nothing to delete. The other methods use the pointer without a null test and rely on it
    // being set here.
    m_factory = new FixtureFactory(this);
    // Signal joined to signal: the factory's request leaves the module with the same arguments and
    // no slot in between.
    connect(m_factory, &FixtureFactory::rdmHardPropertyGet, this, &FixtureModule::rdmHardPropertyGet);
    connect(m_factory, &FixtureFactory::rdmHardPropertySet, this, &FixtureModule::rdmHardPropertySet);
    logLine(LOG_INFO, QStringLiteral("Ready."));
}

FixtureModule::~FixtureModule() = default;

// The four large values are tested first because the upper limit would reject them. For example,
// 0x8200 passes at once, 200 stops at the limit, 40 passes through the range 37 to 44, and 36
// fails because it lies between two ranges.
bool FixtureModule::isProxyFixtureType(quint16 t)
{
    if (t == 0x8100 || t == 0x8200 || t == 0x8300 || t == 0x8400)
        return true;
    if (t > 138)
        return false;
    // Both ends are inclusive, and a lone type has equal ends. The limit above equals the last
    // bound, so adding a larger type here means raising that limit too; the bounds themselves are
    // 8-bit and stop at 255.
    static const struct { quint8 first, last; } ranges[] = {
        {0, 0},     {16, 23},   {25, 31},   {34, 35},   {37, 44},   {50, 52},   {54, 56},
        {60, 60},   {63, 72},   {74, 77},   {80, 91},   {94, 95},   {97, 97},   {103, 105},
        {113, 114}, {118, 121}, {128, 128}, {133, 135}, {138, 138}};
    for (const auto& range : ranges) {
        if (t >= range.first && t <= range.last)
            return true;
    }
    return false;
}

FixtureDevice* FixtureModule::ownedFixture(quint32 uid) const
{
    return m_factory->ownsUID(uid) ? m_factory->getFixtureDevice(uid) : nullptr;
}

// ------------------------------------------------------------------ forwarders

void FixtureModule::test()
{
    logLine(LOG_FINEST_TRACE, QStringLiteral("test()"));
    m_factory->test();
}

QList<quint32> FixtureModule::deviceUIDList()
{
    return m_factory->discoveredDeviceList() + m_factory->proxyDeviceList();
}

QList<quint32> FixtureModule::proxyDeviceUIDList() const { return m_factory->proxyDeviceList(); }

void FixtureModule::createProxyDevice(quint64 deviceIDorSN, quint32 dorvUID, quint8 portIndex)
{
    // The type is derived from the number, but the number itself is passed on. A refused type is
    // dropped without a log entry or signal.
    if (isProxyFixtureType(ProductTypeUtilities::productTypeFromIDorSN(deviceIDorSN)))
        m_factory->createProxyDevice(deviceIDorSN, dorvUID, portIndex);
}

void FixtureModule::destroyFixture(quint32 uid)
{
    if (m_factory->ownsUID(uid))
        m_factory->destroyFixture(uid);
    else
        logLine(LOG_WARNING, QStringLiteral("destroyFixture - invalid UID[%1] ").arg(uid));
}

void FixtureModule::destroyProxyDevice(quint32 uid)
{
    // Ownership is not enough here: a uid missing from the proxy list is refused even if the
    // factory owns it, whereas destroyFixture takes any owned uid.
    if (m_factory->proxyDeviceList().contains(uid))
        m_factory->destroyProxyDevice(uid);
    else
        logLine(LOG_WARNING, QStringLiteral("destroyProxyDevice - not a proxy UID[%1]").arg(uid));
}

QStringList FixtureModule::devicePropertiesList(quint32 uid)
{
    return m_factory->ownsUID(uid) ? m_factory->devicePropertiesList(uid) : QStringList();
}

bool FixtureModule::isPropertyWritable(quint32 uid, const QString& propertyName)
{
    return m_factory->ownsUID(uid) && m_factory->isPropertyWritable(uid, propertyName);
}

bool FixtureModule::getDeviceProperty(quint32 uid, const QString& propertyName, bool hardRead)
{
    if (!m_factory->ownsUID(uid))
        return false;
    // The true that follows means only that the factory owns the uid and was asked, not that the
    // property exists or was read.
    m_factory->getDeviceProperty(uid, propertyName, hardRead);
    return true;
}

void FixtureModule::setDeviceProperty(quint32 uid, const QString& propertyName, const QVariant& value)
{
    if (m_factory->ownsUID(uid))
        m_factory->setDeviceProperty(uid, propertyName, value);
}

// The three lookups below go straight to the factory, without the ownership test that ownedFixture
// makes.
FixtureDevice* FixtureModule::getFixtureDeviceByUID(quint32 uid) const { return m_factory->getFixtureDevice(uid); }
FixtureDevice* FixtureModule::getFixtureDeviceBySN(quint64 sn) const { return m_factory->getFixtureDeviceBySN(sn); }
FixtureDevice* FixtureModule::getProxyFixtureDeviceBySN(quint64 sn) const
{
    return m_factory->getProxyFixtureDeviceBySN(sn);
}

// ------------------------------------------------------------------ assignment

void FixtureModule::assignOrphanToPort(quint32 fixtureUID, quint32 dorvUID, quint8 portIndex)
{
    logLine(LOG_FINE_TRACE, QStringLiteral("Assigning orphan fixture [%1] to Dorv [%2] Port [%3].")
                                .arg(fixtureUID)
                                .arg(dorvUID)
                                .arg(portIndex));
    if (FixtureDevice* fixture = ownedFixture(fixtureUID))
        fixture->assignToPort(dorvUID, portIndex);
}

void FixtureModule::disconnectProxyFixture(quint32 fixtureUID)
{
    logLine(LOG_FINE_TRACE, QStringLiteral("Disconnecting proxy fixture [%1].").arg(fixtureUID));
    if (FixtureDevice* fixture = ownedFixture(fixtureUID))
        fixture->disconnectFromPort();
}

// --------------------------------------------------------- channel and colours

bool FixtureModule::setFixtureChannelData(quint32 fixtureUID, const QVector<quint8>& bytes)
{
    if (!m_factory->ownsUID(fixtureUID))
        return false;
    if (FixtureDevice* fixture = m_factory->getFixtureDevice(fixtureUID))
        fixture->setFixtureChannelData(bytes);
    // Ownership alone decides the result, so it is true even when the lookup gave no object and no
    // bytes were set.
    return true;
}

void FixtureModule::emitPerPort(PortCommands& ports, int startDMX, int endDMX, bool padWithBlack)
{
    for (auto it = ports.lists.begin(); it != ports.lists.end(); ++it) {
        emit fixturesLightDataCommands(it.key().first, it.key().second, startDMX, endDMX, padWithBlack, it.value());
        // The port has merged them into its frame: nothing refers to them now.
        qDeleteAll(it.value());
        // Drops the pointers just freed. A copy of the list kept by a receiver would still hold
        // them and must not be used after the emission.
        it.value().clear();
    }
}

void FixtureModule::setFixturesChannelData(const QList<quint32>& fixtureUIDs, const QVector<quint8>& bytes)
{
    PortCommands ports;
    for (quint32 uid : fixtureUIDs) {
        FixtureDevice* fixture = ownedFixture(uid);
        if (!fixture)
            continue;
        // A null command is skipped, and a uid listed twice adds two commands. If no fixture
        // yields a command, nothing is emitted.
        if (ZqCommand* cmd = fixture->createLightDataCommand(bytes))
            ports.add(fixture, cmd);
    }
    emitPerPort(ports, 0, FixtureDevice::MaxLightBytes, true);
}

// Fixtures are grouped by address across all ports, so equal addresses on different ports get the
// same colours. With red and green and fixtures at 1, 1, 10 and 19, both at 1 receive red, green;
// the one at 10 receives green, red; the one at 19 receives red, green again.
void FixtureModule::setFixturesColorData(const QList<quint32>& fixtureUIDs, const QList<QColor>& colors,
                                         int startDMX, int endDMX, bool padWithBlack, bool flag)
{
    // Address to the fixtures there, in list order.
    QMap<int, QList<FixtureDevice*>> byAddress;
    for (quint32 uid : fixtureUIDs) {
        FixtureDevice* fixture = ownedFixture(uid);
        // A fixture whose address has not been read has no place in the order, so it is left out
        // and uses up no colour.
        if (fixture && !isUnread(fixture->dmx()))
            byAddress[fixture->dmx().toInt()].append(fixture);
    }
    // The rotation below takes the first colour, which an empty list does not have.
    if (colors.isEmpty())
        return;
    QList<QColor> rotated = colors;
    PortCommands ports;
    for (const QList<FixtureDevice*>& fixtures : std::as_const(byAddress)) {
        for (FixtureDevice* fixture : fixtures) {
            if (ZqCommand* cmd = fixture->createColorDataCommand(rotated, flag))
                ports.add(fixture, cmd);
        }
        // Done once per address, after all its fixtures are served; moving it into the inner loop
        // would give neighbours at one address different colours.
        rotated.append(rotated.takeFirst());
    }
    emitPerPort(ports, startDMX, endDMX, padWithBlack);
}

// ------------------------------------------------------- the supplies' reports

void FixtureModule::handleUpdatePropertyList(quint32 uid, int dorvFW, quint8 kind)
{
    m_factory->handleUpdatePropertyList(uid, dorvFW, kind);
}

void FixtureModule::handleDiscoveredSNFixture(quint32 dorvUID, quint8 portIndex, quint64 fixtureSN)
{
    m_factory->handleDiscoveredSNFixture(dorvUID, portIndex, fixtureSN);
}

void FixtureModule::handleDiscoveredPixelChain(quint32 dorvUID, quint8 portIndex, quint32 numPixels,
                                               quint32 dorvProductType)
{
    m_factory->handleDiscoveredPixelChain(dorvUID, portIndex, numPixels, dorvProductType);
}

void FixtureModule::handleFixturePropertyMapByteData(quint32 sn, QString propertyName,
                                                     QVector<QVariant> propertyData)
{
    // The number is widened to the 64-bit key of the factory's tables. The cast gives null both
    // for an unknown number and for a fixture of another class, and the data is then dropped.
    if (auto* fixture = qobject_cast<ZqDMXFixtureDevice*>(m_factory->getFixtureDeviceBySN(quint64(sn))))
        fixture->handleFixturePropertyMapByteData(propertyName, propertyData);
}

void FixtureModule::handleProxyFixturePropertyMapByteData(quint32 sn, QString propertyName,
                                                          QVector<QVariant> propertyData)
{
    // Looks among proxies only, so the answer cannot land on a discovered fixture with the same
    // number.
    if (auto* fixture = qobject_cast<ZqDMXFixtureDevice*>(m_factory->getProxyFixtureDeviceBySN(quint64(sn))))
        fixture->handleFixturePropertyMapByteData(propertyName, propertyData);
}

void FixtureModule::handleFixturePropertyVXTypeData(quint32 fixtureUID, QString propertyName, quint32 propertyVal)
{
    FixtureDevice* fixture = m_factory->getFixtureDevice(fixtureUID);
    if (!fixture)
        return;
    // The category says which answer the fixture takes; the class must agree.
    if (fixture->rtti() == Device::Category::RdmFixture) {
        if (auto* rdm = qobject_cast<RDMFixture*>(fixture))
            rdm->handleSetFixtureProperty(propertyName, uint(propertyVal));
    } else if (fixture->rtti() == Device::Category::Hybrid) {
        if (auto* string = qobject_cast<HybridString*>(fixture))
            string->handleFixturePropertyVXTypeData(propertyName, propertyVal);
    }
}

void FixtureModule::handleFixtureRDMPropertyData(quint32 fixtureUID, QString propertyName, QVariant propertyVal)
{
    FixtureDevice* fixture = m_factory->getFixtureDevice(fixtureUID);
    // The null test must come first, since the category is read from the object.
    if (!fixture || fixture->rtti() != Device::Category::RdmFixture)
        return;
    if (auto* rdm = qobject_cast<RDMFixture*>(fixture))
        rdm->handleSetFixtureProperty(propertyName, propertyVal);
}

void FixtureModule::handleUpdateChainPixelCount(quint32 fixtureUID, quint8 pixelCount)
{
    FixtureDevice* fixture = m_factory->getFixtureDevice(fixtureUID);
    if (!fixture)
        return;
    if (fixture->type() == FixtureDevice::TypeDravicString) {
        if (auto* chain = qobject_cast<DravicString*>(fixture))
            chain->setDiscoveredNodeCount(QVariant(int(pixelCount)));
    } else if (fixture->type() == FixtureDevice::TypeHybridString) {
        // The count and the discovered mark are set before the signal, so a directly connected
        // listener already finds the fixture up to date.
        fixture->setPixelCount(QVariant(int(pixelCount)));
        fixture->setDiscovered(true);
        emit alreadyExists(int(fixture->dorvUID()), int(fixtureUID));
    }
}

} // namespace ZqDeviceLib
