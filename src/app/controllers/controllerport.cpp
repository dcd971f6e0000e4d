/*
 * Keeps the supplies wired to one controller output and passes work between them and the
 * controller. Fixtures, buffer clearing and saving go down through the supply list, mostly by way
 * of the OutputTree helpers; the hint of which supply was touched last goes up to the controller.
 * The code that adds a supply also calls OutputTree::changed(), so lookups kept for the old tree
 * shape can be renewed.
 */
#include "controllerport.h"

#include "controller.h"
#include "outputtree.h"
#include "powersupply.h"
#include "undo/uidgenerator.h"
#include "zqcommon/domtext.h"

#include <QDebug>
#include <QDomDocument>

namespace {
const QString CONTROLLER_PORT_ROOT_ELEMENT = QStringLiteral("ControllerPort");
const QString CONTROLLER_PORT_UID_ATTRIBUTE = QStringLiteral("uid");
const QString CONTROLLER_PORT_TYPE_ATTRIBUTE = QStringLiteral("type");
const QString CONTROLLER_PORT_NAME_ATTRIBUTE = QStringLiteral("name");
// The order the file has always listed them in.
[[maybe_unused]] const bool kControllerPortAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    CONTROLLER_PORT_ROOT_ELEMENT,
    {CONTROLLER_PORT_UID_ATTRIBUTE, CONTROLLER_PORT_TYPE_ATTRIBUTE, CONTROLLER_PORT_NAME_ATTRIBUTE});
} // namespace

// A new port gets a fresh uid at once; loadElement() later replaces it with the saved one.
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
    return OutputTree::replaceName(m_portName, name);
}

void ControllerPort::addSupply(PowerSupply* supply)
{
    m_supplies.append(supply);
    OutputTree::changed();
}

void ControllerPort::setLastModifiedPowerSupply(PowerSupply* supply)
{
    // insertFixture() passes this hint along with the whole list, so it must be null or point at a
    // living supply.
    m_lastModifiedSupply = supply;
    if (m_controller)
        m_controller->setLastModifiedControllerPort(this);
}

bool ControllerPort::insertFixture(Fixture* fixture)
{
    return OutputTree::offerFixture(m_lastModifiedSupply, m_supplies, fixture);
}

bool ControllerPort::removeFixture(Fixture* fixture)
{
    return OutputTree::takeFixtureOff(m_supplies, fixture);
}

void ControllerPort::clearPortBuffers()
{
    // Null entries are skipped rather than treated as an error.
    for (PowerSupply* supply : m_supplies) {
        if (supply)
            supply->clearPortBuffers();
    }
}

void ControllerPort::clear()
{
    // The hint goes first, so that it never points at a destroyed supply.
    m_lastModifiedSupply = nullptr;
    OutputTree::clearAndDestroy(m_supplies);
}

QDomElement ControllerPort::createElement(QDomDocument& doc, bool& ok) const
{
    ok = true;
    QDomElement element = doc.createElement(CONTROLLER_PORT_ROOT_ELEMENT);
    element.setAttribute(CONTROLLER_PORT_UID_ATTRIBUTE, m_uid);
    // The type only repeats the tag name; loadElement() checks the tag and does not read this
    // attribute.
    element.setAttribute(CONTROLLER_PORT_TYPE_ATTRIBUTE, CONTROLLER_PORT_ROOT_ELEMENT);
    element.setAttribute(CONTROLLER_PORT_NAME_ATTRIBUTE, m_portName);
    // The element is returned whatever happens to ok, so the caller has to look at ok before using
    // it.
    OutputTree::appendChildElements(doc, element, m_supplies, "Failed to create PowerSupply xml element:", ok);
    return element;
}

QDomElement ControllerPort::firstElement(const QDomElement& parent)
{
    return parent.firstChildElement(CONTROLLER_PORT_ROOT_ELEMENT);
}

bool ControllerPort::objFromElement(QDomElement& element, QObject* parent, QString& error, ControllerPort*& out)
{
    // The port is built without a controller; until setController() is called,
    // setLastModifiedPowerSupply() keeps its hint to itself.
    return OutputTree::readListElement(element, error, out, [parent] { return new ControllerPort(parent, nullptr); });
}

bool ControllerPort::loadElement(QDomElement& element, QString& error)
{
    // A wrong tag is refused before any member changes, and error is left as it was.
    if (element.tagName() != CONTROLLER_PORT_ROOT_ELEMENT)
        return false;
    // A missing attribute reads as an empty string, which then replaces the uid made in the
    // constructor.
    m_uid = element.attribute(CONTROLLER_PORT_UID_ATTRIBUTE);
    OutputTree::loadName(element, CONTROLLER_PORT_NAME_ATTRIBUTE, m_portName);

    QDomElement child = PowerSupply::firstElement(element);
    while (!child.isNull()) {
        PowerSupply* supply = nullptr;
        if (!PowerSupply::objFromElement(child, this, error, supply))
            return false;
        // The supply is read with this port as its parent only, so the link back to the port is
        // set here.
        supply->setControllerPort(this);
        m_supplies.append(supply);
        OutputTree::changed();
    }
    return true;
}
