/*
 * Works out which chromaticities count as valid whites: those between the first and last
 * temperatures of the iso line table, from the minimum tint up to a limit that depends on the
 * temperature. The constructor tabulates that limit for the low temperatures, and
 * getMaxValidTintForCCT combines the table with a ramp and a constant. calculateValidxyArea joins
 * four sides into one polygon in xy and maps it to the pixels of an image. It must run before the
 * containment and closest-point queries, which read those two polygons.
 */
#include "zqcolorpicker/cctcoordinatevalidator.h"

#include "zqcolor/cctimageutils.h"
#include "zqcolor/cctutils.h"
#include "zqcolor/zqcolor.h"

#include <QColor>

namespace ZqColorPickerLib {

// Rows must stay in ascending temperature: the first and last ones give the ends of the valid
// area, and the loops over its top and bottom sides run between them.
const CCTCoordinateValidator::IsoLineAttributes CCTCoordinateValidator::m_isoLineAttributes[kIsoLineCount] = {
    {2000, 1.0, true, true, false, 0, 5},     {2700, 1.0, true, true, true, -95, -35},
    {3000, 0.25, true, true, true, 0, 0},     {3500, 0.25, true, true, false, 0, 5},
    {4000, 1.0, true, true, true, 0, 0},      {4500, 0.25, true, true, true, 0, 0},
    {5000, 0.25, true, true, false, 20, 5},   {5700, 0.25, true, true, true, -10, 0},
    {6500, 1.0, true, true, true, 0, 0},      {10000, 1.0, true, true, true, 0, 0},
};

namespace {
// Vertices per half of the 2000 K and 10000 K sides.
constexpr int kSideSteps = 50;
// The sides walk the temperatures in fixed 10 K steps whatever the picker's step.
constexpr int kSideCCTStep = 10;
} // namespace

CCTCoordinateValidator::CCTCoordinateValidator()
    : m_xyRect(0, 0, 0, 0)
{
    // The extra entry leaves room for a range that is not a whole number of steps. Entries start
    // at zero.
    const int entries = (MAX_TINT_THRESHOLD_CCT_2 - getMinCCT()) / getCCTStepSize() + 1;
    m_maxTintLookupTable.reset(new int[entries]());
    for (int cct = getMinCCT(); cct < MAX_TINT_THRESHOLD_CCT_2; cct += getCCTStepSize())
        storeMaxValidTintForCCT(cct);
}

CCTCoordinateValidator::~CCTCoordinateValidator() = default;

int CCTCoordinateValidator::getCCTStepSize()
{
    return CCTUtils::getCCTStepSize();
}

int CCTCoordinateValidator::getMinTint()
{
    return CCTUtils::getMinTint();
}

int CCTCoordinateValidator::getMaxTint()
{
    return CCTUtils::getMaxTint();
}

int CCTCoordinateValidator::getMaxTintEdgePadding()
{
    // Five percent of the full tint, rounded down: a maximum of 150 would give 7.
    return int(0.05 * getMaxTint());
}

// Temperatures outside the picker's range are clamped, and those between two steps take the lower
// entry. With a minimum of 2000 and a step of 50, 2075 would map to index 1.
int CCTCoordinateValidator::tableIndex(int cct)
{
    const int c = qMin(cct, getMaxCCT());
    return c <= getMinCCT() ? 0 : (c - getMinCCT()) / getCCTStepSize();
}

QPointF CCTCoordinateValidator::xyOf(int cct, int tint)
{
    double x = 0, y = 0;
    CCTUtils::getxyFromCCTAndTint(cct, tint, x, y);
    return QPointF(x, y);
}

void CCTCoordinateValidator::storeMaxValidTintForCCT(int cct)
{
    Q_ASSERT_X((cct >= getMinCCT()) && (cct < MAX_TINT_THRESHOLD_CCT_2), "storeMaxValidTintForCCT",
               "(cct >= getMinCCT()) && (cct < MAX_TINT_THRESHOLD_CCT_2)");
    // Repeats the assertion's test for builds where assertions are disabled, so that nothing is
    // written outside the table.
    if (cct < getMinCCT() || cct >= MAX_TINT_THRESHOLD_CCT_2)
        return;
    // Walk down from the full tint until the unclamped RGB rendition can show
    // the chromaticity, then keep a padding away from that edge.
    const QColor black(Qt::black);
    int tint = getMaxTint();
    // With a padding of 5, a tint first showable at 80 is stored as 75. The result can be
    // negative, either when the hit is smaller than the padding or when no tint down to 0 can be
    // shown.
    while (tint >= 0) {
        const QPointF xy = xyOf(cct, tint);
        ZqColor colour;
        colour.setYxyF(1.0, xy.x(), xy.y(), 1.0, ColorUtils::GENERIC_RGB);
        if (colour.getQColor(false) != black) {
            tint -= getMaxTintEdgePadding();
            break;
        }
        tint -= MAX_TINT_SEARCH_STEP;
    }
    m_maxTintLookupTable[tableIndex(cct)] = tint;
}

int CCTCoordinateValidator::getMaxValidTintForCCT(int cct) const
{
    if (cct >= FULL_TINT_THRESHOLD_CCT)
        return getMaxTint();
    if (cct >= MAX_TINT_THRESHOLD_CCT_2) {
        // A ramp from 1.1 paddings below the full tint at 3050 K up to the full tint at 3100 K.
        const int padding = getMaxTintEdgePadding();
        // The quotient runs from -1 at 3050 K to 0 at 3100 K. With a full tint of 100 and a
        // padding of 5, 3050 K gives 94.5, cut to 94, and 3075 K gives 97.25, cut to 97.
        return int(padding * ((FULL_TINT_THRESHOLD_CCT - cct) / -50.0 * 1.1) + getMaxTint());
    }
    return m_maxTintLookupTable[tableIndex(cct)];
}

// The four sides are walked in one direction, each starting where the one before ends, so that
// joined they form a closed outline. This one runs from 10000 K down to 2000 K in 801 vertices.
QPolygonF CCTCoordinateValidator::getValidAreaTopSide() const
{
    QPolygonF side;
    for (int cct = m_isoLineAttributes[kIsoLineCount - 1].cct; cct >= m_isoLineAttributes[0].cct;
         cct -= kSideCCTStep)
        side << xyOf(cct, getMaxValidTintForCCT(cct));
    return side;
}

QPolygonF CCTCoordinateValidator::getValidAreaRightSide() const
{
    const int cct = m_isoLineAttributes[0].cct;
    const int maxTint = getMaxValidTintForCCT(cct);
    QPolygonF side;
    // Goes from the largest valid tint down to 0 and then on to the minimum tint. Tint 0 is added
    // twice, which changes neither containment nor the nearest vertex. Many vertices are used on a
    // side because snapping can only land on a vertex.
    for (int i = kSideSteps; i >= 0; --i)
        side << xyOf(cct, int(i / double(kSideSteps) * maxTint));
    for (int i = 0; i <= kSideSteps; ++i)
        side << xyOf(cct, int(i / double(kSideSteps) * getMinTint()));
    return side;
}

QPolygonF CCTCoordinateValidator::getValidAreaBottomSide() const
{
    QPolygonF side;
    for (int cct = m_isoLineAttributes[0].cct; cct <= m_isoLineAttributes[kIsoLineCount - 1].cct;
         cct += kSideCCTStep)
        side << xyOf(cct, getMinTint());
    return side;
}

QPolygonF CCTCoordinateValidator::getValidAreaLeftSide() const
{
    const int cct = m_isoLineAttributes[kIsoLineCount - 1].cct;
    QPolygonF side;
    for (int i = kSideSteps; i >= 0; --i)
        side << xyOf(cct, int(i / double(kSideSteps) * getMinTint()));
    // The plain maximum closes the outline here, as getMaxValidTintForCCT returns the same value
    // at 10000 K, where the top side began.
    for (int i = 0; i <= kSideSteps; ++i)
        side << xyOf(cct, int(i / double(kSideSteps) * getMaxTint()));
    return side;
}

void CCTCoordinateValidator::calculateValidxyArea(QImage* image, QRectF& xyRect)
{
    Q_ASSERT(image);
    // Stored first, because getValidScreenxyBorder reads it. The pixel border fits only this
    // image's size and this rectangle; a change to either needs a new call.
    m_xyRect = xyRect;
    m_validxyArea = getValidAreaTopSide();
    m_validxyArea << getValidAreaRightSide() << getValidAreaBottomSide() << getValidAreaLeftSide();
    m_validScreenxyBorder = image ? getValidScreenxyBorder(image, m_validxyArea) : QPolygon();
}

QPolygon CCTCoordinateValidator::getValidScreenxyBorder(QImage* image, QPolygonF& xyArea) const
{
    QPolygon border;
    border.reserve(xyArea.size());
    const QRect rect = image->rect();
    // One pixel per vertex in the same order, so neighbouring vertices may share a pixel.
    for (const QPointF& xy : std::as_const(xyArea))
        border << CCTImageUtils::getPointFromxy(xy.x(), xy.y(), m_xyRect, rect);
    return border;
}

bool CCTCoordinateValidator::xypointIsWithinValidxyArea(QPointF xy) const
{
    // The polygon is closed implicitly. Before calculateValidxyArea has run it is empty and
    // contains no point.
    return m_validxyArea.containsPoint(xy, Qt::OddEvenFill);
}

bool CCTCoordinateValidator::pointIsWithinValidxyScreenArea(QPoint p) const
{
    return m_validScreenxyBorder.containsPoint(p, Qt::OddEvenFill);
}

QPointF CCTCoordinateValidator::getClosestxyPointInValidxyArea(QPointF xy) const
{
    if (xypointIsWithinValidxyArea(xy))
        return xy;
    return getClosestPointInAreaPolygon(xy, m_validxyArea);
}

// Unlike the xy variant, this does not test whether p is already inside: such a point is moved to
// a vertex too, so callers check first.
QPoint CCTCoordinateValidator::getClosestBasePointInValidxyScreenArea(QPoint p) const
{
    return CCTImageUtils::roundPoint(getClosestPointInAreaPolygon(QPointF(p), QPolygonF(m_validScreenxyBorder)));
}

QPointF CCTCoordinateValidator::getClosestPointInAreaPolygon(QPointF p, const QPolygonF& polygon)
{
    Q_ASSERT(!polygon.isEmpty());
    // With no vertices to choose from, the point comes back unchanged.
    if (polygon.isEmpty())
        return p;
    // Only vertices are candidates; among equally near ones the first wins.
    QPointF closest = polygon.first();
    double best = CCTUtils::getDistanceBetweenPoints(p, closest);
    for (const QPointF& vertex : polygon) {
        const double d = CCTUtils::getDistanceBetweenPoints(p, vertex);
        if (d < best) {
            best = d;
            closest = vertex;
        }
    }
    return closest;
}

CCTCoordinateValidator::IsoLineAttributes CCTCoordinateValidator::getIsoLineAttributes(int index)
{
    // An index outside the table yields a zeroed row with its flags off instead of a read past the
    // array.
    if (index < 0 || index >= kIsoLineCount)
        return IsoLineAttributes{0, 0.0, false, false, false, 0, 0};
    return m_isoLineAttributes[index];
}

} // namespace ZqColorPickerLib
