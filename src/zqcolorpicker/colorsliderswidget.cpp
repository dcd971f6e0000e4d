/*
 * Each value from 0 to 255 goes to its row's SliderPair together with its percent text.
 */
#include "zqcolorpicker/colorsliderswidget.h"

#include <cmath>

namespace ZqColorPickerLib {

ColorSlidersWidget::ColorSlidersWidget(QWidget* parent)
    : QWidget(parent)
{
}

QString ColorSlidersWidget::getPercentString(int value)
{
    return QStringLiteral("%1%").arg(value / 255.0 * 100.0, 0, 'f', 1);
}

int ColorSlidersWidget::to8Bit(double fraction)
{
    // The bound comes first, so out-of-range input gives 0 or 255; 0.5 gives 127.5, which becomes
    // 128.
    return int(std::floor(qBound(0.0, fraction, 1.0) * 255.0 + 0.5));
}

void ColorSlidersWidget::setRows(const std::array<Row, 3>& rows)
{
    // Must precede connectRow, which reads the controls from these rows.
    m_rows = rows;
}

void ColorSlidersWidget::showValues(const std::array<int, 3>& values)
{
    for (int i = 0; i < 3; ++i)
        m_rows[i].show(values[i], getPercentString(values[i]));
}

void ColorSlidersWidget::mirrorUserChange(int row, int value, bool fromSlider)
{
    m_rows[row].mirror(value, fromSlider, getPercentString(value));
}

} // namespace ZqColorPickerLib
