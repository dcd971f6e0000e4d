/*
 * Holds the settings of one chasing rainbow action and carries them between the project file, the
 * editor, the display text and the player's record. The values live in Impl, which starts at zero
 * and is filled by the setters, by loadElement or by duplicate. Saving and loading share the
 * attribute names below, while fillEngineState writes the same three values at fixed offsets of
 * the record.
 */
#include "rainbowconfigaction.h"

#include "configactionutils.h"
#include "zqcommon/enumcheck.h"
#include "config/rainbowconfigactioneditwidget.h"

namespace {
// These strings must stay above the declaration that uses them: objects at namespace scope in one
// file are built from top to bottom, so placed below it they would be passed on before they exist.
const QString RAINBOW_TIME_ATTRIBUTE = QStringLiteral("time");
const QString OFFSET_ATTRIBUTE = QStringLiteral("offset");
const QString DIR_ATTRIBUTE = QStringLiteral("dir");
// The order the file has always listed them in.
[[maybe_unused]] const bool kRainbowActionAttributesDeclared = AbstractConfigAction::declareAttributeOrder(
    AbstractConfigAction::Rainbow, {RAINBOW_TIME_ATTRIBUTE, OFFSET_ATTRIBUTE, DIR_ATTRIBUTE});
} // namespace

struct RainbowConfigAction::Impl
{
    quint32 time = 0;
    qint16 offset = 0;
    qint16 dir = 0;
};

RainbowConfigAction::RainbowConfigAction(QObject* parent)
    : AbstractConfigAction(parent),
      m_pimpl(new Impl)
{
    setName(tr("New Chasing Rainbow Action"));
}

RainbowConfigAction::~RainbowConfigAction() = default;

quint32 RainbowConfigAction::time() const { return m_pimpl->time; }
// Keeps the low 32 bits where unsigned long is wider: 4294967297 would be stored as 1.
void RainbowConfigAction::setTime(unsigned long frames) { m_pimpl->time = quint32(frames); }
qint16 RainbowConfigAction::offset() const { return m_pimpl->offset; }
void RainbowConfigAction::setOffset(short offset) { m_pimpl->offset = offset; }
qint16 RainbowConfigAction::dir() const { return m_pimpl->dir; }
void RainbowConfigAction::setDir(short dir) { m_pimpl->dir = dir; }

QString RainbowConfigAction::dirName(int index)
{
    // The position in the list is the stored direction, so the order must not change and the
    // length must match DirCount. The list is translated once, on the first call, and keeps that
    // language afterwards.
    static const QStringList names{tr("RGB Up"), tr("RGB Down"), tr("RBG Up"), tr("RBG Down")};
    return names.value(index);
}

void RainbowConfigAction::handle_editWidget_colorChanged(engine_hsb)
{
}

QDomElement RainbowConfigAction::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement element = createBaseElement(doc, ok);
    // On failure the caller gets the base element without the rainbow's attributes, and ok stays
    // false to tell it so.
    if (!ok)
        return element;
    element.setAttribute(RAINBOW_TIME_ATTRIBUTE, QString::number(m_pimpl->time));
    element.setAttribute(OFFSET_ATTRIBUTE, QString::number(m_pimpl->offset));
    element.setAttribute(DIR_ATTRIBUTE, QString::number(m_pimpl->dir));
    return element;
}

bool RainbowConfigAction::loadElement(QDomElement& element, QString&)
{
    const QString zero = QStringLiteral("0");
    m_pimpl->time = ConfigActionUtils::readTruncatedUInt32(element, RAINBOW_TIME_ATTRIBUTE, zero);
    m_pimpl->offset = ConfigActionUtils::readInt16(element, OFFSET_ATTRIBUTE, zero);
    // Accepts 0 to 3. A file with dir 7 loads as 0, so dirName has a text for whatever was loaded;
    // the last argument names the element and attribute concerned.
    m_pimpl->dir = qint16(ZqCommonUtils::checkedEnum(element.attribute(DIR_ATTRIBUTE, zero), 0, DirCount - 1, 0,
                                                     QStringLiteral("%1 \"%2\"").arg(element.tagName(), DIR_ATTRIBUTE)));
    return true;
}

QString RainbowConfigAction::render(bool) const
{
    using namespace ConfigActionUtils;
    // One arg call fills the placeholders together, so their order must match the arguments. A
    // time of 3000 frames is 75 seconds at 40 per second, that is 1 minute and 15 seconds.
    return tr("Chasing Rainbow Effect (time: %1m%2s, offset: %3, dir: %4)")
        .arg(minutesText(m_pimpl->time), secondsText(m_pimpl->time), QString::number(m_pimpl->offset),
             dirName(m_pimpl->dir));
}

AbstractConfigAction* RainbowConfigAction::duplicate(QObject* parent) const
{
    // The copy has its own Impl, and the values are assigned into it, so later edits to either
    // action leave the other alone.
    auto* copy = new RainbowConfigAction(ConfigActionUtils::copyOwner(parent, this));
    *copy->m_pimpl = *m_pimpl;
    return copy;
}

void RainbowConfigAction::fillEngineState(engine_state& record) const
{
    record.setActionCode(engine_state::RainbowCode);
    record.setU32(engine_state::RainbowTimeOffset, m_pimpl->time);
    record.setS16(engine_state::RainbowOffsetOffset, m_pimpl->offset);
    record.setS16(engine_state::RainbowDirOffset, m_pimpl->dir);
}

AbstractActionEditWidget* RainbowConfigAction::createEditor(QWidget* parent)
{
    auto* editor = new RainbowConfigActionEditWidget(tr("Rainbow Action..."), parent);
    editor->setTime(time());
    editor->setOffset(offset());
    editor->setDir(dir());
    return editor;
}
