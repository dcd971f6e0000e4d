#pragma once

#include "abstractconfigaction.h"

// Plays nothing: the action of every empty trigger slot.
class NoShowConfigAction : public AbstractConfigAction
{
    Q_OBJECT
public:
    explicit NoShowConfigAction(QObject* parent);
    // The name every new one has; files do not change it.
    static QString defaultName() { return tr("New No Show"); }

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;
    QString render(bool comparison) const override;
    AbstractConfigAction* duplicate(QObject* parent) const override;
    // Byte 0 only.
    void fillEngineState(engine_state& record) const override;
    AbstractActionEditWidget* createEditor(QWidget* parent) override;
    ActionType type() const override { return NoShow; }
};
