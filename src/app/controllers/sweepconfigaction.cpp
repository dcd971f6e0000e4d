/*
 * Keeps the time of a sweep effect and leaves its two colours to ColorConfigAction. Each
 * conversion, to and from XML, to text, to a copy and to the engine record, lets the base class
 * handle the colours and then adds the time. The time stays a frame count throughout; it is split
 * into minutes and seconds just for the rendered text.
 */
#include "sweepconfigaction.h"

#include "configactionutils.h"
#include "config/sweepconfigactioneditwidget.h"

namespace {
// Needed by the declaration below during static initialisation, so it has to come first.
const QString TIME_ATTRIBUTE = QStringLiteral("time");
// Its colours, then its time: the order the file has always listed them in.
[[maybe_unused]] const bool kSweepActionAttributesDeclared = AbstractConfigAction::declareAttributeOrder(
    AbstractConfigAction::Sweep, {QStringLiteral("fgColorUid"), QStringLiteral("bgColorUid"), TIME_ATTRIBUTE});
} // namespace

struct SweepConfigAction::Impl
{
    // At 40 frames per second, 3000 stands for 75 seconds.
    quint32 time = 0;
};

SweepConfigAction::SweepConfigAction(QObject* parent)
    : ColorConfigAction(parent, foregroundAndBackground(), ThroughZqColor),
      m_pimpl(new Impl)
{
    setName(tr("New Sweep Action"));
}

// The unique_ptr deletes Impl here, where its definition is known.
SweepConfigAction::~SweepConfigAction() = default;

quint32 SweepConfigAction::time() const { return m_pimpl->time; }
// A value beyond 32 bits loses its upper part where unsigned long is wider.
void SweepConfigAction::setTime(unsigned long frames) { m_pimpl->time = quint32(frames); }

QDomElement SweepConfigAction::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement element = createBaseElement(doc, ok);
    // On failure the element is returned without colours and time.
    if (!ok)
        return element;
    saveColors(element);
    element.setAttribute(TIME_ATTRIBUTE, QString::number(m_pimpl->time));
    return element;
}

bool SweepConfigAction::loadElement(QDomElement& element, QString&)
{
    loadColors(element);
    // The "0" agrees with the default of a new action.
    m_pimpl->time = ConfigActionUtils::readUInt32(element, TIME_ATTRIBUTE, QStringLiteral("0"));
    return true;
}

QString SweepConfigAction::render(bool comparison) const
{
    using namespace ConfigActionUtils;
    const QStringList colors = colorTexts(comparison);
    // The four texts are put in together, so a percent sign in a colour text is not replaced
    // again.
    return tr("Sweep Effect (fg: %1, bg: %2, time: %3m%4s)")
        .arg(colors.value(0), colors.value(1), minutesText(m_pimpl->time), secondsText(m_pimpl->time));
}

AbstractConfigAction* SweepConfigAction::duplicate(QObject* parent) const
{
    auto* copy = new SweepConfigAction(ConfigActionUtils::copyOwner(parent, this));
    // Assigning Impl alone would leave the copy without these colours, which belong to the base
    // class.
    copyColorsTo(*copy);
    *copy->m_pimpl = *m_pimpl;
    return copy;
}

void SweepConfigAction::fillEngineState(engine_state& record) const
{
    fillColors(record, engine_state::SweepCode);
    record.setU32(engine_state::SweepTimeOffset, m_pimpl->time);
}

AbstractActionEditWidget* SweepConfigAction::createEditor(QWidget* parent)
{
    auto* editor = new SweepConfigActionEditWidget(tr("Sweep Action..."), parent);
    editor->setFgColorUid(fgColorUid());
    editor->setBgColorUid(bgColorUid());
    editor->setTime(time());
    // Set up after the initial colours are in place, so setting those does not reach the handler
    // through this connection.
    connect(editor, &ColorActionEditWidget::colorChanged, this,
            &ColorConfigAction::handle_editWidget_colorChanged);
    return editor;
}
