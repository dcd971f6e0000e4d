#pragma once

#include "abstractactioneditwidget.h"

#include "controllers/storedshowconfigaction.h"

#include <memory>

class QComboBox;
class QSpinBox;
class StoredShowChooser;

// Edits a stored-show action: the show file, and what happens when it ends
// (repeat, fade to black, or jump to a trigger whose number shows only then).
class StoredShowConfigActionEditWidget : public AbstractActionEditWidget
{
    Q_OBJECT
public:
    // The caption is not shown.
    StoredShowConfigActionEditWidget(const QString& caption, QWidget* parent);
    ~StoredShowConfigActionEditWidget() override;

    // An empty name leaves the chooser as built. A name the chooser does not
    // list is added and chosen, so confirming keeps the action's show.
    void setShowName(const QString& name);
    void setEndBehavior(StoredShowConfigAction::EndBehavior behavior);
    // Counted from 1.
    void setJumpShowNum(unsigned int number);

    // Named "Rendered Show"; the jump number goes over whatever the end.
    AbstractConfigAction* createAction(QObject* parent) const override;

    // For tests.
    StoredShowChooser* showChooser() const;
    QComboBox* endBehaviorChooser() const;
    QSpinBox* jumpNumberBox() const;

private slots:
    void on_endBehavior_activated(int index);

private:
    unsigned int currentEndBehavior() const;
    void showJumpNumberForEndBehavior();

    struct Impl;
    std::unique_ptr<Impl> d;
};
