/*
 * Loads a tab-separated table of places and keeps the lines that pass its checks. The overload
 * taking a path opens the file and hands it to the other one, which puts each non-blank line
 * through fault and files the good ones under their country. Nothing clears the two containers, so
 * a second read adds to what the first one left.
 */
#include "citytable.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {
constexpr int kFields = 5;

// A decimal number of degrees within +-limit.
bool degrees(const QString& text, double limit)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && std::fabs(value) <= limit;
}
} // namespace

QString CityTable::fault(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    // split keeps empty parts: an empty field still counts, and a tab after the offset makes a
    // sixth field.
    if (fields.size() != kFields)
        return QStringLiteral("it has %1 tab-separated fields, not %2").arg(fields.size()).arg(kFields);
    if (fields.at(0).trimmed().isEmpty() || fields.at(1).trimmed().isEmpty())
        return QStringLiteral("the country or the city is empty");
    if (!degrees(fields.at(2), 180))
        return QStringLiteral("the longitude \"%1\" is no number from -180 to 180").arg(fields.at(2));
    if (!degrees(fields.at(3), 90))
        return QStringLiteral("the latitude \"%1\" is no number from -90 to 90").arg(fields.at(3));
    bool ok = false;
    const int offset = fields.at(4).toInt(&ok);
    if (!ok || offset < kMinOffset || offset > kMaxOffset)
        return QStringLiteral("the offset from UTC \"%1\" is no whole number of hours from %2 to %3")
            .arg(fields.at(4))
            .arg(kMinOffset)
            .arg(kMaxOffset);
    return QString();
}

bool CityTable::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    read(file, path);
    return true;
}

void CityTable::read(QIODevice& device, const QString& source)
{
    QTextStream in(&device);
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Counted before blank lines are dropped, so that the number logged is the line's place in
        // the source.
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        const QString why = fault(line);
        if (!why.isEmpty()) {
            qWarning().noquote() << QStringLiteral("City table %1, line %2 skipped: %3.").arg(source).arg(number).arg(why);
            continue;
        }
        // fault has let through only lines with four tabs, so one is found here. The part before
        // it is the key as written, not trimmed.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        const QString country = line.left(tab);
        m_cities.insert(country, line.mid(tab + 1));
        if (!m_countries.contains(country))
            m_countries.append(country);
    }
}
