#pragma once

#include "effects/frameprogress.h"
#include "effects/imagefadeeffect.h"
#include "effects/maprectangleeditor.h"

#include <QPixmap>

#include <cmath>

class Group;
class QMouseEvent;

// Map units and pixels are cut toward zero wherever the effect makes whole numbers.
inline int truncToInt(double v)
{
    return int(std::trunc(v));
}

// The state of an image fade effect: its stored values, the pictures and the
// caches built from them, and the state of an on-map gesture.
struct ImageFadeEffect::Impl
{
    // Which of the two pictures a step works on.
    enum Which { Start = 0, End = 1 };

    // A picture's stored place and size: offsets from the group's corner and
    // sizes in whole map units, -1 taking the size from the picture.
    struct Frame
    {
        QString image;
        int x = 0;
        int y = 0;
        int width = -1;
        int height = -1;
    };

    // The sizes both frames are drawn at, worked out from the stored sizes
    // and the pictures.
    struct FrameSizes
    {
        int startW = -1;
        int startH = -1;
        int endW = -1;
        int endH = -1;
    };

    explicit Impl(ImageFadeEffect& owner);

    ImageFadeEffect& q;
    Frame frames[2];
    double softenRadius = 0.0;
    bool fadeToTransparent = false;

    QImage pictures[2];
    // Map units, for the node colours; keyed by the group's size.
    FrameSizes unitSizes;
    QSize sizeKey;
    QPixmap thumbnail;
    QSize thumbnailKey;
    bool geometrySet = false;
    bool softening = false;
    bool recompute = true;
    // The picture frame at the last progress the node colours were asked at.
    bool hasLastProgress = false;
    double lastProgress = 0.0;
    double currentWidth = 0.0;
    double currentHeight = 0.0;
    double currentLeft = 0.0;
    double currentTop = 0.0;
    FrameProgress progress;

    // On-map editing: the editor tells the two rectangles apart by Which.
    MapRectangleEditor editor;
    bool endPreferred = false;
    Frame savedFrames[2];
    // The overlay's rectangle when the resize began: a release on it changes nothing.
    QRectF resizeStartRect;

    // The rules of the position and size setters.
    void setOffset(int& stored, int value);
    void setSize(int& stored, int value);

    // --- pictures ---
    // Reads both pictures afresh: from their files, else from the project's
    // image store, softening them; a start image found in neither is
    // replaced by the built-in picture, an end image cleared, each after
    // telling the user.
    void updatedImage();
    // The picture at path from its file (which then joins the project's
    // image store) or from the store; null when neither has it. A file that
    // is a picture too large to take leaves its size in sizeAdvice.
    static QImage loadPicture(const QString& path, QString* sizeAdvice = nullptr);
    // Tells the user why the start or end image at path gives no picture:
    // not there, no picture, or (with a size advice) too large.
    static void reportMissing(const QString& which, const QString& path, const QString& sizeAdvice = QString());
    void soften(QImage& image);
    // The end picture when there is no end image.
    QImage pictureWithoutEndImage() const;

    // --- frames and node colours ---
    FrameSizes frameSizes(bool scaled) const;
    // The sizes in map units for the group's size; the picture frame is
    // worked out again after a change.
    void updateCachedImage(const QSize& key);
    // The packed ARGB colour under a point (map units from the group's corner).
    QRgb colorAtPoint(const QPointF& point, double progress);
    void paint(QPainter& painter, double progress, const QPointF* offset);
    QPixmap getTimelinePixmap(const QSize& size);

    // --- on-map editing ---
    Group* group() const;
    IPanAndScale* map() const;
    // A picture's rectangle as the editor sees it, at the sizes drawn.
    MapRectangleEditor::Box box(Which which, const FrameSizes& sizes) const;
    MapRectangleEditor::Box box(Which which) const { return box(which, frameSizes(true)); }
    void endFrameResize();
    bool handleMousePress(QMouseEvent* event);
    bool handleMouseMove(QMouseEvent* event);
    bool handleMouseRelease(QMouseEvent* event);
    bool handleMouseDoubleClick(QMouseEvent* event);
    void paintEditDecoration(QPainter& painter);
    void drawBoundingBox(QPainter& painter, Which which, const FrameSizes& sizes);
    void showImageResize(Which which);
    void startResize(Which which, const QRectF& rect);
    void resize(Which which, const QRectF& rect);
    void stopResize(Which which, const QRectF& rect);
    // The file dialog and the undo step that sets the chosen file; false
    // when the dialog was cancelled.
    bool chooseImage(Which which);
    void clearImage(Which which);
    void imageChanged(Which which, const QString& oldImage, const QString& newImage);
    // Sets the image through an undo step that reads as text in the undo menu.
    void runImageCommand(Which which, const QString& path);
};
