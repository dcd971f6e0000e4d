#include "curvefactory.h"

#include "zqcolor/curve.h"
#include "zqcolor/gammacurvetungsten.h"
#include "zqcolor/gammacurvezqnormal.h"

#include <QObject>

CurveFactory* CurveFactory::Instance()
{
    static CurveFactory* instance = new CurveFactory;
    return instance;
}

CurveFactory::CurveFactory()
{
    createCurves();
}

void CurveFactory::createCurves()
{
    m_curves.insert(0, new Curve);
    m_curves.insert(1, new GammaCurveZqNormal);
    m_curves.insert(2, new GammaCurveTungsten);
}

Curve* CurveFactory::getCurve(int curveType) const
{
    Curve* curve = m_curves.value(curveType, nullptr);
    return curve ? curve : m_curves.value(0);
}

QString CurveFactory::nameForCurveType(int curveType)
{
    switch (curveType) {
    case 0: return QObject::tr("Linear (Default)");
    case 1: return QObject::tr("Normal (Zq Gamma)");
    case 2: return QObject::tr("Tungsten/Incandescent");
    default: return QString();
    }
}

int CurveFactory::curveTypeFromName(const QString& name)
{
    for (int type = 0; type <= 2; ++type) {
        if (name == nameForCurveType(type))
            return type;
    }
    return -1;
}
