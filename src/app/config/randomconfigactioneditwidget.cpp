/*
 * Edits a random action with two time rows and two number boxes. The setters load values into the
 * controls and createAction() copies them into a new action, so what is saved is what the boxes
 * accepted, not necessarily what was set.
 */
#include "randomconfigactioneditwidget.h"

#include "actioneditrows.h"

#include "controllers/randomconfigaction.h"

#include <QSpinBox>
#include <QVBoxLayout>

struct RandomConfigActionEditWidget::Impl
{
    ActionEditRows::TimeBoxes hold;
    ActionEditRows::TimeBoxes fade;
    QSpinBox* offset = nullptr;
    QSpinBox* count = nullptr;
};

RandomConfigActionEditWidget::RandomConfigActionEditWidget(const QString&, QWidget* parent)
    : AbstractActionEditWidget(parent),
      d(new Impl)
{
    QVBoxLayout* layout = ActionEditRows::editorLayout(this);
    d->hold = ActionEditRows::addTimeRow(layout, this, tr("Hold:"));
    d->fade = ActionEditRows::addTimeRow(layout, this, tr("Fade:"));
    // Both number ranges fit in a short, so the casts in createAction() lose nothing; a wider
    // range here would have to respect that limit.
    d->offset = ActionEditRows::addNumberRow(layout, this, tr("Offset:"), 0, 1000);
    d->count = ActionEditRows::addNumberRow(layout, this, tr("Count:"), 0, 127);
}

RandomConfigActionEditWidget::~RandomConfigActionEditWidget() = default;

void RandomConfigActionEditWidget::setHold(unsigned long frames) { d->hold.setFrames(frames); }
void RandomConfigActionEditWidget::setFade(unsigned long frames) { d->fade.setFrames(frames); }
// An offset outside the range is moved to the nearest end, so 2000 becomes 1000 and is written
// back as such.
void RandomConfigActionEditWidget::setOffset(short offset) { d->offset->setValue(offset); }
void RandomConfigActionEditWidget::setCount(short count) { d->count->setValue(count); }

AbstractConfigAction* RandomConfigActionEditWidget::createAction(QObject* parent) const
{
    auto* action = new RandomConfigAction(parent);
    action->setName(QStringLiteral("Random Action"));
    action->setHold(d->hold.frames());
    action->setFade(d->fade.frames());
    action->setOffset(short(d->offset->value()));
    action->setCount(short(d->count->value()));
    return action;
}
