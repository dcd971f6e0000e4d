/*
 * Edits an action that plays a rendered show and then repeats, fades to black or jumps to a
 * trigger. The jump number is visible only for the jump, and showJumpNumberForEndBehavior() keeps
 * it so after construction, after setEndBehavior() and after a choice by the user. createAction()
 * reads the controls into a new action.
 */
#include "storedshowconfigactioneditwidget.h"

#include "player3/os3controller.h"
#include "shows/storedshowchooser.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QSpinBox>

struct StoredShowConfigActionEditWidget::Impl
{
    StoredShowChooser* show = nullptr;
    QComboBox* endBehavior = nullptr;
    QSpinBox* jumpNumber = nullptr;
};

StoredShowConfigActionEditWidget::StoredShowConfigActionEditWidget(const QString&, QWidget* parent)
    : AbstractActionEditWidget(parent),
      d(new Impl)
{
    auto* layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("layout"));
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);

    d->show = new StoredShowChooser(this);
    d->endBehavior = new QComboBox(this);
    // This name is half of a connection: connectSlotsByName() pairs it with
    // on_endBehavior_activated(), and renaming either one alone would break the link without a
    // compile error.
    d->endBehavior->setObjectName(QStringLiteral("endBehavior"));
    d->endBehavior->addItem(tr("Repeat"), int(StoredShowConfigAction::Repeat));
    d->endBehavior->addItem(tr("Fade to Black"), int(StoredShowConfigAction::FadeToBlack));
    d->endBehavior->addItem(tr("Jump to Trigger"), int(StoredShowConfigAction::JumpToTrigger));
    d->jumpNumber = new QSpinBox(this);
    d->jumpNumber->setRange(1, int(Os3Controller::maxNumShows()));

    layout->addWidget(new QLabel(tr(" "), this), 1, 0);
    layout->addWidget(d->show, 1, 1);
    layout->addWidget(new QLabel(tr("then:"), this), 2, 0);
    layout->addWidget(d->endBehavior, 2, 1);
    layout->addWidget(d->jumpNumber, 2, 2);

    showJumpNumberForEndBehavior();
    // Has to come after the chooser is created and named, because it searches the children that
    // exist at this moment.
    QMetaObject::connectSlotsByName(this);
}

StoredShowConfigActionEditWidget::~StoredShowConfigActionEditWidget() = default;

void StoredShowConfigActionEditWidget::setShowName(const QString& name)
{
    // An empty name leaves the chooser's current entry, which createAction() then reads.
    if (name.isEmpty())
        return;
    // Taking the chooser's own first item instead would point the action at
    // another show as soon as the dialog is confirmed.
    if (d->show->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        d->show->addItem(QIcon(), name, false);
    d->show->setCurrentShow(name);
}

void StoredShowConfigActionEditWidget::setEndBehavior(StoredShowConfigAction::EndBehavior behavior)
{
    // An unknown behaviour thus ends at "Repeat", not at whatever was chosen before.
    d->endBehavior->setCurrentIndex(0);
    const int index = d->endBehavior->findData(int(behavior));
    if (index >= 0)
        d->endBehavior->setCurrentIndex(index);
    // Needed because activated() is emitted only for the user's choices, not for
    // setCurrentIndex().
    showJumpNumberForEndBehavior();
}

void StoredShowConfigActionEditWidget::setJumpShowNum(unsigned int number)
{
    // Limited while still unsigned, so a huge number cannot turn negative in the cast; 0 shows as
    // 1, the box's minimum. No shift by one is applied, unlike in the trigger editor.
    d->jumpNumber->setValue(int(qMin(number, Os3Controller::maxNumShows())));
}

AbstractConfigAction* StoredShowConfigActionEditWidget::createAction(QObject* parent) const
{
    auto* action = new StoredShowConfigAction(parent);
    action->setName(QStringLiteral("Rendered Show"));
    action->setShowName(d->show->currentText());
    action->setEndBehavior(StoredShowConfigAction::EndBehavior(currentEndBehavior()));
    // Written for every end behaviour, so a number hidden under "Repeat" is still kept in the
    // action.
    action->setJumpShowNum(unsigned(d->jumpNumber->value()));
    return action;
}

StoredShowChooser* StoredShowConfigActionEditWidget::showChooser() const { return d->show; }
QComboBox* StoredShowConfigActionEditWidget::endBehaviorChooser() const { return d->endBehavior; }
QSpinBox* StoredShowConfigActionEditWidget::jumpNumberBox() const { return d->jumpNumber; }

void StoredShowConfigActionEditWidget::on_endBehavior_activated(int)
{
    showJumpNumberForEndBehavior();
}

unsigned int StoredShowConfigActionEditWidget::currentEndBehavior() const
{
    // Reads the item's data, not its index, so the items can be reordered without changing the
    // stored behaviour.
    return d->endBehavior->currentData().toUInt();
}

void StoredShowConfigActionEditWidget::showJumpNumberForEndBehavior()
{
    d->jumpNumber->setVisible(currentEndBehavior() == StoredShowConfigAction::JumpToTrigger);
}
