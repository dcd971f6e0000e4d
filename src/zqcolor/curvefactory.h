#pragma once

#include <QMap>
#include <QString>

class Curve;

// The output curves by type: 0 Linear, 1 Normal, 2 Tungsten.
class CurveFactory
{
public:
    static CurveFactory* Instance();

    // Never null: an unknown type gives the Linear curve.
    Curve* getCurve(int curveType) const;
    static QString nameForCurveType(int curveType);
    static int curveTypeFromName(const QString& name);

private:
    CurveFactory();
    void createCurves();

    QMap<int, Curve*> m_curves;
};
