#include "show.h"

#include "shows/showgrouplist.h"
#include "undo/uidgenerator.h"
#include "zqcommon/clock.h"

Show::Show(QObject* parent, const QString& uid)
    : QObject(parent),
      m_uid(uid.isEmpty() ? UidGenerator::Instance()->createUid() : uid),
      m_rows(new ShowGroupList(this))
{
    connect(m_rows, &ShowGroupList::showResized, this, &Show::showResized);
    connect(m_rows, &ShowGroupList::needsRepaint, this, &Show::needsRepaint);
}

Effect* Show::getEffectByUid(const QString& uid) const
{
    for (Effect* effect : m_rows->listEffects()) {
        if (effect->uid() == uid)
            return effect;
    }
    return nullptr;
}

void Show::setFrameRate(double rate)
{
    if (rate == m_frameRate)
        return;
    m_frameRate = rate;
    emit needsRepaint();
}

void Show::requestMoreCanvasLength(qint64 frame)
{
    const qint64 candidate = qint64(double(m_canvasLength) * 1.5);
    m_canvasLength = frame < candidate ? candidate : qint64(double(frame) + m_frameRate);
    emit showResized();
}

void Show::ensureEffectVisible(const Effect& effect, Effect::Part part)
{
    emit ensureEffectPartVisible(effect, part);
    emit ensureRowVisible(effect.row());
}

void Show::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(name);
}

quint32 Show::currentTime()
{
    return static_cast<quint32>(ZqCommonUtils::Clock::instance()->now().toSecsSinceEpoch());
}

void Show::pushModificationTime(quint32 time)
{
    m_modificationTimes.append(time == 0 ? currentTime() : time);
}

quint32 Show::popModificationTime()
{
    if (m_modificationTimes.isEmpty())
        return currentTime();
    return m_modificationTimes.takeLast();
}

quint32 Show::modificationTime() const
{
    return m_modificationTimes.isEmpty() ? currentTime() : m_modificationTimes.last();
}
