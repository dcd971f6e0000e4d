/*
 * Builds the rows that edit a streak action and turns what they show into a new action. The
 * constructor adds a time and a width row to the layout of the colour editor it derives from,
 * whose colour texts 0 and 1 are the foreground and background. The setters fill those widgets and
 * createAction reads them back, so the widgets are the only store of the settings.
 */
#include "streakconfigactioneditwidget.h"

#include "actioneditrows.h"

#include "controllers/streakconfigaction.h"

#include <QSpinBox>
#include <QVBoxLayout>

struct StreakConfigActionEditWidget::Impl
{
    ActionEditRows::TimeBoxes time;
    QSpinBox* width = nullptr;
};

StreakConfigActionEditWidget::StreakConfigActionEditWidget(const QString&, QWidget* parent)
    : ColorActionEditWidget(parent, tr("Colors:"), foregroundAndBackgroundFrames()),
      d(new Impl)
{
    d->time = ActionEditRows::addTimeRow(editLayout(), this, tr("Time:"));
    d->width = ActionEditRows::addNumberRow(editLayout(), this, tr("Width:"), 0, 100);
}

StreakConfigActionEditWidget::~StreakConfigActionEditWidget() = default;

void StreakConfigActionEditWidget::setFgColorUid(const QString& color)
{
    setColorText(0, color);
}

void StreakConfigActionEditWidget::setBgColorUid(const QString& color)
{
    setColorText(1, color);
}

void StreakConfigActionEditWidget::setTime(unsigned long frames)
{
    d->time.setFrames(frames);
}

void StreakConfigActionEditWidget::setWidth(short width)
{
    d->width->setValue(width);
}

AbstractConfigAction* StreakConfigActionEditWidget::createAction(QObject* parent) const
{
    auto* action = new StreakConfigAction(parent);
    action->setName(QStringLiteral("Streak Action"));
    action->setFgColorUid(adjustedColorText(0));
    action->setBgColorUid(adjustedColorText(1));
    action->setTime(d->time.frames());
    // The row is made with the limits 0 and 100, so narrowing the box's int to short loses
    // nothing.
    action->setWidth(short(d->width->value()));
    return action;
}
