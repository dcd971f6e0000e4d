/*
 * Converts CCT and tint to chromaticity and back, working in u'v' with xy at the outer edge. The
 * curve is cut into regions, each a straight chord between two table rows with a pivot point.
 * Going forward, the CCT picks a place on the chord and the tint shifts it along the line through
 * the pivot. Going back, a line from the pivot through the colour is crossed with the chord; the
 * crossing gives the CCT and the distance from it gives the tint. The functions share only the
 * constant table.
 */
#include "cctutils.h"

#include <cmath>

namespace {

// One stretch between neighbouring boundaries, in u'v'. A tint of 32767 corresponds to the gap
// between the locus chord and the full-tint chord.
struct Region
{
    int startCCT;
    int endCCT;
    int step;
    QPointF locusStart;
    QPointF locusEnd;
    QPointF fullTintStart;
    QPointF fullTintEnd;
    QPointF pivot;
};

struct Boundary
{
    int cct;
    QPointF locus;
    QPointF fullTint;
};

// The black-body curve and its full-tint points (CIE 1960 distance 0.020) at
// the region boundaries, in u'v'.
const Boundary kBoundaries[CCTUtils::RegionCount + 1] = {
    {1900, {0.31362707, 0.539567105}, {0.312373253, 0.569508095}},
    {2000, {0.305048412, 0.538598729}, {0.303288784, 0.568482393}},
    {2100, {0.297242594, 0.537412382}, {0.294959086, 0.5672162}},
    {2200, {0.290123069, 0.536041171}, {0.287302405, 0.565741317}},
    {2300, {0.283614619, 0.534514984}, {0.280248054, 0.564086914}},
    {2400, {0.277651715, 0.53286055}, {0.273734713, 0.562279565}},
    {2500, {0.272177115, 0.531101586}, {0.267707014, 0.560342429}},
    {2700, {0.262498385, 0.5273511}, {0.256939359, 0.556168955}},
    {2850, {0.256190363, 0.524401136}, {0.249834128, 0.552845751}},
    {3000, {0.250570564, 0.521384833}, {0.243441836, 0.549413882}},
    {3250, {0.242485875, 0.51630497}, {0.234146033, 0.543572273}},
    {3500, {0.235712158, 0.511261775}, {0.226262174, 0.537701708}},
    {3750, {0.229987332, 0.50633665}, {0.219535069, 0.531913747}},
    {4000, {0.225110551, 0.501581061}, {0.213761074, 0.526282805}},
    {4500, {0.217311492, 0.492686146}, {0.204464398, 0.515678371}},
    {5000, {0.211424442, 0.484673716}, {0.197409438, 0.506075251}},
    {5500, {0.206881516, 0.477526065}, {0.191960194, 0.497502222}},
    {5700, {0.205352151, 0.474895038}, {0.190126503, 0.494347652}},
    {6000, {0.203307932, 0.471176748}, {0.187676864, 0.489892392}},
    {6500, {0.200449021, 0.465542606}, {0.184260108, 0.48315845}},
    {8000, {0.194624637, 0.452114608}, {0.177339282, 0.46720557}},
    {10000, {0.190318787, 0.439897086}, {0.172280415, 0.452854268}},
    {12500, {0.187398002, 0.430013571}, {0.168890008, 0.44138335}},
};

// The limits are region indexes counted from 0 in table order, so they must be adjusted when a row
// is added to or removed from kBoundaries. Region 7, for example, runs from 2700 to 2850.
QPointF pivotOf(int region)
{
    if (region <= 1)
        return {0.331266037, 0.093346279};
    if (region <= 6)
        return {0.297918651, 0.352913017};
    if (region == 7)
        return {0.295405357, 0.352913017};
    if (region <= 10)
        return {0.293405357, 0.352913017};
    if (region <= 12)
        return {0.292905357, 0.352913017};
    if (region <= 14)
        return {0.283317852, 0.374871514};
    if (region <= 18)
        return {0.281822301, 0.377155595};
    if (region == 19)
        return {0.283985539, 0.374565172};
    if (region == 20)
        return {0.293569827, 0.3657};
    return {0.299183841, 0.361697993};
}

Region regionAt(int i)
{
    // An index out of range gets the first or last region, which also keeps the read of row i + 1
    // inside the table.
    i = qBound(0, i, CCTUtils::RegionCount - 1);
    const Boundary& a = kBoundaries[i];
    const Boundary& b = kBoundaries[i + 1];
    return {a.cct, b.cct, 10, a.locus, b.locus, a.fullTint, b.fullTint, pivotOf(i)};
}

int stepsOf(const Region& r)
{
    // The division leaves no remainder because the boundaries are multiples of the step of 10:
    // 2700 to 2850 gives 15 steps.
    return (r.endCCT - r.startCCT) / r.step;
}

double uvDistance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Full-tint offset at a position along the region's chord.
QPointF fullTintOffset(const Region& r, double position)
{
    return (r.fullTintStart + (r.fullTintEnd - r.fullTintStart) * position)
           - (r.locusStart + (r.locusEnd - r.locusStart) * position);
}

int regionOfCCT(int cct)
{
    for (int i = 0; i < CCTUtils::RegionCount; ++i) {
        if (CCTUtils::cctIsInRegion(cct, i))
            return i;
    }
    // Regions exclude their upper end, so the last boundary's own CCT matches none of them and is
    // assigned to the last region, where it lands on the end of the chord.
    return CCTUtils::RegionCount - 1;
}

} // namespace

bool CCTUtils::xyAreValid(double x, double y)
{
    // This is a plain bounding box, not the outline of real colours. Within it the divisor of the
    // u'v' formulas is at least 1.4, so they cannot divide by zero.
    return x >= 0.0 && x <= 0.8 && y >= 0.0 && y <= 0.9;
}

bool CCTUtils::uvPrimeAreValid(double u, double v)
{
    return u >= 0.0 && u <= 0.6 && v >= 0.0 && v <= 0.6;
}

bool CCTUtils::isValidCCT(int cct)
{
    return cct >= getMinCCT() && cct <= getMaxCCT();
}

double CCTUtils::getuPrimeFromxy(double x, double y)
{
    return 4.0 * x / (-2.0 * x + 12.0 * y + 3.0);
}

double CCTUtils::getvPrimeFromxy(double x, double y)
{
    return 9.0 * y / (-2.0 * x + 12.0 * y + 3.0);
}

double CCTUtils::getxFromuvPrime(double u, double v)
{
    // With u' at least 0 and v' at most 0.6, the divisor is at least 2.4.
    return 9.0 * u / (6.0 * u - 16.0 * v + 12.0);
}

double CCTUtils::getyFromuvPrime(double u, double v)
{
    return 4.0 * v / (6.0 * u - 16.0 * v + 12.0);
}

double CCTUtils::getDuvFromxy(double x1, double y1, double x2, double y2)
{
    return getDuvFromuvPrime(getuPrimeFromxy(x1, y1), getvPrimeFromxy(x1, y1), getuPrimeFromxy(x2, y2),
                             getvPrimeFromxy(x2, y2));
}

double CCTUtils::getDuvFromuvPrime(double u1, double v1, double u2, double v2)
{
    const double du = u2 - u1;
    // Dividing v' by 1.5 gives the CIE 1960 v, while u is the same in both systems. The distance
    // is therefore in the unit of the table's 0.020, unlike getDuvPrimeFromuvPrime.
    const double dv = v2 / 1.5 - v1 / 1.5;
    return std::sqrt(du * du + dv * dv);
}

double CCTUtils::getDuvPrimeFromuvPrime(double u1, double v1, double u2, double v2)
{
    return uvDistance({u1, v1}, {u2, v2});
}

double CCTUtils::getDistanceBetweenPoints(QPointF a, QPointF b)
{
    return uvDistance(a, b);
}

bool CCTUtils::linesIntersect(const QLineF& a, const QLineF& b, QPointF* point)
{
    // Crossings beyond the ends of the segments count too; only parallel lines give false.
    return a.intersects(b, point) != QLineF::NoIntersection;
}

bool CCTUtils::cctIsInRegion(int cct, int region)
{
    const Region r = regionAt(region);
    // The half-open range gives a shared boundary to one region only: 2000 belongs to region 1,
    // not region 0.
    return r.startCCT <= cct && cct < r.endCCT;
}

bool CCTUtils::isMaxCCTRegionIndex(int region)
{
    return region == RegionCount - 1;
}

double CCTUtils::getRegionPositionFromuvPrimeAndRegion(double u, double v, int region)
{
    const Region r = regionAt(region);
    const QPointF p(u, v);
    const double fromStart = uvDistance(r.locusStart, p);
    // The share of the two distances is 0 at the start of the chord and 1 at its end, and stays
    // between them for points off the chord.
    return fromStart / (uvDistance(r.locusEnd, p) + fromStart);
}

double CCTUtils::getIsoDuvPrimeFromCCTRegionAndRegionPosition(int region, double position)
{
    const QPointF d = fullTintOffset(regionAt(region), position);
    return std::sqrt(d.y() * d.y() + d.x() * d.x());
}

double CCTUtils::getIsoLineDuvPrime(int region, double u, double v)
{
    return getIsoDuvPrimeFromCCTRegionAndRegionPosition(region, getRegionPositionFromuvPrimeAndRegion(u, v, region));
}

void CCTUtils::tintuvPrime(int region, int tint, double& u, double& v)
{
    if (tint == 0)
        return;
    const Region r = regionAt(region);
    // The length depends on where u and v lie along the chord, so it must be taken before they are
    // moved. The floating-point divisor keeps fractions: a tint of 16384 gives about half the full
    // length.
    const double length = getIsoLineDuvPrime(region, u, v) * (tint / 32767.0);
    // The table's chords lie to the left of their pivots, so the cosine points toward the pivot
    // and subtracting moves away from it. Positive tint thus lowers u' and raises v'; negative
    // tint does the reverse.
    const double theta = std::atan((r.pivot.y() - v) / (r.pivot.x() - u));
    u -= std::cos(theta) * length;
    v -= std::sin(theta) * length;
}

int CCTUtils::getNumCCTStepsFromCCT(int region, int cct)
{
    const Region r = regionAt(region);
    // Rounds down to a whole step: 2759 in region 7 is 59/150 of 15 steps, or 5.9, and becomes 5,
    // the same colour as 2750.
    return int(std::floor((double(cct - r.startCCT) / double(r.endCCT - r.startCCT)) * stepsOf(r)));
}

void CCTUtils::getuvPrimeFromCCTRegionWithNumSteps(int region, int steps, double& u, double& v)
{
    const Region r = regionAt(region);
    const int n = stepsOf(r);
    u = (r.locusEnd.x() - r.locusStart.x()) / n * steps + r.locusStart.x();
    v = (r.locusEnd.y() - r.locusStart.y()) / n * steps + r.locusStart.y();
}

void CCTUtils::getuvPrimeFromCCTRegion(int region, int cct, double& u, double& v)
{
    getuvPrimeFromCCTRegionWithNumSteps(region, getNumCCTStepsFromCCT(region, cct), u, v);
}

void CCTUtils::getxyFromCCTRegion(int region, int cct, int tint, double& u, double& v)
{
    // The untinted point must come first, since tintuvPrime shifts the values already in u and v.
    // The results are u'v'; getxyFromCCTAndTint converts them to xy.
    getuvPrimeFromCCTRegion(region, cct, u, v);
    tintuvPrime(region, tint, u, v);
}

void CCTUtils::getuvPrimeFromValidCCTAndTint(int cct, int tint, double& u, double& v)
{
    getxyFromCCTRegion(regionOfCCT(cct), cct, tint, u, v);
}

bool CCTUtils::getuvPrimeFromCCTAndTint(int cct, int tint, double& u, double& v)
{
    // Only the CCT is checked. A tint beyond 32767 in size is not clamped and moves the point past
    // full tint.
    if (!isValidCCT(cct)) {
        u = v = 0.0;
        return false;
    }
    getuvPrimeFromValidCCTAndTint(cct, tint, u, v);
    return true;
}

bool CCTUtils::getuvPrimeFromCCT(int cct, double& u, double& v)
{
    return getuvPrimeFromCCTAndTint(cct, 0, u, v);
}

bool CCTUtils::getxyFromCCTAndTint(int cct, int tint, double& x, double& y)
{
    double u = 0, v = 0;
    if (!getuvPrimeFromCCTAndTint(cct, tint, u, v)) {
        x = y = 0.0;
        return false;
    }
    x = getxFromuvPrime(u, v);
    y = getyFromuvPrime(u, v);
    return true;
}

bool CCTUtils::getxyFromCCT(int cct, double& x, double& y)
{
    return getxyFromCCTAndTint(cct, 0, x, y);
}

QLineF CCTUtils::getPivotLine(int region, double u, double v)
{
    return QLineF(regionAt(region).pivot, QPointF(u, v));
}

QLineF CCTUtils::getStandardLengthPivotLine(int region, double u, double v)
{
    // Lengthening from the pivot carries the line past the colour, so it can reach the chord even
    // when the colour lies between the two. A null line has no direction to lengthen.
    QLineF line = getPivotLine(region, u, v);
    if (!line.isNull())
        line.setLength(0.7);
    return line;
}

QLineF CCTUtils::getCCTRegionLine(int region)
{
    const Region r = regionAt(region);
    // The line begins at locusEnd because setLength keeps the first point fixed; the added half
    // therefore extends beyond locusStart, on the lower-CCT side.
    QLineF line(r.locusEnd, r.locusStart);
    if (!line.isNull())
        line.setLength(line.length() * 1.5);
    return line;
}

bool CCTUtils::lineIntersectsRegion(const QLineF& line, int region, QPointF* point)
{
    return line.intersects(getCCTRegionLine(region), point) == QLineF::BoundedIntersection;
}

int CCTUtils::getCCTFromCCTRegionAndRegionPosition(int region, double position)
{
    const Region r = regionAt(region);
    // Rounds to the nearest step, where getNumCCTStepsFromCCT rounds down: position 0.5 in region
    // 7 is 7.5 steps, which becomes 8 and gives 2780.
    return r.startCCT + r.step * int(std::floor(stepsOf(r) * position + 0.5));
}

int CCTUtils::getCCTFromuvAndCCTRegion(double u, double v, int region)
{
    return getCCTFromCCTRegionAndRegionPosition(region, getRegionPositionFromuvPrimeAndRegion(u, v, region));
}

int CCTUtils::getTintEnd(double u, double v, int region, QPointF intersection)
{
    const QPointF pivot = regionAt(region).pivot;
    // A colour farther from the pivot than the chord has positive tint. When the distances are
    // equal the sign does not matter, as the tint works out as 0.
    return uvDistance(pivot, {u, v}) > uvDistance(pivot, intersection) ? 32767 : -32767;
}

int CCTUtils::getTintFromuvAndIntersectionPoint(double u, double v, int region, QPointF intersection)
{
    const int end = getTintEnd(u, v, region, intersection);
    double tu = intersection.x(), tv = intersection.y();
    tintuvPrime(region, end, tu, tv);
    // Scales the full tint on that side by the share of its distance covered: halfway gives 16383
    // after truncation. Colours past full tint give values beyond 32767.
    return int(end * uvDistance(intersection, {u, v}) / uvDistance(intersection, {tu, tv}));
}

void CCTUtils::getCCTAndTintFromuvAndCCTRegion(double u, double v, int region, QPointF intersection, int& cct,
                                               int& tint)
{
    // The CCT is read at the crossing rather than at the colour itself, because position is
    // measured along the chord.
    cct = getCCTFromuvAndCCTRegion(intersection.x(), intersection.y(), region);
    tint = getTintFromuvAndIntersectionPoint(u, v, region, intersection);
}

void CCTUtils::getCCTAndTintFromValiduvPrime(double u, double v, int& cct, int& tint)
{
    QPointF intersection;
    int region = 0;
    for (; region < RegionCount; ++region) {
        // Regions are tried from the lowest CCT up and the first crossing wins. The reset stops a
        // crossing outside one region's segments from carrying over to the next.
        intersection = QPointF(0, 0);
        const QLineF pivotLine = getStandardLengthPivotLine(region, u, v);
        if (lineIntersectsRegion(pivotLine, region, &intersection))
            break;
        if (isMaxCCTRegionIndex(region))
            break; // keep whatever the unbounded intersection gave
    }
    getCCTAndTintFromuvAndCCTRegion(u, v, qMin(region, RegionCount - 1), intersection, cct, tint);
}

bool CCTUtils::getCCTAndTintFromuvPrime(double u, double v, int& cct, int& tint)
{
    // On failure cct and tint are left unwritten, so callers must check the result.
    if (!uvPrimeAreValid(u, v))
        return false;
    getCCTAndTintFromValiduvPrime(u, v, cct, tint);
    return true;
}

bool CCTUtils::getCCTAndTintFromxy(double x, double y, int& cct, int& tint)
{
    if (!xyAreValid(x, y))
        return false;
    // The second range check still matters: x 0.8 with y 0 passes the first, but its u' is about
    // 2.29 and is refused.
    return getCCTAndTintFromuvPrime(getuPrimeFromxy(x, y), getvPrimeFromxy(x, y), cct, tint);
}
