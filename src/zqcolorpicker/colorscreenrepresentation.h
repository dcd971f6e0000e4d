#pragma once

#include "zqcolorpicker/cctcoordinatevalidator.h"

#include "zqcolor/zqcolor.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QRectF>

#include <array>
#include <memory>

namespace ZqColorPickerLib {

// The one rule by which colours become screen colours. RGB and HSV colours,
// and n-channel colours made from RGB, are simply converted. Whites given as a
// chromaticity (Yxy colours, n-channel colours made from xy) inside the valid
// white area are looked up in a picture of the region around the black-body
// curve instead, so warm and cool whites look like whites of their temperature
// and tint, at the colour's own brightness.
//
// Process-wide and built on first use (two 1600-pixel pictures, the black-body
// gradient and the valid area); the start-up sequence asks for it early so the
// first paint does not pay for it. Also serves the picker's white surfaces with
// the pictures and the pixel mapping. GUI thread only.
class ColorScreenRepresentation
{
public:
    static ColorScreenRepresentation* instance();
    // True once instance() has built the object.
    static bool exists();

    QColor getScreenRepresentationColor(const ZqColor& colour);
    // Treats the colour as the given kind (a drag image passes the kind of the dragged text).
    QColor getScreenRepresentationColor(const ZqColor& colour, ZqColor::Spec kind);
    bool isNChannelColorWithinValidxyArea(const ZqColor& colour) const;

    QImage* getImage() { return m_image.get(); }
    const QImage* getBackgroundImage() const { return m_backgroundImage.get(); }
    const QImage* getBBCGradientImage() const { return m_bbcGradientImage.get(); }
    QRectF getxyRect() const { return m_xyRect; }
    QLinearGradient getBBCGradient() const { return m_bbcGradient; }
    // The colour of the black-body curve at a temperature, as the gradient shows it.
    QColor getMinCCTGradientColor(int cct) const;
    QColor getColorForCCTTint(int cct, int tint) const;

    QPoint getPointFromCCT(int cct, const QImage* image) const;
    QPoint getPointFromCCTAndTint(int cct, int tint, const QImage* image) const;
    QPoint getPointFromxy(double x, double y, const QImage* image) const;
    void getxyFromPoint(QPoint point, double& x, double& y, const QImage* image) const;
    static bool getxyFromCCTAndTint(int cct, int tint, double& x, double& y);

    static int getMinCCT() { return CCTCoordinateValidator::getMinCCT(); }
    static int getMaxCCT() { return CCTCoordinateValidator::getMaxCCT(); }
    static int getCCTStepSize() { return CCTCoordinateValidator::getCCTStepSize(); }
    static int getMinTint() { return CCTCoordinateValidator::getMinTint(); }
    static int getMaxTint() { return CCTCoordinateValidator::getMaxTint(); }
    static int numIsoLines() { return CCTCoordinateValidator::numIsoLines(); }
    static CCTCoordinateValidator::IsoLineAttributes getIsoLineAttributes(int index)
    {
        return CCTCoordinateValidator::getIsoLineAttributes(index);
    }
    int getMaxValidTintForCCT(int cct) const { return m_validator.getMaxValidTintForCCT(cct); }
    QPoint getClosestBasePointInValidxyScreenArea(QPoint p) const
    {
        return m_validator.getClosestBasePointInValidxyScreenArea(p);
    }
    bool pointIsWithinValidxyScreenArea(QPoint p) const { return m_validator.pointIsWithinValidxyScreenArea(p); }
    const CCTCoordinateValidator& validator() const { return m_validator; }

    static ZqColor getDefaultRGBSwatchColor();
    static ZqColor getDefaultxySwatchColor();
    ZqColor getClosestValidxyColor(const ZqColor& colour) const;

    // Offline generator of the gamut picture the white pictures are cut from.
    static bool createAndSaveGamutImage(const QString& path, QString* error = nullptr);

    // The cache of white colours is emptied when it reaches this many entries:
    // a long white fade makes a new colour every frame.
    static constexpr int MAX_COLOR_CACHE_SIZE = 65536;
    int colorCacheSize() const { return m_colorCache.size(); }

    // Width of the base and background pictures.
    static constexpr int IMAGE_WIDTH = 1600;

private:
    ColorScreenRepresentation();
    ~ColorScreenRepresentation() = default;

    // Identifies a colour exactly as its colour value string does, without formatting it.
    struct CacheKey
    {
        std::array<qint64, 16> words{};
        int count = 0;
        bool operator==(const CacheKey& other) const;
        bool add(qint64 w);
        bool addPrinted(double v);
        friend size_t qHash(const CacheKey& key, size_t seed)
        {
            return qHashBits(key.words.data(), sizeof(qint64) * size_t(key.count), seed);
        }
    };
    static bool makeCacheKey(const ZqColor& colour, ZqColor::Spec kind, CacheKey& key);

    QColor whiteRule(const ZqColor& colour, ZqColor::Spec kind) const;
    QColor getNChannelScreenRepresentationColor(const ZqColor& colour) const;
    QColor getYxyScreenRepresentationColor(const ZqColor& colour) const;
    bool xyIsWithinValidArea(double x, double y) const;
    QColor getxyScreenRepresentationColor(const ZqColor& colour) const;

    void createScreenImage();
    void drawGamutSubImage(QImage* target, const QImage& gamut);
    void createBBCGradient(QImage* image);
    void drawCCTGradients(QImage* image, int lowCct, int highCct, double factor);
    void drawCCTInteriorGradient(QImage* image, QPainter& painter, int cctA, int cctB, int tint, double factor);
    static void drawCCTGradient(QPainter& painter, const QPolygon& polygon, QPoint start, QPoint end,
                                const QColor& edge, const QColor& curve);
    QColor pixelOf(const QImage& image, QPoint p) const;

    CCTCoordinateValidator m_validator;
    QRectF m_xyRect;
    QRectF m_gamutRect;
    std::unique_ptr<QImage> m_image;
    std::unique_ptr<QImage> m_backgroundImage;
    QLinearGradient m_bbcGradient;
    std::unique_ptr<QImage> m_bbcGradientImage;
    QHash<CacheKey, QColor> m_colorCache;
};

} // namespace ZqColorPickerLib
