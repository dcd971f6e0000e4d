#pragma once

#include "effects/effect.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class ResizeObjectWidget;
class VideoAbstractionLayer;

// A movie played onto a group. A rectangle placed relative to the group's
// top-left corner (the video rectangle) shows the movie stretched over it;
// each node inside takes the colour of the video pixel under it and every
// other node is black. The video time of a frame follows from the frame's
// place in its repeat, the show's frame rate, the playback rate and the in
// time; past the out time the movie shows black.
//
// On the map the rectangle is dragged by its middle handle, resized through
// the map's resize overlay (hovering over its border band brings it up) and
// given another movie by a double-click; each finished gesture is one undo step.
class VideoEffect : public Effect
{
    Q_OBJECT
    // The order is the file's: the stored out time follows the path, whose
    // setter resets it.
    Q_PROPERTY(QString videoPath READ getVideoPath WRITE setVideoPath)
    Q_PROPERTY(double videoDuration READ getVideoDuration STORED false)
    Q_PROPERTY(int videoWidth READ getVideoWidth STORED false)
    Q_PROPERTY(int videoHeight READ getVideoHeight STORED false)
    Q_PROPERTY(int startX READ getStartX WRITE setStartX)
    Q_PROPERTY(int startY READ getStartY WRITE setStartY)
    Q_PROPERTY(int startWidth READ getStartWidth WRITE setStartWidth)
    Q_PROPERTY(int startHeight READ getStartHeight WRITE setStartHeight)
    Q_PROPERTY(double inTime READ getInTime WRITE setInTime)
    Q_PROPERTY(double outTime READ getOutTime WRITE setOutTime)
    Q_PROPERTY(double playbackRate READ getPlaybackRate WRITE setPlaybackRate)
public:
    // Among the program's data (AppPaths::resourceFile), a demo movie new effects start with.
    static const QString kDemoMovie;

    VideoEffect(QObject* parent, IPanAndScale* panAndScale);
    ~VideoEffect() override;

    QString getVideoPath() const;
    double getVideoDuration() const;
    int getVideoWidth() const;
    int getVideoHeight() const;
    int getStartX() const;
    int getStartY() const;
    int getStartWidth() const;
    int getStartHeight() const;
    double getInTime() const;
    double getOutTime() const;
    double getPlaybackRate() const;

    // The video time shown at a frame, in seconds.
    double videoTime(qint64 frame);
    // The decoding layer and the last decoded frame.
    VideoAbstractionLayer* layer() const;
    const QImage& framePicture() const;
    // The overlay the rectangle is resized with, and whether it is up.
    ResizeObjectWidget* resizeWidget() const;
    bool resizing() const;
    // The rectangle's size as drawn, in map-widget pixels.
    QSize displayedSize() const;

    bool handleMousePress(QMouseEvent* event) override;
    bool handleMouseMove(QMouseEvent* event) override;
    bool handleMouseRelease(QMouseEvent* event) override;
    bool handleMouseDoubleClick(QMouseEvent* event) override;
    void setActive(bool active) override;
    void setEditable(bool editable) override;
    void setShowGroup(ShowGroup* row) override;
    bool supportsOptimizedRendering() override { return true; }
    bool coloursReadUnder() override { return false; }
    bool scalePointsWhenRendering() override { return false; }
    void layerDeactivating() override;
    bool hasPaletteProperty() override { return false; }
    bool isPropertyEditable(const QString& name) override;
    // A movie file that cannot be opened is refused, so that the movie
    // playing stays.
    bool acceptsPropertyValue(const QString& name, const QVariant& value) override;
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    QVariant minValueForProperty(const QString& name) override;

public slots:
    // An empty path closes the movie; another is made absolute (against the
    // current folder) and opened, and the out time becomes the movie's
    // length + 1 s. A movie that cannot be opened is reported and leaves
    // the path empty.
    void setVideoPath(const QString& path);
    void setStartX(int x);
    void setStartY(int y);
    void setStartWidth(int width);
    void setStartHeight(int height);
    void setInTime(double seconds);
    void setOutTime(double seconds);
    // A negative rate is ignored.
    void setPlaybackRate(double rate);

    // Sets the path as an undo step whose undo goes back to oldPath.
    void handleVideoPathChanged(const QString& oldPath, const QString& newPath);
    // The resize overlay (its pixels).
    void handleVideoStartResize(const QRectF& rect);
    void handleVideoResize(const QRectF& rect);
    void handleVideoStopResize(const QRectF& rect);

protected:
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    void colorsAtPoints_impl(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                             int count, ZqColor* out) override;
    using Effect::colorAtPoint_impl;
    void createElementInternal(QDomDocument& doc, QDomElement& element, bool& ok,
                               const QString& projectPath) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
