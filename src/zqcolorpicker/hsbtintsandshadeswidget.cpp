/*
 * Paints tints and shades of one hue, and converts between points and pairs of saturation and
 * brightness. Picked points and the left and right moves end in setHsb with the stored hue passed
 * back, so a new hue comes in through setColor. paintEvent draws the gradients, outline and
 * marker, then a veil when disabled or otherwise the focus frame.
 */
#include "zqcolorpicker/hsbtintsandshadeswidget.h"

#include <QPainter>

namespace ZqColorPickerLib {

namespace {
constexpr double kBrightnessStep = 0.01;
constexpr int kDisabledVeilAlpha = 100;

// Truncated, not rounded: the marker never passes the pixel of the value.
int truncatedOffset(double product)
{
    // A negative or not-a-number product fails the comparison and gives 0, and the upper limit
    // keeps the cast within int.
    return product > 0 ? int(qMin(product, 1.0e6)) : 0;
}
} // namespace

HsbTintsAndShadesWidget::HsbTintsAndShadesWidget(QWidget* parent)
    : GradientColorSelectorWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
}

void HsbTintsAndShadesWidget::setColor(const ZqColor& color)
{
    setHue(qBound(0.0, color.hueF(), 1.0));
    setSaturation(color.saturationF());
    setBrightness(color.valueF());
    update();
}

QPoint HsbTintsAndShadesWidget::getPointFromSaturationAndBrightness(double saturation, double brightness) const
{
    const QRect b = getImageBorder();
    // On an image 200 wide, brightness 0.999 gives 199.8, cut to 199.
    return QPoint(b.left() + truncatedOffset(brightness * b.width()),
                  b.top() + truncatedOffset((1.0 - saturation) * b.height()));
}

void HsbTintsAndShadesWidget::getSaturationAndBrightnessFromPoint(const QPoint& point, double& saturation,
                                                                  double& brightness) const
{
    brightness = horizontalFractionAt(point);
    saturation = saturationAt(point);
}

void HsbTintsAndShadesWidget::updateHsbFromPoint(const QPoint& point)
{
    double saturation = 0, brightness = 0;
    getSaturationAndBrightnessFromPoint(point, saturation, brightness);
    setHsb(getHue(), saturation, brightness);
}

void HsbTintsAndShadesWidget::moveLeft()
{
    setHsb(getHue(), getSaturation(), getBrightness() - kBrightnessStep);
}

void HsbTintsAndShadesWidget::moveRight()
{
    setHsb(getHue(), getSaturation(), getBrightness() + kBrightnessStep);
}

void HsbTintsAndShadesWidget::drawGradients(QPainter& painter, const QRect& rect)
{
    // The black goes on second: the top row of the first gradient is opaque and would cover it.
    drawSaturationGradient(painter, rect);
    drawBrightnessGradient(painter, rect);
}

void HsbTintsAndShadesWidget::drawSaturationGradient(QPainter& painter, const QRect& rect)
{
    const QColor pure = QColor::fromHsvF(float(qBound(0.0, getHue(), 1.0)), 1.0f, 1.0f, 1.0f);
    // Differs from pure in alpha alone, so the colour fades out without shifting towards another
    // hue.
    QColor clear = pure;
    clear.setAlpha(0);
    fillStretchedGradient(painter, rect, Qt::Vertical, {{0.0, pure}, {1.0, clear}});
}

void HsbTintsAndShadesWidget::drawBrightnessGradient(QPainter& painter, const QRect& rect)
{
    fillStretchedGradient(painter, rect, Qt::Horizontal,
                          {{0.0, QColor(0, 0, 0, 255)}, {1.0, QColor(255, 255, 255, 0)}});
}

void HsbTintsAndShadesWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!hasImage())
        return;
    beginImagePainting(painter);
    drawGradients(painter, rect());
    drawOutline(painter);
    drawPositionIndicator(painter, getPointFromSaturationAndBrightness(getSaturation(), getBrightness()));
    if (!isEnabled()) {
        // Drawn last, so it dims the marker too. Its alpha is fixed, as the gradient itself
        // already shows the brightness.
        drawVeil(painter, kDisabledVeilAlpha);
        return;
    }
    drawFocusFrameIfFocused(painter);
}

} // namespace ZqColorPickerLib
