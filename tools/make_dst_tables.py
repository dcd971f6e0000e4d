#!/usr/bin/env python3
"""Writes the daylight-saving tables the configuration page sends to a
third-generation player: one text file per city of the city table whose
zone observes daylight saving, named "<country>.<city>.txt". Each line is
one change of the clock, in the city's local standard-time reading
"yyyy.MM.dd.hh:mm:ss"; the first line of the file starts daylight saving
and the lines alternate from there, as the player expects.

Run it when the city table changes or the years run out:
    tools/make_dst_tables.py resources/data/CountriesAndCities.txt resources/data/DST 2026 2099
"""
import datetime
import os
import sys
import zoneinfo

# The zone of each country, and of the cities that lie outside it.
COUNTRY_ZONES = {
    "United States": "America/New_York", "Canada": "America/Toronto", "Mexico": "America/Mexico_City",
    "Brazil": "America/Sao_Paulo", "Argentina": "America/Argentina/Buenos_Aires", "Chile": "America/Santiago",
    "Colombia": "America/Bogota", "Peru": "America/Lima", "United Kingdom": "Europe/London",
    "Ireland": "Europe/Dublin", "France": "Europe/Paris", "Germany": "Europe/Berlin",
    "Netherlands": "Europe/Amsterdam", "Belgium": "Europe/Brussels", "Switzerland": "Europe/Zurich",
    "Austria": "Europe/Vienna", "Italy": "Europe/Rome", "Spain": "Europe/Madrid", "Portugal": "Europe/Lisbon",
    "Sweden": "Europe/Stockholm", "Norway": "Europe/Oslo", "Denmark": "Europe/Copenhagen",
    "Finland": "Europe/Helsinki", "Poland": "Europe/Warsaw", "Czech Republic": "Europe/Prague",
    "Greece": "Europe/Athens", "Turkey": "Europe/Istanbul", "Russia": "Europe/Moscow", "Egypt": "Africa/Cairo",
    "South Africa": "Africa/Johannesburg", "Kenya": "Africa/Nairobi", "Nigeria": "Africa/Lagos",
    "Israel": "Asia/Jerusalem", "United Arab Emirates": "Asia/Dubai", "China": "Asia/Shanghai",
    "Japan": "Asia/Tokyo", "South Korea": "Asia/Seoul", "Singapore": "Asia/Singapore",
    "Thailand": "Asia/Bangkok", "Vietnam": "Asia/Ho_Chi_Minh", "Indonesia": "Asia/Jakarta",
    "Philippines": "Asia/Manila", "Australia": "Australia/Sydney", "New Zealand": "Pacific/Auckland",
}
CITY_ZONES = {
    ("United States", "Los Angeles"): "America/Los_Angeles", ("United States", "San Diego"): "America/Los_Angeles",
    ("United States", "San Jose"): "America/Los_Angeles", ("United States", "San Francisco"): "America/Los_Angeles",
    ("United States", "Seattle"): "America/Los_Angeles", ("United States", "Portland"): "America/Los_Angeles",
    ("United States", "Las Vegas"): "America/Los_Angeles", ("United States", "Chicago"): "America/Chicago",
    ("United States", "Houston"): "America/Chicago", ("United States", "San Antonio"): "America/Chicago",
    ("United States", "Dallas"): "America/Chicago", ("United States", "Austin"): "America/Chicago",
    ("United States", "Nashville"): "America/Chicago", ("United States", "Minneapolis"): "America/Chicago",
    ("United States", "Denver"): "America/Denver", ("United States", "Phoenix"): "America/Phoenix",
    ("United States", "Detroit"): "America/Detroit", ("United States", "Honolulu"): "Pacific/Honolulu",
    ("United States", "Anchorage"): "America/Anchorage",
    ("Canada", "Vancouver"): "America/Vancouver", ("Canada", "Calgary"): "America/Edmonton",
    ("Canada", "Edmonton"): "America/Edmonton", ("Canada", "Winnipeg"): "America/Winnipeg",
    ("Canada", "Halifax"): "America/Halifax",
    ("Mexico", "Tijuana"): "America/Tijuana", ("Mexico", "Cancun"): "America/Cancun",
    ("Mexico", "Monterrey"): "America/Monterrey", ("Brazil", "Manaus"): "America/Manaus",
    ("Argentina", "Cordoba"): "America/Argentina/Cordoba", ("Argentina", "Mendoza"): "America/Argentina/Mendoza",
    ("Russia", "Yekaterinburg"): "Asia/Yekaterinburg", ("Russia", "Novosibirsk"): "Asia/Novosibirsk",
    ("Russia", "Vladivostok"): "Asia/Vladivostok", ("China", "Hong Kong"): "Asia/Hong_Kong",
    ("Australia", "Brisbane"): "Australia/Brisbane", ("Australia", "Perth"): "Australia/Perth",
    ("Australia", "Melbourne"): "Australia/Melbourne", ("Australia", "Hobart"): "Australia/Hobart",
    ("Indonesia", "Surabaya"): "Asia/Jakarta",
}


def changes(zone, first_year, last_year):
    """(local time before the change, starts daylight saving) for each change."""
    tz = zoneinfo.ZoneInfo(zone)
    utc = datetime.timezone.utc
    moment = datetime.datetime(first_year - 1, 7, 1, tzinfo=utc)
    end = datetime.datetime(last_year + 1, 1, 1, tzinfo=utc)
    day = datetime.timedelta(days=1)
    hour = datetime.timedelta(hours=1)
    summers = {}
    found = []

    def daylight(local):
        # The later of a year's two offsets is its summer time, whatever the
        # zone calls standard (Dublin calls its winter the exception).
        year = local.year
        if year not in summers:
            offsets = [datetime.datetime(year, m, 1, tzinfo=utc).astimezone(tz).utcoffset() for m in (1, 7)]
            summers[year] = max(offsets) if offsets[0] != offsets[1] else None
        return local.utcoffset() == summers[year]

    # A day at a time, and hour by hour through a day in which the clock changes.
    before = moment.astimezone(tz)
    while moment < end:
        if daylight((moment + day).astimezone(tz)) == daylight(before):
            moment += day
            before = moment.astimezone(tz)
            continue
        for _ in range(24):
            moment += hour
            after = moment.astimezone(tz)
            if daylight(after) != daylight(before):
                # The wall-clock reading at which the change happens, on the old offset.
                found.append((moment.astimezone(datetime.timezone(before.utcoffset())), daylight(after)))
            before = after
    return found


def main():
    table, folder, first_year, last_year = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.endswith(".txt"):
            os.remove(os.path.join(folder, name))
    for line in open(table, encoding="utf-8"):
        parts = line.rstrip("\n").split("\t")
        if len(parts) < 5:
            continue
        country, city = parts[0], parts[1]
        zone = CITY_ZONES.get((country, city), COUNTRY_ZONES[country])
        found = changes(zone, first_year, last_year)
        # Start with the first change that begins daylight saving.
        while found and not found[0][1]:
            found.pop(0)
        if not found:
            continue
        with open(os.path.join(folder, f"{country}.{city}.txt"), "w", encoding="ascii", newline="\n") as out:
            for when, _ in found:
                out.write(when.strftime("%Y.%m.%d.%H:%M:%S") + "\n")


if __name__ == "__main__":
    main()
