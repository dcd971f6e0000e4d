/*
 * Holds what the action kinds share: the name, the base of their XML element, and the reading of
 * an action whose kind is known only from the file. For each element, objFromElement reads the
 * type number, has ConfigActionFactory make the matching object and gives it the saved name,
 * inside a callback passed to OutputTree::readListElement. On saving, a kind starts from
 * createBaseElement and adds its own attributes. Changes go out as signals, those of an editor by
 * way of handle_editWidget_actionChanged.
 */
#include "abstractconfigaction.h"

#include "configactionfactory.h"
#include "outputtree.h"
#include "zqcommon/domtext.h"
#include "zqcommon/enumcheck.h"
#include "config/defaultactioneditwidget.h"

#include <QDebug>
#include <QDomDocument>

namespace {
const QString CONFIG_ACTION_ELEMENT = QStringLiteral("ConfigAction");
const QString CONFIG_ACTION_TYPE_ATTRIBUTE = QStringLiteral("type");
const QString CONFIG_ACTION_NAME_ATTRIBUTE = QStringLiteral("name");
// The order the file has always listed them in; each kind's own follow.
[[maybe_unused]] const bool kConfigActionAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    CONFIG_ACTION_ELEMENT, {CONFIG_ACTION_TYPE_ATTRIBUTE, CONFIG_ACTION_NAME_ATTRIBUTE});
} // namespace

AbstractConfigAction::AbstractConfigAction(QObject* parent)
    : QObject(parent),
      m_name(tr("New Action"))
{
}

AbstractConfigAction::~AbstractConfigAction() = default;

void AbstractConfigAction::setName(const QString& name)
{
    // Stored before the signal, so a listener that calls name() gets the new one.
    m_name = name;
    emit nameChanged(m_name);
}

QDomElement AbstractConfigAction::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement element = doc.createElement(CONFIG_ACTION_ELEMENT);
    // type() is virtual, so the number written is that of the concrete kind, and objFromElement
    // picks the class by it when the file is read.
    element.setAttribute(CONFIG_ACTION_TYPE_ATTRIBUTE, QString::number(int(type())));
    element.setAttribute(CONFIG_ACTION_NAME_ATTRIBUTE, m_name);
    return element;
}

bool AbstractConfigAction::loadElement(QDomElement& element, QString&)
{
    if (element.tagName() != CONFIG_ACTION_ELEMENT)
        return false;
    OutputTree::loadName(element, CONFIG_ACTION_NAME_ATTRIBUTE, m_name);
    emit nameChanged(m_name);
    return true;
}

QString AbstractConfigAction::render(bool) const
{
    return m_name;
}

QStringList AbstractConfigAction::getAllColors() const
{
    return {};
}

QDomElement AbstractConfigAction::firstElement(const QDomElement& parent)
{
    // Without such a child this is a null element, which objFromElement accepts as an empty list.
    return parent.firstChildElement(CONFIG_ACTION_ELEMENT);
}

bool AbstractConfigAction::objFromElement(QDomElement& element, QObject* parent, QString& error,
                                          AbstractConfigAction*& action)
{
    return OutputTree::readListElement(element, error, action, [&element, parent] {
        bool ok = false;
        // A missing attribute takes the default "99" and gives Invalid. Text such as "abc" fails
        // to parse and gives 0, which is Fixed, while "42" parses but is not in the list below and
        // ends as Invalid.
        int type = element.attribute(CONFIG_ACTION_TYPE_ATTRIBUTE, QStringLiteral("99")).toInt(&ok, 10);
        if (!ok)
            type = 0;
        // A kind this program does not have becomes the invalid action.
        AbstractConfigAction* made = ConfigActionFactory::createAction(
            parent, ZqCommonUtils::checkedEnum(type,
                                               {Fixed, Fade, Rainbow, Random, Sparkle, Sweep, Streak, StoredShow,
                                                NoShow, Invalid},
                                               Invalid,
                                               QStringLiteral("%1 \"%2\"").arg(element.tagName(),
                                                                                CONFIG_ACTION_TYPE_ATTRIBUTE)));
        // The saved name comes back, so a project saved, opened and saved
        // again is the same file; without one the kind's own name stays.
        const QString name = element.attribute(CONFIG_ACTION_NAME_ATTRIBUTE);
        if (!name.isEmpty())
            made->setName(name);
        return made;
    });
}

void AbstractConfigAction::handle_editWidget_actionChanged(AbstractConfigAction::ActionType type)
{
    emit actionChanged(type);
}

bool AbstractConfigAction::declareAttributeOrder(ActionType type, const QStringList& names)
{
    // Called while the kinds' file-statics are made, perhaps before this
    // file's: the names are spelled out here.
    return ZqCommonUtils::DomText::declareKindAttributeOrder(QStringLiteral("ConfigAction"), QStringLiteral("type"),
                                                             QString::number(int(type)), names);
}

QDomElement AbstractConfigAction::createBaseElement(QDomDocument& doc, bool& ok)
{
    // The qualified call is needed: createElement is virtual, and a kind's override that calls
    // this helper would otherwise be entered again without end.
    QDomElement element = AbstractConfigAction::createElement(doc, ok);
    if (!ok)
        qDebug() << "ConfigAction failed to create xml element";
    return element;
}

AbstractActionEditWidget* AbstractConfigAction::createEditor(QWidget* parent)
{
    return new DefaultActionEditWidget(parent);
}
