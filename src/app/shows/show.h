#pragma once

#include <QList>
#include <QObject>
#include <QString>

// A show: rows of effects on the timeline. This holds its identity and the
// stack of modification times that undoable edits push and pop; rendering
// compares the top against a rendered file's time to decide whether to render again.
class Show : public QObject
{
    Q_OBJECT
public:
    explicit Show(QObject* parent = nullptr, const QString& uid = QString());

    QString uid() const { return m_uid; }
    QString name() const { return m_name; }
    void setName(const QString& name);

    bool deleted() const { return m_deleted; }
    void setDeleted(bool deleted) { m_deleted = deleted; }

    // Whether the show is being previewed on the map (playing, or showing the
    // frame at its playhead); the map then paints only the simulation.
    bool simulating() const { return m_simulating; }
    void setSimulating(bool simulating) { m_simulating = simulating; }

    // Seconds since 1970-01-01 UTC. Pushing 0 pushes the current time; popping
    // an empty stack answers the current time.
    void pushModificationTime(quint32 time);
    quint32 popModificationTime();
    // The top of the stack, or the current time when it is empty.
    quint32 modificationTime() const;
    int modificationTimeDepth() const { return m_modificationTimes.size(); }

    static quint32 currentTime();

signals:
    void nameChanged(const QString& name);

private:
    QString m_uid;
    QString m_name;
    bool m_deleted = false;
    bool m_simulating = false;
    QList<quint32> m_modificationTimes;
};
