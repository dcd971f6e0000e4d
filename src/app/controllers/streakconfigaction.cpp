/*
 * Keeps the time and width of a streak effect and leaves its two colours to ColorConfigAction.
 * Saving, loading, rendering, copying and filling the record each handle the colours through the
 * base class and then add the two own values. The colour order is fixed by the constructor: index
 * 0 is the foreground and index 1 the background.
 */
#include "streakconfigaction.h"

#include "configactionutils.h"
#include "config/streakconfigactioneditwidget.h"

namespace {
// Must be initialised before the attribute order below is declared with them, so they stay above
// it.
const QString STREAK_TIME_ATTRIBUTE = QStringLiteral("time");
const QString WIDTH_ATTRIBUTE = QStringLiteral("width");
// Its colours, then its settings: the order the file has always listed them in.
[[maybe_unused]] const bool kStreakActionAttributesDeclared = AbstractConfigAction::declareAttributeOrder(
    AbstractConfigAction::Streak,
    {QStringLiteral("fgColorUid"), QStringLiteral("bgColorUid"), STREAK_TIME_ATTRIBUTE, WIDTH_ATTRIBUTE});
} // namespace

struct StreakConfigAction::Impl
{
    // Counted in frames at 40 per second: 2400 is one minute.
    quint32 time = 0;
    qint16 width = 0;
};

StreakConfigAction::StreakConfigAction(QObject* parent)
    : ColorConfigAction(parent, foregroundAndBackground(), ThroughZqColor),
      m_pimpl(new Impl)
{
    setName(tr("New Streak Action"));
}

// Impl is complete here, as the unique_ptr needs to delete it.
StreakConfigAction::~StreakConfigAction() = default;

quint32 StreakConfigAction::time() const { return m_pimpl->time; }
// The cast keeps the low 32 bits where unsigned long is wider.
void StreakConfigAction::setTime(unsigned long frames) { m_pimpl->time = quint32(frames); }
qint16 StreakConfigAction::width() const { return m_pimpl->width; }
void StreakConfigAction::setWidth(short width) { m_pimpl->width = width; }

QDomElement StreakConfigAction::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement element = createBaseElement(doc, ok);
    // Without a usable base element neither colours nor settings are added.
    if (!ok)
        return element;
    saveColors(element);
    element.setAttribute(STREAK_TIME_ATTRIBUTE, QString::number(m_pimpl->time));
    element.setAttribute(WIDTH_ATTRIBUTE, QString::number(m_pimpl->width));
    return element;
}

bool StreakConfigAction::loadElement(QDomElement& element, QString&)
{
    loadColors(element);
    // The "0" given for both readers matches the defaults in Impl.
    m_pimpl->time = ConfigActionUtils::readUInt32(element, STREAK_TIME_ATTRIBUTE, QStringLiteral("0"));
    m_pimpl->width = ConfigActionUtils::readInt16(element, WIDTH_ATTRIBUTE, QStringLiteral("0"));
    return true;
}

QString StreakConfigAction::render(bool comparison) const
{
    using namespace ConfigActionUtils;
    const QStringList colors = colorTexts(comparison);
    // One arg() call fills all five places in a single pass, so a percent sign inside a colour
    // text is not taken for a place marker. value() gives an empty text if the list is short.
    return tr("Streak Effect (fg: %1, bg: %2, time: %3m%4s, width: %5)")
        .arg(colors.value(0), colors.value(1), minutesText(m_pimpl->time), secondsText(m_pimpl->time),
             QString::number(m_pimpl->width));
}

AbstractConfigAction* StreakConfigAction::duplicate(QObject* parent) const
{
    // The colours live in the base class and need their own copy step; the assignment of the whole
    // Impl then takes along each field it has.
    auto* copy = new StreakConfigAction(ConfigActionUtils::copyOwner(parent, this));
    copyColorsTo(*copy);
    *copy->m_pimpl = *m_pimpl;
    return copy;
}

void StreakConfigAction::fillEngineState(engine_state& record) const
{
    fillColors(record, engine_state::StreakCode);
    record.setU32(engine_state::StreakTimeOffset, m_pimpl->time);
    // Written as a signed 16-bit value, so a negative width keeps its sign.
    record.setS16(engine_state::StreakWidthOffset, m_pimpl->width);
}

AbstractActionEditWidget* StreakConfigAction::createEditor(QWidget* parent)
{
    auto* editor = new StreakConfigActionEditWidget(tr("Streak Action..."), parent);
    editor->setFgColorUid(fgColorUid());
    editor->setBgColorUid(bgColorUid());
    editor->setTime(time());
    editor->setWidth(width());
    // Colour changes in the editor reach this action through the connection, which Qt drops when
    // either object is destroyed. Time and width have no connection here.
    connect(editor, &ColorActionEditWidget::colorChanged, this,
            &ColorConfigAction::handle_editWidget_colorChanged);
    return editor;
}
