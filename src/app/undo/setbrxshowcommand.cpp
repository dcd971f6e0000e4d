/*
 * Switches a configuration to another show name, with the earlier name captured when the command
 * is built rather than when it runs.
 */
#include "setbrxshowcommand.h"

#include "usbplayer/briselconfiguration.h"

SetBRXShowCommand::SetBRXShowCommand(QObject* parent, BriselConfiguration* configuration, const QString& showName)
    : Command(parent, true),
      m_configuration(configuration),
      m_showName(showName),
      m_oldShowName(configuration ? configuration->showName() : QString())
{
}

bool SetBRXShowCommand::execute()
{
    if (!m_configuration)
        return false;
    m_configuration->setShowName(m_showName);
    return true;
}

void SetBRXShowCommand::undo()
{
    if (m_configuration)
        m_configuration->setShowName(m_oldShowName);
}

void SetBRXShowCommand::redo()
{
    // Running execute again is enough, as it neither rereads the old name nor pushes the command.
    execute();
}
