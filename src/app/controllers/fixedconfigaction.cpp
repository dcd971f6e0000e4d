/*
 * Implements an action with one colour, kept under the attribute colorUid. Storing, loading,
 * copying and encoding that colour is left to ColorConfigAction; the code here supplies the
 * attribute's name and default, the display text and the action code. The editor is filled from
 * the action and then reports changes back through a signal.
 */
#include "fixedconfigaction.h"

#include "configactionutils.h"
#include "config/fixedconfigactioneditwidget.h"

// Its one colour.
[[maybe_unused]] static const bool kFixedActionAttributesDeclared =
    AbstractConfigAction::declareAttributeOrder(AbstractConfigAction::Fixed, {QStringLiteral("colorUid")});

FixedConfigAction::FixedConfigAction(QObject* parent)
    : ColorConfigAction(parent, {{QStringLiteral("colorUid"), QStringLiteral("#0000ff"), QStringLiteral("#0000ff")}},
                        ThroughQColor)
{
    setName(tr("New Fixed Action"));
}

QDomElement FixedConfigAction::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement element = createBaseElement(doc, ok);
    // The colour is added only to a base element that was made successfully; on failure the
    // element is returned as it is, with ok false.
    if (ok)
        saveColors(element);
    return element;
}

bool FixedConfigAction::loadElement(QDomElement& element, QString&)
{
    loadColors(element);
    return true;
}

QString FixedConfigAction::render(bool comparison) const
{
    // value(0) yields an empty text instead of failing if there are no colour texts.
    return tr("Fixed Color Effect (%1)").arg(colorTexts(comparison).value(0));
}

AbstractConfigAction* FixedConfigAction::duplicate(QObject* parent) const
{
    auto* copy = new FixedConfigAction(ConfigActionUtils::copyOwner(parent, this));
    copyColorsTo(*copy);
    return copy;
}

void FixedConfigAction::fillEngineState(engine_state& record) const
{
    fillColors(record, engine_state::FixedCode);
}

AbstractActionEditWidget* FixedConfigAction::createEditor(QWidget* parent)
{
    auto* editor = new FixedConfigActionEditWidget(tr("Fixed Action..."), parent);
    // The colour is set before the signal is connected, so filling the editor is not taken for a
    // change by the user.
    editor->setColorUid(colorUid());
    connect(editor, &ColorActionEditWidget::colorChanged, this,
            &ColorConfigAction::handle_editWidget_colorChanged);
    return editor;
}
