/*
 * Maps between a show's frames and rows and the canvas's pixels, with the two scroll bars holding
 * the position. Their values are pixels: frame times pixels per frame across, row times 25 down. A
 * zoom change recomputes the pixels per frame, then the bar ranges, then the position, in that
 * order, since a bar clamps its value to its range. setShow() hands the old show its location and
 * restores the new show's. Bar movements reach listeners through valuesUpdated().
 */
#include "shows/timelinelocation.h"

#include "selection/effectselection.h"
#include "shows/show.h"

#include <QAbstractButton>
#include <QDebug>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>

TimelineLocation::TimelineLocation(QScrollBar* vertical, QScrollBar* horizontal, QSlider* zoom,
                                   QAbstractButton* zoomOut, QAbstractButton* zoomIn, QObject* parent)
    : QObject(parent), m_vertical(vertical), m_horizontal(horizontal), m_zoom(zoom)
{
    Q_ASSERT(vertical && horizontal && zoom);
    for (QScrollBar* bar : {m_vertical, m_horizontal}) {
        bar->setTracking(true);
        bar->setFocusPolicy(Qt::StrongFocus);
        connect(bar, &QScrollBar::valueChanged, this, &TimelineLocation::handleScrollBarsChanged);
    }
    m_zoom->setTracking(true);
    m_zoom->setRange(0, 100);
    m_zoom->setValue(75);
    connect(m_zoom, &QSlider::valueChanged, this, &TimelineLocation::handleZoomSliderChanged);
    if (zoomOut)
        connect(zoomOut, &QAbstractButton::clicked, this, &TimelineLocation::handleZoomOutButtonClicked);
    if (zoomIn)
        connect(zoomIn, &QAbstractButton::clicked, this, &TimelineLocation::handleZoomInButtonClicked);
}

double TimelineLocation::frameRate() const { return m_show ? m_show->frameRate() : 30.0; }
int TimelineLocation::canvasWidth() const { return m_mainWidget ? m_mainWidget->width() : 10; }
int TimelineLocation::canvasHeight() const { return m_mainWidget ? m_mainWidget->height() : 10; }
double TimelineLocation::pixelsPerSecond() const { return m_pixelsPerFrame * frameRate(); }
int TimelineLocation::getVerticalPageStep() const { return canvasHeight(); }
int TimelineLocation::getHorizontalPageStep() const { return canvasWidth(); }
int TimelineLocation::horizontalValue() const { return m_horizontal->value(); }
int TimelineLocation::verticalValue() const { return m_vertical->value(); }

void TimelineLocation::setMainWidget(QWidget* widget)
{
    m_mainWidget = widget;
    handleShowResized();
}

// Derives the location from the bar values. A vertical value of 60 is 2.4 rows: firstRow is 2 and
// firstRowY is (2 - 2.4) * 25 = -10, so that row begins 10 pixels above the canvas top.
ActiveLocation TimelineLocation::activeLocation() const
{
    ActiveLocation l;
    const double rows = m_vertical->value() / 25.0;
    l.firstRow = int(std::floor(rows));
    l.firstRowY = (l.firstRow - rows) * 25.0;
    // A zero zoom (a canvas without width) shows frame 0 rather than dividing by it.
    l.firstFrame = m_pixelsPerFrame > 0.0 ? qint64(m_horizontal->value() / m_pixelsPerFrame) : 0;
    l.firstSecond = l.firstFrame / frameRate();
    l.pixelsPerRow = 25.0;
    l.pixelsPerFrame = m_pixelsPerFrame;
    l.pixelsPerSecond = pixelsPerSecond();
    return l;
}

// The first visible frame starts 10 pixels in. At 4 pixels per frame with first frame 100, x = 50
// gives 40 / 4 + 100 = 110.
qint64 TimelineLocation::convertPointToFrame(double x) const
{
    const ActiveLocation l = activeLocation();
    if (l.pixelsPerFrame <= 0.0)
        return l.firstFrame;
    return qint64((x - 10.0) / l.pixelsPerFrame + double(l.firstFrame));
}

// With firstRow 2 and firstRowY -10, y = 20 gives floor(30 / 25) = 1, so row 3.
int TimelineLocation::convertPointToRow(double y) const
{
    const ActiveLocation l = activeLocation();
    return l.firstRow + int(std::floor((y - l.firstRowY) / l.pixelsPerRow));
}

void TimelineLocation::handleShowResized()
{
    if (!m_show)
        return;
    // One and a half canvas lengths, less the visible width: 1000 frames at 4 pixels on an 800
    // pixel canvas give 6000 - 800 = 5200. The result is held in 64 bits so that the check below
    // can see a value too large for int.
    const qint64 wide = qint64(m_pixelsPerFrame * double(m_show->canvasLengthInFrames()) * 1.5) - canvasWidth();
    if (wide > INT_MAX) {
        qDebug() << "Error: QScrollBar range overflow; reverting to INT_MAX";
        m_horizontal->setRange(0, INT_MAX);
    } else {
        m_horizontal->setRange(0, int(std::max<qint64>(0, wide)));
    }
    m_horizontal->setPageStep(canvasWidth());
    m_horizontal->setSingleStep(int(m_pixelsPerFrame * m_show->frameRate()));
    m_vertical->setRange(0, std::max(0, int(m_show->canvasHeightInRows() * 25.0) - canvasHeight()));
    m_vertical->setPageStep(canvasHeight());
    m_vertical->setSingleStep(25);
    emit valuesUpdated();
}

void TimelineLocation::handleWidgetResized() { handleShowResized(); }

// Turns the slider into a number of visible frames. The top end shows five seconds, the bottom end
// the longer of 30 seconds and 1.5 canvas lengths. The curve bends at the middle, where p equals
// knee, at most 10 percent, so the upper half zooms finely. For 1800 frames at 30 a second, slider
// 75 gives a = 25, p of about 5, and 5 * (2700 - 150) / 100 + 150, about 277 frames.
void TimelineLocation::handleZoomSliderChanged(int value)
{
    if (!m_mainWidget || !m_show)
        return;
    const double span = double(m_show->canvasLengthInFrames()) * 1.5;
    const double d = span / 86400.0;
    const double knee = (100.0 - std::min(d, 99.9)) / 10.0;
    const double a = m_zoom->maximum() - value;
    const double p = a < 50 ? knee / 100.0 * (a * 100.0 / 50.0) : knee + (1.0 - knee / 100.0) * ((a - 50.0) * 100.0 / 50.0);
    const double shortest = 5.0 * m_show->frameRate();
    const double longest = std::max(30.0 * m_show->frameRate(), span);
    const double visible = p * (longest - shortest) / 100.0 + shortest;
    const double perFrame = canvasWidth() / visible;
    if (perFrame == m_pixelsPerFrame)
        return;
    // Taken before the scale changes, because firstFrame is the bar value divided by the current
    // scale.
    const ActiveLocation before = activeLocation();
    m_pixelsPerFrame = perFrame;
    handleShowResized();
    m_horizontal->setValue(int(double(std::max<qint64>(before.firstFrame, 0)) * m_pixelsPerFrame));
}

void TimelineLocation::handleZoomOutButtonClicked() { m_zoom->setValue(m_zoom->minimum()); }
void TimelineLocation::handleZoomInButtonClicked() { m_zoom->setValue(m_zoom->maximum()); }
void TimelineLocation::handleScrollBarsChanged(int) { emit valuesUpdated(); }

void TimelineLocation::setShow(Show* show)
{
    if (m_show) {
        disconnect(m_show, nullptr, this, nullptr);
        // Must come before m_show is cleared, as activeLocation() reads the show's frame rate.
        m_show->setDisplayLocation(activeLocation());
        m_show = nullptr;
    }
    m_show = show;
    if (!show) {
        emit newShowSet(nullptr);
        return;
    }
    connect(show, &Show::needsRepaint, this, &TimelineLocation::showNeedsRepaint);
    connect(show, &Show::showResized, this, &TimelineLocation::handleShowResized);
    connect(show, &Show::ensureEffectPartVisible, this, &TimelineLocation::handleEnsureEffectPartVisible);
    connect(show, &Show::ensureRowVisible, this, &TimelineLocation::handleEnsureRowVisible);
    const ActiveLocation saved = show->displayLocation();
    handleShowResized();
    // Called directly because setting a slider to the value it already holds emits no signal, and
    // the scale must fit the new show before the saved frame is turned into pixels.
    handleZoomSliderChanged(m_zoom->value());
    m_horizontal->setValue(int(double(saved.firstFrame) * m_pixelsPerFrame));
    m_vertical->setValue(int(saved.firstRow * 25.0 - saved.firstRowY));
    const qint64 seconds = qint64(double(show->showLengthInFrames(false)) / show->frameRate());
    // Shows of a minute or more open zoomed out, shorter ones zoomed in; the slider's handler
    // keeps the restored first frame.
    m_zoom->setValue(seconds > 59 ? 15 : 90);
    emit valuesUpdated();
    emit newShowSet(show);
}

void TimelineLocation::setFirstFrame(qint64 first)
{
    m_horizontal->setValue(int(double(std::max<qint64>(first, 0)) * m_pixelsPerFrame));
}

void TimelineLocation::ensureFrameVisible(qint64 frame) { setFirstFrame(frame); }

// Keeps a quarter of the visible frames as lead in the direction of travel. With 100 to 300
// visible, q is 50: frame 280 going forward moves the first frame to 130, frame 120 going backward
// moves it to 70. A frame outside the view lands a quarter in from the left going forward, three
// quarters in going backward.
void TimelineLocation::ensureFrameVisible(qint64 frame, bool forward)
{
    if (m_pixelsPerFrame <= 0.0)
        return;
    const qint64 first = activeLocation().firstFrame;
    const qint64 last = qint64(getHorizontalPageStep() / m_pixelsPerFrame + double(first));
    const qint64 q = (last - first) / 4;
    const bool inside = frame >= first && frame <= last;
    if (inside && forward) {
        if (frame + q <= last)
            return;
        setFirstFrame(first + (frame + q - last));
    } else if (inside) {
        if (frame - q >= first)
            return;
        setFirstFrame(frame - q);
    } else {
        setFirstFrame(forward ? frame - q : frame - 3 * q);
    }
}

// Scrolls only when the range lies wholly outside the view; a partial overlap counts as visible.
void TimelineLocation::ensureFrameRangeVisible(qint64 start, qint64 end)
{
    if (m_pixelsPerFrame <= 0.0)
        return;
    const qint64 first = activeLocation().firstFrame;
    const qint64 last = qint64(getHorizontalPageStep() / m_pixelsPerFrame + double(first));
    if (end < first)
        ensureFrameVisible(end, false);
    else if (last < start)
        ensureFrameVisible(start, true);
}

void TimelineLocation::handleEnsureEffectPartVisible(const Effect& effect, Effect::Part part)
{
    qint64 frame;
    switch (part) {
    case Effect::EffectStart:
        frame = effect.startFrame();
        break;
    case Effect::EffectEnd:
        frame = effect.startFrame() + effect.duration();
        break;
    case Effect::FadeInEnd:
        frame = effect.startFrame() + effect.fadeIn();
        break;
    case Effect::FadeOutStart:
        frame = effect.startFrame() + effect.duration() - effect.fadeOut();
        break;
    default:
        ensureFrameRangeVisible(effect.startFrame(), effect.endFrame());
        return;
    }
    ensureFrameRangeVisible(frame, frame);
}

void TimelineLocation::handleEnsureRowVisible(int row)
{
    if (!m_show)
        return;
    // A row whose top edge is in view leaves the bar alone; otherwise it becomes the top row, as
    // far as the bar's range allows.
    const int y = int(row * 25.0);
    if (y < m_vertical->value() || y > m_vertical->value() + canvasHeight())
        m_vertical->setValue(y);
}

void TimelineLocation::handleMouseWheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (delta.x() != 0 && delta.y() == 0) {
        m_horizontal->setValue(m_horizontal->value() - delta.x());
    } else if (event->modifiers() & Qt::AltModifier) {
        // Option and the wheel zoom: up zooms in, three slider steps a notch.
        const int steps = 3 * m_zoom->singleStep();
        m_zoom->setValue(m_zoom->value() + (delta.y() > 0 ? steps : -steps));
    } else {
        // Qt reports 120 for a standard wheel notch, so each notch moves one row: a delta of 240
        // scrolls up by 50 pixels.
        m_vertical->setValue(int(m_vertical->value() + (delta.y() / 120) * -25.0));
    }
    event->accept();
}

void TimelineLocation::setEffectSelection(EffectSelection* selection) { m_effectSelection = selection; }

EffectSelection* TimelineLocation::effectSelection() const { return m_effectSelection; }
