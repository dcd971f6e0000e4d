#include "zqcolorpicker/colorscreenrepresentation.h"

#include "zqcolorpicker/gamutimage.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcolor/cctimageutils.h"
#include "zqcolor/cctutils.h"

#include <QPainter>
#include <QPolygon>
#include <QtGlobal>

#include <cmath>

namespace ZqColorPickerLib {

namespace {
const QString GAMUT_IMAGE_NAME = QStringLiteral(":/RGBGamut.png");
const QColor DEFAULT_RGB_SWATCH_COLOR = QColor(Qt::white);

struct GradientStop
{
    int cct;
    QColor colour;
};
const GradientStop m_bbcGradientStopsTable[] = {
    {10000, QColor(204, 229, 255)},
    {4000, QColor(255, 255, 255)},
    {2700, QColor(255, 229, 202)},
    {2000, QColor(255, 175, 102)},
};

// Whites closer than this (in CIE 1960 uv) to the valid area are looked up.
constexpr double kValidAreaMargin = 0.001;
constexpr double kStrongSaturation = 0.85;
constexpr double kWeakSaturation = 0.25;
constexpr int kGradientImageHeight = 10;
constexpr int kGradientImageRow = 5;

ColorScreenRepresentation* s_instance = nullptr;
} // namespace

ColorScreenRepresentation* ColorScreenRepresentation::instance()
{
    // Never destroyed: paint code may ask for it until the process ends.
    if (!s_instance)
        s_instance = new ColorScreenRepresentation();
    return s_instance;
}

bool ColorScreenRepresentation::exists()
{
    return s_instance != nullptr;
}

ColorScreenRepresentation::ColorScreenRepresentation()
    : m_xyRect(0.235, 0.475, 0.54 - 0.235, 0.245 - 0.475)
    , m_gamutRect(GamutImage::gamutRect())
{
    createScreenImage();
    m_validator.calculateValidxyArea(m_image.get(), m_xyRect);
}

// ---------------------------------------------------------------------------
// The pictures

void ColorScreenRepresentation::createScreenImage()
{
    if (m_image)
        return;
    const int height = int(std::fabs(m_xyRect.height()) / std::fabs(m_xyRect.width()) * IMAGE_WIDTH);
    const QImage gamut(GAMUT_IMAGE_NAME);
    if (gamut.isNull())
        qWarning("ColorScreenRepresentation: the gamut picture %s is missing", qPrintable(GAMUT_IMAGE_NAME));

    m_image.reset(new QImage(IMAGE_WIDTH, height, QImage::Format_ARGB32_Premultiplied));
    m_image->fill(Qt::transparent);
    drawGamutSubImage(m_image.get(), gamut);
    createBBCGradient(m_image.get());
    drawCCTGradients(m_image.get(), getMinCCT() + getCCTStepSize(), getMaxCCT(), kStrongSaturation);

    // The look-up picture spans a wider temperature range, with paler edges.
    m_backgroundImage.reset(new QImage(IMAGE_WIDTH, height, QImage::Format_ARGB32_Premultiplied));
    m_backgroundImage->fill(Qt::transparent);
    drawGamutSubImage(m_backgroundImage.get(), gamut);
    drawCCTGradients(m_backgroundImage.get(), getMinCCT() - 5 * getCCTStepSize(),
                     getMaxCCT() + 50 * getCCTStepSize(), kWeakSaturation);
}

void ColorScreenRepresentation::drawGamutSubImage(QImage* target, const QImage& gamut)
{
    if (gamut.isNull())
        return;
    // The xy rectangle's place inside the gamut rectangle.
    const double w = gamut.width();
    const double h = gamut.height();
    const QRectF source(w * 0.225, h - h * 0.7307692307692307, w * 0.5083333333333334, h * 0.3538461538461538);
    QPainter painter(target);
    painter.drawImage(QRectF(target->rect()), gamut, source);
}

void ColorScreenRepresentation::createBBCGradient(QImage* image)
{
    if (m_bbcGradientImage)
        return;
    m_bbcGradientImage.reset(new QImage(image->width(), kGradientImageHeight, QImage::Format_ARGB32_Premultiplied));
    m_bbcGradient = QLinearGradient(0, 0, 1, 0);
    m_bbcGradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    const double range = getMaxCCT() - getMinCCT();
    for (const GradientStop& stop : m_bbcGradientStopsTable)
        m_bbcGradient.setColorAt((getMaxCCT() - stop.cct) / range, stop.colour);
    QPainter painter(m_bbcGradientImage.get());
    painter.fillRect(m_bbcGradientImage->rect(), m_bbcGradient);
}

QColor ColorScreenRepresentation::getMinCCTGradientColor(int cct) const
{
    const int c = qBound(getMinCCT(), cct, getMaxCCT());
    const int width = m_bbcGradientImage->width();
    int column = int((getMaxCCT() - c) / double(getMaxCCT() - getMinCCT()) * width);
    // The outermost columns are left out.
    column = qMax(qMin(column, width - 2), 2);
    return m_bbcGradientImage->pixelColor(column, kGradientImageRow);
}

void ColorScreenRepresentation::drawCCTGradients(QImage* image, int lowCct, int highCct, double factor)
{
    QPainter painter(image);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int edgeMargin = int(getMaxTint() * 0.03);
    const int lowerTint = getMinTint() - edgeMargin;
    // Strips are 12 K wide on a 10 K step, so they overlap; painting from the
    // coolest down lays each warmer strip over the shared 2 K.
    const int width = int(getCCTStepSize() * 1.2);
    for (int cct = highCct; cct > lowCct; cct -= getCCTStepSize()) {
        const int upperTint = getMaxValidTintForCCT(cct) + edgeMargin;
        drawCCTInteriorGradient(image, painter, cct, cct - width, upperTint, factor);
        drawCCTInteriorGradient(image, painter, cct, cct - width, lowerTint, factor);
    }
}

void ColorScreenRepresentation::drawCCTInteriorGradient(QImage* image, QPainter& painter, int cctA, int cctB,
                                                        int tint, double factor)
{
    const QRect rect = image->rect();
    const QPoint p1 = CCTImageUtils::getPointFromCCTAndUnboundedTint(cctA, 0, m_xyRect, rect);
    const QPoint p2 = CCTImageUtils::getPointFromCCTAndUnboundedTint(cctA, tint, m_xyRect, rect);
    const QPoint p3 = CCTImageUtils::getPointFromCCTAndUnboundedTint(cctB, 0, m_xyRect, rect);
    const QPoint p4 = CCTImageUtils::getPointFromCCTAndUnboundedTint(cctB, tint, m_xyRect, rect);
    QPolygon polygon;
    polygon << p1 << p2 << p4 << p3 << p1;
    const QPoint start = CCTImageUtils::roundPoint((QPointF(p2) + QPointF(p4)) / 2.0);
    const QPoint end = CCTImageUtils::roundPoint((QPointF(p1) + QPointF(p3)) / 2.0);

    double x = 0, y = 0;
    CCTUtils::getxyFromCCTAndTint(cctA, tint, x, y);
    const QColor g = GamutImage::getGamutColor(x, y);
    const QColor edge = QColor::fromHsv(g.hue(), int(g.saturation() * factor), g.value(), 255);
    drawCCTGradient(painter, polygon, start, end, edge, getMinCCTGradientColor(cctB));
}

void ColorScreenRepresentation::drawCCTGradient(QPainter& painter, const QPolygon& polygon, QPoint start,
                                                QPoint end, const QColor& edge, const QColor& curve)
{
    QLinearGradient gradient(start, end);
    gradient.setColorAt(0, edge);
    gradient.setColorAt(1, curve);
    painter.setBrush(gradient);
    painter.drawPolygon(polygon, Qt::OddEvenFill);
}

QColor ColorScreenRepresentation::pixelOf(const QImage& image, QPoint p) const
{
    // Temperatures and tints are clamped before they become pixels; this only
    // keeps an unforeseen chromaticity from reading past the picture.
    p.setX(qBound(0, p.x(), image.width() - 1));
    p.setY(qBound(0, p.y(), image.height() - 1));
    return image.pixelColor(p);
}

QColor ColorScreenRepresentation::getColorForCCTTint(int cct, int tint) const
{
    return pixelOf(*m_backgroundImage,
                   CCTImageUtils::getPointFromCCTAndTint(cct, tint, m_xyRect, m_backgroundImage->rect()));
}

// ---------------------------------------------------------------------------
// Pixel mapping and defaults

QPoint ColorScreenRepresentation::getPointFromCCT(int cct, const QImage* image) const
{
    return CCTImageUtils::getPointFromCCT(cct, m_xyRect, image->rect());
}

QPoint ColorScreenRepresentation::getPointFromCCTAndTint(int cct, int tint, const QImage* image) const
{
    return CCTImageUtils::getPointFromCCTAndTint(cct, tint, m_xyRect, image->rect());
}

QPoint ColorScreenRepresentation::getPointFromxy(double x, double y, const QImage* image) const
{
    return CCTImageUtils::getPointFromxy(x, y, m_xyRect, image->rect());
}

void ColorScreenRepresentation::getxyFromPoint(QPoint point, double& x, double& y, const QImage* image) const
{
    CCTImageUtils::getxyFromPoint(x, y, m_xyRect, point, image->rect());
}

bool ColorScreenRepresentation::getxyFromCCTAndTint(int cct, int tint, double& x, double& y)
{
    return CCTUtils::getxyFromCCTAndTint(cct, tint, x, y);
}

ZqColor ColorScreenRepresentation::getDefaultRGBSwatchColor()
{
    return ZqColor(DEFAULT_RGB_SWATCH_COLOR);
}

ZqColor ColorScreenRepresentation::getDefaultxySwatchColor()
{
    double x = 0, y = 0;
    CCTUtils::getxyFromCCT(4000, x, y);
    return ZqColor(x, y);
}

ZqColor ColorScreenRepresentation::getClosestValidxyColor(const ZqColor& colour) const
{
    const QPointF p = m_validator.getClosestxyPointInValidxyArea(QPointF(colour.getx(), colour.gety()));
    ZqColor result;
    result.setYxyF(colour.getY(), p.x(), p.y(), colour.alphaF(), ColorUtils::GENERIC_RGB);
    return result;
}

bool ColorScreenRepresentation::createAndSaveGamutImage(const QString& path, QString* error)
{
    return GamutImage::createAndSave(path, error);
}

// ---------------------------------------------------------------------------
// The screen colour rule

QColor ColorScreenRepresentation::getScreenRepresentationColor(const ZqColor& colour)
{
    return getScreenRepresentationColor(colour, colour.spec());
}

QColor ColorScreenRepresentation::getScreenRepresentationColor(const ZqColor& colour, ZqColor::Spec kind)
{
    if (!ZqColorPickerUtils::isxyKind(colour, kind))
        return colour.getQColor(true);
    // The map repaints every node on every frame: look the whole rule up
    // before any area test or text formatting is done.
    CacheKey key;
    if (!makeCacheKey(colour, kind, key))
        return whiteRule(colour, kind);
    const auto found = m_colorCache.constFind(key);
    if (found != m_colorCache.constEnd())
        return found.value();
    const QColor result = whiteRule(colour, kind);
    if (m_colorCache.size() >= MAX_COLOR_CACHE_SIZE)
        m_colorCache.clear();
    m_colorCache.insert(key, result);
    return result;
}

QColor ColorScreenRepresentation::whiteRule(const ZqColor& colour, ZqColor::Spec kind) const
{
    return kind == ZqColor::NChannel ? getNChannelScreenRepresentationColor(colour)
                                     : getYxyScreenRepresentationColor(colour);
}

QColor ColorScreenRepresentation::getNChannelScreenRepresentationColor(const ZqColor& colour) const
{
    return isNChannelColorWithinValidxyArea(colour) ? getxyScreenRepresentationColor(colour)
                                                    : colour.getQColor(true);
}

QColor ColorScreenRepresentation::getYxyScreenRepresentationColor(const ZqColor& colour) const
{
    return xyIsWithinValidArea(colour.getx(), colour.gety()) ? getxyScreenRepresentationColor(colour)
                                                             : colour.getQColor(true);
}

bool ColorScreenRepresentation::xyIsWithinValidArea(double x, double y) const
{
    const QPointF c = m_validator.getClosestxyPointInValidxyArea(QPointF(x, y));
    return CCTUtils::getDuvFromxy(x, y, c.x(), c.y()) < kValidAreaMargin;
}

bool ColorScreenRepresentation::isNChannelColorWithinValidxyArea(const ZqColor& colour) const
{
    if (colour.isBlack())
        return true;
    const ZqColor yxy = colour.toYxy(ColorUtils::NoConfiguration, ColorUtils::HuelockProfileID(-1), -1);
    return xyIsWithinValidArea(yxy.getx(), yxy.gety());
}

QColor ColorScreenRepresentation::getxyScreenRepresentationColor(const ZqColor& colour) const
{
    Q_ASSERT_X(m_backgroundImage, "getxyScreenRepresentationColor", "m_backgroundImage");
    int cct = 0;
    int tint = 0;
    // Both stay 0 for a chromaticity the conversion does not accept.
    CCTUtils::getCCTAndTintFromxy(colour.getx(), colour.gety(), cct, tint);
    // Only the upper side is limited; the picture extends below the smallest tint.
    tint = qMin(tint, getMaxValidTintForCCT(cct));
    const QPoint p = CCTImageUtils::getPointFromCCTAndTint(cct, tint, m_xyRect, m_backgroundImage->rect());
    const QColor q = pixelOf(*m_backgroundImage, p);
    // Hue and saturation from the picture, brightness from the colour's luminance.
    // QColor refuses values outside 0..1; a rounding overshoot shows at full brightness.
    double Y = colour.getY();
    Y = Y > 0.0 ? qMin(Y, 1.0) : 0.0;
    // Handed out as RGB, like every other screen colour, so callers can compare them.
    return QColor::fromHsvF(q.hueF(), q.saturationF(), float(Y), float(qBound(0.0, colour.alphaF(), 1.0))).toRgb();
}

// ---------------------------------------------------------------------------
// Cache keys

bool ColorScreenRepresentation::CacheKey::operator==(const CacheKey& other) const
{
    if (count != other.count)
        return false;
    for (int i = 0; i < count; ++i)
        if (words[size_t(i)] != other.words[size_t(i)])
            return false;
    return true;
}

bool ColorScreenRepresentation::CacheKey::add(qint64 w)
{
    if (count >= int(words.size()))
        return false;
    words[size_t(count++)] = w;
    return true;
}

// Adds what the value string prints for v ("%f": six decimals of |v|, exact
// halves rounded away from zero, a minus sign only below zero) as a whole
// number of millionths and a sign, without formatting text.
bool ColorScreenRepresentation::CacheKey::addPrinted(double v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 1e9)
        return false;
    const double a = std::fabs(v);
    const double scaled = a * 1e6;
    double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // The product above is rounded; near a rounding boundary decide on the exact one.
    const double margin = scaled * 1e-15 + 1e-12;
    qint64 n;
    if (fraction > margin && fraction < 1.0 - margin && std::fabs(fraction - 0.5) > margin) {
        n = qint64(whole) + (fraction > 0.5 ? 1 : 0);
    } else {
        // fma rounds once, so the sign of each difference is that of the exact one.
        if (std::fma(a, 1e6, -whole) < 0)
            whole -= 1.0;
        else if (std::fma(a, 1e6, -(whole + 1.0)) >= 0)
            whole += 1.0;
        n = qint64(whole) + (std::fma(a, 1e6, -(whole + 0.5)) >= 0 ? 1 : 0);
    }
    return add(n) && add(v < 0 ? 1 : 0);
}

bool ColorScreenRepresentation::makeCacheKey(const ZqColor& colour, ZqColor::Spec kind, CacheKey& key)
{
    key.add(kind);
    switch (colour.spec()) {
    case ZqColor::Rgb:
    case ZqColor::Hsv: {
        // Both write their 16-bit RGB form.
        const ZqColor c = colour.toRgb16(true);
        return key.add(ZqColor::Rgb) && key.add(c.getChannelConfiguration()) && key.add(c.getHuelockProfileID())
               && key.add(c.alpha16()) && key.add(c.red16()) && key.add(c.green16()) && key.add(c.blue16());
    }
    case ZqColor::Yxy: {
        double Y = 0, x = 0, y = 0;
        colour.getYxyF(&Y, &x, &y);
        return key.add(ZqColor::Yxy) && key.add(colour.getChannelConfiguration())
               && key.add(colour.getHuelockProfileID()) && key.add(colour.alpha16()) && key.addPrinted(Y)
               && key.addPrinted(x) && key.addPrinted(y);
    }
    case ZqColor::NChannel: {
        if (!(key.add(ZqColor::NChannel) && key.add(colour.getChannelConfiguration())
              && key.add(colour.getHuelockProfileID()) && key.add(colour.alpha16())))
            return false;
        // The stored 32-bit level comes back exactly from its real form; the text keeps its top half.
        for (int i = 0; i < colour.levelCount(); ++i)
            if (!key.add(qint64(quint32(std::llround(colour.levelF(i) * 4294967295.0)) >> 16)))
                return false;
        return key.add(colour.getNChannelRenderType()) && key.add(colour.getNChannelHuelockEnabled());
    }
    default:
        // Invalid colours are not worth keeping.
        return false;
    }
}

} // namespace ZqColorPickerLib
