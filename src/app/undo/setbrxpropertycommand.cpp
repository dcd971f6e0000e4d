/*
 * Sets a named Qt property on a configuration object and can restore the value it had before. The
 * name is kept as Latin-1 bytes because the property calls take a C string. Undo and redo share
 * apply, which also notifies the configuration model.
 */
#include "setbrxpropertycommand.h"

#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"

SetBRXPropertyCommand::SetBRXPropertyCommand(BriselConfiguration* configuration, const QVariant& value,
                                             const QString& name, QObject* parent)
    : Command(parent, true),
      m_configuration(configuration),
      m_value(value),
      m_name(name.toLatin1())
{
    setDescription(tr("Set BriselConfiguration Property: %1").arg(name));
}

bool SetBRXPropertyCommand::execute()
{
    if (!m_configuration)
        return false;
    // Read at run time and before the write, so undo returns to the value held just before
    // execute.
    m_oldValue = m_configuration->property(m_name.constData());
    m_configuration->setProperty(m_name.constData(), m_value);
    setDescription(tr("Set BriselConfiguration Property: %1").arg(QString::fromLatin1(m_name)));
    addToUndoManager();
    return true;
}

void SetBRXPropertyCommand::undo()
{
    apply(m_oldValue);
}

void SetBRXPropertyCommand::redo()
{
    apply(m_value);
}

void SetBRXPropertyCommand::apply(const QVariant& value)
{
    if (!m_configuration)
        return;
    m_configuration->setProperty(m_name.constData(), value);
    BriselConfigurationModel::Instance()->layoutChanged_DPC();
}
