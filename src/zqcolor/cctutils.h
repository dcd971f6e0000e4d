/*
 * Declares conversions between a colour temperature with tint and a chromaticity point. The
 * functions are static and the class holds no data, so calls share no state through it; results
 * come back as return values or through reference and pointer parameters. The single steps are
 * shaped to be chained: a pivot line goes into lineIntersectsRegion, the point found goes into the
 * tint functions, and a position within a region is turned into a temperature.
 */
#pragma once

#include <QLineF>
#include <QPointF>

// Correlated colour temperature (whole kelvin) with a tint, to and from a
// chromaticity in CIE 1931 xy or CIE 1976 u'v'. Works on a fixed piecewise model
// of the black-body curve: 22 regions, each a chord of the curve with its own
// pivot through which the region's isotemperature lines pass.
class CCTUtils
{
public:
    static int getMinCCT() { return 1950; }
    static int getMaxCCT() { return 11000; }
    // Symmetric about 0, so the negative of a legal tint is legal too, and both ends fit a signed
    // 16-bit integer.
    static int getMinTint() { return -32767; }
    static int getMaxTint() { return 32767; }
    // From 1950 to 11000 this makes exactly 905 steps, so both ends lie on the step grid.
    static int getCCTStepSize() { return 10; }

    static bool getxyFromCCTAndTint(int cct, int tint, double& x, double& y);
    static bool getxyFromCCT(int cct, double& x, double& y);
    static bool getuvPrimeFromCCTAndTint(int cct, int tint, double& u, double& v);
    static bool getuvPrimeFromCCT(int cct, double& u, double& v);
    // Returns nothing, so it cannot report a bad cct as a result; the caller must bring a valid
    // one.
    static void getuvPrimeFromValidCCTAndTint(int cct, int tint, double& u, double& v);
    static bool getCCTAndTintFromxy(double x, double y, int& cct, int& tint);
    static bool getCCTAndTintFromuvPrime(double u, double v, int& cct, int& tint);
    static void getCCTAndTintFromValiduvPrime(double u, double v, int& cct, int& tint);

    static bool xyAreValid(double x, double y);
    static bool uvPrimeAreValid(double u, double v);
    static bool isValidCCT(int cct);
    // Each of these four conversions yields one coordinate but needs both of the source pair, so
    // keep the old pair until both new values are computed.
    static double getuPrimeFromxy(double x, double y);
    static double getvPrimeFromxy(double x, double y);
    static double getxFromuvPrime(double u, double v);
    static double getyFromuvPrime(double u, double v);
    static double getDuvFromxy(double x1, double y1, double x2, double y2);
    static double getDuvFromuvPrime(double u1, double v1, double u2, double v2);
    static double getDuvPrimeFromuvPrime(double u1, double v1, double u2, double v2);
    static double getDistanceBetweenPoints(QPointF a, QPointF b);
    static void tintuvPrime(int region, int tint, double& u, double& v);
    static bool linesIntersect(const QLineF& a, const QLineF& b, QPointF* point);

    // Single steps of the two conversions, for one region.
    static bool cctIsInRegion(int cct, int region);
    static bool isMaxCCTRegionIndex(int region);
    static int getNumCCTStepsFromCCT(int region, int cct);
    static void getuvPrimeFromCCTRegion(int region, int cct, double& u, double& v);
    static void getxyFromCCTRegion(int region, int cct, int tint, double& u, double& v);
    static void getuvPrimeFromCCTRegionWithNumSteps(int region, int steps, double& u, double& v);
    static QLineF getPivotLine(int region, double u, double v);
    static QLineF getStandardLengthPivotLine(int region, double u, double v);
    static QLineF getCCTRegionLine(int region);
    static bool lineIntersectsRegion(const QLineF& line, int region, QPointF* point);
    static double getRegionPositionFromuvPrimeAndRegion(double u, double v, int region);
    // The result is whole kelvin, so positions less than a kelvin apart can share one CCT and a
    // round trip need not return the same point.
    static int getCCTFromCCTRegionAndRegionPosition(int region, double position);
    static int getCCTFromuvAndCCTRegion(double u, double v, int region);
    static int getTintEnd(double u, double v, int region, QPointF intersection);
    static int getTintFromuvAndIntersectionPoint(double u, double v, int region, QPointF intersection);
    static void getCCTAndTintFromuvAndCCTRegion(double u, double v, int region, QPointF intersection, int& cct,
                                                int& tint);
    static double getIsoLineDuvPrime(int region, double u, double v);
    static double getIsoDuvPrimeFromCCTRegionAndRegionPosition(int region, double position);

    static constexpr int RegionCount = 22;
};
