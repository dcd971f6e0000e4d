#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class Playhead;
class QTimer;
class Show;
class TimelineLocation;

// The time ruler above the timeline canvas: labels the visible span at an
// interval that suits the zoom, shows the playhead and the marked range, and
// lets the user click or drag the playhead and drag the two marks. A drag
// held at either end scrolls the view, faster with every 50 ms tick.
// Without a show or a location it paints and handles nothing.
class TimelineStripWidget : public QWidget
{
    Q_OBJECT
public:
    TimelineStripWidget(TimelineLocation* location, QWidget* parent);

    Show* show() const { return m_show; }
    Playhead* playhead() const { return m_playhead; }
    QTimer* autoScrollTimer() const { return m_autoScrollTimer; }
    int autoScrollStep() const { return m_autoScrollStep; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    bool shouldAutoScroll(const QPoint& pos) const;
    void startAutoScroll();
    void stopAutoScroll();

    // The labelled interval in seconds for a ruler that wide at that zoom.
    double labelInterval(int width, double pixelsPerSecond) const;

signals:
    void markInMoved(quint64 frame);
    void markOutMoved(quint64 frame);

public slots:
    void handleSetShow(Show* show);
    void handleLocationChanged();
    void doAutoScroll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintRuler(QPainter& painter);
    void movePlayheadTo(double x);

    // Guarded: the show model destroys deleted shows while one may be shown.
    QPointer<Show> m_show;
    QPointer<TimelineLocation> m_location;
    Playhead* m_playhead;
    QTimer* m_autoScrollTimer;
    int m_autoScrollStep = 0;
    bool m_draggingMarkIn = false;
    bool m_draggingMarkOut = false;
    // Where the mouse last was: the autoscroll steers by it.
    QPoint m_lastPos;
    QList<double> m_labelIntervals;
};
