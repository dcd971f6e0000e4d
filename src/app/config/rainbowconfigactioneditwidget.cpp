/*
 * Edits a rainbow action with a time row, an offset box and a direction chooser. The setters load
 * an existing action's values into these controls, and createAction() reads them into a new action
 * without changing the old one.
 */
#include "rainbowconfigactioneditwidget.h"

#include "actioneditrows.h"

#include "controllers/rainbowconfigaction.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

struct RainbowConfigActionEditWidget::Impl
{
    ActionEditRows::TimeBoxes time;
    QSpinBox* offset = nullptr;
    QComboBox* direction = nullptr;
};

RainbowConfigActionEditWidget::RainbowConfigActionEditWidget(const QString&, QWidget* parent)
    : AbstractActionEditWidget(parent),
      d(new Impl)
{
    QVBoxLayout* layout = ActionEditRows::editorLayout(this);
    d->time = ActionEditRows::addTimeRow(layout, this, tr("Time:"));
    d->offset = ActionEditRows::addNumberRow(layout, this, tr("Offset:"), 0, 1000);

    d->direction = new QComboBox(this);
    d->direction->setEditable(false);
    // Names are taken from 0 up to the first empty one, so the chooser's index is the direction's
    // number itself. setDir() and createAction() depend on that; sorting the items or adding one
    // in front would change the stored direction.
    for (int i = 0; !RainbowConfigAction::dirName(i).isEmpty(); ++i)
        d->direction->addItem(RainbowConfigAction::dirName(i));
    auto* row = new QHBoxLayout;
    row->addWidget(ActionEditRows::label(tr("Direction:"), this));
    row->addWidget(d->direction);
    row->addStretch();
    layout->addLayout(row);
}

RainbowConfigActionEditWidget::~RainbowConfigActionEditWidget() = default;

void RainbowConfigActionEditWidget::setTime(unsigned long frames) { d->time.setFrames(frames); }
// The box holds the value to its range: 1500 shows as 1000, and -5 as 0.
void RainbowConfigActionEditWidget::setOffset(short offset) { d->offset->setValue(offset); }
void RainbowConfigActionEditWidget::setDir(short dir) { d->direction->setCurrentIndex(dir); }

AbstractConfigAction* RainbowConfigActionEditWidget::createAction(QObject* parent) const
{
    auto* action = new RainbowConfigAction(parent);
    action->setName(QStringLiteral("Rainbow Action"));
    action->setTime(d->time.frames());
    action->setOffset(short(d->offset->value()));
    action->setDir(short(d->direction->currentIndex()));
    return action;
}
