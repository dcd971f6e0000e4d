/*
 * Swaps the effect object of a BriselConfiguration. The constructor creates the new effect and
 * notes the current one, execute sets the new one and undo the old one. Undo and redo also tell
 * the BriselConfigurationModel singleton that its layout changed.
 */
#include "seteffecttypecommand.h"

#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"

// A null configuration is accepted: both effect pointers are then null and execute returns false.
SetEffectTypeCommand::SetEffectTypeCommand(QObject* parent, BriselConfiguration* configuration,
                                           BrxEffect::BrxEffectType type)
    : Command(parent, true),
      m_configuration(configuration),
      m_effect(configuration ? createBrxEffect(configuration, type) : nullptr),
      m_oldEffect(configuration ? configuration->effect() : nullptr)
{
}

bool SetEffectTypeCommand::execute()
{
    if (!m_configuration || !m_effect)
        return false;
    m_configuration->setEffect(m_effect);
    return true;
}

void SetEffectTypeCommand::undo()
{
    if (m_configuration && m_oldEffect)
        m_configuration->setEffect(m_oldEffect);
    BriselConfigurationModel::Instance()->layoutChanged_DPC();
}

void SetEffectTypeCommand::redo()
{
    // Sets the effect made in the constructor again instead of creating another, so its parameters
    // are kept.
    execute();
    BriselConfigurationModel::Instance()->layoutChanged_DPC();
}
