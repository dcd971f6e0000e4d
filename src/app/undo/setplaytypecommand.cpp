/*
 * Switches the configuration between a new play type and the one captured at construction, so the
 * type must not change between construction and execute. Execute neither pushes the command nor
 * calls layoutChanged_DPC; undo and redo make that call themselves.
 */
#include "setplaytypecommand.h"

#include "usbplayer/briselconfigurationmodel.h"

SetPlayTypeCommand::SetPlayTypeCommand(QObject* parent, BriselConfiguration* configuration,
                                       BriselConfiguration::PlayType type)
    : Command(parent, true),
      m_configuration(configuration),
      m_type(type),
      m_oldType(configuration ? configuration->playType() : BriselConfiguration::Nothing)
{
}

bool SetPlayTypeCommand::execute()
{
    if (!m_configuration)
        return false;
    m_configuration->setPlayType(m_type);
    return true;
}

void SetPlayTypeCommand::undo()
{
    if (m_configuration)
        m_configuration->setPlayType(m_oldType);
    BriselConfigurationModel::Instance()->layoutChanged_DPC();
}

void SetPlayTypeCommand::redo()
{
    execute();
    BriselConfigurationModel::Instance()->layoutChanged_DPC();
}
