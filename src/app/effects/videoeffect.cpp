/*
 * Decodes movie pictures for show frames and reads node colours from them. Playback
 * (colorsAtPoints_impl) and map painting (Impl::paint) both turn a frame into seconds within its
 * repeat, then into a video time, and share the last decoded picture in frame, with frameTime
 * telling which time it holds. unitSize settles the video rectangle's size for both, so the map
 * shows what the nodes get. Movies are opened through openIn, and a change of movie must go
 * through forgetFrame so that no cached picture outlives it. The setters write into Impl and emit
 * propertiesChanged.
 */
#include "effects/videoeffect.h"

#include "effects/effectfactory.h"
#include "effects/mappainter.h"
#include "effects/modifierutils.h"
#include "effects/videoeffect_p.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "shows/show.h"
#include "video/videoabstractionlayer.h"
#include "zqcommon/apppaths.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

const QString VideoEffect::kDemoMovie = QStringLiteral("Resources/demo.mov");

namespace {
// One row per property: its name, label, tool tip and editor. The names must match the Q_PROPERTY
// names; the texts are only marked for translation here.
const ModifierUtils::PropertyText kProperties[] = {
    {"videoPath", QT_TRANSLATE_NOOP("VideoEffect", "Video File"),
     QT_TRANSLATE_NOOP("VideoEffect", "The video clip for the effect."), Effect::EditVideoFile},
    {"startX", QT_TRANSLATE_NOOP("VideoEffect", "X"), QT_TRANSLATE_NOOP("VideoEffect", "The X coordinate of the video."),
     Effect::EditDefault},
    {"startY", QT_TRANSLATE_NOOP("VideoEffect", "Y"), QT_TRANSLATE_NOOP("VideoEffect", "The Y coordinate of the video."),
     Effect::EditDefault},
    {"startWidth", QT_TRANSLATE_NOOP("VideoEffect", "Width"), QT_TRANSLATE_NOOP("VideoEffect", "The width of the video."),
     Effect::EditImageDimension},
    {"startHeight", QT_TRANSLATE_NOOP("VideoEffect", "Height"),
     QT_TRANSLATE_NOOP("VideoEffect", "The height of the video."), Effect::EditImageDimension},
    {"inTime", QT_TRANSLATE_NOOP("VideoEffect", "Video In Time"),
     QT_TRANSLATE_NOOP("VideoEffect",
                       "Sets the point within the video clip at which to start playback (HH:MM:SS)."),
     Effect::EditTime},
    {"outTime", QT_TRANSLATE_NOOP("VideoEffect", "Video Out Time"),
     QT_TRANSLATE_NOOP("VideoEffect", "Sets the point within the video clip at which to end playback (HH:MM:SS)."),
     Effect::EditTime},
    {"videoDuration", QT_TRANSLATE_NOOP("VideoEffect", "Video Length"),
     QT_TRANSLATE_NOOP("VideoEffect", "The native duration of the selected video clip."), Effect::EditTime},
    {"videoWidth", QT_TRANSLATE_NOOP("VideoEffect", "Video Width"),
     QT_TRANSLATE_NOOP("VideoEffect", "The native width of the selected video clip."), Effect::EditDefault},
    {"videoHeight", QT_TRANSLATE_NOOP("VideoEffect", "Video Height"),
     QT_TRANSLATE_NOOP("VideoEffect", "The native height of the selected video clip."), Effect::EditDefault},
    {"playbackRate", QT_TRANSLATE_NOOP("VideoEffect", "Playback Rate"),
     QT_TRANSLATE_NOOP("VideoEffect", "The speed at which to play back the video clip."), Effect::EditFloat},
};

constexpr QRgb kBlack = 0xff000000u;

void tellUser(const QString& title, const QString& text)
{
    PromptRequest request;
    request.icon = QMessageBox::Critical;
    request.title = title;
    request.text = text;
    request.buttons = QMessageBox::Ok;
    request.defaultButton = QMessageBox::Ok;
    request.parent = QApplication::activeWindow();
    Prompts::instance()->messageBox(request);
}
} // namespace

// ---------------------------------------------------------------- construction

VideoEffect::Impl::Impl(VideoEffect& owner) : q(owner), editor(owner) {}

VideoEffect::VideoEffect(QObject* parent, IPanAndScale* panAndScale)
    : Effect(parent, panAndScale), d(std::make_unique<Impl>(*this))
{
    setEffectTypeName(tr("Video Effect"));
    EffectFactory::ensureResources();
    // The layer is a QObject child of the effect, which deletes it. Its dimensions are read at
    // once so that videoWidth and videoHeight hold the layer's own figures even if no movie gets
    // opened.
    d->layer = new VideoAbstractionLayer(this);
    d->layer->getFrameDimensions(d->videoWidth, d->videoHeight);
    const QString demo = ZqCommonUtils::AppPaths::resourceFile(kDemoMovie);
    // Tested here first because openIn would raise a message box for a missing file, and a missing
    // demo should not disturb the user.
    if (QFile::exists(demo)) {
        d->videoPath = demo;
        d->openMovie();
    }
}

// The editor takes its overlay down and away with it.
VideoEffect::~VideoEffect() = default;

// ---------------------------------------------------------------- properties

QString VideoEffect::getVideoPath() const { return d->videoPath; }
double VideoEffect::getVideoDuration() const { return d->videoDuration; }
int VideoEffect::getVideoWidth() const { return d->videoWidth; }
int VideoEffect::getVideoHeight() const { return d->videoHeight; }
int VideoEffect::getStartX() const { return d->startX; }
int VideoEffect::getStartY() const { return d->startY; }
int VideoEffect::getStartWidth() const { return d->startWidth; }
int VideoEffect::getStartHeight() const { return d->startHeight; }
double VideoEffect::getInTime() const { return d->inTime; }
double VideoEffect::getOutTime() const { return d->outTime; }
double VideoEffect::getPlaybackRate() const { return d->playbackRate; }
VideoAbstractionLayer* VideoEffect::layer() const { return d->layer; }
const QImage& VideoEffect::framePicture() const { return d->frame; }
ResizeObjectWidget* VideoEffect::resizeWidget() const { return d->editor.overlay(); }
bool VideoEffect::resizing() const { return d->editor.overlayFor() >= 0; }

QSize VideoEffect::displayedSize() const
{
    // Recomputed on each call, since the map's scale may have changed since the last paint.
    d->updateCachedImage();
    return QSize(d->displayedWidth, d->displayedHeight);
}

void VideoEffect::setVideoPath(const QString& path)
{
    if (path.isEmpty()) {
        // No movie: an undo back to an effect without one lands here.
        d->videoPath.clear();
        d->layer->closeFile();
        d->forgetFrame();
        d->videoDuration = 0.0;
        d->layer->getFrameDimensions(d->videoWidth, d->videoHeight);
    } else {
        d->videoPath = QFileInfo(path).absoluteFilePath();
        // openMovie closes the old movie before it tries the new one, so after a failure nothing
        // is open and the path must not name a movie. To keep the old movie when the new one is
        // bad, ask acceptsPropertyValue first.
        if (!d->openMovie())
            d->videoPath.clear();
    }
    // Replaces whatever out time was set before: a 12.5 s movie gives 13.5, no movie gives 1.0. A
    // caller that sets both must set the out time after the path.
    d->outTime = d->videoDuration + 1.0;
    emit propertiesChanged();
    emit propertiesChanged();
}

void VideoEffect::setStartX(int x)
{
    d->startX = x;
    // Marks the rectangle as chosen, so that setShowGroup no longer replaces it with the group's
    // size.
    d->startRectSet = true;
    emit propertiesChanged();
}

void VideoEffect::setStartY(int y)
{
    d->startY = y;
    d->startRectSet = true;
    emit propertiesChanged();
}

void VideoEffect::setStartWidth(int width)
{
    d->startWidth = width;
    d->startRectSet = true;
    // An invalid size matches no real request, so the next getTimelinePixmap builds the thumbnail
    // again.
    d->thumbnailSize = QSize();
    emit propertiesChanged();
}

void VideoEffect::setStartHeight(int height)
{
    d->startHeight = height;
    d->startRectSet = true;
    d->thumbnailSize = QSize();
    emit propertiesChanged();
}

void VideoEffect::setInTime(double seconds)
{
    if (std::isnan(seconds))
        return;
    d->inTime = seconds;
    emit propertiesChanged();
}

void VideoEffect::setOutTime(double seconds)
{
    // A NaN out time would make every test of t <= outTime false and the whole movie black, so it
    // is dropped and the old value stays.
    if (std::isnan(seconds))
        return;
    d->outTime = seconds;
    emit propertiesChanged();
}

void VideoEffect::setPlaybackRate(double rate)
{
    // Written as a negated test so that NaN is refused along with negative rates; zero is
    // accepted.
    if (!(rate >= 0.0))
        return;
    d->playbackRate = rate;
    emit propertiesChanged();
}

bool VideoEffect::isPropertyEditable(const QString& name)
{
    // These three are read from the decoder when a movie is opened or closed and have no setter.
    if (name == QLatin1String("videoDuration") || name == QLatin1String("videoWidth")
        || name == QLatin1String("videoHeight"))
        return false;
    return Effect::isPropertyEditable(name);
}

bool VideoEffect::acceptsPropertyValue(const QString& name, const QVariant& value)
{
    if (name != QLatin1String("videoPath"))
        return Effect::acceptsPropertyValue(name, value);
    const QString path = value.toString();
    if (path.isEmpty())
        return true;
    // Tried apart from the effect's own decoder, which keeps its movie open.
    VideoAbstractionLayer trial(nullptr);
    // openIn has already told the user why when this returns false. The trial layer goes away on
    // return, so accepting a path changes nothing in the effect; setVideoPath opens the file
    // again.
    return Impl::openIn(trial, QFileInfo(path).absoluteFilePath());
}

QString VideoEffect::displayNameForProperty(const QString& name)
{
    return ModifierUtils::displayName(*this, kProperties, name);
}

QString VideoEffect::toolTipForProperty(const QString& name)
{
    return ModifierUtils::toolTip(*this, kProperties, name);
}

Effect::EditWidgetFactoryEnum VideoEffect::widgetFactoryForProperty(const QString& name)
{
    return ModifierUtils::editor(*this, kProperties, name);
}

QVariant VideoEffect::minValueForProperty(const QString& name)
{
    return name == QLatin1String("playbackRate") ? QVariant(0) : Effect::minValueForProperty(name);
}

void VideoEffect::createElementInternal(QDomDocument& doc, QDomElement& element, bool& ok,
                                        const QString& projectPath)
{
    ok = true;
    if (projectPath.isEmpty() || d->videoPath.isEmpty()) {
        Effect::createElementInternal(doc, element, ok, projectPath);
        return;
    }
    // The file keeps the movie's place relative to the project file, so
    // the two can move together.
    const QString absolute = d->videoPath;
    // The path is swapped only while the base class writes the element, and must be put back
    // because the effect keeps an absolute path. With the project in /shows/a and the movie at
    // /shows/media/clip.mov, the element is written with ../media/clip.mov.
    d->videoPath = QFileInfo(projectPath).absoluteDir().relativeFilePath(absolute);
    Effect::createElementInternal(doc, element, ok, projectPath);
    d->videoPath = absolute;
}

// ---------------------------------------------------------------- the movie

void VideoEffect::Impl::forgetFrame()
{
    // The old movie's last frame must not show through a new one, or none.
    frame = QImage();
    // NaN equals nothing, itself included, so the next comparison with a video time fails and a
    // picture is fetched anew.
    frameTime = std::numeric_limits<double>::quiet_NaN();
    thumbnailSize = QSize();
}

// Works on the layer it is given and touches no state of the effect, so it serves both the
// effect's own decoder and a trial one. Each failure is logged and shown to the user before false
// is returned.
bool VideoEffect::Impl::openIn(VideoAbstractionLayer& target, const QString& path)
{
    if (!QFile::exists(path)) {
        qDebug().noquote() << "Video file does not exist:" << path;
        tellUser(VideoEffect::tr("Video Not Found"),
                 VideoEffect::tr("Unable to find video '%1'. Please correct the path and try again.").arg(path));
        return false;
    }
    QString error;
    if (!target.loadFile(path, error)) {
        qDebug().noquote() << "Failed to load video:" << error;
        tellUser(VideoEffect::tr("Failed to Open Video"), error);
        return false;
    }
    return true;
}

bool VideoEffect::Impl::openMovie()
{
    // The order matters: the old movie and its cached picture go first, and duration and
    // dimensions are read after the attempt, even a failed one, so that they come from the layer
    // as it now stands and not from the previous movie.
    layer->closeFile();
    forgetFrame();
    const bool ok = openIn(*layer, videoPath);
    videoDuration = layer->getVideoDuration();
    layer->getFrameDimensions(videoWidth, videoHeight);
    return ok;
}

// ---------------------------------------------------------------- time and colours

double VideoEffect::Impl::showSeconds(qint64 frame) const
{
    const double s = double(q.startFrame());
    const double e = double(q.endFrame());
    const int repeat = q.effectRepeat() > 1 ? q.effectRepeat() : 1;
    const double n = q.repeatNumber(frame);
    // Moves the frame back into the first pass by the length of the passes before it. With start
    // 100, end 300 and 2 repeats, a pass is 100 frames; frame 250 in repeat number 1 becomes 150,
    // and at 20 frames a second the result is (150 - 100) / 20 = 2.5 s. A pass need not be a whole
    // number of frames, so the result is cut to one.
    const double local = std::trunc(double(frame) - n * (e - s) / double(repeat));
    const Show* show = q.show();
    const double rate = show ? show->frameRate() : 0.0;
    if (!(rate > 0.0))
        return 0.0;
    return (local - s) / rate;
}

double VideoEffect::videoTime(qint64 frame) { return d->videoTimeAt(d->showSeconds(frame)); }

// A video time as the decoder takes it, within the range of float.
static float decoderSeconds(double t)
{
    // Converting a double beyond float's range is undefined in C++, so the value is bounded first:
    // 1e300 goes in as 1e30.
    return float(qBound(-1.0e30, t, 1.0e30));
}

void VideoEffect::Impl::renewFrame(double t)
{
    frameTime = t;
    // Past the out time the existing picture is blackened in place, at its own size. If there is
    // none, fill does nothing and colorAt answers black for the null image. A NaN time also takes
    // the black branch.
    if (t <= outTime)
        layer->getFrame(decoderSeconds(t), frame);
    else
        frame.fill(QColor(0, 0, 0, 255));
}

QSizeF VideoEffect::Impl::unitSize() const
{
    // The movie's own size: its frame as decoded, else as the layer reports it.
    const bool hasFrame = !frame.isNull() && frame.width() > 0 && frame.height() > 0;
    const double w0 = hasFrame ? frame.width() : videoWidth;
    const double h0 = hasFrame ? frame.height() : videoHeight;
    double w = startWidth;
    double h = startHeight;
    // A dimension of -1 follows the movie. With a 640x480 movie, width -1 and height 240, the
    // width becomes 240 / 480 * 640 = 320; with both at -1 the movie's own size is used. A movie
    // side of zero gives 0 instead of a division by zero, and other negative sizes end up as 0
    // below.
    if (startWidth == -1 && startHeight == -1) {
        w = w0;
        h = h0;
    } else if (startWidth == -1) {
        w = h0 > 0 ? MapRectangleEditor::toInt(double(startHeight) / h0 * w0) : 0;
    } else if (startHeight == -1) {
        h = w0 > 0 ? MapRectangleEditor::toInt(double(startWidth) / w0 * h0) : 0;
    }
    return QSizeF(std::max(0.0, w), std::max(0.0, h));
}

QRgb VideoEffect::Impl::colorAt(const QPointF& point) const
{
    if (frame.isNull())
        return kBlack;
    const QSizeF size = unitSize();
    // An empty rectangle shows nothing, and divides by nothing.
    if (!(size.width() > 0.0 && size.height() > 0.0))
        return kBlack;
    // Scales the distance from the rectangle's corner to picture pixels: a 640 pixel wide picture
    // in a rectangle 320 wide at startX 10 maps x = 30 to column 640 / 320 * 20 = 40.
    const double cx = double(frame.width()) / size.width() * (point.x() - startX);
    const double cy = double(frame.height()) / size.height() * (point.y() - startY);
    // Left of or above the rectangle (cut toward zero, a point just left of
    // it would land in the first column), beyond it, or not a number.
    if (!(cx >= 0.0 && cy >= 0.0 && cx < frame.width() && cy < frame.height()))
        return kBlack;
    const int column = int(cx);
    const int row = int(cy);
    // In these two formats a scan line is an array of QRgb, so the pixel can be read directly;
    // pixel() converts from the others.
    if (frame.format() == QImage::Format_ARGB32 || frame.format() == QImage::Format_RGB32)
        return reinterpret_cast<const QRgb*>(frame.constScanLine(row))[column];
    return frame.pixel(column, row);
}

ZqColor VideoEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

void VideoEffect::colorsAtPoints_impl(qint64 frame, const QPointF* points, const int*, const ZqColor*, int count,
                                      ZqColor* out)
{
    // A colour request means the show is playing: no resizing now.
    d->editor.hideOverlay();
    const double t = videoTime(frame);
    // One decode serves the whole batch of points, and further batches for the same time reuse the
    // picture. The negated comparison also holds for the NaN that forgetFrame leaves, where a
    // plain != would do the same.
    if (!(t == d->frameTime))
        d->renewFrame(t);
    for (int i = 0; i < count; ++i)
        out[i] = ZqColor::fromRgba(d->colorAt(points[i]));
}

// ---------------------------------------------------------------- flags and rows

void VideoEffect::setActive(bool active)
{
    if (!active)
        d->editor.hideOverlay();
    Effect::setActive(active);
}

void VideoEffect::setEditable(bool editable)
{
    if (!editable)
        d->editor.hideOverlay();
    Effect::setEditable(editable);
}

void VideoEffect::layerDeactivating() { d->editor.hideOverlay(); }

void VideoEffect::setShowGroup(ShowGroup* row)
{
    Effect::setShowGroup(row);
    Group* g = group();
    // The setters below raise startRectSet themselves, so moving the effect to another group later
    // keeps the rectangle.
    if (!g || d->startRectSet)
        return;
    // A new effect plays over its whole group, once: a rectangle read from
    // a file or edited is kept.
    setStartX(0);
    setStartY(0);
    setStartWidth(MapRectangleEditor::toInt(g->width()));
    setStartHeight(MapRectangleEditor::toInt(g->height()));
}

// ---------------------------------------------------------------- map and timeline pictures

void VideoEffect::Impl::updateCachedImage()
{
    const QSizeF size = unitSize();
    IPanAndScale* map = q.panAndScale();
    if (!map)
        return;
    // Without a map the sizes keep their last values, as the return above comes first.
    displayedWidth = MapRectangleEditor::toPixels(map->scale(size.width()));
    displayedHeight = MapRectangleEditor::toPixels(map->scale(size.height()));
}

void VideoEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                     QPainter* painter)
{
    if (!group())
        return;
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    QPainter& p = map.painter();
    p.save();
    p.setClipPath(map.path(), Qt::ReplaceClip);
    p.fillPath(map.path(), QBrush(Qt::transparent));
    d->paint(p, d->showSeconds(frame), offset);
    p.restore();
}

void VideoEffect::Impl::paint(QPainter& painter, double seconds, const QPointF* offset)
{
    const double t = videoTimeAt(seconds);
    // A NaN time counts as past, as in renewFrame. Unlike there, frame and frameTime stay
    // untouched when past, so the last decoded picture remains available for its own time.
    const bool past = !(t <= outTime);
    if (!past && !(t == frameTime)) {
        frameTime = t;
        layer->getFrame(decoderSeconds(t), frame);
    }
    IPanAndScale* map = q.panAndScale();
    if (!map)
        return;
    updateCachedImage();
    const int ox = offset ? MapRectangleEditor::toPixels(offset->x()) : 0;
    const int oy = offset ? MapRectangleEditor::toPixels(offset->y()) : 0;
    // The rectangle's position is scaled from map units to pixels, while the offset is taken as
    // pixels already and only added.
    const QRect target(ox + MapRectangleEditor::toPixels(map->scale(double(startX))),
                       oy + MapRectangleEditor::toPixels(map->scale(double(startY))), displayedWidth, displayedHeight);
    if (target.isEmpty())
        return;
    // Past the out time the rectangle is painted black: a picture of the
    // stored size would let a size from a file decide an allocation.
    if (past)
        painter.fillRect(target, QColor(0, 0, 0, 255));
    else if (!frame.isNull())
        painter.drawImage(target, frame);
}

void VideoEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    const QRectF r = effectRectangle(info);
    if (r.width() <= 0)
        return;
    // The requested size depends on the row's height alone, always about two to one, so a change
    // in the effect's width on the timeline reuses the cached thumbnail and merely stretches it.
    const QPixmap thumbnail = d->getTimelinePixmap(
        QSize(MapRectangleEditor::toInt(2 * r.height()), MapRectangleEditor::toInt(r.height())));
    if (thumbnail.isNull())
        return;
    painter.drawPixmap(QRect(qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height())), thumbnail);
}

QPixmap VideoEffect::Impl::getTimelinePixmap(const QSize& size)
{
    // A null thumbnail is never taken as a hit, so a movie whose first picture could not be had is
    // tried again at the next paint.
    if (size == thumbnailSize && !thumbnail.isNull())
        return thumbnail;
    QImage first;
    // Decoded into a local image, so that frame and frameTime still describe the picture last
    // shown.
    layer->getFrame(0.0f, first);
    thumbnail = first.isNull() || size.isEmpty()
                    ? QPixmap()
                    : QPixmap::fromImage(first.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    thumbnailSize = size;
    return thumbnail;
}
