#include "configactionutils.h"

#include "player3/os3controller.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QObject>

#include <cmath>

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

QString colorNameOfHsb(const engine_hsb& hsb)
{
    return Os3Controller::hsb2Color(hsb).name();
}

QString colorText(const QString& reference, bool comparison)
{
    if (comparison)
        return colorNameOfHsb(hsbOfZqColor(reference));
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
