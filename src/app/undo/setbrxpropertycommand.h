#pragma once

#include "command.h"

#include <QByteArray>
#include <QPointer>
#include <QVariant>

class BriselConfiguration;

// Sets one property of the USB show player's configuration, or, while it
// plays an effect, of the effect: one command for both kinds of row.
class SetBRXPropertyCommand : public Command
{
    Q_OBJECT
public:
    SetBRXPropertyCommand(BriselConfiguration* configuration, const QVariant& value, const QString& name,
                          QObject* parent);

    bool execute() override;
    void undo() override;
    void redo() override;
    bool modifiesDocument() const override { return true; }

private:
    void apply(const QVariant& value);

    QPointer<BriselConfiguration> m_configuration;
    QVariant m_value;
    QVariant m_oldValue;
    QByteArray m_name;
};
