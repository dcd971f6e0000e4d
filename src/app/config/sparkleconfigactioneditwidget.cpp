/*
 * Edits a sparkle action on top of the colour editor, adding a density box and a fade time below
 * its colours. The setters fill the controls and createAction() reads them into a new action.
 */
#include "sparkleconfigactioneditwidget.h"

#include "actioneditrows.h"

#include "controllers/sparkleconfigaction.h"

#include <QSpinBox>
#include <QVBoxLayout>

struct SparkleConfigActionEditWidget::Impl
{
    QSpinBox* density = nullptr;
    ActionEditRows::TimeBoxes fade;
};

// The colour setters and createAction() take the foreground as index 0 and the background as index
// 1, so the base class's frames must come in that order.
SparkleConfigActionEditWidget::SparkleConfigActionEditWidget(const QString&, QWidget* parent)
    : ColorActionEditWidget(parent, tr("Colors:"), foregroundAndBackgroundFrames()),
      d(new Impl)
{
    d->density = ActionEditRows::addNumberRow(editLayout(), this, tr("Density:"), 0, 100);
    d->fade = ActionEditRows::addTimeRow(editLayout(), this, tr("Fade:"));
}

SparkleConfigActionEditWidget::~SparkleConfigActionEditWidget() = default;

void SparkleConfigActionEditWidget::setFgColorUid(const QString& color)
{
    setColorText(0, color);
}

void SparkleConfigActionEditWidget::setBgColorUid(const QString& color)
{
    setColorText(1, color);
}

void SparkleConfigActionEditWidget::setDensity(short density)
{
    // The box keeps this within 0 to 100: a density of 150 shows, and is saved, as 100.
    d->density->setValue(density);
}

void SparkleConfigActionEditWidget::setFade(unsigned long frames)
{
    d->fade.setFrames(frames);
}

AbstractConfigAction* SparkleConfigActionEditWidget::createAction(QObject* parent) const
{
    auto* action = new SparkleConfigAction(parent);
    action->setName(QStringLiteral("Sparkle Action"));
    action->setFgColorUid(adjustedColorText(0));
    action->setBgColorUid(adjustedColorText(1));
    action->setDensity(short(d->density->value()));
    action->setFade(d->fade.frames());
    return action;
}
