/*
 * Two ways of handling a parameter outside its range, both logging one warning: taken refuses it
 * so that the setter can keep its old value, and clamped substitutes the nearest limit.
 */
#include "brxeffectranges.h"

#include <QDebug>

#include <cmath>

namespace BrxEffectRanges {

bool taken(int value, int first, int last, const QString& parameter)
{
    if (value >= first && value <= last)
        return true;
    qWarning().noquote() << QStringLiteral("Effect parameter \"%1\": %2 is outside %3..%4 and was not taken")
                                .arg(parameter)
                                .arg(value)
                                .arg(first)
                                .arg(last);
    return false;
}

// A value in range loses its fraction, so 12.9 gives 12. With 0..1535, 1600 gives 1535 and -3
// gives 0.
int clamped(double value, int first, int last, const QString& parameter)
{
    if (value >= first && value <= last)
        return int(value);
    // NaN fails both comparisons above and needs its own test, or it would end up as last.
    const int result = std::isnan(value) || value < first ? first : last;
    qWarning().noquote() << QStringLiteral("Effect parameter \"%1\": %2 is outside %3..%4 and was read as %5")
                                .arg(parameter)
                                .arg(value)
                                .arg(first)
                                .arg(last)
                                .arg(result);
    return result;
}

} // namespace BrxEffectRanges
