/*
 * Builds the label-and-number rows of the action editors and converts between a frame count and a
 * pair of minute and second boxes.
 */
#include "actioneditrows.h"

#include "configitemeditwidget.h"

#include "player3/os3controller.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>

namespace ActionEditRows {

void TimeBoxes::setFrames(unsigned long frames) const
{
    int wholeMinutes = 0;
    int wholeSeconds = 0;
    Os3Controller::framesToMinutesSeconds(frames, &wholeMinutes, &wholeSeconds);
    // The spin boxes clamp what they are given, so frames() can return less than was set once the
    // minutes pass 1000.
    minutes->setValue(wholeMinutes);
    seconds->setValue(wholeSeconds);
}

unsigned long TimeBoxes::frames() const
{
    // At 40 frames per second, 1 minute and 30 seconds are 90 seconds, or 3600 frames.
    return static_cast<unsigned long>(Os3Controller::minutesSecondsToFrames(minutes->value(), seconds->value()));
}

QVBoxLayout* editorLayout(QWidget* editor)
{
    auto* layout = new QVBoxLayout(editor);
    layout->setObjectName(QStringLiteral("layout"));
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLabel* label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The shared width is read once, when the label is made, so it has to be set before the rows
    // are built.
    label->setMinimumWidth(ConfigItemEditWidget::s_labelWidth);
    return label;
}

TimeBoxes addTimeRow(QBoxLayout* layout, QWidget* parent, const QString& text)
{
    TimeBoxes boxes;
    boxes.minutes = new QSpinBox(parent);
    boxes.minutes->setRange(0, 1000);
    boxes.minutes->setSuffix(QCoreApplication::translate("ActionEditRows", " mins"));
    boxes.seconds = new QSpinBox(parent);
    boxes.seconds->setRange(0, 59);
    boxes.seconds->setSuffix(QCoreApplication::translate("ActionEditRows", " secs"));
    // Taken after the minutes box has its range and suffix, because both go into its size hint;
    // the narrower seconds box then is at least as wide.
    boxes.seconds->setMinimumSize(boxes.minutes->sizeHint());
    auto* row = new QHBoxLayout;
    row->addWidget(label(text, parent));
    row->addWidget(boxes.minutes);
    row->addWidget(boxes.seconds);
    row->addStretch();
    layout->addLayout(row);
    return boxes;
}

QSpinBox* addNumberRow(QBoxLayout* layout, QWidget* parent, const QString& text, int minimum, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    auto* row = new QHBoxLayout;
    row->addWidget(label(text, parent));
    row->addWidget(box);
    row->addStretch();
    layout->addLayout(row);
    return box;
}

} // namespace ActionEditRows
