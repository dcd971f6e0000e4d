/*
 * Builds the rows that edit a sweep action and turns what they show into a new action. Colour
 * texts 0 and 1 of the base editor are the foreground and background, and the constructor adds a
 * time row to the base's layout. The setters fill these widgets and createAction reads them back;
 * nothing else holds the settings.
 */
#include "sweepconfigactioneditwidget.h"

#include "actioneditrows.h"

#include "controllers/sweepconfigaction.h"

#include <QVBoxLayout>

struct SweepConfigActionEditWidget::Impl
{
    ActionEditRows::TimeBoxes time;
};

SweepConfigActionEditWidget::SweepConfigActionEditWidget(const QString&, QWidget* parent)
    : ColorActionEditWidget(parent, tr("Colors:"), foregroundAndBackgroundFrames()),
      d(new Impl)
{
    d->time = ActionEditRows::addTimeRow(editLayout(), this, tr("Time:"));
}

SweepConfigActionEditWidget::~SweepConfigActionEditWidget() = default;

void SweepConfigActionEditWidget::setFgColorUid(const QString& color)
{
    setColorText(0, color);
}

void SweepConfigActionEditWidget::setBgColorUid(const QString& color)
{
    setColorText(1, color);
}

void SweepConfigActionEditWidget::setTime(unsigned long frames)
{
    d->time.setFrames(frames);
}

AbstractConfigAction* SweepConfigActionEditWidget::createAction(QObject* parent) const
{
    auto* action = new SweepConfigAction(parent);
    action->setName(QStringLiteral("Sweep Action"));
    action->setFgColorUid(adjustedColorText(0));
    action->setBgColorUid(adjustedColorText(1));
    action->setTime(d->time.frames());
    return action;
}
