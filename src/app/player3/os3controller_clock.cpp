// The player's clock, its location and time zone, and its table of coming
// daylight-saving changes.
#include "os3controller_p.h"

#include "zqcommon/clock.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <ctime>
#include <vector>

using ZqDeviceLib::COs3USBInterface;

namespace {
// The player's preferences.
constexpr quint8 PREFS_DST = 2;
// Each coordinate takes two preferences because a preference carries a single short: the whole
// degrees go in one and the hundredths in the other. The two mean nothing apart, so they are read
// and written as a pair.
constexpr quint8 LatitudeWholePref = 3;
constexpr quint8 LatitudeHundredthsPref = 4;
constexpr quint8 LongitudeWholePref = 5;
constexpr quint8 LongitudeHundredthsPref = 6;
constexpr quint8 TimeZonePref = 7;

// Up to 1.0.47 a negative coordinate's whole part is cut toward zero.
constexpr quint32 LastTruncatingFirmware = os3Firmware(1, 0, 47);

const QString DAYLIGHT_FILE = QStringLiteral("DSTEX.OS3");
// At two changes a year, 20 records cover ten years. Reading stops at the twentieth, so later
// lines of the file are not even checked.
constexpr int MaxDaylightRecords = 20;
// A record keeps two digits of its year, which the player reads as 20yy.
constexpr int LastRecordYear = 2099;

// The hundredths of a fraction of a degree, rounded half up.
short hundredths(double fraction)
{
    // Callers pass a fraction that is not negative, so adding a half and cutting rounds to the
    // nearest: 0.874 gives 87.9 and so 87, 0.875 gives 88.
    return short(std::trunc(fraction * 100.0 + 0.5));
}

// A change of a daylight-saving file line, "yyyy.MM.dd.hh:mm:ss" and anything
// after it. Date and time are read apart: a change lies in the hour a local
// clock skips or repeats, which a local date-time would move.
bool parseChange(const QString& line, QDate* date, QTime* time)
{
    // The 19 characters are ten of date, one dot and eight of time, as in "2025.03.30.02:00:00".
    // The length is tested first because at(10) needs the character to exist. Anything from the
    // twentieth character on, the line end included, is ignored.
    if (line.size() < 19 || line.at(10) != QLatin1Char('.'))
        return false;
    *date = QDate::fromString(line.left(10), QStringLiteral("yyyy.MM.dd"));
    *time = QTime::fromString(line.mid(11, 8), QStringLiteral("hh:mm:ss"));
    return date->isValid() && time->isValid();
}

// The change as the player's record: once, on its day and time, within its
// own year.
engine_alarmEx daylightRecord(const QDate& date, const QTime& time, bool firstOfPair)
{
    // Months and days count from 0 in the record: 30 March 2025 at 02:00 becomes month 2, day 29,
    // hour 2, year 25.
    engine_alarmEx record;
    record.days = 1;
    record.month = quint8(date.month() - 1);
    record.day = quint8(date.day() - 1);
    record.type = 2;
    record.timeHr = quint8(time.hour());
    record.timeMin = quint8(time.minute());
    record.timeSec = quint8(time.second());
    // Only correct for years up to 2099, which writeDSTInfo makes sure of before it calls this.
    record.startYear = quint8(date.year() % 100);
    record.endYear = record.startYear;
    // Counted from 0, month 11 and day 30 are 31 December, so the record ends with the year it
    // starts in.
    record.endMonth = 11;
    record.endDay = 30;
    // This is the only field that tells the two changes of a pair apart; the rest comes from the
    // date and time alone.
    record.showNum = firstOfPair ? 1 : 0;
    return record;
}
} // namespace

// --- Clock ---------------------------------------------------------------------

bool Os3Controller::readDateTime(QDateTime& dateTime, bool& observingDst)
{
    // Taken before the link is looked at, here and in the other methods of the clock and location.
    // These methods call each other, as readLocation calls readLatLong, so an Operation has to
    // allow another inside it.
    const Impl::Operation operation(*d);
    if (!d->linked())
        return false;
    struct tm clock = {};
    // The exchange fills this local through a reference, so its fields count only once call has
    // returned Success.
    int code = d->call([&clock](COs3USBInterface& player) { return player.getDateTime(&clock); });
    if (code != COs3USBInterface::Success) {
        qDebug() << "COs3USBInterface::getDateTime() returned: " << code;
        d->reportError(tr("The player's clock could not be read: %1. Check its cable and power, then try again.")
                           .arg(Impl::playerFault(code)));
        return false;
    }
    // The daylight-saving flag is a preference of its own and needs a second exchange. The
    // caller's variables are set only after both succeed, so a failure leaves them as they were.
    short dst = 0;
    code = d->call([&dst](COs3USBInterface& player) { return player.getPref(PREFS_DST, &dst); });
    if (code != COs3USBInterface::Success) {
        qDebug() << "COs3USBInterface::getPref(PREFS_DST) returned: " << code;
        d->reportError(tr("Whether the player observes daylight saving could not be read: %1. Check its cable and "
                          "power, then try again.")
                           .arg(Impl::playerFault(code)));
        return false;
    }
    // What the player's clock cannot hold is taken from the computer's.
    const QDateTime now = ZqCommonUtils::Clock::instance()->now();
    // struct tm counts years from 1900 and months from 0: 125, 2, 30 is 30 March 2025. A clock
    // left all zero has day 0, which is no valid date.
    QDate date(clock.tm_year + 1900, clock.tm_mon + 1, clock.tm_mday);
    if (!date.isValid())
        date = now.date();
    // Judged apart from the date, so a bad date does not discard a good time, nor the reverse.
    QTime time(clock.tm_hour, clock.tm_min, clock.tm_sec, 0);
    if (!time.isValid())
        time = now.time();
    dateTime.setDate(date);
    dateTime.setTime(time);
    observingDst = dst != 0;
    return true;
}

// Two exchanges, first the clock and then the flag. If the second fails, the result is false
// although the player already has the new time. The caller's dateTime is only read.
bool Os3Controller::writeDateTime(QDateTime& dateTime, bool observingDst)
{
    const Impl::Operation operation(*d);
    if (!d->linked())
        return false;
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    struct tm clock = {};
    clock.tm_year = date.year() - 1900;
    clock.tm_mon = date.month() - 1;
    clock.tm_mday = date.day();
    // Qt numbers Monday 1 to Sunday 7, struct tm Sunday 0 to Saturday 6; the remainder changes
    // Sunday alone.
    clock.tm_wday = date.dayOfWeek() % 7; // Sunday is 0
    clock.tm_hour = time.hour();
    clock.tm_min = time.minute();
    clock.tm_sec = time.second();
    clock.tm_isdst = observingDst ? 1 : 0;
    int code = d->call([&clock](COs3USBInterface& player) { return player.setDateTime(&clock); });
    if (code != COs3USBInterface::Success) {
        qDebug() << "COs3USBInterface::setDateTime() returned: " << code;
        d->reportError(tr("The player's clock could not be set: %1. Check its cable and power, then write the "
                          "settings again.")
                           .arg(Impl::playerFault(code)));
        return false;
    }
    // The flag went out with the clock in tm_isdst as well, but readDateTime takes it from this
    // preference, so both must be written.
    code = d->call([observingDst](COs3USBInterface& player) { return player.setPref(PREFS_DST, observingDst ? 1 : 0); });
    if (code != COs3USBInterface::Success) {
        qDebug() << "COs3USBInterface::setPref(PREFS_DST) returned: " << code;
        d->reportError(tr("Whether the player observes daylight saving could not be set: %1. Check its cable and "
                          "power, then write the settings again.")
                           .arg(Impl::playerFault(code)));
        return false;
    }
    return true;
}

// --- Location --------------------------------------------------------------------

Os3Controller::Impl::Coordinate Os3Controller::Impl::encodeCoordinate(double value, quint32 firmware)
{
    // Must stay the exact inverse of decodeCoordinate for the same firmware: a change to one
    // branch here needs the matching change there.
    Coordinate stored;
    if (value >= 0) {
        const double whole = std::floor(value);
        stored.whole = short(whole);
        stored.hundredths = hundredths(value - whole);
    } else if (firmware > LastTruncatingFirmware) {
        // Newer firmware stores the whole part one lower, so that it is negative even for a value
        // between -1 and 0. -33.87 becomes -34 and 87, and -0.5 becomes -1 and 50.
        const double magnitude = std::fabs(value);
        const double whole = std::floor(magnitude);
        stored.whole = short(-whole - 1);
        stored.hundredths = hundredths(magnitude - whole);
    } else {
        // Older firmware keeps the whole part as it is: -33.87 becomes -33 and 87. The subtraction
        // is turned round so that the fraction comes out positive.
        const double whole = std::ceil(value);
        stored.whole = short(whole);
        stored.hundredths = hundredths((whole - value));
    }
    return stored;
}

// The hundredths carry no sign; the whole part decides whether they are added or taken away. The
// firmware matters for negative values: -34 and 87 is -33.87 on newer firmware but -34.87 up to
// 1.0.47.
double Os3Controller::Impl::decodeCoordinate(const Coordinate& stored, quint32 firmware)
{
    const double fraction = stored.hundredths / 100.0;
    if (stored.whole >= 0)
        return stored.whole + fraction;
    if (firmware > LastTruncatingFirmware)
        return (stored.whole + 1) - fraction;
    return stored.whole - fraction;
}

// All four preferences are read before either coordinate is decoded, so the caller's values change
// together or not at all. A failure goes only to the debug log.
bool Os3Controller::readLatLong(double& latitude, double& longitude)
{
    const Impl::Operation operation(*d);
    if (!d->linked())
        return false;
    const struct
    {
        quint8 pref;
        const char* failure;
    } reads[4] = {{LatitudeWholePref, "Error verifying lat int:"},
                  {LatitudeHundredthsPref, "Error verifying lat frac:"},
                  {LongitudeWholePref, "Error verifying long int:"},
                  {LongitudeHundredthsPref, "Error verifying long frac:"}};
    short values[4] = {};
    for (int i = 0; i < 4; ++i) {
        // The loop ends at the first failure, as one missing part makes its coordinate
        // meaningless.
        const int code = d->call([&](COs3USBInterface& player) { return player.getPref(reads[i].pref, &values[i]); });
        if (code != COs3USBInterface::Success) {
            qDebug() << reads[i].failure << code;
            return false;
        }
    }
    latitude = Impl::decodeCoordinate({values[0], values[1]}, d->firmwareVersion);
    longitude = Impl::decodeCoordinate({values[2], values[3]}, d->firmwareVersion);
    return true;
}

// Both coordinates are encoded before the first exchange. The values sent depend on the firmware
// version, so it has to be known by then.
bool Os3Controller::writeLatLong(double latitude, double longitude)
{
    const Impl::Operation operation(*d);
    if (!d->linked())
        return false;
    const Impl::Coordinate lat = Impl::encodeCoordinate(latitude, d->firmwareVersion);
    const Impl::Coordinate lon = Impl::encodeCoordinate(longitude, d->firmwareVersion);
    const struct
    {
        quint8 pref;
        short value;
        const char* failure;
    } writes[4] = {{LatitudeWholePref, lat.whole, "Error setting latitude integer:"},
                   {LatitudeHundredthsPref, lat.hundredths, "Error setting latitude fraction:"},
                   {LongitudeWholePref, lon.whole, "Error setting longitude integer:"},
                   {LongitudeHundredthsPref, lon.hundredths, "Error setting longitude fraction:"}};
    // What was written before a failure stays written.
    for (const auto& write : writes) {
        // A failure on the third write, for example, leaves the new latitude beside the old
        // longitude.
        const int code = d->call([&write](COs3USBInterface& player) { return player.setPref(write.pref, write.value); });
        if (code != COs3USBInterface::Success) {
            qDebug() << write.failure << code;
            return false;
        }
    }
    return true;
}

// The coordinates are already set when the time zone is read, so after a false result they may be
// new while timeZone is not.
bool Os3Controller::readLocation(double& latitude, double& longitude, short& timeZone)
{
    const Impl::Operation operation(*d);
    if (!d->linked() || !readLatLong(latitude, longitude))
        return false;
    const int code = d->call([&timeZone](COs3USBInterface& player) { return player.getPref(TimeZonePref, &timeZone); });
    if (code != COs3USBInterface::Success) {
        qDebug() << "Error getting time zone:" << code;
        d->reportError(tr("The player's time zone could not be read: %1. Check its cable and power, then try again.")
                           .arg(Impl::playerFault(code)));
        return false;
    }
    return true;
}

// The time zone goes last and is not sent when the coordinates failed. Its number passes through
// unchanged here and in readLocation, so both use the player's own form.
bool Os3Controller::writeLocation(double latitude, double longitude, short timeZone)
{
    const Impl::Operation operation(*d);
    if (!d->linked() || !writeLatLong(latitude, longitude))
        return false;
    const int code = d->call([timeZone](COs3USBInterface& player) { return player.setPref(TimeZonePref, timeZone); });
    if (code != COs3USBInterface::Success) {
        qDebug() << "Error setting time zone:" << code;
        return false;
    }
    return true;
}

// --- Daylight saving -------------------------------------------------------------

bool Os3Controller::writeDSTInfo(const QString& path)
{
    const Impl::Operation operation(*d);
    // Asked before the path is looked at, so on old firmware even an empty path removes nothing.
    if (d->oldFirmware()) {
        Impl::warnOldFirmware();
        return false;
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qDebug() << "Didn't find" << path;
        // The result of the removal is dropped: false here means that no table was written, not
        // that something failed.
        removeFile(DAYLIGHT_FILE);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    // Changes before this year are past; lines pair up as the year's start
    // and end of daylight saving, so every line read turns the parity.
    const int thisYear = ZqCommonUtils::Clock::instance()->now().date().year();
    // The whole table is gathered before the player is asked for anything, so a file that is
    // turned down leaves the player's table as it was.
    std::vector<ZqDeviceLib::engine_alarmEx> records;
    bool firstOfPair = true;
    while (int(records.size()) < MaxDaylightRecords && !file.atEnd()) {
        QByteArray line = file.readLine();
        // What follows a null byte is not taken as text. When it comes within the first 19
        // characters, the line is too short to be a change.
        const qsizetype nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        QDate date;
        QTime time;
        // A line that names no change is passed over.
        if (parseChange(QString::fromLatin1(line), &date, &time) && date.year() >= thisYear) {
            // Written as it stands, 2126 would read as 2026 on the player.
            if (date.year() > LastRecordYear) {
                d->reportError(tr("The daylight-saving table %1 holds a change in %2, but the player keeps "
                                  "changes up to %3 only. Nothing was written.")
                                   .arg(QDir::toNativeSeparators(path))
                                   .arg(date.year())
                                   .arg(LastRecordYear));
                return false;
            }
            // The record built here and the one the link sends are different types, so each is
            // converted before it is stored.
            records.push_back(Impl::toLink(daylightRecord(date, time, firstOfPair)));
        }
        // Outside the test on purpose: with two lines for last year and two for this year, the
        // skipped pair turns the flag twice and this year's first line still counts as first. A
        // line that names no change turns it too.
        firstOfPair = !firstOfPair;
    }

    if (!d->linked())
        return false;
    // A share of the link is kept because the answer to lost() is needed after the call, whatever
    // d->link holds by then.
    const std::shared_ptr<Os3Link> held = d->link;
    // The records are passed as one block with their count. When the file holds no change from
    // this year on, the count is 0 and the call is still made.
    const int code = d->call([&records](COs3USBInterface& player) {
        return player.setDSTInfo(records.data(), int(records.size()));
    });
    if (code != COs3USBInterface::Success) {
        qDebug() << "Os3: writing the daylight-saving table failed, code" << code;
        // The player empties its table as the write opens it: a write that
        // broke off leaves it none, or part of one. The settings tab writes
        // the clock and the place before the table.
        if (held->lost()) {
            // With the player lost, the text is stored instead of reported here, since the loss
            // has its own single announcement.
            d->lostDetail = tr("The player's clock and place were written, but not its daylight-saving table: the "
                               "player's table is missing or incomplete now. Write the settings again to restore "
                               "it.");
        } else {
            d->reportError(tr("The daylight-saving table could not be written to the player. Its clock and place "
                              "were written, but its table is missing or incomplete now. Check its cable and power, "
                              "then write the settings again to restore it."));
        }
        return false;
    }
    return true;
}
