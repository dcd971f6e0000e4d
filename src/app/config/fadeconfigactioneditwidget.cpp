/*
 * Edits a fade action on top of the colour editor, which holds the start colour at index 0 and the
 * end colour at index 1. The constructor adds the time and offset rows to the base class's layout,
 * the setters fill them, and createAction() copies all five values into a new action.
 */
#include "fadeconfigactioneditwidget.h"

#include "actioneditrows.h"

#include "controllers/fadeconfigaction.h"

#include <QSpinBox>
#include <QVBoxLayout>

struct FadeConfigActionEditWidget::Impl
{
    ActionEditRows::TimeBoxes fade;
    ActionEditRows::TimeBoxes hold;
    QSpinBox* offset = nullptr;
};

// The order of the two frames has to match the indices used by the colour setters and
// createAction(); swapping them would exchange start and end.
FadeConfigActionEditWidget::FadeConfigActionEditWidget(const QString&, QWidget* parent)
    : ColorActionEditWidget(parent, tr("Colors:"),
                            {{QStringLiteral("frameS"), QStringLiteral("#ff0000")},
                             {QStringLiteral("frameE"), QStringLiteral("#ffff00")}}),
      d(new Impl)
{
    d->fade = ActionEditRows::addTimeRow(editLayout(), this, tr("Fade:"));
    d->hold = ActionEditRows::addTimeRow(editLayout(), this, tr("Hold:"));
    d->offset = ActionEditRows::addNumberRow(editLayout(), this, tr("Offset:"), 0, 1000);
}

FadeConfigActionEditWidget::~FadeConfigActionEditWidget() = default;

void FadeConfigActionEditWidget::setStartColorUid(const QString& color)
{
    setColorText(0, color);
}

void FadeConfigActionEditWidget::setEndColorUid(const QString& color)
{
    setColorText(1, color);
}

void FadeConfigActionEditWidget::setFade(unsigned long frames)
{
    d->fade.setFrames(frames);
}

void FadeConfigActionEditWidget::setHold(unsigned long frames)
{
    d->hold.setFrames(frames);
}

void FadeConfigActionEditWidget::setOffset(unsigned long offset)
{
    // Limited before the cast, since a large unsigned long could turn negative as an int. An
    // offset of 5000 shows as 1000 and is also written back as 1000.
    d->offset->setValue(int(qMin<unsigned long>(offset, 1000)));
}

AbstractConfigAction* FadeConfigActionEditWidget::createAction(QObject* parent) const
{
    auto* action = new FadeConfigAction(parent);
    action->setName(QStringLiteral("Fade Action"));
    action->setStartColorUid(adjustedColorText(0));
    action->setEndColorUid(adjustedColorText(1));
    action->setFade(d->fade.frames());
    action->setHold(d->hold.frames());
    action->setOffset(static_cast<unsigned long>(d->offset->value()));
    return action;
}
