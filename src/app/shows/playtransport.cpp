/*
 * Moves the current show's playhead from three timers: one for play and one for each held step
 * button. Play does not count ticks; it adds the frames due since the clock was last restarted to
 * m_playStartFrame, so whatever moves the playhead must also restart that clock. The transport's
 * own moves carry the id 1 and do this themselves where needed, while handlePlayheadMoved() does
 * it for moves with other ids. Held buttons take precedence over play, which resumes from where
 * they leave the playhead.
 */
#include "shows/playtransport.h"

#include "shell/preferences.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "shows/timelinelocation.h"
#include "zqcommon/clock.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
const quint64 kUnset = quint64(-1);
// The most frames a held button moves per tick.
const int kMaxStep = 30;
} // namespace

PlayTransport::PlayTransport(QObject* parent)
    : QObject(parent), m_playTimer(new QTimer(this)), m_forwardTimer(new QTimer(this)), m_reverseTimer(new QTimer(this))
{
    m_forwardTimer->setInterval(50);
    m_reverseTimer->setInterval(50);
    connect(m_playTimer, &QTimer::timeout, this, &PlayTransport::handlePlayShow);
    connect(m_forwardTimer, &QTimer::timeout, this, &PlayTransport::handleForwardShow);
    connect(m_reverseTimer, &QTimer::timeout, this, &PlayTransport::handleReverseShow);
    // A show that is already active is not picked up here; m_show stays null until the next
    // activation or a call to setShow().
    connect(ShowModel::Instance(), &ShowModel::showActivated, this, &PlayTransport::handleShowActivated);
    connect(ShowModel::Instance(), &ShowModel::cleared, this, &PlayTransport::handleMarksCleared);
}

bool PlayTransport::playing() const { return m_playTimer->isActive(); }
bool PlayTransport::repeating() const { return m_forwardTimer->isActive() || m_reverseTimer->isActive(); }
int PlayTransport::playInterval() const { return m_playTimer->interval(); }

qint64 PlayTransport::elapsedMs() const
{
    // A negative start means the clock has never been started and counts as no time elapsed.
    return m_clockStart < 0 ? 0 : ZqCommonUtils::Clock::instance()->elapsedMs() - m_clockStart;
}

// The start frame and start time belong together: changing one alone would make the next play tick
// jump.
void PlayTransport::restartClock(qint64 startFrame)
{
    m_playStartFrame = double(startFrame);
    m_clockStart = ZqCommonUtils::Clock::instance()->elapsedMs();
}

void PlayTransport::handleShowActivated(const QString&) { setShow(ShowModel::Instance()->activeShow()); }

void PlayTransport::setShow(Show* show)
{
    // The old show is released before the pointer changes; otherwise its playhead moves would
    // still reach this transport.
    if (m_show) {
        if (m_show->simulating())
            m_show->setSimulating(false);
        disconnect(m_show, &Show::playheadMoved, this, &PlayTransport::handlePlayheadMoved);
    }
    m_show = show;
    if (m_show)
        connect(m_show, &Show::playheadMoved, this, &PlayTransport::handlePlayheadMoved);
    // An id other than 1, so this both refreshes the time text and bases the clock on the new
    // show's playhead.
    handlePlayheadMoved(-1);
    if (m_location)
        m_location->setShow(m_show);
}

void PlayTransport::handlePlayShowToggled(bool on)
{
    // Switching off also works without a show, so the timer can always be stopped.
    if (!on) {
        if (m_show)
            m_show->setSimulating(false);
        m_playTimer->stop();
        return;
    }
    if (!m_show)
        return;
    // An empty show is not marked as simulating, yet the timer starts; handlePlayShow() sets the
    // flag once the show has a length.
    if (m_show->showLengthInFrames(true) != 0)
        m_show->setSimulating(true);
    // At 30 frames per second this gives 33 ms. The lost fraction does no harm, as
    // handlePlayShow() works out the frame from the unrounded period.
    m_playTimer->setInterval(int(1000.0 / m_show->frameRate()));
    restartClock(m_show->playheadLocation());
    m_playTimer->start();
}

// Emits playStopped only when play was running. Switching off through handlePlayShowToggled()
// emits nothing.
void PlayTransport::stopShowPlayback()
{
    if (!playing())
        return;
    handlePlayShowToggled(false);
    emit playStopped();
}

void PlayTransport::handlePlayShow()
{
    // While a step button is held, its timer owns the playhead; play would otherwise pull against
    // it.
    if (repeating())
        return;
    if (!m_show)
        return;
    const qint64 length = m_show->showLengthInFrames(true);
    if (length == 0)
        return;
    if (!m_show->simulating())
        m_show->setSimulating(true);
    const double period = 1000.0 / m_show->frameRate();
    // At 40 frames per second a period is 25 ms: 260 ms after starting at frame 100, n is 10 and
    // frame 110 is due.
    const qint64 n = qint64(std::floor(double(elapsedMs()) / period));
    qint64 frame = qint64(m_playStartFrame + double(n));
    const quint64 markIn = m_show->markInFrame();
    const quint64 markOut = m_show->markOutFrame();
    if (markIn != kUnset && frame < qint64(markIn)) {
        m_playStartFrame = double(markIn);
        frame = qint64(markIn);
    }
    // The mark-out frame itself is still played, as is the last frame, length - 1.
    const bool pastEnd = frame > length - 1 || (markOut != kUnset && frame > qint64(markOut));
    if (pastEnd) {
        // Looping returns to the mark in, or to frame 0 without one. Otherwise the playhead is
        // sent to a mark out inside the show, or else to length, and the timer keeps running;
        // later ticks come back here and hold it there.
        if (Preferences::Instance()->loopWhileSimulating())
            frame = markIn != kUnset ? qint64(markIn) : 0;
        else
            frame = markOut != kUnset && qint64(markOut) < length ? qint64(markOut) : length;
        restartClock(frame);
    }
    // The id 1 keeps handlePlayheadMoved() from restarting the clock. A restart on every tick
    // would drop the time already elapsed beyond the frame and slow the show.
    m_show->setPlayheadLocation(frame, 1);
    m_show->simulateShowAtPlayhead();
    if (m_location)
        m_location->ensureFrameVisible(frame, true);
}

void PlayTransport::handleRestartShow()
{
    if (!m_show)
        return;
    m_show->setPlayheadLocation(0, 1);
    if (m_location)
        m_location->ensureFrameVisible(0);
    // The move above carries the transport's own id, so the clock is restarted by hand. If play is
    // running with a mark in after frame 0, its next tick jumps to that mark.
    restartClock(0);
}

void PlayTransport::stepPressed(QTimer* timer, int& steps)
{
    if (m_show)
        m_show->setSimulating(true);
    // Each press begins again at one frame per tick.
    steps = 0;
    timer->start();
}

void PlayTransport::stepReleased(QTimer* timer, int& steps)
{
    // When play is running, the show stays simulating, because play carries on after the release.
    if (!playing() && m_show)
        m_show->setSimulating(false);
    timer->stop();
    steps = 0;
}

void PlayTransport::handleForwardShowPressed() { stepPressed(m_forwardTimer, m_forwardSteps); }
void PlayTransport::handleForwardShowReleased() { stepReleased(m_forwardTimer, m_forwardSteps); }
void PlayTransport::handleReverseShowPressed() { stepPressed(m_reverseTimer, m_reverseSteps); }
void PlayTransport::handleReverseShowReleased() { stepReleased(m_reverseTimer, m_reverseSteps); }

void PlayTransport::handleForwardShow()
{
    // Holding the button speeds up: the ticks move 1, 2, 3 frames and so on up to 30. Five ticks
    // cover 1 + 2 + 3 + 4 + 5 = 15 frames.
    const int step = std::min(m_forwardSteps + 1, kMaxStep);
    ++m_forwardSteps;
    if (!m_show)
        return;
    const qint64 frame = std::min(m_show->playheadLocation() + step, m_show->showLengthInFrames(true) - 1);
    m_show->setPlayheadLocation(frame, 1);
    // Keeps play's start at the stepped position, so it continues from there after the release.
    restartClock(m_show->playheadLocation());
    m_show->simulateShowAtPlayhead();
    if (m_location)
        m_location->ensureFrameVisible(frame, true);
}

void PlayTransport::handleReverseShow()
{
    const int step = std::min(m_reverseSteps + 1, kMaxStep);
    ++m_reverseSteps;
    if (!m_show)
        return;
    // The same growing step as forward, stopped at frame 0.
    const qint64 frame = std::max<qint64>(m_show->playheadLocation() - step, 0);
    restartClock(frame);
    m_show->setPlayheadLocation(frame, 1);
    m_show->simulateShowAtPlayhead();
    if (m_location)
        m_location->ensureFrameVisible(frame, false);
}

void PlayTransport::handlePlayheadMoved(int id)
{
    if (!m_show)
        return;
    // Sent for the transport's own moves too, so the time display follows play.
    emit playheadTimeChanged(m_show->playheadTimeString());
    // Moves by anybody else (the ruler, step keys, the simulating flag)
    // re-base the clock so running play continues from the new place.
    if (id != 1)
        restartClock(m_show->playheadLocation());
}

void PlayTransport::handleMarkInButtonPressed()
{
    if (!m_show)
        return;
    quint64 frame = quint64(m_show->playheadLocation());
    const quint64 markOut = m_show->markOutFrame();
    // Keeps the mark in from passing the mark out: with mark out 200 and the playhead at 250, the
    // mark in becomes 200. The text sent below shows this limited frame.
    if (markOut != kUnset && frame > markOut)
        frame = markOut;
    m_show->setMarkInFrame(frame);
    emit markInTextChanged(m_show->framesToTime(int(frame)));
    emit marksChanged();
}

void PlayTransport::handleMarkOutButtonPressed()
{
    if (!m_show)
        return;
    quint64 frame = quint64(m_show->playheadLocation());
    const quint64 markIn = m_show->markInFrame();
    // The mirror case: with mark in 100 and the playhead at 40, the mark out becomes 100.
    if (markIn != kUnset && frame < markIn)
        frame = markIn;
    m_show->setMarkOutFrame(frame);
    emit markOutTextChanged(m_show->framesToTime(int(frame)));
    emit marksChanged();
}

// Also runs when the show model is cleared. The texts are emptied even without a show, and
// marksChanged comes last so that listeners read the marks already unset.
void PlayTransport::handleMarksCleared()
{
    emit markInTextChanged(QString());
    emit markOutTextChanged(QString());
    if (m_show) {
        m_show->setMarkInFrame(kUnset);
        m_show->setMarkOutFrame(kUnset);
    }
    emit marksChanged();
}
