/*
 * Keeps one supply's ports, hands fixtures to them, and saves and restores the supply as an XML
 * element. A port that files in a node reports itself through setLastModifiedPort(), which stores
 * it as the hint insertFixture() passes along with the port list, then tells the controller port.
 * On reading, objFromElement() picks the class from the stored type, and loadElement() replaces
 * the supply's ports with those in the element.
 */
#include "powersupply.h"

#include "controllerport.h"
#include "outputtree.h"
#include "powersupplyfactory.h"
#include "powersupplyport.h"
#include "undo/uidgenerator.h"
#include "zqcommon/domtext.h"

#include <QDebug>
#include <QDomDocument>

namespace {
const QString POWER_SUPPLY_ROOT_ELEMENT = QStringLiteral("PowerSupply");
const QString POWER_SUPPLY_UID_ATTRIBUTE = QStringLiteral("uid");
const QString POWER_SUPPLY_TYPE_ATTRIBUTE = QStringLiteral("type");
const QString POWER_SUPPLY_NAME_ATTRIBUTE = QStringLiteral("name");
// The order the file has always listed them in.
[[maybe_unused]] const bool kPowerSupplyAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    POWER_SUPPLY_ROOT_ELEMENT, {POWER_SUPPLY_UID_ATTRIBUTE, POWER_SUPPLY_TYPE_ATTRIBUTE, POWER_SUPPLY_NAME_ATTRIBUTE});
} // namespace

PowerSupply::PowerSupply(QObject* parent, ControllerPort* port)
    : QObject(parent),
      m_uid(UidGenerator::Instance()->createUid()),
      m_supplyName(tr("Power Supply")),
      m_controllerPort(port)
{
}

PowerSupply::~PowerSupply()
{
    clear();
}

// createElement() stores this text and PowerSupplyFactory::createSupply() looks it up, so a
// subclass returning its own name needs a branch there or its element can't be read back.
QString PowerSupply::type() const
{
    return QStringLiteral("PowerSupply");
}

bool PowerSupply::setSupplyName(const QString& name)
{
    return OutputTree::replaceName(m_supplyName, name);
}

void PowerSupply::appendPort(PowerSupplyPort* port)
{
    m_ports.append(port);
    OutputTree::changed();
}

void PowerSupply::setLastModifiedPort(PowerSupplyPort* port)
{
    m_lastModifiedPort = port;
    // Null for a supply straight from the factory, until setControllerPort() is called.
    if (m_controllerPort)
        m_controllerPort->setLastModifiedPowerSupply(this);
}

bool PowerSupply::insertFixture(Fixture* fixture)
{
    return OutputTree::offerFixture(m_lastModifiedPort, m_ports, fixture);
}

bool PowerSupply::removeFixture(Fixture* fixture)
{
    return OutputTree::takeFixtureOff(m_ports, fixture);
}

void PowerSupply::clearPortBuffers()
{
    for (PowerSupplyPort* port : m_ports) {
        if (port)
            port->clearBuffer();
    }
}

void PowerSupply::clear()
{
    // The hint may point at a port destroyed on the next line, so it is reset first and can't
    // dangle.
    m_lastModifiedPort = nullptr;
    OutputTree::clearAndDestroy(m_ports);
}

QDomElement PowerSupply::createElement(QDomDocument& doc, bool& ok) const
{
    ok = true;
    QDomElement element = doc.createElement(POWER_SUPPLY_ROOT_ELEMENT);
    element.setAttribute(POWER_SUPPLY_UID_ATTRIBUTE, m_uid);
    element.setAttribute(POWER_SUPPLY_TYPE_ATTRIBUTE, type());
    element.setAttribute(POWER_SUPPLY_NAME_ATTRIBUTE, m_supplyName);
    OutputTree::appendChildElements(doc, element, m_ports, "Failed to create PowerSupplyPort xml element:", ok);
    return element;
}

QDomElement PowerSupply::firstElement(const QDomElement& parent)
{
    return parent.firstChildElement(POWER_SUPPLY_ROOT_ELEMENT);
}

bool PowerSupply::objFromElement(QDomElement& element, QObject* parent, QString& error, PowerSupply*& out)
{
    out = nullptr;
    // A null element counts as success but leaves out null, so callers must check both.
    if (element.isNull())
        return true;
    if (element.tagName() != POWER_SUPPLY_ROOT_ELEMENT)
        return false;
    // An element without a type attribute becomes a plain PowerSupply; an unknown type gets null
    // from the factory and sets error.
    const QString type = element.attribute(POWER_SUPPLY_TYPE_ATTRIBUTE, QStringLiteral("PowerSupply"));
    return OutputTree::readListElement(element, error, out, [&] {
        PowerSupply* supply = PowerSupplyFactory::createSupply(parent, type);
        if (!supply)
            error = tr("PowerSupply -- can't create supply with type %1").arg(type);
        return supply;
    });
}

bool PowerSupply::loadElement(QDomElement& element, QString& error)
{
    if (element.tagName() != POWER_SUPPLY_ROOT_ELEMENT)
        return false;
    m_uid = element.attribute(POWER_SUPPLY_UID_ATTRIBUTE);
    OutputTree::loadName(element, POWER_SUPPLY_NAME_ATTRIBUTE, m_supplyName);

    // The file lists every port; any a subclass made for itself takes no
    // further part.
    clear();
    QDomElement child = PowerSupplyPort::firstElement(element);
    // Nothing here steps child: objFromElement() takes it by reference and has to move it on for
    // the loop to end.
    while (!child.isNull()) {
        PowerSupplyPort* port = nullptr;
        if (!PowerSupplyPort::objFromElement(child, this, error, port))
            return false;
        // Loaded ports are built with a null supply; without this link their placements would
        // never reach setLastModifiedPort().
        port->setPowerSupply(this);
        m_ports.append(port);
        OutputTree::changed();
    }
    return true;
}
