#pragma once

#include "command.h"
#include "usbplayer/briselconfiguration.h"

#include <QPointer>

// Chooses what the USB show player plays. A child of the settings tree's
// macro, which carries the undo text and goes onto the stack.
class SetPlayTypeCommand : public Command
{
    Q_OBJECT
public:
    SetPlayTypeCommand(QObject* parent, BriselConfiguration* configuration, BriselConfiguration::PlayType type);

    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    QPointer<BriselConfiguration> m_configuration;
    BriselConfiguration::PlayType m_type;
    BriselConfiguration::PlayType m_oldType;
};
