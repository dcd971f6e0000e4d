#include "effecttimeeditwidget.h"

#include "shows/show.h"
#include "shows/showmodel.h"

#include <QDebug>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTime>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr QRegularExpression::PatternOption kNoCase = QRegularExpression::CaseInsensitiveOption;

// Alternatives are written longest first: a field takes the longest unit
// spelling that still lets the whole text match ("5hours" is one hours field,
// not "5hour" and an empty-numbered "s").
const QString kUnitsForm = QStringLiteral(
    "^(\\d*\\.?\\d*(?:days|day|ds|[^n]d))?(\\d*\\.?\\d*(?:hours|hour|hs|h))?"
    "(\\d*\\.?\\d*(?:minutes|minute|mins|min|m))?(\\d*\\.?\\d*(?:seconds|second|secs|sec|s))?$");
const QString kColonForm = QStringLiteral(
    "^(\\d*[\\.,]?\\d*)?:?(\\d*[\\.,]?\\d*)?:?(\\d*[\\.,]?\\d*)?:?(\\d*[\\.,]?\\d*)$");
const QString kFramesForm = QStringLiteral("^(\\d*\\.?\\d*(?:frames|frame|fs|[^n]f))$");

// Typed times reach the frame rate through a decimal parse and a sum of
// fields in double precision: this far (relative) off a whole frame is noise.
constexpr double kTypedTimeTolerance = 1e-12;

// A time times a rate that should give a whole number of frames comes out a
// hair off it, the time having no exact binary form (0.6 s at 25 frames per
// second is 15.0000006 frames in single precision): within the relative
// tolerance of a whole number, the product is that number.
double snappedToWhole(double frames, double tolerance)
{
    const double nearest = std::round(frames);
    return std::abs(frames - nearest) <= std::abs(frames) * tolerance ? nearest : frames;
}

// Clock text of a time in seconds, read to the nearest millisecond: a time
// held in binary falls a hair short of the hundredth it stands for (1.8 s is
// held as 1.79999995 s), and cutting that would show 0:01.79.
QString clockText(double seconds)
{
    // Times from files can be anything: keep the arithmetic below in range.
    if (!std::isfinite(seconds) || seconds < 0.0)
        seconds = 0.0;
    seconds = std::min(seconds, double(std::numeric_limits<int>::max()) * 86400.0);
    const qint64 total = std::llround(seconds * 1000.0);
    constexpr qint64 kDay = 86400 * 1000;
    const qint64 days = total / kDay;
    const qint64 rest = total % kDay;
    const QTime clock = QTime(0, 0, 0, 0).addSecs(int(rest / 1000)).addMSecs(int(rest % 1000));

    QString pattern;
    if (days > 0)
        pattern = QStringLiteral("HH:mm:ss");
    else if (clock.hour() > 0)
        pattern = QStringLiteral("H:mm:ss");
    else if (clock.minute() > 0)
        pattern = QStringLiteral("m:ss");
    else
        pattern = QStringLiteral("0:ss");
    QString text = clock.toString(pattern);
    if (clock.msec() > 0)
        text = QStringLiteral("%1.%2").arg(text).arg(clock.msec() / 10, 2, 10, QLatin1Char('0'));
    if (days > 0)
        text = QStringLiteral("%1:%2").arg(days).arg(text);
    return text;
}

double activeFrameRate()
{
    ShowModel* model = ShowModel::Instance();
    Show* active = model->activeShow();
    Show* show = active ? model->getShowByUid(active->uid()) : nullptr;
    return show ? show->frameRate() : 0.0;
}

// The user's locale first, then the plain form with "." as decimal point.
bool toNumber(const QString& text, double& value)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok;
}

struct Unit
{
    QRegularExpression recognise;
    QRegularExpression strip;
    double seconds;
};

const QList<Unit>& units()
{
    // "[^n]" keeps a component ending in "second(s)" from reading as days.
    static const QList<Unit> list = {
        {QRegularExpression(QStringLiteral("([^n]d|[^n]ds|day|days)$"), kNoCase),
         QRegularExpression(QStringLiteral("(ds|days|day|d)$"), kNoCase), 86400.0},
        {QRegularExpression(QStringLiteral("(h|hs|hour|hours)$"), kNoCase),
         QRegularExpression(QStringLiteral("(hours|hour|hs|h)$"), kNoCase), 3600.0},
        {QRegularExpression(QStringLiteral("(m|min|mins|minute|minutes)$"), kNoCase),
         QRegularExpression(QStringLiteral("(minutes|minute|mins|min|m)$"), kNoCase), 60.0},
        {QRegularExpression(QStringLiteral("(s|sec|secs|second|seconds)$"), kNoCase),
         QRegularExpression(QStringLiteral("(seconds|second|secs|sec|s)$"), kNoCase), 1.0},
    };
    return list;
}

bool parseUnits(const QRegularExpressionMatch& match, double& seconds)
{
    seconds = 0.0;
    for (int i = 1; i <= 4; ++i) {
        const QString component = match.captured(i);
        if (component.isEmpty())
            continue;
        const Unit* found = nullptr;
        for (const Unit& unit : units()) {
            if (unit.recognise.match(component).hasMatch()) {
                found = &unit;
                break;
            }
        }
        if (!found)
            return false;
        QString number = component;
        number.remove(found->strip);
        double value = 0.0;
        if (!toNumber(number, value))
            return false;
        seconds += value * found->seconds;
    }
    return true;
}

bool parseColons(const QRegularExpressionMatch& match, double& seconds)
{
    static const double scale[] = {1.0, 60.0, 3600.0, 86400.0};
    seconds = 0.0;
    int field = 0;
    for (int i = 4; i >= 1; --i) {
        const QString text = match.captured(i);
        if (text.isEmpty())
            continue;
        double value = 0.0;
        if (!toNumber(text, value))
            return false;
        seconds += value * scale[field++];
    }
    return true;
}

bool parseFrames(const QRegularExpressionMatch& match, double& seconds)
{
    QString number = match.captured(1);
    if (number.isEmpty())
        return false;
    number.remove(QRegularExpression(QStringLiteral("(frames|frame|fs|f)$"), kNoCase));
    double frames = 0.0;
    if (!toNumber(number, frames))
        return false;
    seconds = EffectTimeEditWidget::framesToSeconds(static_cast<float>(frames));
    return true;
}

} // namespace

EffectTimeEditWidget::EffectTimeEditWidget(QWidget* parent, double minimumFrameCount)
    : QLineEdit(parent), m_minimumFrameCount(minimumFrameCount)
{
    setFrameCount(0.0);
    const QString units = QStringLiteral(
        "(?:\\d*\\.?\\d*\\s*(?:d|ds|day|days))?\\s*(?:\\d*\\.?\\d*\\s*(?:h|hs|hour|hours))?\\s*"
        "(?:\\d*\\.?\\d*\\s*(?:m|min|mins|minute|minutes))?\\s*(?:\\d*\\.?\\d*\\s*(?:s|sec|secs|second|seconds))?");
    const QString colons = QStringLiteral(
        "(?:\\d*[\\.,]?\\d*)?:?\\s*(?:\\d*[\\.,]?\\d*)?:?\\s*(?:\\d*[\\.,]?\\d*)?:?\\s*(?:\\d*[\\.,]?\\d*)");
    const QString frames = QStringLiteral("(?:\\d*\\.?\\d*\\s*(?:f|fs|frame|frames))");
    const QRegularExpression pattern(QStringLiteral("(%1|%2|%3)").arg(units, colons, frames), kNoCase);
    m_validator = new QRegularExpressionValidator(pattern, this);
    setValidator(m_validator);
}

void EffectTimeEditWidget::setFrameCount(const double& frames)
{
    m_frameCount = frames;
    setText(secondsToString(framesToSeconds(static_cast<float>(frames))));
}

double EffectTimeEditWidget::readFrameCount() const
{
    bool ok = false;
    const double seconds = parseTimeString(text(), ok);
    if (!ok)
        return m_frameCount;
    const double frames = secondsToFrames(static_cast<float>(seconds));
    return frames > m_minimumFrameCount ? frames : m_minimumFrameCount;
}

double EffectTimeEditWidget::parseTimeString(const QString& text, bool& ok)
{
    ok = false;
    QString prepared = text.simplified();
    if (prepared.isEmpty()) {
        ok = true;
        return 0.0;
    }
    // An empty field after a colon reads as 0: "5:" is five minutes.
    prepared.replace(QLatin1Char(':'), QStringLiteral(":0"));
    prepared.remove(QRegularExpression(QStringLiteral("\\s")));

    static const QRegularExpression unitsForm(kUnitsForm, kNoCase);
    static const QRegularExpression colonForm(kColonForm, kNoCase);
    static const QRegularExpression framesForm(kFramesForm, kNoCase);
    // The first form that matches the whole text decides; its fields must read.
    const std::pair<const QRegularExpression*, bool (*)(const QRegularExpressionMatch&, double&)> forms[] = {
        {&unitsForm, parseUnits}, {&colonForm, parseColons}, {&framesForm, parseFrames}};
    for (const auto& [pattern, read] : forms) {
        const QRegularExpressionMatch match = pattern->match(prepared);
        if (!match.hasMatch())
            continue;
        double seconds = 0.0;
        if (!read(match, seconds))
            return 0.0;
        ok = true;
        return seconds;
    }
    qDebug().noquote() << "Failed to parse simplified time string:" << prepared << "originally:" << text;
    return 0.0;
}

float EffectTimeEditWidget::secondsToFrames(float seconds)
{
    const double rate = activeFrameRate();
    if (rate <= 0.0)
        return 0.0f;
    // Within single precision of a whole frame is that frame, so that 0.05 s
    // at 40 fps is exactly 2 frames and not 3.
    const double product = static_cast<double>(seconds) * rate;
    return static_cast<float>(std::ceil(snappedToWhole(product, std::numeric_limits<float>::epsilon())));
}

qint64 EffectTimeEditWidget::frameAtTime(double seconds, double rate)
{
    if (!(rate > 0.0) || !std::isfinite(seconds) || seconds <= 0.0)
        return 0;
    const double frames = std::floor(snappedToWhole(seconds * rate, kTypedTimeTolerance));
    return frames >= double(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                : qint64(frames);
}

float EffectTimeEditWidget::framesToSeconds(float frames)
{
    const double rate = activeFrameRate();
    if (rate <= 0.0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(frames) / rate);
}

QString EffectTimeEditWidget::secondsToString(float seconds)
{
    return clockText(static_cast<double>(seconds));
}

QString EffectTimeEditWidget::framesToString(float frames)
{
    // The seconds in double precision: a long show's frame times need more
    // than single precision to keep their hundredths.
    const double rate = activeFrameRate();
    return clockText(rate > 0.0 ? static_cast<double>(frames) / rate : 0.0);
}
