#include "uniquenamegenerator.h"

namespace {
// No caller's list comes near this; it only keeps a pathological list (or a
// limit of 1) from spinning for ever.
constexpr int kMaxRounds = 100000;

bool isTaken(const QString& candidate, const QStringList& taken)
{
    return taken.contains(candidate, Qt::CaseInsensitive);
}
} // namespace

UniqueNameGenerator* UniqueNameGenerator::Instance()
{
    static UniqueNameGenerator instance;
    return &instance;
}

QString UniqueNameGenerator::getName(const QString& name, const QStringList& taken, int limit) const
{
    QString candidate = name.left(limit);
    for (int round = 0; round < kMaxRounds && isTaken(candidate, taken); ++round) {
        int digits = 0;
        while (digits < candidate.size() && candidate.at(candidate.size() - 1 - digits).isDigit()
               && candidate.at(candidate.size() - 1 - digits).unicode() < 128)
            ++digits;
        QString base;
        QString suffix;
        if (digits == 0) {
            base = candidate;
            suffix = QStringLiteral("1");
        } else {
            base = candidate.left(candidate.size() - digits);
            // A run too large for an int reads as 0, giving 1; leading zeros go.
            bool ok = false;
            const int value = candidate.right(digits).toInt(&ok);
            suffix = QString::number((ok ? qint64(value) : 0) + 1);
        }
        if (suffix.size() < limit)
            candidate = base.left(limit - suffix.size()) + suffix;
        else
            candidate = suffix.left(limit - 1) + QLatin1Char('~');
    }
    return candidate;
}
