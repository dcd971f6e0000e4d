#include "zqcolorpicker/colorsliderswidget.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <cmath>
#include <vector>

namespace ZqColorPickerLib {

namespace {
// Blocks the signals of all six controls for its lifetime.
class RowBlocker
{
public:
    template <class Rows>
    explicit RowBlocker(const Rows& rows)
    {
        m_blockers.reserve(2 * rows.size());
        for (const auto& row : rows) {
            m_blockers.emplace_back(row.slider);
            m_blockers.emplace_back(row.spinBox);
        }
    }

private:
    std::vector<QSignalBlocker> m_blockers;
};
} // namespace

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
    return int(std::floor(qBound(0.0, fraction, 1.0) * 255.0 + 0.5));
}

void ColorSlidersWidget::setRows(const std::array<Row, 3>& rows)
{
    m_rows = rows;
}

void ColorSlidersWidget::showValues(const std::array<int, 3>& values)
{
    const RowBlocker blocker(m_rows);
    for (int i = 0; i < 3; ++i) {
        const Row& row = m_rows[i];
        row.spinBox->setValue(values[i]);
        if (row.percentLabel)
            row.percentLabel->setText(getPercentString(values[i]));
        row.slider->setValue(values[i]);
    }
}

void ColorSlidersWidget::mirrorUserChange(int row, int value, bool fromSlider)
{
    const RowBlocker blocker(m_rows);
    const Row& r = m_rows[row];
    if (fromSlider)
        r.spinBox->setValue(value);
    else
        r.slider->setValue(value);
    if (r.percentLabel)
        r.percentLabel->setText(getPercentString(value));
}

} // namespace ZqColorPickerLib
