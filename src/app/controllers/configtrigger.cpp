/*
 * Holds the trigger half of a slot: its number, transition type and transition time, plus a name.
 * The same values are written to and read from the project's XML, put into a player record,
 * rendered as text and loaded into an editor widget. The number is kept from 0 and shown from 1,
 * and the time is counted in frames, 40 to the second. Changes of name are signalled except in
 * reset; the other fields change silently, so whoever sets them has to tell the views.
 */
#include "configtrigger.h"

#include "configactionutils.h"
#include "controller.h"
#include "controllermodel.h"
#include "outputtree.h"
#include "zqcommon/domtext.h"
#include "zqcommon/enumcheck.h"
#include "config/defaulttriggereditwidget.h"

#include <QDomDocument>

namespace {
// Saving and loading share these names, and they are part of the project file: changing one leaves
// existing files unreadable in that place.
const QString CONFIG_TRIGGER_ELEMENT = QStringLiteral("ConfigTrigger");
const QString NAME_ATTRIBUTE = QStringLiteral("name");
const QString NUM_ATTRIBUTE = QStringLiteral("num");
const QString TRANSITION_TYPE_ATTRIBUTE = QStringLiteral("transitionType");
const QString TRANSITION_TIME_ATTRIBUTE = QStringLiteral("transitionTime");
// The order the file has always listed them in.
[[maybe_unused]] const bool kConfigTriggerAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    CONFIG_TRIGGER_ELEMENT, {NAME_ATTRIBUTE, NUM_ATTRIBUTE, TRANSITION_TYPE_ATTRIBUTE, TRANSITION_TIME_ATTRIBUTE});

int readDecimal(const QDomElement& element, const QString& attribute)
{
    return ConfigActionUtils::readInt(element, attribute, QStringLiteral("0"));
}
} // namespace

struct ConfigTrigger::Impl
{
    QString name;
    int num = 0;
    unsigned char transitionType = Snap;
    // In frames; the 16 bits match the record field and reach 65535, shown as 27m 18s.
    unsigned short transitionTime = 0;
};

ConfigTrigger::ConfigTrigger(QObject* parent)
    : QObject(parent),
      m_pimpl(new Impl)
{
    m_pimpl->name = tr("New Trigger");
}

ConfigTrigger::~ConfigTrigger() = default;

QString ConfigTrigger::name() const { return m_pimpl->name; }

// Emits even when the name is the same; assign compares first to avoid that.
void ConfigTrigger::setName(const QString& name)
{
    m_pimpl->name = name;
    emit nameChanged(name);
}

int ConfigTrigger::num() const { return m_pimpl->num; }
void ConfigTrigger::setNum(int num) { m_pimpl->num = num; }
unsigned char ConfigTrigger::transitionType() const { return m_pimpl->transitionType; }
void ConfigTrigger::setTransitionType(unsigned char type) { m_pimpl->transitionType = type; }
unsigned short ConfigTrigger::transitionTime() const { return m_pimpl->transitionTime; }
void ConfigTrigger::setTransitionTime(unsigned short frames) { m_pimpl->transitionTime = frames; }

// Back to the constructor's values under the given number. The name is written directly, so
// nameChanged is not emitted, and an equal name keeps its existing string.
void ConfigTrigger::reset(int num)
{
    const QString name = tr("New Trigger");
    if (m_pimpl->name != name)
        m_pimpl->name = name;
    m_pimpl->num = num;
    m_pimpl->transitionType = Snap;
    m_pimpl->transitionTime = 0;
}

void ConfigTrigger::assign(const ConfigTrigger& other)
{
    // Goes through setName so that listeners hear of a new name, but only when it differs.
    if (m_pimpl->name != other.m_pimpl->name)
        setName(other.m_pimpl->name);
    m_pimpl->num = other.m_pimpl->num;
    m_pimpl->transitionType = other.m_pimpl->transitionType;
    m_pimpl->transitionTime = other.m_pimpl->transitionTime;
}

QDomElement ConfigTrigger::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement element = doc.createElement(CONFIG_TRIGGER_ELEMENT);
    element.setAttribute(NAME_ATTRIBUTE, m_pimpl->name);
    element.setAttribute(NUM_ATTRIBUTE, QString::number(m_pimpl->num));
    // The unsigned char is promoted to int here, so the file gets digits and not a character.
    element.setAttribute(TRANSITION_TYPE_ATTRIBUTE, QString::number(m_pimpl->transitionType));
    element.setAttribute(TRANSITION_TIME_ATTRIBUTE, QString::number(m_pimpl->transitionTime));
    return element;
}

bool ConfigTrigger::loadElement(QDomElement& element, QString&)
{
    // Refused before any field is touched, so the trigger keeps its values.
    if (element.tagName() != CONFIG_TRIGGER_ELEMENT)
        return false;
    OutputTree::loadName(element, NAME_ATTRIBUTE, m_pimpl->name);
    emit nameChanged(m_pimpl->name);
    m_pimpl->num = readDecimal(element, NUM_ATTRIBUTE);
    // The fields are a byte and two bytes wide in the player's record.
    m_pimpl->transitionType = ZqCommonUtils::checkedEnum(
        readDecimal(element, TRANSITION_TYPE_ATTRIBUTE) & 0xFF, Snap, CrossFade, Snap,
        QStringLiteral("%1 \"%2\"").arg(CONFIG_TRIGGER_ELEMENT, TRANSITION_TYPE_ATTRIBUTE));
    // Only the low 16 bits are kept: 65576 in the file becomes 40 frames.
    m_pimpl->transitionTime = static_cast<unsigned short>(readDecimal(element, TRANSITION_TIME_ATTRIBUTE) & 0xFFFF);
    return true;
}

QString ConfigTrigger::renderTrigger() const
{
    return tr("TRIGGER %1: ").arg(m_pimpl->num + 1);
}

QString ConfigTrigger::renderTransition() const
{
    // Stays for a type outside the three cases, which setTransitionType does not refuse.
    QString kind = QStringLiteral("<Unknown>");
    switch (m_pimpl->transitionType) {
    case Snap:
        kind = QStringLiteral("Snap");
        break;
    case FadeOutAndIn:
        kind = QStringLiteral("Fade Out & In");
        break;
    case CrossFade:
        kind = QStringLiteral("Cross Fade");
        break;
    default:
        break;
    }
    kind += QStringLiteral(" transition");
    // Snap happens at once, so a stored time is left out of the text.
    if (m_pimpl->transitionType == Snap)
        return kind;
    const int frames = m_pimpl->transitionTime;
    // 2400 frames make a minute. 3700 frames give 1 minute, and 3700 / 40 = 92 seconds, less the
    // full minute 32: " 1m 32s". The odd 20 frames are dropped.
    return QStringLiteral(" %1m %2s %3").arg(frames / 2400).arg((frames / 40) % 60).arg(kind);
}

// A null parent means the copy gets this trigger's own parent, not that it is left without one.
ConfigTrigger* ConfigTrigger::duplicate(QObject* parent) const
{
    auto* copy = new ConfigTrigger(parent ? parent : this->parent());
    copy->setName(m_pimpl->name);
    copy->setNum(m_pimpl->num);
    copy->setTransitionType(m_pimpl->transitionType);
    copy->setTransitionTime(m_pimpl->transitionTime);
    return copy;
}

// Writes the two fields triggerFromEngineState reads back. The number is not among them, so it has
// to be set separately after reading.
void ConfigTrigger::fillEngineState(engine_state& record) const
{
    record.setU8(engine_state::TransitionTypeOffset, m_pimpl->transitionType);
    record.setU16(engine_state::TransitionTimeOffset, m_pimpl->transitionTime);
    // Cleared so that these four bytes do not depend on what the record held before.
    record.setU32(engine_state::ReservedOffset, 0);
}

// Gives a null element when the parent has no such child.
QDomElement ConfigTrigger::firstElement(const QDomElement& parent)
{
    return parent.firstChildElement(CONFIG_TRIGGER_ELEMENT);
}

bool ConfigTrigger::objFromElement(QDomElement& element, QObject* parent, QString& error, ConfigTrigger*& trigger)
{
    return OutputTree::readListElement(element, error, trigger, [parent] { return new ConfigTrigger(parent); });
}

// The values are copied in once, and nothing here carries later edits back to the trigger. Without
// an active controller the widget gets an empty controller name.
AbstractTriggerEditWidget* ConfigTrigger::createEditor(QWidget* parent)
{
    const Controller* active = ControllerModel::Instance()->activeController();
    auto* editor = new DefaultTriggerEditWidget(parent, active ? active->controllerName() : QString());
    editor->setNum(num());
    editor->setTransitionTime(transitionTime());
    editor->setTransitionType(transitionType());
    return editor;
}
