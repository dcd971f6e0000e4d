#pragma once

#include "effects/maprectangleeditor.h"
#include "effects/videoeffect.h"

#include <QImage>
#include <QPixmap>
#include <QSize>

#include <limits>

class Group;
class QMouseEvent;
class VideoAbstractionLayer;

// The state of a video effect: its stored values, the decoding layer with
// the last decoded frame, and the state of an on-map gesture.
struct VideoEffect::Impl
{
    explicit Impl(VideoEffect& owner);

    VideoEffect& q;
    VideoAbstractionLayer* layer = nullptr;

    QString videoPath;
    double videoDuration = 0.0;
    int videoWidth = 320;
    int videoHeight = 240;
    int startX = 0;
    int startY = 0;
    int startWidth = -1;
    int startHeight = -1;
    double inTime = 0.0;
    double outTime = 600.0;
    double playbackRate = 1.0;

    // The last decoded frame and the video time it shows (NaN: none yet, or
    // a movie opened since): the nodes of a frame and its map picture share
    // one decode.
    QImage frame;
    double frameTime = std::numeric_limits<double>::quiet_NaN();
    // The rectangle's size as drawn, in map-widget pixels.
    int displayedWidth = 0;
    int displayedHeight = 0;
    bool startRectSet = false;
    QPixmap thumbnail;
    QSize thumbnailSize;

    MapRectangleEditor editor;
    // The rectangle when a resize began, and the overlay's: a release on
    // that changes nothing.
    int savedRect[4] = {0, 0, -1, -1};
    QRectF resizeStartRect;

    // --- the movie ---
    // Opens videoPath afresh, telling the user when it is missing or cannot
    // be read; false then. The movie's length and size are read either way.
    bool openMovie();
    // Opens path in target, telling the user when it is missing or cannot
    // be read; false then.
    static bool openIn(VideoAbstractionLayer& target, const QString& path);
    void forgetFrame();

    // --- time and colours ---
    double showSeconds(qint64 frame) const;
    double videoTimeAt(double showSeconds) const { return playbackRate * showSeconds + inTime; }
    // The frame picture for video time t: decoded up to the out time, black after.
    void renewFrame(double t);
    // The rectangle's size in map units, -1 taking the movie's own size
    // (the other side in proportion when only one is -1).
    QSizeF unitSize() const;
    QRgb colorAt(const QPointF& point) const;

    // --- pictures ---
    void updateCachedImage();
    void paint(QPainter& painter, double showSeconds, const QPointF* offset);
    QPixmap getTimelinePixmap(const QSize& size);

    // --- on-map editing ---
    MapRectangleEditor::Box box();
    bool handleMousePress(QMouseEvent* event);
    bool handleMouseMove(QMouseEvent* event);
    bool handleMouseRelease(QMouseEvent* event);
    bool handleMouseDoubleClick(QMouseEvent* event);
    void paintEditDecoration(QPainter& painter);
};
