#include "show.h"

#include "undo/uidgenerator.h"
#include "zqcommon/clock.h"

Show::Show(QObject* parent, const QString& uid)
    : QObject(parent), m_uid(uid.isEmpty() ? UidGenerator::Instance()->createUid() : uid)
{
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
