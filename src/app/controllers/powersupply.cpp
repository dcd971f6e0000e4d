#include "powersupply.h"

#include "controllerport.h"
#include "powersupplyfactory.h"
#include "powersupplyport.h"
#include "undo/uidgenerator.h"

#include <QDebug>
#include <QDomDocument>

namespace {
const QString POWER_SUPPLY_ROOT_ELEMENT = QStringLiteral("PowerSupply");
const QString POWER_SUPPLY_UID_ATTRIBUTE = QStringLiteral("uid");
const QString POWER_SUPPLY_TYPE_ATTRIBUTE = QStringLiteral("type");
const QString POWER_SUPPLY_NAME_ATTRIBUTE = QStringLiteral("name");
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

QString PowerSupply::type() const
{
    return QStringLiteral("PowerSupply");
}

bool PowerSupply::setSupplyName(const QString& name)
{
    if (name.isEmpty() || name == m_supplyName)
        return false;
    m_supplyName = name;
    return true;
}

void PowerSupply::appendPort(PowerSupplyPort* port)
{
    m_ports.append(port);
}

void PowerSupply::setLastModifiedPort(PowerSupplyPort* port)
{
    m_lastModifiedPort = port;
    if (m_controllerPort)
        m_controllerPort->setLastModifiedPowerSupply(this);
}

bool PowerSupply::insertFixture(Fixture* fixture)
{
    if (!fixture)
        return false;
    if (m_lastModifiedPort && m_lastModifiedPort->insertFixture(fixture))
        return true;
    for (PowerSupplyPort* port : m_ports) {
        if (port && port->insertFixture(fixture))
            return true;
    }
    return false;
}

bool PowerSupply::removeFixture(Fixture* fixture)
{
    if (!fixture)
        return false;
    for (PowerSupplyPort* port : m_ports) {
        if (port && port->removeFixture(fixture))
            return true;
    }
    return false;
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
    for (PowerSupplyPort* port : m_ports) {
        if (port)
            port->clear();
    }
    const QList<PowerSupplyPort*> ports = m_ports;
    m_ports.clear();
    m_lastModifiedPort = nullptr;
    qDeleteAll(ports);
}

QDomElement PowerSupply::createElement(QDomDocument& doc, bool& ok) const
{
    ok = true;
    QDomElement element = doc.createElement(POWER_SUPPLY_ROOT_ELEMENT);
    element.setAttribute(POWER_SUPPLY_UID_ATTRIBUTE, m_uid);
    element.setAttribute(POWER_SUPPLY_TYPE_ATTRIBUTE, type());
    element.setAttribute(POWER_SUPPLY_NAME_ATTRIBUTE, m_supplyName);
    for (PowerSupplyPort* port : m_ports) {
        bool portOk = true;
        element.appendChild(port->createElement(doc, portOk));
        if (!portOk) {
            ok = false;
            qDebug() << "Failed to create PowerSupplyPort xml element:" << port->uid();
        }
    }
    return element;
}

QDomElement PowerSupply::firstElement(const QDomElement& parent)
{
    return parent.firstChildElement(POWER_SUPPLY_ROOT_ELEMENT);
}

bool PowerSupply::objFromElement(QDomElement& element, QObject* parent, QString& error, PowerSupply*& out)
{
    out = nullptr;
    if (element.isNull())
        return true;
    if (element.tagName() != POWER_SUPPLY_ROOT_ELEMENT)
        return false;
    const QString type = element.attribute(POWER_SUPPLY_TYPE_ATTRIBUTE, QStringLiteral("PowerSupply"));
    out = PowerSupplyFactory::createSupply(parent, type);
    if (!out) {
        error = tr("PowerSupply -- can't create supply with type %1").arg(type);
        return false;
    }
    if (!out->loadElement(element, error))
        return false;
    element = element.nextSiblingElement(POWER_SUPPLY_ROOT_ELEMENT);
    return true;
}

bool PowerSupply::loadElement(QDomElement& element, QString& error)
{
    if (element.tagName() != POWER_SUPPLY_ROOT_ELEMENT)
        return false;
    m_uid = element.attribute(POWER_SUPPLY_UID_ATTRIBUTE);
    const QString name = element.attribute(POWER_SUPPLY_NAME_ATTRIBUTE, QStringLiteral("empty attribute"));
    if (!name.isEmpty() && name != m_supplyName)
        m_supplyName = name;

    // The file lists every port; any a subclass made for itself takes no
    // further part.
    clear();
    QDomElement child = PowerSupplyPort::firstElement(element);
    while (!child.isNull()) {
        PowerSupplyPort* port = nullptr;
        if (!PowerSupplyPort::objFromElement(child, this, error, port))
            return false;
        port->setPowerSupply(this);
        m_ports.append(port);
    }
    return true;
}
