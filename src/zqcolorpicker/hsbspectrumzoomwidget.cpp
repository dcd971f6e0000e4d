/*
 * Shows a grid of hue and saturation steps around a centre colour and lets the user pick a cell by
 * click or by move, or drag its colour away. The state is the centre colour, the two steps, and
 * the selected cell as an offset from the centre; getColorInGrid derives a cell's colour from the
 * centre and the steps. Clicks change only the offset, while a move at the grid's edge shifts the
 * centre instead. After either, the selected colour is computed again and emitted, whereas setting
 * the centre or the zoom level emits nothing.
 */
#include "zqcolorpicker/hsbspectrumzoomwidget.h"

#include "zqcolorpicker/colordrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

namespace ZqColorPickerLib {

namespace {
constexpr int kMaxHue = 359;
constexpr int kMaxSaturation = 255;
constexpr int kMinZoomLevel = 1;
constexpr int kMaxZoomLevel = 9;

// (hue degrees, saturation units) between neighbouring cells, level 1 first.
constexpr int m_zoomLevels[kMaxZoomLevel][2] = {
    {13, 9}, {11, 8}, {9, 7}, {8, 6}, {7, 5}, {6, 4}, {5, 3}, {3, 2}, {2, 1},
};

int hueClamped(int hue)
{
    return qBound(0, hue, kMaxHue);
}

int saturationClamped(int saturation)
{
    return qBound(0, saturation, kMaxSaturation);
}

// A value a on an axis 0..max, with neighbours step apart: valid inside the
// range, and at an end only for the first cell that reaches it.
bool axisValueIsValid(int a, int max, int step)
{
    // The value comes in unclamped, so its overshoot tells the first cell past the end from the
    // next. With max 359 and step 13, a hue of 363 is valid since 350 is below 359, but 376 is
    // not, since 363 is not below it.
    const int v = qBound(0, a, max);
    if (v >= 1 && v <= max - 1)
        return true;
    if (v == max)
        return a - step < max;
    return a + step > 0;
}
} // namespace

HsbSpectrumZoomWidget::HsbSpectrumZoomWidget(QWidget* parent)
    : ColorZoomWidget(parent)
{
    // Drops over the grid are the page's: the window hands a drag to the
    // nearest widget that accepts drops and does not pass an ignored one on,
    // so the grid must not accept them itself.
    setAcceptDrops(false);
    setAttribute(Qt::WA_MouseTracking);
    // Level 0 is kept as the level, while the steps are those of level 1, 13 degrees and 9 units.
    setZoomLevel(0);
}

void HsbSpectrumZoomWidget::setColor(const ZqColor& color)
{
    setCenterColor(color);
}

void HsbSpectrumZoomWidget::setCenterColor(const ZqColor& color)
{
    ZqColor opaque = color;
    opaque.setAlpha8(255);
    m_centerColor = opaque;
    m_selectedColor = opaque;
    // Both colours are now the same, so the selection has to return to the centre cell to match.
    resetSelectedSquare();
    update();
}

ZqColor HsbSpectrumZoomWidget::getCenterColor() const
{
    return m_centerColor;
}

ZqColor HsbSpectrumZoomWidget::getSelectedColor() const
{
    return m_selectedColor;
}

int HsbSpectrumZoomWidget::getHueStep() const
{
    return m_hueStep;
}

int HsbSpectrumZoomWidget::getSaturationStep() const
{
    return m_saturationStep;
}

HsbSpectrumZoomWidget::Steps HsbSpectrumZoomWidget::stepsOfLevel(int level)
{
    const int row = qBound(kMinZoomLevel, level, kMaxZoomLevel) - 1;
    return {m_zoomLevels[row][0], m_zoomLevels[row][1]};
}

void HsbSpectrumZoomWidget::setCentre(int hue, int saturation)
{
    m_centerColor = ZqColor::fromHsv8(hue, saturation, m_centerColor.value8(), m_centerColor.alpha8(),
                                      ColorUtils::GENERIC_RGB);
}

void HsbSpectrumZoomWidget::setZoomLevel(int level)
{
    m_zoomLevel = level;
    // Selected hue 100 in column 2 and saturation 200 in row -3, at level 5 with steps 7 and 5,
    // give a centre of 86 and 185; from there the cell leads back to 100 and 200.
    const Steps steps = stepsOfLevel(level);
    m_hueStep = steps.hue;
    m_saturationStep = steps.saturation;
    // The selected cell keeps its place and colour; its neighbours change.
    setCentre(hueClamped(m_selectedColor.hue8() - getSelectedSquareXOffset() * m_hueStep),
              saturationClamped(m_selectedColor.saturation8() + getSelectedSquareYOffset() * m_saturationStep));
    update();
}

int HsbSpectrumZoomWidget::getZoomLevel() const
{
    return m_zoomLevel;
}

int HsbSpectrumZoomWidget::minNumZoomLevel() const
{
    return kMinZoomLevel;
}

int HsbSpectrumZoomWidget::maxNumZoomLevel() const
{
    return kMaxZoomLevel;
}

QRectF HsbSpectrumZoomWidget::getZoomArea() const
{
    const double columns = maxGridXOffset();
    const double rows = maxGridYOffset();
    // Held as doubles, like the column and row counts, so the divisions by the whole-number maxima
    // keep their fraction. With 4 columns on either side, step 13 and hue 180, x is 128 / 359,
    // about 0.357.
    const double hue = m_centerColor.hue8();
    const double saturation = m_centerColor.saturation8();
    const double x = (hue - columns * m_hueStep) / kMaxHue;
    const double right = (hue + columns * m_hueStep) / kMaxHue;
    const double y = (kMaxSaturation - saturation - rows * m_saturationStep) / kMaxSaturation;
    const double bottom = (kMaxSaturation - saturation + rows * m_saturationStep) / kMaxSaturation;
    return QRectF(x, y, right - x, bottom - y);
}

ZqColor HsbSpectrumZoomWidget::getColorInGrid(int column, int row) const
{
    // Rows count downwards while saturation grows upwards, hence the minus. Values past an end are
    // clamped to it, so the result alone does not tell whether the cell is valid.
    return ZqColor::fromHsv8(hueClamped(m_centerColor.hue8() + column * m_hueStep),
                             saturationClamped(m_centerColor.saturation8() - row * m_saturationStep),
                             m_centerColor.value8(), m_centerColor.alpha8(), ColorUtils::GENERIC_RGB);
}

ZqColor HsbSpectrumZoomWidget::getColorAtPoint(const QPoint& point) const
{
    if (!isValidSquareAt(point))
        return ZqColor(Qt::black);
    int column = 0, row = 0;
    calculateSelectedColorGridOffsets(point, column, row);
    return getColorInGrid(column, row);
}

bool HsbSpectrumZoomWidget::hueIsValid(int base, int offset) const
{
    return axisValueIsValid(base + offset, kMaxHue, m_hueStep);
}

bool HsbSpectrumZoomWidget::saturationIsValid(int base, int offset) const
{
    return axisValueIsValid(base + offset, kMaxSaturation, m_saturationStep);
}

bool HsbSpectrumZoomWidget::isValidSquareAt(const QPoint& point) const
{
    int column = 0, row = 0;
    calculateSelectedColorGridOffsets(point, column, row);
    if (std::abs(column) > maxGridXOffset() || std::abs(row) > maxGridYOffset())
        return false;
    return hueIsValid(m_centerColor.hue8(), column * m_hueStep)
           && saturationIsValid(m_centerColor.saturation8(), -row * m_saturationStep);
}

void HsbSpectrumZoomWidget::gridClicked(const QPoint& point)
{
    if (!isEnabled() || !isValidSquareAt(point))
        return;
    if (!getEditingEnabled()) {
        // The click that gave focus does not pick.
        setEditingEnabled(true);
        return;
    }
    int column = 0, row = 0;
    calculateSelectedColorGridOffsets(point, column, row);
    setSelectedSquareXOffset(column);
    setSelectedSquareYOffset(row);
    m_selectedColor = getColorInGrid(column, row);
    emit colorChanged(m_selectedColor);
    update();
}

void HsbSpectrumZoomWidget::drawColumn(QPainter& painter, int column)
{
    const int rows = zoomHeightInSquares();
    const int centreHue = m_centerColor.hue8();
    const int centreSaturation = m_centerColor.saturation8();
    const int value = m_centerColor.value8();
    const int hue = hueClamped(centreHue + column * m_hueStep);
    const bool hueValid = hueIsValid(hueClamped(centreHue), column * m_hueStep);
    const QPoint top = cellCentre(column, -(rows / 2));
    const int half = getGridColorSize() / 2;
    for (int i = 0; i < rows; ++i) {
        // With 7 rows and step 9, d runs from 27 in the top row through 0 at i = 3 to -27 in the
        // bottom row.
        const int d = m_saturationStep * (rows / 2 - i);
        const bool valid = hueValid && saturationIsValid(saturationClamped(centreSaturation), d);
        const QColor colour = valid ? QColor::fromHsv(hue, saturationClamped(centreSaturation + d), value, 255)
                                    : QColor(Qt::darkGray);
        const QPoint centre = top + QPoint(0, getSquareSize() * i);
        painter.fillRect(QRect(centre.x() - half, centre.y() - half, getGridColorSize(), getGridColorSize()),
                         colour);
    }
}

void HsbSpectrumZoomWidget::selectionMoved()
{
    // Reads the offsets and the centre afresh, so a move must change one of them before it calls
    // this.
    m_selectedColor = getColorInGrid(getSelectedSquareXOffset(), getSelectedSquareYOffset());
    update();
    emit colorChanged(m_selectedColor);
}

void HsbSpectrumZoomWidget::moveUp()
{
    // At 255 there is no more saturated cell. From 250 with step 9 the next cell is clamped to
    // 255, and the move after that stops here.
    if (!isEnabled() || m_selectedColor.saturation8() > kMaxSaturation - 1)
        return;
    // Inside the grid the selection steps one cell; in the top row the centre shifts by one step
    // instead and the selection keeps its cell.
    if (getSelectedSquareYOffset() > -maxGridYOffset())
        setSelectedSquareYOffset(getSelectedSquareYOffset() - 1);
    else
        setCentre(m_centerColor.hue8(), saturationClamped(m_centerColor.saturation8() + m_saturationStep));
    selectionMoved();
}

void HsbSpectrumZoomWidget::moveDown()
{
    if (!isEnabled() || m_selectedColor.saturation8() <= 0)
        return;
    if (getSelectedSquareYOffset() < maxGridYOffset())
        setSelectedSquareYOffset(getSelectedSquareYOffset() + 1);
    else
        setCentre(m_centerColor.hue8(), saturationClamped(m_centerColor.saturation8() - m_saturationStep));
    selectionMoved();
}

void HsbSpectrumZoomWidget::moveLeft()
{
    // A hue of -1 stops here as 0 does; the hue does not wrap round to 359.
    if (!isEnabled() || m_selectedColor.hue8() <= 0)
        return;
    if (getSelectedSquareXOffset() > -maxGridXOffset())
        setSelectedSquareXOffset(getSelectedSquareXOffset() - 1);
    else
        setCentre(hueClamped(m_centerColor.hue8() - m_hueStep), m_centerColor.saturation8());
    selectionMoved();
}

void HsbSpectrumZoomWidget::moveRight()
{
    if (!isEnabled() || m_selectedColor.hue8() > kMaxHue - 1)
        return;
    if (getSelectedSquareXOffset() < maxGridXOffset())
        setSelectedSquareXOffset(getSelectedSquareXOffset() + 1);
    else
        setCentre(hueClamped(m_centerColor.hue8() + m_hueStep), m_centerColor.saturation8());
    selectionMoved();
}

void HsbSpectrumZoomWidget::mousePressEvent(QMouseEvent* event)
{
    // Only remembers the point: the later move or release decides between a drag and a pick.
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
}

void HsbSpectrumZoomWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !isValidSquareAt(m_pressPosition))
        return;
    const QPoint position = event->position().toPoint();
    // Smaller movements count as an unsteady click, not as a drag.
    if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // The colour comes from the pressed cell, not from the one now under the pointer.
    ColorDrag::startColorDrag(this, getColorAtPoint(m_pressPosition).aName());
}

void HsbSpectrumZoomWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A press on one cell and a release on another picks the cell under the release.
    const QPoint position = event->position().toPoint();
    // A press that began off the valid cells picks nothing, even if the release lands on one.
    if (isPointOnGrid(position) && isPointOnGrid(m_pressPosition) && isValidSquareAt(position)
        && isValidSquareAt(m_pressPosition))
        gridClicked(position);
}

} // namespace ZqColorPickerLib
