/*
 * Shows a picture of the xy plane, scaled and centred in the widget, and turns clicks, drags and
 * small steps in xy into a picked chromaticity held in m_x and m_y. User input becomes a widget
 * pixel, goes through updateColorFromScreenPoint, which reads the chromaticity back from that
 * pixel or snaps it to the valid area, and is then reported by eventColorChanged. Colours set
 * through setColor or setCCTAndTint take their own path and emit nothing. Validity is tested on
 * the pixels of the full-size artwork, while drawing and picking use the scaled copy, so a
 * conversion must be given the image whose pixels it means.
 */
#include "zqcolorpicker/blackbodycurvewidget.h"

#include "zqcolorpicker/colorscreenrepresentation.h"

#include "zqcolor/cctimageutils.h"
#include "zqcolor/cctutils.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ZqColorPickerLib {

const QColor BlackBodyCurveWidget::OUTLINE_COLOR = QColor(Qt::darkGray);
const QColor BlackBodyCurveWidget::POSITION_INDICATOR_OUTLINE_COLOR = QColor(48, 48, 48, 255);
const QColor BlackBodyCurveWidget::POSITION_INDICATOR_FILL_COLOR = QColor(255, 255, 255, 220);
const QString BlackBodyCurveWidget::LABEL_FONT_FAMILY = QStringLiteral("Arial");
const QColor BlackBodyCurveWidget::WARNING_LABEL_COLOR = QColor(Qt::yellow);
// Not translated.
const QString BlackBodyCurveWidget::WARNING_LABEL_STRING = QStringLiteral("Outside White Range");
const QString BlackBodyCurveWidget::WARNING_IMAGE_PATH = QStringLiteral(":/images/WarningIndication.png");

namespace {
// The Rec. 709 primaries in xy. A tint step runs along the line from the current chromaticity to
// one of them.
const QPointF kRedPrimary(0.64, 0.33);
const QPointF kGreenPrimary(0.30, 0.60);
const QPointF kBluePrimary(0.15, 0.06);
// Far points of the arrow moves beyond the xy rectangle.
constexpr double kFarRightX = 0.8;
constexpr double kFarUpY = 0.9;
constexpr int kWarningImageSize = 20;
constexpr int kWarningPointSize = 12;
constexpr double kWarningWidthFactor = 1.15;
constexpr int kWarningImageOffsetX = 24;
constexpr int kWarningImageOffsetY = 14;
constexpr int kDefaultCCT = 4000;
// The indicator is as wide as the curve's stretch from 2700 K to 2800 K.
constexpr int kIndicatorCCTFrom = 2700;
constexpr int kIndicatorCCTTo = 2800;
// Chromaticities beyond this are far off any picture; bounding them keeps
// their pixels within an int.
constexpr double kLargestxy = 10.0;

// Opacity of the black veil: 0.7 at intensity 0, falling linearly to 0 at intensity 1.
// DISABLED_INTENSITY, 100/255, gives about 0.43. The bound keeps an intensity above 1 from
// yielding a negative alpha.
double overlayAlpha(double intensity)
{
    return qBound(0.0, 1.0 - (0.3 + 0.7 * intensity), 1.0);
}
} // namespace

BlackBodyCurveWidget::BlackBodyCurveWidget(QWidget* parent)
    : ColorSelectorWidget(parent)
{
    setUpdatesEnabled(false);
    // The order matters: the scaled copy is made from the artwork, and setDefaultColor at the end
    // converts through the scaled copy.
    createImage();
    createScaledScreenImage();
    createWarningImage();
    setUpdatesEnabled(true);
    // Moves now arrive with no button held as well; mouseMoveEvent filters those out.
    setAttribute(Qt::WA_MouseTracking);
    setDefaultColor();
}

BlackBodyCurveWidget::~BlackBodyCurveWidget() = default;

// Builds the artwork once; later calls return at once. The picture is copied first, so that the
// borders, curve and iso lines are drawn on this widget's own image and not on the one
// ColorScreenRepresentation hands out.
void BlackBodyCurveWidget::createImage()
{
    if (m_image)
        return;
    m_image = std::make_unique<QImage>(*ColorScreenRepresentation::instance()->getImage());
    m_imageCreator.drawGamutBorders(m_image.get());
    m_imageCreator.drawBlackBodyCurve(m_image.get());
    m_imageCreator.drawIsoLines(m_image.get());
}

void BlackBodyCurveWidget::createScaledScreenImage()
{
    // At least one pixel, so that a collapsed surface still maps pixels to xy.
    const QSize target = m_image->size().scaled(size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    m_scaledImage = m_image->scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void BlackBodyCurveWidget::createWarningImage()
{
    // If the picture cannot be loaded, a null image is stored. drawOutofRangeWarning tests for
    // that and then shows the text alone.
    const QImage image(WARNING_IMAGE_PATH);
    m_warningImage = std::make_unique<QImage>(
        image.isNull() ? QImage()
                       : image.scaled(kWarningImageSize, kWarningImageSize, Qt::KeepAspectRatio,
                                      Qt::SmoothTransformation));
}

// Starts at 4000 K with tint 0. This goes through setColor, so no colorChanged is emitted during
// construction.
void BlackBodyCurveWidget::setDefaultColor()
{
    double x = 0, y = 0;
    CCTUtils::getxyFromCCTAndTint(kDefaultCCT, 0, x, y);
    setColor(ZqColor(x, y), true);
}

void BlackBodyCurveWidget::resizeEvent(QResizeEvent* event)
{
    // The copy is always rescaled from the artwork, so repeated resizing does not add up blur. m_x
    // and m_y stay as they are, and the indicator finds its new pixel when it is painted.
    createScaledScreenImage();
    update();
    ColorSelectorWidget::resizeEvent(event);
}

// ---------------------------------------------------------------------------
// Coordinates

QPoint BlackBodyCurveWidget::imageOffset() const
{
    // Splits the spare space in two; an odd pixel goes to the right or bottom. A picture 50 wide
    // in a widget 101 wide starts at 25.
    return QPoint((width() - m_scaledImage.width()) / 2, (height() - m_scaledImage.height()) / 2);
}

QRect BlackBodyCurveWidget::imageRect() const
{
    return QRect(imageOffset(), m_scaledImage.size());
}

QPoint BlackBodyCurveWidget::screenPointOfxy(double x, double y) const
{
    return m_imageCreator.getPointFromxy(qBound(-kLargestxy, x, kLargestxy), qBound(-kLargestxy, y, kLargestxy),
                                         &m_scaledImage)
           + imageOffset();
}

bool BlackBodyCurveWidget::isPointWithinValidxyBorder(const QPoint& point) const
{
    if (!imageRect().contains(point))
        return false;
    double x = 0, y = 0;
    // The valid border is kept in artwork pixels, so the widget pixel is first turned into xy with
    // the scaled image and then into a pixel of the artwork.
    m_imageCreator.getxyFromPoint(point - imageOffset(), x, y, &m_scaledImage);
    return m_imageCreator.pointIsWithinValidxyScreenArea(m_imageCreator.getPointFromxy(x, y, m_image.get()));
}

void BlackBodyCurveWidget::updateColorFromScreenPoint(const QPoint& point)
{
    if (!isPointWithinValidxyBorder(point)) {
        updateColorFromInvalidScreenPoint(point);
        return;
    }
    // The pick takes the chromaticity of a whole pixel, not of the exact position asked for. Steps
    // smaller than a pixel can therefore leave m_x and m_y unchanged, which move and tintBlue
    // check for.
    m_imageCreator.getxyFromPoint(point - imageOffset(), m_x, m_y, &m_scaledImage);
    update();
}

// The nearest corner of the valid area, found on the artwork's pixel grid and
// brought back onto the scaled image's.
void BlackBodyCurveWidget::updateColorFromInvalidScreenPoint(const QPoint& point)
{
    double x0 = 0, y0 = 0;
    m_imageCreator.getxyFromPoint(point - imageOffset(), x0, y0, &m_scaledImage);
    const QPoint b0 = m_imageCreator.getPointFromxy(qBound(-kLargestxy, x0, kLargestxy),
                                                    qBound(-kLargestxy, y0, kLargestxy), m_image.get());
    const QPoint b1 = m_imageCreator.getClosestBasePointInValidxyScreenArea(b0);
    double x1 = 0, y1 = 0;
    m_imageCreator.getxyFromPoint(b1, x1, y1, m_image.get());
    const QPoint s = m_imageCreator.getPointFromxy(x1, y1, &m_scaledImage);
    // Going through a pixel of the scaled image once more gives the same values a click on that
    // pixel would give.
    m_imageCreator.getxyFromPoint(s, m_x, m_y, &m_scaledImage);
    update();
}

// Reports a change made by the user. The range flag is set before the signal, so the warning goes
// away unless a slot that handles the signal calls setColor with inRange false.
void BlackBodyCurveWidget::eventColorChanged()
{
    ZqColor color;
    color.setx(m_x);
    color.sety(m_y);
    m_inRange = true;
    emit colorChanged(color);
}

// ---------------------------------------------------------------------------
// Colours from the page

void BlackBodyCurveWidget::setColor(const ZqColor& color, bool inRange)
{
    // Inside the valid area the exact values are kept, without rounding to a pixel. Outside it
    // they are replaced by the snapped ones, but m_inRange keeps what the caller passed, so the
    // warning can show beside a snapped indicator.
    m_x = color.getx();
    m_y = color.gety();
    m_inRange = inRange;
    const QPoint s = screenPointOfxy(m_x, m_y);
    if (isPointWithinValidxyBorder(s))
        update();
    else
        updateColorFromInvalidScreenPoint(s);
}

void BlackBodyCurveWidget::setCCTAndTint(int cct, int tint)
{
    m_inRange = true;
    // Only the upper end of the tint is limited here, because the largest valid tint depends on
    // the temperature. The result is stored without a pixel test or snapping.
    const int t = qMin(tint, ColorScreenRepresentation::instance()->getMaxValidTintForCCT(cct));
    ColorScreenRepresentation::getxyFromCCTAndTint(cct, t, m_x, m_y);
    update();
}

void BlackBodyCurveWidget::setIntensity(double intensity)
{
    m_intensity = intensity;
    update();
}

// ---------------------------------------------------------------------------
// Mouse and keys

void BlackBodyCurveWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Recorded even while editing is disabled, because the release needs it to enable editing. The
    // first click on such a surface thus only enables it, and the next one picks.
    m_pressedInImage = imageRect().contains(p);
    if (getEditingEnabled() && m_pressedInImage) {
        updateColorFromScreenPoint(p);
        eventColorChanged();
    }
    // The parent sees the press too.
    event->ignore();
}

void BlackBodyCurveWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The left button must be the only one held. The pointer may leave the picture during a drag
    // that began inside it; the colour then follows along the corners of the valid area.
    if (getEditingEnabled() && event->buttons() == Qt::LeftButton && m_pressedInImage) {
        updateColorFromScreenPoint(event->position().toPoint());
        eventColorChanged();
    }
}

void BlackBodyCurveWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Editing is enabled only if both press and release fall on the picture.
    if (imageRect().contains(event->position().toPoint()) && m_pressedInImage)
        setEditingEnabled(true);
    event->ignore();
}

void BlackBodyCurveWidget::keyPressEvent(QKeyEvent* event)
{
    dispatchArrowKey(event, this);
}

// ---------------------------------------------------------------------------
// Moves in xy

QLineF BlackBodyCurveWidget::edge(Edge which) const
{
    // Top is the side at the rectangle's y() and Bottom the side at y() + height(), taken just as
    // ColorScreenRepresentation gives them.
    const QRectF r = ColorScreenRepresentation::instance()->getxyRect();
    const double rx = r.x(), ry = r.y(), rw = r.width(), rh = r.height();
    switch (which) {
    case Edge::Left:
        return QLineF(rx, ry, rx, ry + rh);
    case Edge::Right:
        return QLineF(rx + rw, ry, rx + rw, ry + rh);
    case Edge::Top:
        return QLineF(rx, ry, rx + rw, ry);
    case Edge::Bottom:
        break;
    }
    return QLineF(rx, ry + rh, rx + rw, ry + rh);
}

bool BlackBodyCurveWidget::attemptMove(const QPointF& farPoint, Edge border, double step)
{
    const QPointF current(m_x, m_y);
    QPointF crossing;
    if (!CCTImageUtils::linesIntersect(QLineF(current, farPoint), edge(border), &crossing))
        return false;
    QPointF target = crossing;
    // At the crossing itself the direction has length zero, so the division below must be skipped.
    if (current.x() != crossing.x() || current.y() != crossing.y()) {
        const QPointF d = crossing - current;
        target = current + step * d / std::hypot(d.x(), d.y());
    }
    updateColorFromScreenPoint(screenPointOfxy(target.x(), target.y()));
    eventColorChanged();
    return true;
}

// A step too small to reach the next pixel is tried once more, longer.
void BlackBodyCurveWidget::move(const QPointF& farPoint, Edge border)
{
    const double x = m_x, y = m_y;
    attemptMove(farPoint, border, MOVE_STEP);
    // An exact comparison works here, since the same pixel yields the same doubles. The longer
    // step, 0.005 after 0.002, can then reach a neighbouring pixel. Both attempts emit
    // colorChanged.
    if (m_x == x && m_y == y)
        attemptMove(farPoint, border, SECOND_MOVE_STEP);
}

void BlackBodyCurveWidget::moveLeft()
{
    move(QPointF(0.0, m_y), Edge::Left);
}

void BlackBodyCurveWidget::moveRight()
{
    move(QPointF(kFarRightX, m_y), Edge::Right);
}

void BlackBodyCurveWidget::moveUp()
{
    move(QPointF(m_x, kFarUpY), Edge::Top);
}

void BlackBodyCurveWidget::moveDown()
{
    move(QPointF(m_x, 0.0), Edge::Bottom);
}

void BlackBodyCurveWidget::tintRed(double step)
{
    attemptMove(kRedPrimary, Edge::Right, step);
}

void BlackBodyCurveWidget::tintGreen(double step)
{
    attemptMove(kGreenPrimary, Edge::Top, step);
}

void BlackBodyCurveWidget::tintBlue(double step)
{
    const double x = m_x, y = m_y;
    Edge used = Edge::Bottom;
    // The line toward blue may leave the rectangle through the bottom or the left side, so the
    // left is tried when the bottom is not crossed. The side tried last is remembered for the
    // retry.
    if (!attemptMove(kBluePrimary, Edge::Bottom, step)) {
        used = Edge::Left;
        attemptMove(kBluePrimary, Edge::Left, step);
    }
    // Doubling keeps the sign, so a retry goes the same way: 0.002 becomes 0.004, and -0.002
    // becomes -0.004.
    if (m_x == x && m_y == y)
        attemptMove(kBluePrimary, used, 2 * step);
}

void BlackBodyCurveWidget::increaseRed()
{
    tintRed(NUDGE_STEP);
}

void BlackBodyCurveWidget::decreaseRed()
{
    // A negative step moves away from the primary along the same line. The crossing is still
    // looked for on the primary's side.
    tintRed(-NUDGE_STEP);
}

void BlackBodyCurveWidget::increaseGreen()
{
    tintGreen(NUDGE_STEP);
}

void BlackBodyCurveWidget::decreaseGreen()
{
    tintGreen(-NUDGE_STEP);
}

void BlackBodyCurveWidget::increaseBlue()
{
    tintBlue(NUDGE_STEP);
}

void BlackBodyCurveWidget::decreaseBlue()
{
    tintBlue(-NUDGE_STEP);
}

// ---------------------------------------------------------------------------
// Painting

void BlackBodyCurveWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawScreenImage(painter);
}

void BlackBodyCurveWidget::drawScreenImage(QPainter& painter)
{
    Q_ASSERT(m_image);
    painter.drawImage(imageOffset(), m_scaledImage);
    if (hasFocus())
        drawSelectedHighlightBorder(painter, imageRect().adjusted(3, 3, -3, -3));
    else
        drawOutline(painter, &m_scaledImage);
    // A disabled surface gets its indicator under the veil, so that it is dimmed with the picture,
    // and no warning. An enabled one gets the warning and indicator on top of the veil, where
    // intensity does not darken them.
    if (!isEnabled()) {
        drawPositionIndicator(painter, &m_scaledImage, m_x, m_y);
        drawIntensityOverlay(painter, &m_scaledImage, DISABLED_INTENSITY);
    } else {
        drawIntensityOverlay(painter, &m_scaledImage, m_intensity);
        drawOutofRangeWarning(painter, &m_scaledImage, m_inRange, m_warningImage.get());
        drawPositionIndicator(painter, &m_scaledImage, m_x, m_y);
    }
}

void BlackBodyCurveWidget::drawSelectedHighlightBorder(QPainter& painter, const QRect& rect)
{
    if (!getHighlightEnabled())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(OUTLINE_COLOR);
    // Four nested one-pixel frames, from the inside out. Such a pen covers one pixel more than the
    // rectangle's width, hence the -1. With the picture inset by 3, a width of 100 gives 94 here
    // and 99 for the outermost frame, which covers exactly 100 pixels.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(rect.adjusted(-1, -1, 0, 0));
    painter.setPen(Qt::darkGray);
    painter.drawRect(rect.adjusted(-2, -2, 1, 1));
    painter.setPen(Qt::black);
    painter.drawRect(rect.adjusted(-3, -3, 2, 2));
    painter.restore();
}

void BlackBodyCurveWidget::drawOutline(QPainter& painter, const QImage* image)
{
    // The pen stays set for the overlay's outline.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(OUTLINE_COLOR);
    painter.drawRect(QRect(imageOffset(), image->size()).adjusted(0, 0, -1, -1));
}

void BlackBodyCurveWidget::drawIntensityOverlay(QPainter& painter, const QImage* image, double intensity)
{
    // The rectangle is also stroked with whatever pen is current: on a disabled surface that is
    // the indicator's, as drawPositionIndicator runs just before.
    QColor veil(Qt::black);
    veil.setAlphaF(float(overlayAlpha(intensity)));
    painter.setBrush(veil);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRect(QRect(imageOffset(), image->size()).adjusted(0, 0, -1, -1));
}

void BlackBodyCurveWidget::drawOutofRangeWarning(QPainter& painter, const QImage* image, bool inRange,
                                                 const QImage* warningImage)
{
    if (inRange)
        return;
    painter.setPen(WARNING_LABEL_COLOR);
    painter.setBrush(WARNING_LABEL_COLOR);
    painter.setFont(QFont(LABEL_FONT_FAMILY, kWarningPointSize, QFont::Light, false));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics metrics = painter.fontMetrics();
    const int w = metrics.horizontalAdvance(WARNING_LABEL_STRING);
    const int h = metrics.height();
    const QPoint offset = imageOffset();
    // Right-aligned with a margin that grows with the text: a label 90 pixels wide starts 103
    // pixels from the right edge, leaving 13. The baseline y lies one line height above the
    // bottom.
    const int x = offset.x() + image->width() - int(w * kWarningWidthFactor);
    const int y = offset.y() + image->height() - h;
    painter.drawText(QPoint(x, y), WARNING_LABEL_STRING);
    // The icon is at most 20 pixels wide and starts 24 to the left of the text, so at least 4
    // pixels remain between them.
    if (warningImage && !warningImage->isNull())
        painter.drawImage(QPoint(x - kWarningImageOffsetX, y - kWarningImageOffsetY), *warningImage);
}

void BlackBodyCurveWidget::drawPositionIndicator(QPainter& painter, const QImage* image, double x, double y)
{
    painter.setPen(POSITION_INDICATOR_OUTLINE_COLOR);
    painter.setBrush(POSITION_INDICATOR_FILL_COLOR);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPoint c = screenPointOfxy(x, y);
    // Measured on the image being painted, so the indicator grows and shrinks with the widget.
    const int d = (m_imageCreator.getPointFromCCT(kIndicatorCCTFrom, image)
                   - m_imageCreator.getPointFromCCT(kIndicatorCCTTo, image))
                      .manhattanLength();
    painter.drawEllipse(QRect(c.x() - d / 2, c.y() - d / 2, d, d));
}

} // namespace ZqColorPickerLib
