#pragma once

#include "effects/effect.h"

#include <QList>
#include <QObject>
#include <QString>

class ShowGroupList;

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

    // The rows; the show owns them and, through them, lists its effects.
    ShowGroupList* showGroupList() const { return m_rows; }
    // The first effect with that uid on the rows, deleted ones included.
    Effect* getEffectByUid(const QString& uid) const;

    double frameRate() const { return m_frameRate; }
    void setFrameRate(double rate);

    // Frames the timeline canvas covers; it only grows.
    qint64 canvasLengthInFrames() const { return m_canvasLength; }
    void requestMoreCanvasLength(qint64 frame);

    // Asks the timeline to scroll the part of the effect and its row into view.
    void ensureEffectVisible(const Effect& effect, Effect::Part part);

signals:
    void nameChanged(const QString& name);
    void needsRepaint();
    void showResized();
    void ensureEffectPartVisible(const Effect& effect, Effect::Part part);
    void ensureRowVisible(int row);

private:
    QString m_uid;
    QString m_name;
    bool m_deleted = false;
    bool m_simulating = false;
    QList<quint32> m_modificationTimes;
    ShowGroupList* m_rows;
    double m_frameRate = 40.0;
    qint64 m_canvasLength = 12000;
};
