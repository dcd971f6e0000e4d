#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "show.h"


// Owns the shows and knows the active one. Commands find shows here by uid.
class ShowModel : public QObject
{
    Q_OBJECT
public:
    static ShowModel* Instance();

    QList<Show*> shows() const { return m_shows; }
    // Takes ownership.
    void appendShow(Show* show);
    // The show with that uid that is not flagged deleted; null when none.
    Show* getShowByUid(const QString& uid) const;

    Show* activeShow() const { return m_activeShow; }
    void setActiveShow(Show* show);

    // Modification stamps: the active show, or every show in model order.
    void pushModificationTimeActiveShow(quint32 time);
    quint32 popModificationTimeActiveShow();
    // One time per show in model order, or an empty list for "now" everywhere.
    void pushModificationTimeAllShows(const QList<quint32>& times);
    QList<quint32> popModificationTimeAllShows();

    // Drops every show (used when a project is cleared).
    void clear();

signals:
    void activeShowChanged(Show* show);

private:
    explicit ShowModel(QObject* parent = nullptr);

    QList<Show*> m_shows;
    QPointer<Show> m_activeShow;
};
