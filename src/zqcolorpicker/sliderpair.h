#pragma once

#include <QString>

class QLabel;
class QSlider;
class QSpinBox;

namespace ZqColorPickerLib {

// A slider and a spin box showing one value, with an optional label showing
// it as text. Both calls set the controls with their signals blocked, so a
// control reports only the moves the user makes in it.
struct SliderPair
{
    QSlider* slider = nullptr;
    QSpinBox* spinBox = nullptr;
    QLabel* label = nullptr; // optional

    // Shows value in both controls and text in the label.
    void show(int value, const QString& text) const;
    // The partner of the control the user moved, and the label, follow it.
    void mirror(int value, bool fromSlider, const QString& text) const;
};

} // namespace ZqColorPickerLib
