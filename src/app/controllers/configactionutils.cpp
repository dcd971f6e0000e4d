#include "configactionutils.h"

#include "player3/os3controller.h"
#include "zqcolor/zqcolor.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QColor>
#include <QObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ConfigActionUtils {

quint32 readUInt32(const QDomElement& element, const QString& attribute, const QString& missing)
{
    bool ok = false;
    const uint value = element.attribute(attribute, missing).toUInt(&ok, 10);
    return ok ? quint32(value) : 0;
}

qint16 readInt16(const QDomElement& element, const QString& attribute, const QString& missing)
{
    bool ok = false;
    const short value = element.attribute(attribute, missing).toShort(&ok, 10);
    return ok ? qint16(value) : 0;
}

int readInt(const QDomElement& element, const QString& attribute, const QString& missing)
{
    bool ok = false;
    const int value = element.attribute(attribute, missing).toInt(&ok, 10);
    return ok ? value : 0;
}

quint32 readTruncatedUInt32(const QDomElement& element, const QString& attribute, const QString& missing)
{
    bool ok = false;
    const double value = element.attribute(attribute, missing).toDouble(&ok);
    // 2^63 is the first value no qint64 holds; converting beyond it, or a
    // NaN or infinity, would be undefined.
    constexpr double kLimit = 9223372036854775808.0;
    if (!ok || !std::isfinite(value) || value >= kLimit || value < -kLimit)
        return 0;
    return quint32(quint64(qint64(value)));
}

engine_hsb hsbOfQColor(const QString& reference)
{
    return Os3Controller::color2Hsb(ZqColorLibrary::Instance()->getQColor(reference));
}

engine_hsb hsbOfZqColor(const QString& reference)
{
    return Os3Controller::color2Hsb(ZqColorLibrary::Instance()->get(reference));
}

engine_hsb hsbOf(const QString& reference, ColorConversion conversion)
{
    return conversion == ColorConversion::ThroughZqColor ? hsbOfZqColor(reference) : hsbOfQColor(reference);
}

namespace {
// The steps from an 8-bit colour to those around it, three at most in each
// channel, nearest first. A record colour's saturation and brightness come
// in hundredths, which span two or three 8-bit steps each: the colours that
// write a record colour lie this near the one it describes.
const std::vector<std::array<int, 3>>& stepsAround()
{
    static const std::vector<std::array<int, 3>> steps = [] {
        std::vector<std::array<int, 3>> all;
        for (int red = -3; red <= 3; ++red) {
            for (int green = -3; green <= 3; ++green) {
                for (int blue = -3; blue <= 3; ++blue)
                    all.push_back({red, green, blue});
            }
        }
        std::stable_sort(all.begin(), all.end(), [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
            return a[0] * a[0] + a[1] * a[1] + a[2] * a[2] < b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
        });
        return all;
    }();
    return steps;
}

// A plain colour value as the conversion writes it, as hsbOf would, but
// without adding the value to the colour library's explicit colours.
engine_hsb hsbOfValue(const QString& value, ColorConversion conversion)
{
    const ZqColor color(value);
    return conversion == ColorConversion::ThroughZqColor ? Os3Controller::color2Hsb(color)
                                                         : Os3Controller::color2Hsb(color.getQColor(true));
}
} // namespace

QString colorNameOfHsb(const engine_hsb& hsb, ColorConversion conversion)
{
    const QColor described = Os3Controller::hsb2Color(hsb);
    const int channels[3] = {described.red(), described.green(), described.blue()};
    for (const std::array<int, 3>& step : stepsAround()) {
        int near[3];
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            near[i] = channels[i] + step[i];
            inside = inside && near[i] >= 0 && near[i] <= 255;
        }
        if (!inside)
            continue;
        const QString name = QColor(near[0], near[1], near[2]).name();
        if (hsbOfValue(name, conversion) == hsb)
            return name;
    }
    return described.name();
}

QString colorText(const QString& reference, bool comparison, ColorConversion conversion)
{
    if (comparison)
        return colorNameOfHsb(hsbOf(reference, conversion), conversion);
    return ZqColorLibrary::Instance()->getName(reference, ZqColorLibrary::NameOrColorText);
}

QString minutesText(quint32 frames)
{
    return QString::number(frames / 2400);
}

QString secondsText(quint32 frames)
{
    return QString::number((frames / 40) % 60);
}

QObject* copyOwner(QObject* parent, const QObject* original)
{
    return parent ? parent : original->parent();
}

} // namespace ConfigActionUtils
