/*
 * Makes one curve per type when first asked and keeps them for the life of the program, and
 * translates between type numbers and display names.
 */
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

// The index is the curve type, so the order must agree with nameForCurveType(). Slot 0 is also
// what getCurve() falls back to.
void CurveFactory::createCurves()
{
    m_curves[0] = new Curve;
    m_curves[1] = new GammaCurveZqNormal;
    m_curves[2] = new GammaCurveTungsten;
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

// Compares with the translated names, so the match depends on the current language. An unknown
// name gives -1.
int CurveFactory::curveTypeFromName(const QString& name)
{
    for (int type = 0; type <= 2; ++type) {
        if (name == nameForCurveType(type))
            return type;
    }
    return -1;
}
