#pragma once

#include "zqcolor/zqcolor.h"
#include "zqcolorpicker/sliderpair.h"

#include <QWidget>

#include <array>

#include <QSlider>
#include <QSpinBox>

class QLabel;

namespace ZqColorPickerLib {

// Base of the RGB and HSB slider panels: three rows of a slider, a spin box
// beside it and, where the value is a fraction of 255, a percent label. A
// user change in one control is mirrored into its partner with the controls'
// signals blocked and reported once through colorChanged; setColor shows a
// colour and emits nothing.
class ColorSlidersWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ColorSlidersWidget(QWidget* parent = nullptr);

    virtual void setColor(const ZqColor& color) = 0;
    // v / 255 as a percentage with one decimal: 128 gives "50.2%".
    static QString getPercentString(int value);

signals:
    void colorChanged(const ZqColor& color);

protected:
    using Row = SliderPair; // no label on the hue row
    void setRows(const std::array<Row, 3>& rows);
    // Wires each control's valueChanged to the panel's slot for it.
    template <class Panel>
    void connectRow(int row, Panel* panel, void (Panel::*onSlider)(int), void (Panel::*onSpinBox)(int))
    {
        connect(m_rows[row].slider, &QSlider::valueChanged, panel, onSlider);
        connect(m_rows[row].spinBox, &QSpinBox::valueChanged, panel, onSpinBox);
    }
    // Shows three values in every control, with the controls' signals blocked.
    void showValues(const std::array<int, 3>& values);
    // The partner of the control that changed, and the percent label, follow it.
    void mirrorUserChange(int row, int value, bool fromSlider);
    // A 0..1 fraction as 0..255, halves rounded up.
    static int to8Bit(double fraction);

private:
    std::array<Row, 3> m_rows{};
};

} // namespace ZqColorPickerLib
