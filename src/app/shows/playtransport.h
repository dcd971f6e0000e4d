#pragma once

#include "shows/timelinelocation.h"

#include <QObject>
#include <QPointer>

class QTimer;
class Show;

// The playback engine of the Timelines panel: the play timer that moves the
// active show's playhead to the frame due by the elapsed time and renders it,
// fast forward and reverse while a button is held, restart, the marks and
// looping. The elapsed time comes from the Clock seam, so late or dropped
// ticks skip frames rather than slow the show. The panel's widgets drive the
// slots and follow the signals.
class PlayTransport : public QObject
{
    Q_OBJECT
public:
    explicit PlayTransport(QObject* parent = nullptr);

    // Guarded: the show model destroys deleted shows while one may be current.
    Show* show() const { return m_show; }
    void setTimelineLocation(TimelineLocation* location) { m_location = location; }

    bool playing() const;
    bool repeating() const;
    int playInterval() const;
    QTimer* playTimer() const { return m_playTimer; }
    QTimer* forwardTimer() const { return m_forwardTimer; }
    QTimer* reverseTimer() const { return m_reverseTimer; }

public slots:
    // The model's active show became current (its playhead moves are followed).
    void handleShowActivated(const QString& uid);
    void setShow(Show* show);
    void handlePlayShowToggled(bool on);
    void handlePlayShow();
    void stopShowPlayback();
    void handleRestartShow();
    void handleForwardShowPressed();
    void handleForwardShowReleased();
    void handleForwardShow();
    void handleReverseShowPressed();
    void handleReverseShowReleased();
    void handleReverseShow();
    void handlePlayheadMoved(int id);
    void handleMarkInButtonPressed();
    void handleMarkOutButtonPressed();
    void handleMarksCleared();

signals:
    // The playhead time text to show, after every move.
    void playheadTimeChanged(const QString& text);
    void markInTextChanged(const QString& text);
    void markOutTextChanged(const QString& text);
    // Play stopped by the transport itself (the play button unchecks).
    void playStopped();
    void marksChanged();

private:
    void restartClock(qint64 startFrame);
    qint64 elapsedMs() const;
    void stepPressed(QTimer* timer, int& steps);
    void stepReleased(QTimer* timer, int& steps);

    QPointer<Show> m_show;
    QPointer<TimelineLocation> m_location;
    QTimer* m_playTimer;
    QTimer* m_forwardTimer;
    QTimer* m_reverseTimer;
    double m_playStartFrame = 0.0;
    qint64 m_clockStart = -1; // null until first started
    int m_forwardSteps = 0;
    int m_reverseSteps = 0;
};
