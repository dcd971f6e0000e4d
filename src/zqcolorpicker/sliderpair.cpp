/*
 * Writes one value to a slider, a spin box and an optional label without letting either control
 * signal the change, so an update cannot come back as a user move.
 */
#include "zqcolorpicker/sliderpair.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace ZqColorPickerLib {

void SliderPair::show(int value, const QString& text) const
{
    const QSignalBlocker blockSpinBox(spinBox);
    const QSignalBlocker blockSlider(slider);
    spinBox->setValue(value);
    slider->setValue(value);
    if (label)
        label->setText(text);
}

void SliderPair::mirror(int value, bool fromSlider, const QString& text) const
{
    // The blockers last until the method returns and then restore each control's earlier blocking
    // state.
    const QSignalBlocker blockSpinBox(spinBox);
    const QSignalBlocker blockSlider(slider);
    if (fromSlider)
        spinBox->setValue(value);
    else
        slider->setValue(value);
    if (label)
        label->setText(text);
}

} // namespace ZqColorPickerLib
