#include "uniquenamegenerator.h"

UniqueNameGenerator* UniqueNameGenerator::Instance()
{
    static UniqueNameGenerator* s_instance = new UniqueNameGenerator;
    return s_instance;
}

QString UniqueNameGenerator::getName(const QString& name, const QStringList& names, int maxLength) const
{
    QString candidate = name.left(maxLength);
    while (names.contains(candidate, Qt::CaseInsensitive)) {
        QString base = candidate;
        QString suffix = QStringLiteral("1");
        int digits = 0;
        while (digits < candidate.size() && candidate.at(candidate.size() - 1 - digits).isDigit()
               && candidate.at(candidate.size() - 1 - digits) <= QLatin1Char('9'))
            ++digits;
        if (digits > 0) {
            base = candidate.left(candidate.size() - digits);
            bool ok = false;
            const int value = candidate.right(digits).toInt(&ok);
            suffix = QString::number(qint64(ok ? value : 0) + 1);
        }
        if (suffix.size() < maxLength)
            candidate = base.left(maxLength - suffix.size()) + suffix;
        else
            candidate = suffix.left(maxLength - 1) + QLatin1Char('~');
    }
    return candidate;
}
