#pragma once

#include "abstractconfigaction.h"

#include <memory>

// Plays a rendered show file kept on the player, then repeats it, fades to
// black or jumps to another trigger.
class StoredShowConfigAction : public AbstractConfigAction
{
    Q_OBJECT
public:
    enum EndBehavior : int { Repeat = 0, FadeToBlack = 1, JumpToTrigger = 2 };

    explicit StoredShowConfigAction(QObject* parent);
    ~StoredShowConfigAction() override;

    // The file name as the player lists it. The record holds 24 bytes of it.
    QString showName() const;
    void setShowName(const QString& name);
    // Carried unchanged, also outside the three known values.
    EndBehavior endBehavior() const;
    void setEndBehavior(EndBehavior behavior);
    // One-based; read back limited to 1..Os3Controller::maxNumShows(), the
    // stored value itself is kept as set.
    unsigned int jumpShowNum() const;
    void setJumpShowNum(unsigned int number);

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;
    QString render(bool comparison) const override;
    AbstractConfigAction* duplicate(QObject* parent) const override;
    // Code 1, end behaviour, zero-based jump trigger and at most 24 bytes of
    // the name (cut to its first 24 characters), never past byte 51.
    void fillEngineState(engine_state& record) const override;
    AbstractActionEditWidget* createEditor(QWidget* parent) override;
    ActionType type() const override { return StoredShow; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
