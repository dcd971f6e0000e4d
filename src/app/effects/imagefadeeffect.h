#pragma once

#include "effects/effect.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class ResizeObjectWidget;

// A picture on the lights. A start image and an end image each have a
// rectangle placed relative to the group's top-left corner; over the effect
// one picture frame moves and resizes from the start rectangle to the end
// rectangle while its content cross-fades from the start image to the end
// image. Every node takes the picture's colour under its centre, transparent
// black where no picture lies. Both images can be softened, and without an
// end image the picture can fade out to transparent.
//
// While the effect is edited on the map its two rectangles are dragged by
// their middle handles, resized through the map's resize overlay (hovering
// over a rectangle's border band brings it up) and given images by a
// double-click or the context menu; Alt gives the end rectangle priority.
// Each finished gesture is one undo step.
class ImageFadeEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(QString startImage READ getStartImage WRITE setStartImage)
    Q_PROPERTY(int startX READ getStartX WRITE setStartX)
    Q_PROPERTY(int startY READ getStartY WRITE setStartY)
    Q_PROPERTY(int startWidth READ getStartWidth WRITE setStartWidth)
    Q_PROPERTY(int startHeight READ getStartHeight WRITE setStartHeight)
    Q_PROPERTY(QString endImage READ getEndImage WRITE setEndImage)
    Q_PROPERTY(int endX READ getEndX WRITE setEndX)
    Q_PROPERTY(int endY READ getEndY WRITE setEndY)
    Q_PROPERTY(int endWidth READ getEndWidth WRITE setEndWidth)
    Q_PROPERTY(int endHeight READ getEndHeight WRITE setEndHeight)
    Q_PROPERTY(double softenRadius READ getSoftenRadius WRITE setSoftenRadius)
    Q_PROPERTY(bool fadeToTransparent READ getFadeToTransparent WRITE setFadeToTransparent)
public:
    // The built-in picture of a new effect, and the stand-in for an image
    // that cannot be found.
    static const QString kDefaultImage;
    // Positions are kept within this many map units of the group's corner.
    static constexpr int kMaxOffset = 35000;

    ImageFadeEffect(QObject* parent, IPanAndScale* panAndScale);
    ~ImageFadeEffect() override;

    QString getStartImage() const;
    int getStartX() const;
    int getStartY() const;
    int getStartWidth() const;
    int getStartHeight() const;
    QString getEndImage() const;
    int getEndX() const;
    int getEndY() const;
    int getEndWidth() const;
    int getEndHeight() const;
    double getSoftenRadius() const;
    bool getFadeToTransparent() const;

    // The pictures as loaded and softened.
    const QImage& startPicture() const;
    const QImage& endPicture() const;
    // The overlay the rectangles are resized with, and whether it is up over
    // the start or the end rectangle.
    ResizeObjectWidget* resizeWidget() const;
    bool resizingStart() const;
    bool resizingEnd() const;

    // The blur's strength for a softness: about 1.0 at 1, rising to 16 (no
    // smoothing) as the softness falls towards 0.0235.
    static float blurStrength(float radius);
    // The blur's divisor for a picture: a tenth of its smaller side, at least 16.
    static double blurDivisor(const QSize& size);
    // Softens a 32-bit picture in place with a two-sided exponential blur,
    // down, right, up and left; a softness of 0 or less changes nothing.
    static void blur(QImage& image, float radius);

    bool handleMousePress(QMouseEvent* event) override;
    bool handleMouseMove(QMouseEvent* event) override;
    bool handleMouseRelease(QMouseEvent* event) override;
    bool handleMouseDoubleClick(QMouseEvent* event) override;
    bool handleContextMenu(QContextMenuEvent* event) override;
    void setActive(bool active) override;
    void setEditable(bool editable) override;
    void setShowGroup(ShowGroup* row) override;
    bool supportsOptimizedRendering() override { return true; }
    bool coloursReadUnder() override { return false; }
    bool scalePointsWhenRendering() override { return false; }
    void layerDeactivating() override;
    bool hasPaletteProperty() override { return false; }
    QStringList imagePaths() const override;
    // A picture file that gives no picture is refused: the images stay.
    bool acceptsPropertyValue(const QString& name, const QVariant& value) override;
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    QVariant minValueForProperty(const QString& name) override;
    QVariant maxValueForProperty(const QString& name) override;

public slots:
    void setStartImage(const QString& path);
    void setStartX(int x);
    void setStartY(int y);
    void setStartWidth(int width);
    void setStartHeight(int height);
    void setEndImage(const QString& path);
    void setEndX(int x);
    void setEndY(int y);
    void setEndWidth(int width);
    void setEndHeight(int height);
    // Kept within 0 .. 1, the editor's range: beyond it the blur stops smoothing.
    void setSoftenRadius(double radius);
    void setFadeToTransparent(bool on);
    void handlePropertiesChanged();

    // Sets the image as an undo step whose undo goes back to oldImage.
    void handleStartImageChanged(const QString& oldImage, const QString& newImage);
    void handleEndImageChanged(const QString& oldImage, const QString& newImage);
    // The resize overlay over the start or the end rectangle (its pixels).
    void handleStartImageStartResize(const QRectF& rect);
    void handleStartImageResize(const QRectF& rect);
    void handleStartImageStopResize(const QRectF& rect);
    void handleEndImageStartResize(const QRectF& rect);
    void handleEndImageResize(const QRectF& rect);
    void handleEndImageStopResize(const QRectF& rect);
    // The file dialog, then the change as an undo step; nothing on cancel.
    void selectStartImage();
    void selectEndImage();
    void clearStartImage();
    void clearEndImage();

protected:
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void colorsAtPoints_impl(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                             int count, ZqColor* out) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
