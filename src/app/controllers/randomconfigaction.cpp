/*
 * Holds the settings of one random colour action and moves them between the project file, the
 * editor, the display text and the player's record. The setters, loadElement and duplicate fill
 * the Impl; the other methods read from it. A new setting therefore has to be added in each of
 * these places, or it is lost on saving, on copying or on the way to the player.
 */
#include "randomconfigaction.h"

#include "configactionutils.h"
#include "config/randomconfigactioneditwidget.h"

namespace {
// Defined before the order declaration below, because initialisation inside one file follows the
// order of definition and the declaration reads these strings at once.
const QString HOLD_ATTRIBUTE = QStringLiteral("hold");
const QString FADE_ATTRIBUTE = QStringLiteral("fade");
const QString OFFSET_ATTRIBUTE = QStringLiteral("offset");
const QString COUNT_ATTRIBUTE = QStringLiteral("count");
// The order the file has always listed them in.
[[maybe_unused]] const bool kRandomActionAttributesDeclared = AbstractConfigAction::declareAttributeOrder(
    AbstractConfigAction::Random, {HOLD_ATTRIBUTE, FADE_ATTRIBUTE, OFFSET_ATTRIBUTE, COUNT_ATTRIBUTE});
} // namespace

struct RandomConfigAction::Impl
{
    quint32 hold = 0;
    quint32 fade = 0;
    qint16 offset = 0;
    // The same default as loadElement uses for a missing count attribute; change both together, or
    // a new action and a loaded one without the attribute will differ.
    qint16 count = 127;
};

RandomConfigAction::RandomConfigAction(QObject* parent)
    : AbstractConfigAction(parent),
      m_pimpl(new Impl)
{
    setName(tr("New Random Color Action"));
}

RandomConfigAction::~RandomConfigAction() = default;

quint32 RandomConfigAction::hold() const { return m_pimpl->hold; }
// As in setFade, a value wider than 32 bits is cut to its low 32 bits.
void RandomConfigAction::setHold(unsigned long frames) { m_pimpl->hold = quint32(frames); }
quint32 RandomConfigAction::fade() const { return m_pimpl->fade; }
void RandomConfigAction::setFade(unsigned long frames) { m_pimpl->fade = quint32(frames); }
qint16 RandomConfigAction::offset() const { return m_pimpl->offset; }
void RandomConfigAction::setOffset(short offset) { m_pimpl->offset = offset; }
qint16 RandomConfigAction::count() const { return m_pimpl->count; }
void RandomConfigAction::setCount(short count) { m_pimpl->count = count; }

void RandomConfigAction::handle_editWidget_colorChanged(engine_hsb)
{
}

QDomElement RandomConfigAction::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement element = createBaseElement(doc, ok);
    // Stops before the action's own attributes are added; the caller sees ok false and still
    // receives the element.
    if (!ok)
        return element;
    element.setAttribute(HOLD_ATTRIBUTE, QString::number(m_pimpl->hold));
    element.setAttribute(FADE_ATTRIBUTE, QString::number(m_pimpl->fade));
    element.setAttribute(OFFSET_ATTRIBUTE, QString::number(m_pimpl->offset));
    element.setAttribute(COUNT_ATTRIBUTE, QString::number(m_pimpl->count));
    return element;
}

bool RandomConfigAction::loadElement(QDomElement& element, QString&)
{
    const QString zero = QStringLiteral("0");
    // A missing hold, fade or offset reads as zero. Each of the four fields is assigned here, so
    // nothing from before the load remains in them.
    m_pimpl->hold = ConfigActionUtils::readTruncatedUInt32(element, HOLD_ATTRIBUTE, zero);
    m_pimpl->fade = ConfigActionUtils::readTruncatedUInt32(element, FADE_ATTRIBUTE, zero);
    m_pimpl->offset = ConfigActionUtils::readInt16(element, OFFSET_ATTRIBUTE, zero);
    // Unlike the others, a missing count means 127, the value a new action starts with.
    m_pimpl->count = ConfigActionUtils::readInt16(element, COUNT_ATTRIBUTE, QStringLiteral("127"));
    return true;
}

QString RandomConfigAction::render(bool) const
{
    using namespace ConfigActionUtils;
    // Hold and fade each fill two placeholders, minutes before seconds, so six texts must follow
    // in exactly this order. A hold of 2600 frames is 65 seconds at 40 per second: 1 minute and 5
    // seconds.
    return tr("Random Color Effect (hold: %1m%2s, fade: %3m%4s, offset: %5, count: %6)")
        .arg(minutesText(m_pimpl->hold), secondsText(m_pimpl->hold), minutesText(m_pimpl->fade),
             secondsText(m_pimpl->fade), QString::number(m_pimpl->offset), QString::number(m_pimpl->count));
}

AbstractConfigAction* RandomConfigAction::duplicate(QObject* parent) const
{
    // Copies the values, not the pointer, since each action owns its Impl through a unique_ptr.
    auto* copy = new RandomConfigAction(ConfigActionUtils::copyOwner(parent, this));
    *copy->m_pimpl = *m_pimpl;
    return copy;
}

void RandomConfigAction::fillEngineState(engine_state& record) const
{
    // The code tells which action the record holds; the offsets used below belong to that action's
    // layout.
    record.setActionCode(engine_state::RandomCode);
    record.setU32(engine_state::RandomHoldOffset, m_pimpl->hold);
    record.setU32(engine_state::RandomFadeOffset, m_pimpl->fade);
    record.setS16(engine_state::RandomOffsetOffset, m_pimpl->offset);
    record.setS16(engine_state::RandomCountOffset, m_pimpl->count);
}

AbstractActionEditWidget* RandomConfigAction::createEditor(QWidget* parent)
{
    auto* editor = new RandomConfigActionEditWidget(tr("Random Action..."), parent);
    // The editor starts from the current values; nothing here connects it back to the action.
    editor->setHold(hold());
    editor->setFade(fade());
    editor->setOffset(offset());
    editor->setCount(count());
    return editor;
}
