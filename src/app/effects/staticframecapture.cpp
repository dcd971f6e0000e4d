/*
 * Freezes an effect at one frame: while the switch is on, progressFrame runs the capture step and
 * answers the effect's start plus the kept offset, otherwise it hands the frame back. The
 * remaining functions give the property table and the edit widget their names, editor and toggle
 * for the two stored values.
 */
#include "effects/staticframecapture.h"

#include "effects/sweepproperties.h"

#include <QMetaObject>

#include <cmath>

namespace {
const char* const kStaticEffect = "staticEffect";
const char* const kStaticFrame = "staticFrame";
} // namespace

void StaticFrameCapture::setFrame(double offset, qint64 duration)
{
    // Beyond the last frame the last frame, before the start the first; a
    // value that is no number at all (a script, a file) the first.
    const double last = double(duration) - 1.0;
    // For a duration of 10, an offset of 12.7 becomes 9 and 3.8 becomes 3. Duration 0 makes last
    // -1, which ends as 0.
    double r = offset;
    if (r >= last)
        r = last;
    m_frame = (r < 0.0 || std::isnan(r)) ? 0 : qint64(std::trunc(r));
    m_frameTaken = true;
}

bool StaticFrameCapture::update(double offset, qint64 duration)
{
    if (!m_on) {
        m_frameTaken = false;
        return false;
    }
    if (m_frameTaken)
        return false;
    setFrame(offset, duration);
    return true;
}

qint64 StaticFrameCapture::progressFrame(Effect& effect, qint64 frame)
{
    const qint64 start = effect.startFrame();
    // update sets its flag before the signal goes out, so a slot that evaluates the static effect
    // again takes no second frame.
    if (update(double(frame) - double(start), effect.duration()))
        emit effect.propertiesChanged();
    return m_on ? start + m_frame : frame;
}

bool StaticFrameCapture::isOwnProperty(const QString& name)
{
    return name == QLatin1String(kStaticEffect) || name == QLatin1String(kStaticFrame);
}

QString StaticFrameCapture::displayName(const Effect& effect, const QString& name)
{
    if (name == QLatin1String(kStaticEffect))
        return effect.metaObject()->tr("Static", nullptr, -1);
    if (name == QLatin1String(kStaticFrame))
        return effect.metaObject()->tr("Static Index", nullptr, -1);
    return QString();
}

Effect::EditWidgetFactoryEnum StaticFrameCapture::editor(const QString& name)
{
    return name == QLatin1String(kStaticFrame) ? Effect::EditEffectTime : Effect::EditDefault;
}

EffectPropertyEditWidget::Property StaticFrameCapture::toggleEntry(const Effect& effect, bool on)
{
    return SweepProperties::toggleEntry(kStaticEffect, ":/effectIcons/unpauseEffect.svg",
                                        ":/effectIcons/pauseEffect.svg", displayName(effect, kStaticEffect), on);
}
