/*
 * Lays out a centred grid of colour cells, converts between pixels and cells, and paints the
 * result. The layout is not stored: cell counts, largest offsets and the grid rectangle are worked
 * out afresh from the current width and height, while the selection is kept as a column and row
 * offset from the centre cell. A paint runs from focus rings through grid and raised selection to
 * the disabled veil, with the subclass supplying colours through drawColumn and getColorInGrid.
 */
#include "zqcolorpicker/colorzoomwidget.h"

#include <QKeyEvent>
#include <QPainter>

#include <cstdlib>

namespace ZqColorPickerLib {

const QColor ColorZoomWidget::GRID_NORMAL_BORDER_COLOR = QColor(16, 16, 16, 255);
const QColor ColorZoomWidget::GRID_HIGHLIGHT_SHADOW_COLOR = QColor(0, 0, 0, 40);
const QColor ColorZoomWidget::GRID_HIGHLIGHT_BORDER_COLOR = QColor(128, 128, 128, 255);

namespace {
constexpr int kMargins = 12;
// Must stay odd: squaresFor applies this cap after rawSquareCount has made the count odd.
constexpr int kMaxSquares = 999;
constexpr int kDisabledVeilAlpha = 100;

// The cell count along a side of the given length: odd, so there is a centre
// cell; at least one and at most 999.
int rawSquareCount(int length)
{
    // A side of 220 gives 208 / 14 = 14, lowered to 13. Below 26 pixels the result ends up
    // negative, and squaresFor raises it to 1.
    int n = (length - kMargins) / ColorZoomWidget::getSquareSize();
    if (n % 2 == 0)
        --n;
    return n;
}

int squaresFor(int length)
{
    const int n = rawSquareCount(length);
    return n <= 0 ? 1 : qMin(n, kMaxSquares);
}

int largestOffsetFor(int length)
{
    return squaresFor(length) / 2;
}

// The cell offset of a pixel offset from the centre: cell 0 takes -6..6.
int cellOfOffset(int d)
{
    const int pitch = ColorZoomWidget::getSquareSize();
    // Integer division truncates towards zero, so negative offsets are first shifted down by a
    // whole pitch. Offset 7 gives 14 / 14 = 1 and -7 gives -14 / 14 = -1; without the shift -7
    // would land in cell 0.
    return (d + pitch / 2 - (d < 0 ? pitch : 0)) / pitch;
}
} // namespace

ColorZoomWidget::ColorZoomWidget(QWidget* parent)
    : ColorSelectorWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
}

int ColorZoomWidget::zoomWidthInSquares() const
{
    return squaresFor(width());
}

int ColorZoomWidget::zoomHeightInSquares() const
{
    return squaresFor(height());
}

int ColorZoomWidget::maxGridXOffset() const
{
    return largestOffsetFor(width());
}

int ColorZoomWidget::maxGridYOffset() const
{
    return largestOffsetFor(height());
}

QPoint ColorZoomWidget::zoomCenter() const
{
    return QPoint(width() / 2, height() / 2);
}

QRect ColorZoomWidget::getBackgroundGridRect() const
{
    // The extra pixel is the closing grid line: 13 cells give 14 * 13 + 1 = 183, reaching 91
    // pixels to either side of the centre.
    const int gw = getSquareSize() * zoomWidthInSquares() + 1;
    const int gh = getSquareSize() * zoomHeightInSquares() + 1;
    return QRect(width() / 2 - gw / 2, height() / 2 - gh / 2, gw, gh);
}

QPoint ColorZoomWidget::cellCentre(int column, int row) const
{
    return zoomCenter() + QPoint(getSquareSize() * column, getSquareSize() * row);
}

void ColorZoomWidget::setSelectedSquareXOffset(int offset)
{
    // No range check and no repaint: an offset beyond the grid is kept, and paintEvent leaves the
    // highlight out until the grid is large enough.
    m_selectedSquareXOffset = offset;
}

int ColorZoomWidget::getSelectedSquareXOffset() const
{
    return m_selectedSquareXOffset;
}

void ColorZoomWidget::setSelectedSquareYOffset(int offset)
{
    m_selectedSquareYOffset = offset;
}

int ColorZoomWidget::getSelectedSquareYOffset() const
{
    return m_selectedSquareYOffset;
}

void ColorZoomWidget::resetSelectedSquare()
{
    m_selectedSquareXOffset = 0;
    m_selectedSquareYOffset = 0;
}

bool ColorZoomWidget::selectedSquareIsVisible() const
{
    return std::abs(m_selectedSquareXOffset) <= maxGridXOffset()
           && std::abs(m_selectedSquareYOffset) <= maxGridYOffset();
}

bool ColorZoomWidget::isPointOnGrid(const QPoint& point) const
{
    int column = 0, row = 0;
    calculateSelectedColorGridOffsets(point, column, row);
    // With 13 cells, distances up to 90 pixels from the centre count; the outer border lines at 91
    // fall into cell 7 and are off the grid.
    return std::abs(column) <= maxGridXOffset() && std::abs(row) <= maxGridYOffset();
}

void ColorZoomWidget::calculateSelectedColorGridOffsets(const QPoint& point, int& column, int& row) const
{
    column = cellOfOffset(point.x() - width() / 2);
    row = cellOfOffset(point.y() - height() / 2);
}

void ColorZoomWidget::setZoomControlWidget(QWidget* control)
{
    m_zoomControlWidget = control;
}

void ColorZoomWidget::updateZoomControl()
{
    if (!m_zoomControlWidget)
        return;
    const int h = getSquareSize() * zoomHeightInSquares() + 5;
    m_zoomControlWidget->setMinimumHeight(h);
    m_zoomControlWidget->setMaximumHeight(h);
}

void ColorZoomWidget::drawSelectedHighlightBorder(QPainter& painter, const QRect& rect)
{
    drawHighlightRings(painter, rect, 1);
}

void ColorZoomWidget::drawGrid(QPainter& painter)
{
    // The background must go first: it fills the rectangle with the line colour, and what the
    // columns leave uncovered shows as grid lines.
    drawGridBackground(painter);
    drawColumn(painter, 0);
    const int columns = zoomWidthInSquares();
    for (int k = 1; k <= columns / 2; ++k) {
        drawColumn(painter, -k);
        drawColumn(painter, k);
    }
}

void ColorZoomWidget::drawGridBackground(QPainter& painter)
{
    painter.setBrush(GRID_NORMAL_BORDER_COLOR);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawRoundedRect(QRectF(getBackgroundGridRect()), 0, 0);
}

void ColorZoomWidget::drawGridHighlight(QPainter& painter)
{
    const QPoint centre = cellCentre(m_selectedSquareXOffset, m_selectedSquareYOffset);
    drawGridHighlightShadow(painter, centre);
    drawGridHighlightSquare(painter, centre, getColorInGrid(m_selectedSquareXOffset, m_selectedSquareYOffset));
    drawGridHighlightOutline(painter, centre);
}

void ColorZoomWidget::drawGridHighlightShadow(QPainter& painter, const QPoint& centre)
{
    painter.save();
    painter.setBrush(GRID_HIGHLIGHT_SHADOW_COLOR);
    painter.setPen(QPen(GRID_HIGHLIGHT_SHADOW_COLOR, 3));
    painter.setRenderHint(QPainter::Antialiasing, true);
    // With its 3-pixel pen this reaches beyond the 15-pixel square painted over it, so a dark rim
    // stays visible.
    painter.drawRoundedRect(QRect(centre.x() - 8, centre.y() - 8, 17, 17), 2, 2, Qt::AbsoluteSize);
    painter.restore();
}

void ColorZoomWidget::drawGridHighlightSquare(QPainter& painter, const QPoint& centre, const ZqColor& colour)
{
    painter.setBrush(colour.getQColor(true));
    painter.setPen(QPen(GRID_HIGHLIGHT_BORDER_COLOR, 1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawRoundedRect(QRect(centre.x() - 7, centre.y() - 7, 15, 15), 0, 0);
}

void ColorZoomWidget::drawGridHighlightOutline(QPainter& painter, const QPoint& centre)
{
    painter.save();
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // An unsmoothed one-pixel outline extends one pixel past the rectangle's right and bottom, so
    // corners at -7 and +6 cover -7..7, the 15 pixels of the square's rectangle.
    painter.drawRect(QRect(QPoint(centre.x() - 7, centre.y() - 7), QPoint(centre.x() + 6, centre.y() + 6)));
    painter.restore();
}

void ColorZoomWidget::drawDisabledOverlay(QPainter& painter)
{
    painter.save();
    painter.setBrush(QColor(0, 0, 0, kDisabledVeilAlpha));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(getBackgroundGridRect()), 0, 0);
    painter.restore();
}

void ColorZoomWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The rings come before the grid, so the grid background covers whatever of them falls inside
    // its rectangle; the veil comes last and so dims the highlight too.
    if (isEnabled() && hasFocus())
        drawSelectedHighlightBorder(painter, getBackgroundGridRect());
    drawGrid(painter);
    if (selectedSquareIsVisible())
        drawGridHighlight(painter);
    if (!isEnabled())
        drawDisabledOverlay(painter);
}

void ColorZoomWidget::keyPressEvent(QKeyEvent* event)
{
    dispatchArrowKey(event, this);
}

void ColorZoomWidget::resizeEvent(QResizeEvent*)
{
    update();
    updateZoomControl();
    // Cell counts follow the widget's size, so the zoom area can change here without a setter
    // call.
    emit zoomAreaChanged(getZoomArea());
}

} // namespace ZqColorPickerLib
