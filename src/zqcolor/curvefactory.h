#pragma once

#include <QString>

class Curve;

// The output curves by type: 0 Linear, 1 Normal, 2 Tungsten.
class CurveFactory
{
public:
    static CurveFactory* Instance();

    // Never null: an unknown type gives the Linear curve. A table read: every
    // channel of every node asks.
    Curve* getCurve(int curveType) const
    {
        return unsigned(curveType) < unsigned(kCurves) ? m_curves[curveType] : m_curves[0];
    }
    static QString nameForCurveType(int curveType);
    static int curveTypeFromName(const QString& name);

private:
    CurveFactory();
    void createCurves();

    static constexpr int kCurves = 3;
    Curve* m_curves[kCurves] = {};
};
