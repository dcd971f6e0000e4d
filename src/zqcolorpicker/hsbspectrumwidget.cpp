/*
 * Paints a field of hue against saturation and converts between its points and those two values. A
 * picked point goes through updateHsbFromPoint to setHsb with the brightness unchanged, and the
 * left and right moves shift the hue through the same call. paintEvent builds the picture in
 * layers: hues, white for lost saturation, a black veil for lost brightness, then the zoom frame
 * and the marker, with the veil moved to the end while the widget is disabled.
 */
#include "zqcolorpicker/hsbspectrumwidget.h"

#include <QPainter>

#include <cmath>

namespace ZqColorPickerLib {

const QColor HsbSpectrumWidget::ZOOM_AREA_OUTLINE_COLOR = QColor(Qt::lightGray);
const QColor HsbSpectrumWidget::ZOOM_AREA_FILL_COLOR = QColor(255, 255, 255, 40);

namespace {
// A fraction of the hue circle: 0.01 is 3.6 degrees.
constexpr double kHueStep = 0.01;
constexpr int kDisabledVeilAlpha = 100;

// One stop per whole degree; the last one fills the rest up to 1.
const QGradientStops& hueStops()
{
    // Built on the first call and shared by later ones, so a repaint does not convert 360 colours
    // again.
    static const QGradientStops stops = [] {
        QGradientStops s;
        for (int i = 0; i < 360; ++i)
            s.append({i / 360.0, QColor::fromHsv(i, 255, 255, 255)});
        return s;
    }();
    return stops;
}
} // namespace

HsbSpectrumWidget::HsbSpectrumWidget(QWidget* parent)
    : GradientColorSelectorWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
}

void HsbSpectrumWidget::setColor(const ZqColor& color)
{
    setHue(color.hueF());
    setSaturation(color.saturationF());
    setBrightness(color.valueF());
    update();
}

void HsbSpectrumWidget::setZoomArea(const QRectF& area)
{
    // QRectF compares with a small tolerance, so an area that differs only by rounding noise
    // causes no repaint.
    if (area == m_zoomArea)
        return;
    m_zoomArea = area;
    update();
}

QRectF HsbSpectrumWidget::getZoomArea() const
{
    return m_zoomArea;
}

void HsbSpectrumWidget::setZoomAreaIndicationEnabled(bool enabled)
{
    m_zoomAreaIndicationEnabled = enabled;
    update();
}

bool HsbSpectrumWidget::getZoomAreaIndicationEnabled() const
{
    return m_zoomAreaIndicationEnabled;
}

// Rounds halves upwards on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
int HsbSpectrumWidget::roundCoordinate(double x)
{
    // Held far outside any widget, so a stray value cannot overflow the int.
    return int(std::floor(qBound(-1.0e6, x, 1.0e6) + 0.5));
}

QPoint HsbSpectrumWidget::getPointFromHueAndSaturation(double hue, double saturation) const
{
    // With an image 360 wide and 256 high, hue 0.5 and saturation 0.25 lie 180 right of and 192
    // below its corner. A hue of -1 gives a negative offset, which qMax turns into 0.
    const QRect b = getImageBorder();
    return QPoint(b.left() + qMax(0, roundCoordinate(hue * b.width())),
                  b.top() + qMax(0, roundCoordinate((1.0 - saturation) * b.height())));
}

void HsbSpectrumWidget::getHueAndSaturationFromPoint(const QPoint& point, double& hue, double& saturation) const
{
    hue = horizontalFractionAt(point);
    saturation = saturationAt(point);
}

void HsbSpectrumWidget::updateHsbFromPoint(const QPoint& point)
{
    double hue = 0, saturation = 0;
    getHueAndSaturationFromPoint(point, hue, saturation);
    setHsb(hue, saturation, getBrightness());
}

void HsbSpectrumWidget::moveLeft()
{
    setHsb(getHue() - kHueStep, getSaturation(), getBrightness());
}

void HsbSpectrumWidget::moveRight()
{
    setHsb(getHue() + kHueStep, getSaturation(), getBrightness());
}

int HsbSpectrumWidget::getOverlayBrightness() const
{
    if (!isEnabled())
        return kDisabledVeilAlpha;
    // The brightness can be stored unchecked: hold the alpha to 0..255 (not-a-number to 0).
    const double alpha = 255.0 - 255.0 * getBrightness();
    // A comparison with not-a-number is false, so that case takes the 0 and is not cast to int.
    // Brightness 0.75 gives 63.75, cut to 63.
    return alpha >= 0.0 ? int(qMin(alpha, 255.0)) : 0;
}

void HsbSpectrumWidget::drawGradients(QPainter& painter, const QRect& rect)
{
    drawHueGradient(painter, rect);
    drawSaturationGradient(painter, rect);
}

void HsbSpectrumWidget::drawHueGradient(QPainter& painter, const QRect& rect)
{
    fillStretchedGradient(painter, rect, Qt::Horizontal, hueStops());
}

void HsbSpectrumWidget::drawSaturationGradient(QPainter& painter, const QRect& rect)
{
    fillStretchedGradient(painter, rect, Qt::Vertical,
                          {{0.0, QColor(255, 255, 255, 0)}, {1.0, QColor(255, 255, 255, 255)}});
}

void HsbSpectrumWidget::drawBrightnessOverlay(QPainter& painter)
{
    drawVeil(painter, getOverlayBrightness());
}

void HsbSpectrumWidget::drawZoomArea(QPainter& painter)
{
    if (!m_zoomAreaIndicationEnabled)
        return;
    const QRect b = getImageBorder();
    const double w = b.width();
    const double h = b.height();
    // For an image 360 wide that starts at 0, an area from 0.25 to 0.75 gives x from 89 to 269. An
    // area may begin before the image, so negative offsets are kept here.
    const QRect area(QPoint(b.left() + roundCoordinate(m_zoomArea.x() * w) - 1,
                            b.top() + roundCoordinate(m_zoomArea.y() * h) - 1),
                     QPoint(b.left() + roundCoordinate((m_zoomArea.x() + m_zoomArea.width()) * w) - 1,
                            b.top() + roundCoordinate((m_zoomArea.y() + m_zoomArea.height()) * h)));
    painter.save();
    painter.resetTransform();
    painter.setPen(QPen(ZOOM_AREA_OUTLINE_COLOR, 1, Qt::SolidLine));
    painter.setBrush(ZOOM_AREA_FILL_COLOR);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawRect(area);
    painter.restore();
}

void HsbSpectrumWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!hasImage())
        return;
    beginImagePainting(painter);
    drawGradients(painter, rect());
    drawOutline(painter);
    const QPoint marker = getPointFromHueAndSaturation(getHue(), getSaturation());
    if (!isEnabled()) {
        // The veil dims the zoom frame and the marker too.
        drawZoomArea(painter);
        drawPositionIndicator(painter, marker);
        drawBrightnessOverlay(painter);
        return;
    }
    // The veil goes under the frame and the marker, so both stay visible on a dark colour.
    drawBrightnessOverlay(painter);
    drawZoomArea(painter);
    drawPositionIndicator(painter, marker);
    drawFocusFrameIfFocused(painter);
}

} // namespace ZqColorPickerLib
