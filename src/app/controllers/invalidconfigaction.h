#pragma once

#include "abstractconfigaction.h"

// Stands for an action of a kind this program does not have (an unknown
// "type" in the project, an unknown code in a player record). It describes
// itself with no text, so a slot holding it renders empty, and it writes a
// record of zeros.
class InvalidConfigAction : public AbstractConfigAction
{
    Q_OBJECT
public:
    explicit InvalidConfigAction(QObject* parent);

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;
    QString render(bool comparison) const override;
    AbstractConfigAction* duplicate(QObject* parent) const override;
    // All 64 bytes zero, the trigger's head included.
    void fillEngineState(engine_state& record) const override;
    ActionType type() const override { return Invalid; }
};
