/*
 * Writes a value to a property found by name and keeps the value it replaces for undo. If the
 * target has been deleted, execute fails, while undo and redo skip the write but still run the
 * base class step.
 */
#include "setqobjectpropertycommand.h"

SetQObjectPropertyCommand::SetQObjectPropertyCommand(QObject* target, const QVariant& value,
                                                     const QString& propertyName, QObject* parent)
    : MakeActiveShowDirtyCommand(parent),
      m_target(target),
      m_newValue(value),
      m_propertyName(propertyName.toUtf8())
{
    Q_ASSERT(target);
    setDescription(tr("Change %1").arg(propertyName));
}

bool SetQObjectPropertyCommand::execute()
{
    if (!m_target) {
        setLastError(tr("The object to change is gone"));
        return false;
    }
    // An undeclared name reads as an invalid QVariant; writing that back on undo removes the
    // dynamic property that setProperty created.
    m_oldValue = m_target->property(m_propertyName.constData());
    m_target->setProperty(m_propertyName.constData(), m_newValue);
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetQObjectPropertyCommand::undo()
{
    if (m_target)
        m_target->setProperty(m_propertyName.constData(), m_oldValue);
    MakeActiveShowDirtyCommand::undo();
}

void SetQObjectPropertyCommand::redo()
{
    if (m_target)
        m_target->setProperty(m_propertyName.constData(), m_newValue);
    MakeActiveShowDirtyCommand::redo();
}
