#include "showmodel.h"

#include "show.h"

ShowModel* ShowModel::Instance()
{
    static ShowModel* instance = new ShowModel;
    return instance;
}

ShowModel::ShowModel(QObject* parent) : QObject(parent) {}

void ShowModel::appendShow(Show* show)
{
    Q_ASSERT(show);
    show->setParent(this);
    m_shows.append(show);
}

Show* ShowModel::getShowByUid(const QString& uid) const
{
    for (Show* show : m_shows) {
        if (!show->deleted() && show->uid() == uid)
            return show;
    }
    return nullptr;
}

void ShowModel::setActiveShow(Show* show)
{
    if (m_activeShow == show)
        return;
    m_activeShow = show;
    emit activeShowChanged(show);
}

void ShowModel::pushModificationTimeActiveShow(quint32 time)
{
    if (m_activeShow)
        m_activeShow->pushModificationTime(time);
}

quint32 ShowModel::popModificationTimeActiveShow()
{
    return m_activeShow ? m_activeShow->popModificationTime() : 0;
}

void ShowModel::pushModificationTimeAllShows(const QList<quint32>& times)
{
    const bool perShow = times.size() == m_shows.size();
    for (int i = 0; i < m_shows.size(); ++i)
        m_shows.at(i)->pushModificationTime(perShow ? times.at(i) : 0);
}

QList<quint32> ShowModel::popModificationTimeAllShows()
{
    QList<quint32> times;
    times.reserve(m_shows.size());
    for (Show* show : m_shows)
        times.append(show->popModificationTime());
    return times;
}

void ShowModel::clear()
{
    setActiveShow(nullptr);
    qDeleteAll(m_shows);
    m_shows.clear();
}
