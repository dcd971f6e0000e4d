/*
 * Keeps the settings of an action that plays a rendered show: the show's name, what follows it and
 * the trigger to jump to. It carries them between an XML element, a line of text, an editor and
 * the binary record. The jump trigger is stored as set and limited when read, so what leaves the
 * object goes through jumpShowNum() and not through the stored field. The end behaviour is handed
 * on without such a limit.
 */
#include "storedshowconfigaction.h"

#include "configactionutils.h"
#include "playerfilenames.h"
#include "player3/os3controller.h"
#include "zqcommon/enumcheck.h"
#include "config/storedshowconfigactioneditwidget.h"

#include <QDomDocument>

namespace {
// These names have to stay above the declaration that uses them: it runs during static
// initialisation, which follows the order of the file.
const QString SHOW_NAME_ATTRIBUTE = QStringLiteral("showName");
const QString END_BEHAVIOR_ATTRIBUTE = QStringLiteral("endBehavior");
const QString JUMP_SHOW_NUM_ATTRIBUTE = QStringLiteral("jumpShowNum");
// The order the file has always listed them in.
[[maybe_unused]] const bool kStoredShowActionAttributesDeclared = AbstractConfigAction::declareAttributeOrder(
    AbstractConfigAction::StoredShow, {SHOW_NAME_ATTRIBUTE, END_BEHAVIOR_ATTRIBUTE, JUMP_SHOW_NUM_ATTRIBUTE});
} // namespace

struct StoredShowConfigAction::Impl
{
    QString showName;
    EndBehavior endBehavior = Repeat;
    // Starts at 0, which jumpShowNum() reads back as 1.
    unsigned int jumpShowNum = 0;
};

StoredShowConfigAction::StoredShowConfigAction(QObject* parent)
    : AbstractConfigAction(parent),
      m_pimpl(new Impl)
{
    setName(tr("New Rendered Show"));
}

// Defined here because unique_ptr can delete Impl only where the type is complete.
StoredShowConfigAction::~StoredShowConfigAction() = default;

QString StoredShowConfigAction::showName() const
{
    return m_pimpl->showName;
}

void StoredShowConfigAction::setShowName(const QString& name)
{
    m_pimpl->showName = name;
}

StoredShowConfigAction::EndBehavior StoredShowConfigAction::endBehavior() const
{
    return m_pimpl->endBehavior;
}

void StoredShowConfigAction::setEndBehavior(EndBehavior behavior)
{
    m_pimpl->endBehavior = behavior;
}

unsigned int StoredShowConfigAction::jumpShowNum() const
{
    // Limited from above first, then lifted to 1: a stored 0 gives 1, and with a maximum of 256 a
    // stored 300 gives 256.
    const unsigned int n = qMin(m_pimpl->jumpShowNum, Os3Controller::maxNumShows());
    return n >= 2 ? n : 1;
}

void StoredShowConfigAction::setJumpShowNum(unsigned int number)
{
    m_pimpl->jumpShowNum = number;
}

QDomElement StoredShowConfigAction::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement element = createBaseElement(doc, ok);
    // A failed base element goes back without the three attributes, and ok stays false for the
    // caller.
    if (!ok)
        return element;
    element.setAttribute(SHOW_NAME_ATTRIBUTE, m_pimpl->showName);
    element.setAttribute(END_BEHAVIOR_ATTRIBUTE, QString::number(int(m_pimpl->endBehavior)));
    element.setAttribute(JUMP_SHOW_NUM_ATTRIBUTE, QString::number(jumpShowNum()));
    return element;
}

// Reports success whatever the element holds and leaves the error text alone; missing attributes
// fall back to defaults.
bool StoredShowConfigAction::loadElement(QDomElement& element, QString&)
{
    m_pimpl->showName = element.attribute(SHOW_NAME_ATTRIBUTE);
    m_pimpl->endBehavior = ZqCommonUtils::checkedEnum(
        element.attribute(END_BEHAVIOR_ATTRIBUTE, QStringLiteral("0")), Repeat, JumpToTrigger, Repeat,
        QStringLiteral("%1 \"%2\"").arg(element.tagName(), END_BEHAVIOR_ATTRIBUTE));
    m_pimpl->jumpShowNum = ConfigActionUtils::readUInt32(element, JUMP_SHOW_NUM_ATTRIBUTE, QStringLiteral("1"));
    return true;
}

QString StoredShowConfigAction::render(bool) const
{
    QString text = tr("Rendered Show \"") + m_pimpl->showName + QStringLiteral("\" then ");
    // A value outside the three cases adds nothing, so the text then ends after "then ".
    switch (m_pimpl->endBehavior) {
    case Repeat:
        text += QStringLiteral("Repeat");
        break;
    case FadeToBlack:
        text += QStringLiteral("Fade to Black");
        break;
    case JumpToTrigger:
        text += QStringLiteral("Jump to Trigger #%1").arg(jumpShowNum());
        break;
    }
    return text;
}

AbstractConfigAction* StoredShowConfigAction::duplicate(QObject* parent) const
{
    auto* copy = new StoredShowConfigAction(ConfigActionUtils::copyOwner(parent, this));
    copy->setShowName(m_pimpl->showName);
    copy->setEndBehavior(m_pimpl->endBehavior);
    // The copy receives the limited number: a stored 0 arrives there as 1.
    copy->setJumpShowNum(jumpShowNum());
    return copy;
}

// Trigger 256 is written as 255, the most its byte can hold. The bytes behind a name shorter than
// the field are not written, so they keep what the record held before.
void StoredShowConfigAction::fillEngineState(engine_state& record) const
{
    record.setActionCode(engine_state::StoredShowCode);
    record.setU8(engine_state::StoredShowEndBehaviorOffset, quint8(int(m_pimpl->endBehavior) & 0xFF));
    // jumpShowNum() is at least 1, so the zero-based trigger is never negative.
    record.setU8(engine_state::StoredShowJumpTriggerOffset, quint8(jumpShowNum() - 1));
    // The field has room for 24 bytes and no more: a longer name is cut,
    // never written over the bytes after it. A control character names no
    // player's file (nor does a table holding one read as a trigger table):
    // it goes, as it goes from the show's file name.
    const QByteArray name = PlayerFileNames::withoutControlCharacters(m_pimpl->showName)
                                .left(engine_state::StoredShowFilenameSize)
                                .toLatin1();
    for (int i = 0; i < name.size(); ++i)
        record.setU8(engine_state::StoredShowFilenameOffset + i, quint8(name.at(i)));
}

// The editor gets copies of the values; nothing here connects it back to this action.
AbstractActionEditWidget* StoredShowConfigAction::createEditor(QWidget* parent)
{
    auto* editor = new StoredShowConfigActionEditWidget(tr("Rendered Show..."), parent);
    // jumpShowNum() reads back within 1 to 256 already.
    editor->setShowName(showName());
    editor->setEndBehavior(endBehavior());
    editor->setJumpShowNum(jumpShowNum());
    return editor;
}
