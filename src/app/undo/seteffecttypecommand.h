#pragma once

#include "command.h"
#include "usbplayer/brxeffect.h"

#include <QPointer>

class BriselConfiguration;

// Gives the USB show player's configuration a new built-in effect. Both the
// new and the old effect stay children of the configuration, so undo brings
// back the very effect, with its parameters.
class SetEffectTypeCommand : public Command
{
    Q_OBJECT
public:
    SetEffectTypeCommand(QObject* parent, BriselConfiguration* configuration, BrxEffect::BrxEffectType type);

    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    QPointer<BriselConfiguration> m_configuration;
    QPointer<BrxEffect> m_effect;
    QPointer<BrxEffect> m_oldEffect;
};
