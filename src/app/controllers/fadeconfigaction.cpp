/*
 * Holds the settings of a crossfade and carries them between the project file, the editor, the
 * description text and the player's trigger record. The two colours live in the base class,
 * addressed by position, while the three numbers live in Impl. Saving, loading, copying and
 * filling the record therefore each handle the colours first and the numbers after them.
 */
#include "fadeconfigaction.h"

#include "configactionutils.h"
#include "config/fadeconfigactioneditwidget.h"

namespace {
const QString FADE_ATTRIBUTE = QStringLiteral("fade");
const QString HOLD_ATTRIBUTE = QStringLiteral("hold");
const QString OFFSET_ATTRIBUTE = QStringLiteral("offset");
// Its colours, then its times: the order the file has always listed them in.
[[maybe_unused]] const bool kFadeActionAttributesDeclared = AbstractConfigAction::declareAttributeOrder(
    AbstractConfigAction::Fade,
    {QStringLiteral("startColorUid"), QStringLiteral("endColorUid"), FADE_ATTRIBUTE, HOLD_ATTRIBUTE, OFFSET_ATTRIBUTE});
} // namespace

// duplicate() copies this struct as a whole, so a new field is copied without further work.
// Saving, loading, the text, the record and the editor each name the fields and need a line of
// their own.
struct FadeConfigAction::Impl
{
    quint32 fade = 0;
    quint32 hold = 0;
    quint32 offset = 0;
};

// The order of the two entries matters: position 0 is the start colour and position 1 the end
// colour for the accessors and for render(). Their keys also appear in the attribute order
// declared above.
FadeConfigAction::FadeConfigAction(QObject* parent)
    : ColorConfigAction(parent,
                        {{QStringLiteral("startColorUid"), QStringLiteral("#ff0000"), QStringLiteral("#ff0000")},
                         {QStringLiteral("endColorUid"), QStringLiteral("#ffff00"), QStringLiteral("#00ffff")}},
                        ThroughQColor),
      m_pimpl(new Impl)
{
    setName(tr("New Fade Action"));
}

FadeConfigAction::~FadeConfigAction() = default;

quint32 FadeConfigAction::fade() const { return m_pimpl->fade; }
// Only the low 32 bits are kept, the width of the field in the player's record; the other two
// setters do the same.
void FadeConfigAction::setFade(unsigned long frames) { m_pimpl->fade = quint32(frames); }
quint32 FadeConfigAction::hold() const { return m_pimpl->hold; }
void FadeConfigAction::setHold(unsigned long frames) { m_pimpl->hold = quint32(frames); }
quint32 FadeConfigAction::offset() const { return m_pimpl->offset; }
void FadeConfigAction::setOffset(unsigned long offset) { m_pimpl->offset = quint32(offset); }

QDomElement FadeConfigAction::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement element = createBaseElement(doc, ok);
    // On failure the base element goes back without colours or times, and ok tells the caller.
    if (!ok)
        return element;
    saveColors(element);
    element.setAttribute(FADE_ATTRIBUTE, QString::number(m_pimpl->fade));
    element.setAttribute(HOLD_ATTRIBUTE, QString::number(m_pimpl->hold));
    element.setAttribute(OFFSET_ATTRIBUTE, QString::number(m_pimpl->offset));
    return element;
}

// Nothing is reported as an error here: the error parameter is unused and the result is always
// true.
bool FadeConfigAction::loadElement(QDomElement& element, QString&)
{
    loadColors(element);
    const QString zero = QStringLiteral("0");
    m_pimpl->fade = ConfigActionUtils::readUInt32(element, FADE_ATTRIBUTE, zero);
    m_pimpl->hold = ConfigActionUtils::readUInt32(element, HOLD_ATTRIBUTE, zero);
    m_pimpl->offset = ConfigActionUtils::readUInt32(element, OFFSET_ATTRIBUTE, zero);
    return true;
}

QString FadeConfigAction::render(bool comparison) const
{
    using namespace ConfigActionUtils;
    const QStringList colors = colorTexts(comparison);
    // All seven texts are put in by one arg() call, so a percent sign inside a colour text is not
    // taken for a place marker. The value() calls give an empty text if a colour is missing.
    return tr("Crossfade Effect (%1 --> %2, fade: %3m%4s, hold: %5m%6s, offset: %7)")
        .arg(colors.value(0), colors.value(1), minutesText(m_pimpl->fade), secondsText(m_pimpl->fade),
             minutesText(m_pimpl->hold), secondsText(m_pimpl->hold), QString::number(m_pimpl->offset));
}

AbstractConfigAction* FadeConfigAction::duplicate(QObject* parent) const
{
    auto* copy = new FadeConfigAction(ConfigActionUtils::copyOwner(parent, this));
    // The colours belong to the base class and are not part of Impl, so they need a copy step of
    // their own.
    copyColorsTo(*copy);
    *copy->m_pimpl = *m_pimpl;
    return copy;
}

void FadeConfigAction::fillEngineState(engine_state& record) const
{
    // The colours take bytes 8 to 23 of the record, and the three numbers follow from byte 24. A
    // two-second fade is 80 frames, stored as 80 in the lowest byte at 24 and zeros in the next
    // three.
    fillColors(record, engine_state::FadeCode);
    record.setU32(engine_state::FadeFadeOffset, m_pimpl->fade);
    record.setU32(engine_state::FadeHoldOffset, m_pimpl->hold);
    record.setU32(engine_state::FadeOffsetOffset, m_pimpl->offset);
}

AbstractActionEditWidget* FadeConfigAction::createEditor(QWidget* parent)
{
    auto* editor = new FadeConfigActionEditWidget(tr("Fade Action..."), parent);
    // The values are filled in before the signal is connected, so filling the editor does not come
    // back to this action as a colour change.
    editor->setStartColorUid(startColorUid());
    editor->setEndColorUid(endColorUid());
    editor->setFade(fade());
    editor->setHold(hold());
    editor->setOffset(offset());
    // Only colour changes are connected here; the fade, hold and offset set above have no such
    // link in this method.
    connect(editor, &ColorActionEditWidget::colorChanged, this,
            &ColorConfigAction::handle_editWidget_colorChanged);
    return editor;
}
