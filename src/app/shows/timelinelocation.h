#pragma once

#include "effects/effect.h"
#include "shows/activelocation.h"

#include <QObject>
#include <QPointer>

class EffectSelection;
class QAbstractButton;
class QScrollBar;
class QSlider;
class QWheelEvent;
class QWidget;
class Show;

// Which part of a show the timeline shows: the zoom, the first frame and the
// first row. It drives the scroll bars and the zoom slider the show chooser
// hands it, and the canvas, row headers and ruler all convert through it.
class TimelineLocation : public QObject
{
    Q_OBJECT
public:
    TimelineLocation(QScrollBar* vertical, QScrollBar* horizontal, QSlider* zoom, QAbstractButton* zoomOut,
                     QAbstractButton* zoomIn, QObject* parent);

    void setShow(Show* show);
    Show* currentShow() const { return m_show; }
    void setMainWidget(QWidget* widget);
    // The canvas's selection, kept for the row headers.
    void setEffectSelection(EffectSelection* selection);
    EffectSelection* effectSelection() const;

    ActiveLocation activeLocation() const;
    double pixelsPerFrame() const { return m_pixelsPerFrame; }
    double pixelsPerRow() const { return 25.0; }
    double pixelsPerSecond() const;

    qint64 convertPointToFrame(double x) const;
    int convertPointToRow(double y) const;

    void ensureFrameVisible(qint64 frame);
    void ensureFrameVisible(qint64 frame, bool forward);
    void ensureFrameRangeVisible(qint64 start, qint64 end);

    int getVerticalPageStep() const;
    int getHorizontalPageStep() const;
    int horizontalValue() const;
    int verticalValue() const;
    // The bars the canvas's autoscroll moves.
    QScrollBar* verticalScrollBar() const { return m_vertical; }
    QScrollBar* horizontalScrollBar() const { return m_horizontal; }

    void handleMouseWheelEvent(QWheelEvent* event);

signals:
    void showNeedsRepaint();
    void valuesUpdated();
    void newShowSet(Show* show);

public slots:
    void handleWidgetResized();
    void handleEnsureEffectPartVisible(const Effect& effect, Effect::Part part);
    void handleEnsureRowVisible(int row);
    void handleScrollBarsChanged(int value);
    void handleZoomSliderChanged(int value);
    void handleZoomOutButtonClicked();
    void handleZoomInButtonClicked();
    void handleShowResized();

private:
    double frameRate() const;
    int canvasWidth() const;
    int canvasHeight() const;
    void setFirstFrame(qint64 first);

    QScrollBar* m_vertical;
    QScrollBar* m_horizontal;
    QSlider* m_zoom;
    // Guarded: the show model destroys deleted shows while one may be shown.
    QPointer<Show> m_show;
    QPointer<QWidget> m_mainWidget;
    QPointer<EffectSelection> m_effectSelection;
    double m_pixelsPerFrame = 4.0;
};
