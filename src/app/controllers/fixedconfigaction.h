/*
 * Narrows the colour-list base class to a single colour at index 0 and declares the overrides that
 * save, describe, copy, encode and edit it.
 */
#pragma once

#include "colorconfigaction.h"

// Shows one colour.
class FixedConfigAction : public ColorConfigAction
{
    Q_OBJECT
public:
    explicit FixedConfigAction(QObject* parent);

    // These two hide the base accessors of the same name, so callers of this type need no index;
    // the qualified calls reach the base versions.
    QString colorUid() const { return ColorConfigAction::colorUid(0); }
    void setColorUid(const QString& uid) { ColorConfigAction::setColorUid(0, uid); }

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;
    QString render(bool comparison) const override;
    AbstractConfigAction* duplicate(QObject* parent) const override;
    void fillEngineState(engine_state& record) const override;
    AbstractActionEditWidget* createEditor(QWidget* parent) override;
    ActionType type() const override { return Fixed; }
};
