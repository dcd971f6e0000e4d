#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QRectF>

#include <memory>

namespace ZqColorPickerLib {

// Which whites the white page offers: the temperature range and step, the tint
// range, the largest valid tint of each temperature (below 3050 K what the RGB
// rendition can still show, less a padding; above it a ramp to the full range),
// and the closed xy polygon of valid whites that these limits bound, kept both
// in xy and in pixels of the base image.
class CCTCoordinateValidator
{
public:
    // One iso-temperature line as the black-body surface draws it.
    struct IsoLineAttributes
    {
        int cct;
        double tintFraction;
        bool drawLine;
        bool drawLabel;
        bool labelAtMaxTint;
        int labelOffsetX;
        int labelOffsetY;
    };

    CCTCoordinateValidator();
    ~CCTCoordinateValidator();
    CCTCoordinateValidator(const CCTCoordinateValidator&) = delete;
    CCTCoordinateValidator& operator=(const CCTCoordinateValidator&) = delete;

    // Rebuilds the valid xy area and its outline in pixels of image.
    void calculateValidxyArea(QImage* image, QRectF& xyRect);

    QPolygonF getValidAreaTopSide() const;
    QPolygonF getValidAreaRightSide() const;
    QPolygonF getValidAreaBottomSide() const;
    QPolygonF getValidAreaLeftSide() const;
    QPolygon getValidScreenxyBorder(QImage* image, QPolygonF& xyArea) const;
    const QPolygonF& validxyArea() const { return m_validxyArea; }
    const QPolygon& validScreenxyBorder() const { return m_validScreenxyBorder; }

    int getMaxValidTintForCCT(int cct) const;
    void storeMaxValidTintForCCT(int cct);

    bool xypointIsWithinValidxyArea(QPointF xy) const;
    bool pointIsWithinValidxyScreenArea(QPoint p) const;
    QPointF getClosestxyPointInValidxyArea(QPointF xy) const;
    QPoint getClosestBasePointInValidxyScreenArea(QPoint p) const;
    static QPointF getClosestPointInAreaPolygon(QPointF p, const QPolygonF& polygon);

    static IsoLineAttributes getIsoLineAttributes(int index);

    static int getMinCCT() { return 2000; }
    static int getMaxCCT() { return 10000; }
    static int getCCTStepSize();
    static int getMinTint();
    static int getMaxTint();
    static int numIsoLines() { return kIsoLineCount; }
    static int getMaxTintEdgePadding();

    // The lookup table covers 2000 K up to (not including) this temperature.
    static constexpr int MAX_TINT_THRESHOLD_CCT_2 = 3050;
    // From this temperature up the whole tint range is valid.
    static constexpr int FULL_TINT_THRESHOLD_CCT = 3100;
    static constexpr int MAX_TINT_SEARCH_STEP = 50;

private:
    static constexpr int kIsoLineCount = 10;
    static const IsoLineAttributes m_isoLineAttributes[kIsoLineCount];
    static int tableIndex(int cct);
    static QPointF xyOf(int cct, int tint);

    QPolygon m_validScreenxyBorder;
    QPolygonF m_validxyArea;
    QRectF m_xyRect;
    std::unique_ptr<int[]> m_maxTintLookupTable;
};

} // namespace ZqColorPickerLib
