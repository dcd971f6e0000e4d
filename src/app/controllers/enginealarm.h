#pragma once

#include <QByteArray>
#include <QtGlobal>

// The players' alarm records. Fields are named one by one and moved to and
// from the wire and file bytes at their offsets, little-endian; the structs
// are never overlaid on the bytes.

struct engine_alarm;

// The 18-byte extended alarm of ALARMEX.OS3. Months and days of month are
// zero-based, years count from 2000.
struct engine_alarmEx
{
    static constexpr int Size = 18;

    quint8 days = 0; // 0 off, 1 a month and day, 2 every day, 3 weekdays, 4 weekends, 5-11 Mondays-Sundays
    quint8 month = 0; // of the specific day
    quint8 day = 0;
    quint8 type = 0; // 0 time of day, 1 sunrise or sunset
    quint8 timeHr = 0;
    quint8 timeMin = 0;
    quint8 timeSec = 0;
    quint8 sunrise = 0; // 0 sunrise, other sunset
    qint8 offsetHr = 0; // negative: before, by its bitwise complement in hours
    qint8 offsetMin = 0;
    quint8 startYear = 0; // 0 with endYear 0: every year
    quint8 startMonth = 0;
    quint8 startDay = 0;
    quint8 endYear = 0;
    quint8 endMonth = 0;
    quint8 endDay = 0;
    quint16 showNum = 0; // zero-based trigger to play

    // Up to 18 bytes from offset on; what the bytes do not reach stays zero.
    static engine_alarmEx fromBytes(const QByteArray& bytes, int offset = 0);
    // The older record's fields with the date range of range, which that
    // record does not have (none when not given).
    static engine_alarmEx fromOld(const engine_alarm& record, const engine_alarmEx& range);
    static engine_alarmEx fromOld(const engine_alarm& record);
    QByteArray toByteArray() const;

    bool operator==(const engine_alarmEx& other) const { return toByteArray() == other.toByteArray(); }
    bool operator!=(const engine_alarmEx& other) const { return !(*this == other); }
};

// The 12-byte alarm of older firmware (ALARM.OS3): the first ten bytes of the
// extended record, then the trigger; no date range.
struct engine_alarm
{
    static constexpr int Size = 12;

    quint8 days = 0;
    quint8 month = 0;
    quint8 day = 0;
    quint8 type = 0;
    quint8 timeHr = 0;
    quint8 timeMin = 0;
    quint8 timeSec = 0;
    quint8 sunrise = 0;
    qint8 offsetHr = 0;
    qint8 offsetMin = 0;
    quint16 showNum = 0;

    static engine_alarm fromBytes(const QByteArray& bytes, int offset = 0);
    // The older player's form of an extended alarm: its first ten bytes and
    // its trigger; the date range is dropped.
    static engine_alarm fromExtended(const engine_alarmEx& record);
    QByteArray toByteArray() const;

    bool operator==(const engine_alarm& other) const { return toByteArray() == other.toByteArray(); }
    bool operator!=(const engine_alarm& other) const { return !(*this == other); }
};
