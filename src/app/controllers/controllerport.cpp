#include "controllerport.h"

#include "controller.h"
#include "powersupply.h"
#include "undo/uidgenerator.h"

#include <QDebug>
#include <QDomDocument>

namespace {
const QString CONTROLLER_PORT_ROOT_ELEMENT = QStringLiteral("ControllerPort");
const QString CONTROLLER_PORT_UID_ATTRIBUTE = QStringLiteral("uid");
const QString CONTROLLER_PORT_TYPE_ATTRIBUTE = QStringLiteral("type");
const QString CONTROLLER_PORT_NAME_ATTRIBUTE = QStringLiteral("name");
} // namespace

ControllerPort::ControllerPort(QObject* parent, Controller* controller)
    : QObject(parent),
      m_uid(UidGenerator::Instance()->createUid()),
      m_portName(tr("Controller Output Port")),
      m_controller(controller)
{
}

ControllerPort::~ControllerPort()
{
    clear();
}

bool ControllerPort::setPortName(const QString& name)
{
    if (name.isEmpty() || name == m_portName)
        return false;
    m_portName = name;
    return true;
}

void ControllerPort::addSupply(PowerSupply* supply)
{
    m_supplies.append(supply);
}

void ControllerPort::setLastModifiedPowerSupply(PowerSupply* supply)
{
    m_lastModifiedSupply = supply;
    if (m_controller)
        m_controller->setLastModifiedControllerPort(this);
}

bool ControllerPort::insertFixture(Fixture* fixture)
{
    if (!fixture)
        return false;
    if (m_lastModifiedSupply && m_lastModifiedSupply->insertFixture(fixture))
        return true;
    for (PowerSupply* supply : m_supplies) {
        if (supply && supply->insertFixture(fixture))
            return true;
    }
    return false;
}

bool ControllerPort::removeFixture(Fixture* fixture)
{
    if (!fixture)
        return false;
    for (PowerSupply* supply : m_supplies) {
        if (supply && supply->removeFixture(fixture))
            return true;
    }
    return false;
}

void ControllerPort::clearPortBuffers()
{
    for (PowerSupply* supply : m_supplies) {
        if (supply)
            supply->clearPortBuffers();
    }
}

void ControllerPort::clear()
{
    for (PowerSupply* supply : m_supplies) {
        if (supply)
            supply->clear();
    }
    const QList<PowerSupply*> supplies = m_supplies;
    m_supplies.clear();
    m_lastModifiedSupply = nullptr;
    qDeleteAll(supplies);
}

QDomElement ControllerPort::createElement(QDomDocument& doc, bool& ok) const
{
    ok = true;
    QDomElement element = doc.createElement(CONTROLLER_PORT_ROOT_ELEMENT);
    element.setAttribute(CONTROLLER_PORT_UID_ATTRIBUTE, m_uid);
    element.setAttribute(CONTROLLER_PORT_TYPE_ATTRIBUTE, CONTROLLER_PORT_ROOT_ELEMENT);
    element.setAttribute(CONTROLLER_PORT_NAME_ATTRIBUTE, m_portName);
    for (PowerSupply* supply : m_supplies) {
        bool supplyOk = true;
        element.appendChild(supply->createElement(doc, supplyOk));
        if (!supplyOk) {
            ok = false;
            qDebug() << "Failed to create PowerSupply xml element:" << supply->uid();
        }
    }
    return element;
}

QDomElement ControllerPort::firstElement(const QDomElement& parent)
{
    return parent.firstChildElement(CONTROLLER_PORT_ROOT_ELEMENT);
}

bool ControllerPort::objFromElement(QDomElement& element, QObject* parent, QString& error, ControllerPort*& out)
{
    out = nullptr;
    if (element.isNull())
        return true;
    out = new ControllerPort(parent, nullptr);
    if (!out->loadElement(element, error))
        return false;
    element = element.nextSiblingElement(CONTROLLER_PORT_ROOT_ELEMENT);
    return true;
}

bool ControllerPort::loadElement(QDomElement& element, QString& error)
{
    if (element.tagName() != CONTROLLER_PORT_ROOT_ELEMENT)
        return false;
    m_uid = element.attribute(CONTROLLER_PORT_UID_ATTRIBUTE);
    const QString name = element.attribute(CONTROLLER_PORT_NAME_ATTRIBUTE, QStringLiteral("empty attribute"));
    if (!name.isEmpty() && name != m_portName)
        m_portName = name;

    QDomElement child = PowerSupply::firstElement(element);
    while (!child.isNull()) {
        PowerSupply* supply = nullptr;
        if (!PowerSupply::objFromElement(child, this, error, supply))
            return false;
        supply->setControllerPort(this);
        m_supplies.append(supply);
    }
    return true;
}
