/*
 * Logs a warning naming where an unknown value was read and its replacement.
 */
#include "enumcheck.h"

#include <QDebug>

namespace ZqCommonUtils {

void warnUnknownEnumValue(const QString& where, const QString& value, qint64 fallback)
{
    qWarning().noquote() << QStringLiteral("%1: unknown value \"%2\", read as %3").arg(where, value).arg(fallback);
}

} // namespace ZqCommonUtils
