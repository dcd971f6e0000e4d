#pragma once

#include <QMultiMap>
#include <QString>
#include <QStringList>

class QIODevice;

// The countries and cities the player's settings tab offers. Each line of
// the table is tab-separated: country, city, longitude, latitude and the
// offset from UTC in whole hours. A line that cannot be a place (a field
// missing, a number that does not read or lies outside its range) is
// skipped and logged, so that no choice of city sets the place or the time
// zone to something the player cannot take.
class CityTable
{
public:
    // The offsets the time-zone menu offers.
    static constexpr int kMinOffset = -12;
    static constexpr int kMaxOffset = 12;

    // Reads the table from a file; false when it cannot be opened.
    bool read(const QString& path);
    // Reads the table's lines; source names it in the log.
    void read(QIODevice& device, const QString& source);

    // Why a line is no place; empty for a good line.
    static QString fault(const QString& line);

    // Country to the rest of each of its lines (city, longitude, latitude
    // and offset, tab-separated).
    const QMultiMap<QString, QString>& citiesByCountry() const { return m_cities; }
    // The countries in the order the table first names them.
    const QStringList& countries() const { return m_countries; }

private:
    QMultiMap<QString, QString> m_cities;
    QStringList m_countries;
};
