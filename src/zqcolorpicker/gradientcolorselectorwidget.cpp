/*
 * Keeps the hue, saturation and brightness of a gradient surface, together with the image
 * rectangle and the transform derived from the widget's size. Geometry changes go through
 * reloadImages, which recomputes the rectangle and then the transform. Mouse picks reach the
 * subclass through updateHsbFromPoint, and saturation steps go through setHsb, which clamps,
 * stores, repaints and emits. Painting helpers work in widget coordinates and rely on
 * beginImagePainting to map them onto the image.
 */
#include "zqcolorpicker/gradientcolorselectorwidget.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace ZqColorPickerLib {

const QColor GradientColorSelectorWidget::OUTLINE_COLOR = QColor(Qt::darkGray);
const QColor GradientColorSelectorWidget::POSITION_INDICATOR_OUTLINE_COLOR = QColor(48, 48, 48, 255);

namespace {
// This and the highlight border size below must match the initial values of their fields in the
// header, or a reset would differ from a new widget.
constexpr int kDefaultStepSize = 1;
constexpr int kDefaultHighlightBorderSize = 6;
constexpr int kBorderSizeWithoutHighlight = 2;
constexpr double kSaturationStep = 0.01;
constexpr double kLargestHorizontalFraction = 0.9999;

double unitClamped(double v)
{
    // Not-a-number fails every comparison, so the negated test catches it; a plain v < 0.0 would
    // let it through to the return below.
    if (!(v >= 0.0)) // also not-a-number
        return 0.0;
    return v > 1.0 ? 1.0 : v;
}
} // namespace

GradientColorSelectorWidget::GradientColorSelectorWidget(QWidget* parent)
    : ColorSelectorWidget(parent)
{
}

void GradientColorSelectorWidget::setHsb(double hue, double saturation, double brightness)
{
    m_hue = unitClamped(hue);
    m_saturation = unitClamped(saturation);
    m_brightness = unitClamped(brightness);
    update();
    // Emitted on every call, even when the clamped values equal the old ones.
    emit colorChanged(ZqColor::fromHsvF(m_hue, m_saturation, m_brightness, 1.0, ColorUtils::GENERIC_RGB));
}

void GradientColorSelectorWidget::setHue(double hue)
{
    m_hue = hue;
}

void GradientColorSelectorWidget::setSaturation(double saturation)
{
    m_saturation = saturation;
}

void GradientColorSelectorWidget::setBrightness(double brightness)
{
    m_brightness = brightness;
}

double GradientColorSelectorWidget::getHue() const
{
    return m_hue;
}

double GradientColorSelectorWidget::getSaturation() const
{
    return m_saturation;
}

double GradientColorSelectorWidget::getBrightness() const
{
    return m_brightness;
}

void GradientColorSelectorWidget::setStepSize(int size)
{
    // Skips the rebuild when nothing changes. A size of zero or less is accepted and leaves the
    // widget without an image.
    if (size == m_stepSize)
        return;
    m_stepSize = size;
    reloadImages();
}

void GradientColorSelectorWidget::resetStepSize()
{
    setStepSize(kDefaultStepSize);
}

int GradientColorSelectorWidget::getStepSize() const
{
    return m_stepSize;
}

void GradientColorSelectorWidget::setHighlightBorderSize(int size)
{
    if (size == m_highlightBorderSize)
        return;
    m_highlightBorderSize = size;
    reloadImages();
}

void GradientColorSelectorWidget::resetHighlightBorderSize()
{
    setHighlightBorderSize(kDefaultHighlightBorderSize);
}

int GradientColorSelectorWidget::getHighlightBorderSize() const
{
    // The stored size survives while highlighting is off and applies again once it is on.
    return getHighlightEnabled() ? m_highlightBorderSize : kBorderSizeWithoutHighlight;
}

QRect GradientColorSelectorWidget::calculateImageBorder()
{
    const int w = width();
    const int h = height();
    const int margins = 2 * getHighlightBorderSize();
    const int imageWidth = w - margins;
    // For a 200 x 100 widget with step 14 and border 6: (100 - 12) / 14 = 6 rows, lowered to 5.
    // Zero rows become -1 and are caught by the size check below.
    int rows = m_stepSize > 0 ? (h - margins) / m_stepSize : 0;
    if (rows % 2 == 0)
        --rows;
    if (rows < 1 || imageWidth < 1) {
        // Too small for one step: no image.
        m_imageBorder = QRect();
        return m_imageBorder;
    }
    const int imageHeight = rows * m_stepSize;
    const int left = w / 2 - imageWidth / 2;
    const int top = h / 2 - (imageHeight + 1) / 2;
    // One pixel more than the rows: the line below the last row belongs to the image.
    m_imageBorder = QRect(QPoint(left, top), QPoint(left + imageWidth - 1, top + imageHeight));
    return m_imageBorder;
}

void GradientColorSelectorWidget::reloadImages()
{
    setUpdatesEnabled(false);
    // The border must come first, because the transform is computed from it.
    calculateImageBorder();
    updateImageTransform();
    setUpdatesEnabled(true);
    update();
}

void GradientColorSelectorWidget::updateImageTransform()
{
    m_imageTransform.reset();
    if (!hasImage() || width() < 1 || height() < 1)
        return;
    // A point is scaled first and then moved. With a 188 x 71 image at (6, 15) in a 200 x 100
    // widget, the factors are 0.94 and 0.71, and (200, 100) lands on (194, 86).
    m_imageTransform.translate(m_imageBorder.left(), m_imageBorder.top());
    m_imageTransform.scale(double(m_imageBorder.width()) / width(), double(m_imageBorder.height()) / height());
}

QTransform GradientColorSelectorWidget::getImageTransform() const
{
    return m_imageTransform;
}

QRect GradientColorSelectorWidget::getImageBorder() const
{
    return m_imageBorder;
}

bool GradientColorSelectorWidget::isPointWithinImageBorder(const QPoint& point) const
{
    if (!hasImage())
        return false;
    QRect border = m_imageBorder;
    adjustBorderForOutline(border);
    return border.contains(point);
}

bool GradientColorSelectorWidget::hasImage() const
{
    return m_imageBorder.isValid();
}

double GradientColorSelectorWidget::horizontalFractionAt(const QPoint& point) const
{
    if (!hasImage())
        return 0.0;
    const int w = m_imageBorder.width();
    // With left 6 and width 188, x = 100 gives 94 / 188 = 0.5; points left of the image are held
    // to 0 and points right of it to the upper limit.
    const double fraction = double(qMin(point.x() - m_imageBorder.left(), w)) / w;
    return qBound(0.0, fraction, kLargestHorizontalFraction);
}

double GradientColorSelectorWidget::saturationAt(const QPoint& point) const
{
    if (!hasImage())
        return 0.0;
    const int h = m_imageBorder.height();
    // With top 15 and height 71, y = 15 gives 1 and the last image line, y = 85, gives 1 - 70 /
    // 71, about 0.014. Zero is reached from y = 86 on, which a drag can do.
    return qBound(0.0, 1.0 - double(qMin(point.y() - m_imageBorder.top(), h)) / h, 1.0);
}

void GradientColorSelectorWidget::moveUp()
{
    // The clamp in setHsb stops the steps at full saturation, and at zero in moveDown.
    setHsb(m_hue, m_saturation + kSaturationStep, m_brightness);
}

void GradientColorSelectorWidget::moveDown()
{
    setHsb(m_hue, m_saturation - kSaturationStep, m_brightness);
}

QRect GradientColorSelectorWidget::veilRect() const
{
    // The painter's viewport is the widget rectangle; under the image
    // transform it covers the image.
    QRect r = rect();
    adjustBorderForOutline(r);
    return r;
}

void GradientColorSelectorWidget::drawVeil(QPainter& painter, int alpha) const
{
    painter.save();
    painter.setBrush(QColor(0, 0, 0, alpha));
    // The pen the gradients left: none.
    painter.setPen(Qt::NoPen);
    // The rectangle is in widget coordinates, so the painter must still carry the image transform
    // for the veil to land on the image.
    painter.drawRect(veilRect());
    painter.restore();
}

void GradientColorSelectorWidget::fillStretchedGradient(QPainter& painter, const QRect& rect,
                                                        Qt::Orientation direction, const QGradientStops& stops)
{
    // The end point is in units of the whole device, as the stretch mode below expects: (1, 0)
    // runs left to right and (0, 1) top to bottom.
    QLinearGradient gradient(0, 0, direction == Qt::Horizontal ? 1 : 0, direction == Qt::Vertical ? 1 : 0);
    gradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    gradient.setStops(stops);
    // Not restored afterwards, so later drawing with this painter starts without a pen.
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect, gradient);
}

void GradientColorSelectorWidget::drawOutline(QPainter& painter)
{
    painter.save();
    const QRect r = veilRect();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(OUTLINE_COLOR);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.restore();
}

// An override is applied to two kinds of rectangle: the image border in widget pixels for hit
// testing, and the whole widget rectangle, later mapped by the image transform, in veilRect.
void GradientColorSelectorWidget::adjustBorderForOutline(QRect&) const
{
}

void GradientColorSelectorWidget::drawPositionIndicator(QPainter& painter, const QPoint& point)
{
    painter.save();
    // The point is in widget pixels; dropping the transform also keeps the marker a round 7 x 7
    // dot instead of squeezing it with the image.
    painter.resetTransform();
    painter.setPen(POSITION_INDICATOR_OUTLINE_COLOR);
    painter.setBrush(Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawEllipse(QRect(point - QPoint(3, 3), point + QPoint(3, 3)));
    painter.restore();
}

void GradientColorSelectorWidget::beginImagePainting(QPainter& painter) const
{
    // The transform must be set before the clip: the clip rectangle is read in the current
    // coordinates, so in the other order it would cover the whole widget.
    painter.setTransform(m_imageTransform, false);
    painter.setClipRect(rect(), Qt::ReplaceClip);
}

void GradientColorSelectorWidget::drawFocusFrameIfFocused(QPainter& painter)
{
    if (!hasFocus())
        return;
    // The frame lies around the image, where the image clip would cut it off. The painter is left
    // this way, so gradients drawn afterwards would need beginImagePainting again.
    painter.resetTransform();
    painter.setClipRect(rect(), Qt::ReplaceClip);
    drawSelectedHighlightBorder(painter, calculateImageBorder());
}

void GradientColorSelectorWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // While editing is off a press picks nothing; the release inside the image turns editing on
    // for the next one.
    if (isPointWithinImageBorder(p) && getEditingEnabled())
        updateHsbFromPoint(p);
    // The parent sees the press too.
    event->ignore();
}

void GradientColorSelectorWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Outside the image too: the surfaces hold the values to their ranges.
    if (hasImage() && getEditingEnabled() && event->buttons() == Qt::LeftButton)
        updateHsbFromPoint(event->position().toPoint());
    event->ignore();
}

void GradientColorSelectorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A surface that took focus without picking becomes editable here.
    if (isPointWithinImageBorder(event->position().toPoint()))
        setEditingEnabled(true);
    event->ignore();
}

void GradientColorSelectorWidget::keyPressEvent(QKeyEvent* event)
{
    dispatchArrowKey(event, this);
}

void GradientColorSelectorWidget::resizeEvent(QResizeEvent*)
{
    // The border starts out null, so there is no image until a resize or a changed size setting
    // brings the geometry up to date.
    reloadImages();
}

} // namespace ZqColorPickerLib
