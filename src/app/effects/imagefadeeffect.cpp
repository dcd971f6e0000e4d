/*
 * Fades a start picture into an end picture while the rectangle both are stretched over moves and
 * resizes from the start frame to the end frame. updatedImage loads and softens the pictures and
 * must run after a change of path, softness or transparency. Node colours then go through
 * updateCachedImage, which keeps the unscaled sizes, and colorAtPoint, which keeps the rectangle
 * for one progress value. The map is painted apart from that by paint, with sizes scaled to the
 * screen, and the timeline shows a thumbnail of the start image. The two size keys and the
 * recompute flag mark what must be worked out again.
 */
#include "effects/imagefadeeffect.h"

#include "effects/effectfactory.h"
#include "effects/imagefadeeffect_p.h"
#include "effects/mappainter.h"
#include "effects/modifierutils.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "project/picturereader.h"
#include "project/project.h"
#include "shell/widgetutils.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

// The start image of a new effect, and the one updatedImage falls back to when the chosen start
// image cannot be loaded.
const QString ImageFadeEffect::kDefaultImage = QStringLiteral(":/clouds.png");

namespace {
// One row per property: name, label, tooltip and editor, searched by the three lookups further
// down. QT_TRANSLATE_NOOP only marks a text for translation under the ImageFadeEffect context; the
// table itself holds the untranslated text.
const ModifierUtils::PropertyText kProperties[] = {
    {"startImage", QT_TRANSLATE_NOOP("ImageFadeEffect", "Start Image"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "The starting image for the effect."), Effect::EditImageFile},
    {"startX", QT_TRANSLATE_NOOP("ImageFadeEffect", "Start X"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "The X coordinate of the initial position of the fade sequence."),
     Effect::EditInteger},
    {"startY", QT_TRANSLATE_NOOP("ImageFadeEffect", "Start Y"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "The Y coordinate of the initial position of the fade sequence."),
     Effect::EditInteger},
    {"startWidth", QT_TRANSLATE_NOOP("ImageFadeEffect", "Start Width"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "The starting width of the fade sequence."), Effect::EditImageDimension},
    {"startHeight", QT_TRANSLATE_NOOP("ImageFadeEffect", "Start Height"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "The starting height of the fade sequence."), Effect::EditImageDimension},
    {"endImage", QT_TRANSLATE_NOOP("ImageFadeEffect", "End Image"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "The ending image for the effect."), Effect::EditImageFile},
    {"endX", QT_TRANSLATE_NOOP("ImageFadeEffect", "End X"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "The X coordinate of the final position of the fade sequence."),
     Effect::EditInteger},
    {"endY", QT_TRANSLATE_NOOP("ImageFadeEffect", "End Y"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "The Y coordinate of the final position of the fade sequence."),
     Effect::EditInteger},
    {"endWidth", QT_TRANSLATE_NOOP("ImageFadeEffect", "End Width"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "The end width of the fade sequence."), Effect::EditImageDimension},
    {"endHeight", QT_TRANSLATE_NOOP("ImageFadeEffect", "End Height"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "The end height of the fade sequence."), Effect::EditImageDimension},
    {"softenRadius", QT_TRANSLATE_NOOP("ImageFadeEffect", "Softness"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "The amount of blur applied to the fade sequence."),
     Effect::EditPercentageValue},
    {"fadeToTransparent", QT_TRANSLATE_NOOP("ImageFadeEffect", "Fade to Transparent"),
     QT_TRANSLATE_NOOP("ImageFadeEffect", "Fade to transparent if end image is not set."), Effect::EditDefault},
};

// Picks out the four position properties, the ones that get the kMaxOffset limits in the editor.
bool isOffset(const QString& name)
{
    return name == QLatin1String("startX") || name == QLatin1String("startY") || name == QLatin1String("endX")
           || name == QLatin1String("endY");
}

// The size a frame is drawn at: the stored size, with -1 taken from the
// picture (the other side in proportion when only one is -1).
void naturalSize(int width, int height, const QImage& picture, int& w, int& h)
{
    w = width;
    h = height;
    // Without a picture there is nothing to take a size from, so a stored -1 passes through
    // unchanged.
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return;
    if (width == -1 && height == -1) {
        w = picture.width();
        h = picture.height();
    } else if (width == -1) {
        // A height of 50 with a picture of 200 by 100 gives a width of 50 / 100 * 200 = 100.
        w = truncToInt(double(height) / double(picture.height()) * double(picture.width()));
    } else if (height == -1) {
        h = truncToInt(double(width) / double(picture.width()) * double(picture.height()));
    }
}

// The pixel of a picture stretched over the frame (left, top, w, h) under a
// point; transparent black outside it.
inline QRgb sample(const QImage& picture, const QPointF& point, double left, double top, double w, double h)
{
    const double pw = picture.width();
    // For a point at x 30, a frame from 10 that is 40 wide and a picture 200 wide, this is 20 / 40
    // * 200 = column 100. The caller must rule out a width or height of 0.
    const double sx = (point.x() - left) / w * pw;
    // Written as a negated test so that a NaN is turned away as well.
    if (!(sx >= 0.0))
        return 0;
    const double ph = picture.height();
    const double sy = (point.y() - top) / h * ph;
    // These bounds also cover a null picture: its width is 0, so sx cannot be below it and no scan
    // line is read.
    if (!(sy >= 0.0) || !(sx < pw) || !(sy < ph))
        return 0;
    return reinterpret_cast<const QRgb*>(picture.constScanLine(int(sy)))[int(sx)];
}

// The blur's steps. A byte b moves its accumulator A (16 times the byte's
// value) by (16 b - A) c / q: that change depends on 16 b - A alone, so it is
// worked out once for each of the 8161 differences, with the very same
// arithmetic (the product in single precision, the quotient in double).
class BlurSteps
{
public:
    // Needs c / q between 0 and 1. A step then moves the accumulator towards the byte without
    // passing it, which keeps it within 0 to 4080 and every index inside the table.
    BlurSteps(float c, double q) : m_change(2 * kRange + 1)
    {
        for (int d = -kRange; d <= kRange; ++d)
            m_change[size_t(d + kRange)] = double(float(d) * c) / q;
    }

    // One step on one byte.
    void step(int& acc, uchar& byte) const
    {
        // With c 8 and q 16, an accumulator at 0 meeting a byte of 255 moves by 4080 * 8 / 16 =
        // 2040, and the byte becomes 2040 / 16 = 127. The accumulator keeps the four extra bits
        // that the byte loses.
        acc = int(std::trunc(double(acc) + m_change[size_t(int(byte) * 16 - acc + kRange)]));
        byte = uchar((acc >> 4) & 0xff);
    }

private:
    // The largest difference either way: a byte of 255 in sixteenths against an accumulator of 0.
    static constexpr int kRange = 255 * 16;
    std::vector<double> m_change;
};

// Down (or up) every column: one accumulator per byte of a row, seeded from
// the first row, each later row stepped against it.
void blurColumns(QImage& image, const BlurSteps& steps, bool downward)
{
    const int h = image.height();
    const int bytes = image.width() * 4;
    std::vector<int> acc(static_cast<size_t>(bytes));
    const int first = downward ? 0 : h - 1;
    // The seed row is copied out before scanLine is first called, since that call may detach a
    // shared image and leave this pointer on the old data.
    const uchar* seed = image.constScanLine(first);
    for (int i = 0; i < bytes; ++i)
        acc[size_t(i)] = int(seed[i]) * 16;
    int* a = acc.data();
    // Row by row across the whole width, so that memory is walked in order although the blur runs
    // along the columns.
    for (int n = 1; n < h; ++n) {
        uchar* row = image.scanLine(downward ? n : h - 1 - n);
        for (int i = 0; i < bytes; ++i)
            steps.step(a[i], row[i]);
    }
}

// Along every row to the right (or left). Several rows go side by side, so
// their independent steps overlap.
void blurRows(QImage& image, const BlurSteps& steps, bool rightward)
{
    constexpr int kBlock = 8;
    const int w = image.width();
    const int h = image.height();
    for (int y0 = 0; y0 < h; y0 += kBlock) {
        // The last block is shorter when the height is no multiple of 8; a height of 20 gives
        // blocks of 8, 8 and 4.
        const int n = std::min(kBlock, h - y0);
        uchar* rows[kBlock];
        int acc[kBlock][4];
        const int first = rightward ? 0 : w - 1;
        for (int r = 0; r < n; ++r) {
            rows[r] = image.scanLine(y0 + r);
            // Each row starts from its own edge pixel, one accumulator for each of the four
            // channel bytes, so the edge pixel itself stays as it is.
            for (int k = 0; k < 4; ++k)
                acc[r][k] = int(rows[r][first * 4 + k]) * 16;
        }
        for (int s = 1; s < w; ++s) {
            const int x = rightward ? s : w - 1 - s;
            for (int r = 0; r < n; ++r) {
                uchar* px = rows[r] + x * 4;
                for (int k = 0; k < 4; ++k)
                    steps.step(acc[r][k], px[k]);
            }
        }
    }
}
} // namespace

// ---------------------------------------------------------------- construction

ImageFadeEffect::Impl::Impl(ImageFadeEffect& owner) : q(owner), editor(owner)
{
    frames[Start].image = kDefaultImage;
}

ImageFadeEffect::ImageFadeEffect(QObject* parent, IPanAndScale* panAndScale)
    : Effect(parent, panAndScale), d(std::make_unique<Impl>(*this))
{
    setEffectTypeName(tr("Image Fade Effect"));
    // The default start image is a Qt resource path, so the resources are asked for before
    // updatedImage reads it.
    EffectFactory::ensureResources();
    d->updatedImage();
    // Any property change, whichever setter reports it, makes colorAtPoint work out its rectangle
    // again.
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &ImageFadeEffect::handlePropertiesChanged);
}

// The editor takes its overlay down and away with it.
ImageFadeEffect::~ImageFadeEffect() = default;

// ---------------------------------------------------------------- properties

QString ImageFadeEffect::getStartImage() const { return d->frames[Impl::Start].image; }
int ImageFadeEffect::getStartX() const { return d->frames[Impl::Start].x; }
int ImageFadeEffect::getStartY() const { return d->frames[Impl::Start].y; }
int ImageFadeEffect::getStartWidth() const { return d->frames[Impl::Start].width; }
int ImageFadeEffect::getStartHeight() const { return d->frames[Impl::Start].height; }
QString ImageFadeEffect::getEndImage() const { return d->frames[Impl::End].image; }
int ImageFadeEffect::getEndX() const { return d->frames[Impl::End].x; }
int ImageFadeEffect::getEndY() const { return d->frames[Impl::End].y; }
int ImageFadeEffect::getEndWidth() const { return d->frames[Impl::End].width; }
int ImageFadeEffect::getEndHeight() const { return d->frames[Impl::End].height; }
double ImageFadeEffect::getSoftenRadius() const { return d->softenRadius; }
bool ImageFadeEffect::getFadeToTransparent() const { return d->fadeToTransparent; }
const QImage& ImageFadeEffect::startPicture() const { return d->pictures[Impl::Start]; }
const QImage& ImageFadeEffect::endPicture() const { return d->pictures[Impl::End]; }
ResizeObjectWidget* ImageFadeEffect::resizeWidget() const { return d->editor.overlay(); }
bool ImageFadeEffect::resizingStart() const { return d->editor.overlayFor() == Impl::Start; }
bool ImageFadeEffect::resizingEnd() const { return d->editor.overlayFor() == Impl::End; }

void ImageFadeEffect::setStartImage(const QString& path)
{
    d->frames[Impl::Start].image = path;
    // Runs before the signal, because a path that cannot be loaded is replaced there and listeners
    // should read the path that was kept.
    d->updatedImage();
    emit propertiesChanged();
}

void ImageFadeEffect::setEndImage(const QString& path)
{
    d->frames[Impl::End].image = path;
    d->updatedImage();
    emit propertiesChanged();
}

void ImageFadeEffect::Impl::setOffset(int& stored, int value)
{
    // Held at the limit above, not below; only a change counts.
    if (value > kMaxOffset)
        value = kMaxOffset;
    if (value == stored)
        return;
    stored = value;
    // From here on setShowGroup leaves the rectangles alone.
    geometrySet = true;
    emit q.propertiesChanged();
}

void ImageFadeEffect::Impl::setSize(int& stored, int value)
{
    // Below -1 a size means nothing; any other is stored, even unchanged,
    // and the sizes are worked out again.
    if (value < -1)
        return;
    stored = value;
    // Clearing the keys makes the next colour request fetch the sizes again and the timeline build
    // a new thumbnail.
    sizeKey = thumbnailKey = QSize(0, 0);
    geometrySet = true;
    emit q.propertiesChanged();
}

void ImageFadeEffect::setStartX(int x) { d->setOffset(d->frames[Impl::Start].x, x); }
void ImageFadeEffect::setStartY(int y) { d->setOffset(d->frames[Impl::Start].y, y); }
void ImageFadeEffect::setEndX(int x) { d->setOffset(d->frames[Impl::End].x, x); }
void ImageFadeEffect::setEndY(int y) { d->setOffset(d->frames[Impl::End].y, y); }
void ImageFadeEffect::setStartWidth(int width) { d->setSize(d->frames[Impl::Start].width, width); }
void ImageFadeEffect::setStartHeight(int height) { d->setSize(d->frames[Impl::Start].height, height); }
void ImageFadeEffect::setEndWidth(int width) { d->setSize(d->frames[Impl::End].width, width); }
void ImageFadeEffect::setEndHeight(int height) { d->setSize(d->frames[Impl::End].height, height); }

void ImageFadeEffect::setSoftenRadius(double radius)
{
    // Beyond 1 the blur's weight turns negative near 1.28 and the picture
    // breaks up instead of softening; a file or a paste may carry such a value.
    d->softenRadius = std::isnan(radius) ? 0.0 : qBound(0.0, radius, 1.0);
    // The stored pictures are already softened, so a new radius has to start from freshly loaded
    // ones; otherwise one blur would pile on another.
    d->updatedImage();
    emit propertiesChanged();
}

void ImageFadeEffect::setFadeToTransparent(bool on)
{
    d->fadeToTransparent = on;
    emit propertiesChanged();
    // Without an end image this flag decides what the end picture is, so the pictures are built
    // again.
    d->updatedImage();
}

void ImageFadeEffect::handlePropertiesChanged() { d->recompute = true; }

QStringList ImageFadeEffect::imagePaths() const
{
    QStringList paths;
    // A path used for both frames is listed twice.
    for (const Impl::Frame& f : d->frames) {
        if (!f.image.isEmpty())
            paths << f.image;
    }
    return paths;
}

QString ImageFadeEffect::displayNameForProperty(const QString& name)
{
    return ModifierUtils::displayName(*this, kProperties, name);
}

QString ImageFadeEffect::toolTipForProperty(const QString& name)
{
    return ModifierUtils::toolTip(*this, kProperties, name);
}

Effect::EditWidgetFactoryEnum ImageFadeEffect::widgetFactoryForProperty(const QString& name)
{
    return ModifierUtils::editor(*this, kProperties, name);
}

QVariant ImageFadeEffect::minValueForProperty(const QString& name)
{
    return isOffset(name) ? QVariant(-kMaxOffset) : Effect::minValueForProperty(name);
}

QVariant ImageFadeEffect::maxValueForProperty(const QString& name)
{
    return isOffset(name) ? QVariant(kMaxOffset) : Effect::maxValueForProperty(name);
}

// ---------------------------------------------------------------- flags and rows

void ImageFadeEffect::setActive(bool active)
{
    // Takes the resize overlay off the map before the base class turns the effect off.
    if (!active)
        d->endFrameResize();
    Effect::setActive(active);
}

void ImageFadeEffect::setEditable(bool editable)
{
    if (!editable)
        d->endFrameResize();
    Effect::setEditable(editable);
}

void ImageFadeEffect::layerDeactivating() { d->endFrameResize(); }

void ImageFadeEffect::setShowGroup(ShowGroup* row)
{
    Effect::setShowGroup(row);
    // Asked for only after the base class has been given the row. Without a group there is no size
    // to cover, and the rectangles stay open for a later call.
    Group* g = group();
    if (!g || d->geometrySet)
        return;
    // A new effect covers its group with both pictures, once: rectangles
    // read from a file or edited are kept.
    const int w = truncToInt(g->width());
    const int h = truncToInt(g->height());
    setStartX(0);
    setStartY(0);
    setStartWidth(w);
    setStartHeight(h);
    setEndX(0);
    setEndY(0);
    setEndWidth(w);
    setEndHeight(h);
    d->geometrySet = true;
    emit propertiesChanged();
}

// ---------------------------------------------------------------- pictures

QImage ImageFadeEffect::Impl::loadPicture(const QString& path, QString* sizeAdvice)
{
    // Tries the file first and the project's stored copy second. The size advice is filled only
    // when both fail and the reader found the picture too large; an empty path gives a null
    // picture and no advice.
    if (path.isEmpty())
        return QImage();
    // The reader keeps to its bound, so a file that claims an enormous size
    // gives no picture rather than exhausting memory.
    PictureReader reader(path);
    QImage picture = reader.read();
    if (!picture.isNull()) {
        // A picture that was read is stored with the project, so it can still be found later if
        // the file no longer loads.
        Project::Instance()->addImageToCache(path, picture);
    } else if (const QImage* stored = Project::Instance()->image(path)) {
        picture = *stored;
    } else if (sizeAdvice && reader.tooLarge()) {
        *sizeAdvice = reader.sizeAdvice();
    }
    if (picture.isNull())
        return picture;
    // Sampled and softened as 32-bit words of non-premultiplied ARGB.
    return picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
}

// Tries to load an image path before it is set, by the same loadPicture that updatedImage uses. A
// failure is reported to the user here and the value is refused.
bool ImageFadeEffect::acceptsPropertyValue(const QString& name, const QVariant& value)
{
    const bool start = name == QLatin1String("startImage");
    if (!start && name != QLatin1String("endImage"))
        return Effect::acceptsPropertyValue(name, value);
    const QString path = value.toString();
    // An empty path clears the image.
    QString sizeAdvice;
    if (path.isEmpty() || !Impl::loadPicture(path, &sizeAdvice).isNull())
        return true;
    Impl::reportMissing(start ? QStringLiteral("start") : QStringLiteral("end"), path, sizeAdvice);
    return false;
}

// Tells three failures apart: size advice means a picture that is too large, an existing file
// means unreadable content, and anything else means a wrong path. Any side other than "start" gets
// the wording for the end image.
void ImageFadeEffect::Impl::reportMissing(const QString& which, const QString& path, const QString& sizeAdvice)
{
    qDebug().noquote() << QStringLiteral("ImageEffect: failed to find or load %1 image: \"%2\"").arg(which, path);
    const bool start = which == QLatin1String("start");
    PromptRequest request;
    request.icon = QMessageBox::Critical;
    request.title = ImageFadeEffect::tr("Image Not Found/Invalid File");
    if (!sizeAdvice.isEmpty()) {
        // A picture, and the right one: only its size is in the way.
        request.title = ImageFadeEffect::tr("Image Too Large");
        // The call to arg with two values fills both places at once, so a path that contains %2 is
        // not mistaken for a place to fill.
        request.text = start ? ImageFadeEffect::tr("The picture '%1' is too large to be the start image. %2 Please "
                                                   "scale it down and try again.")
                                   .arg(path, sizeAdvice)
                             : ImageFadeEffect::tr("The picture '%1' is too large to be the end image. %2 Please "
                                                   "scale it down and try again.")
                                   .arg(path, sizeAdvice);
    } else if (QFileInfo(path).isFile()) {
        // A file that is there has the right path: what is wrong is its content.
        request.text = start ? ImageFadeEffect::tr("The file '%1' is not a picture this program can read, so it "
                                                   "cannot be the start image. Please choose a picture file, such as "
                                                   "a PNG or JPEG image, and try again.")
                                   .arg(path)
                             : ImageFadeEffect::tr("The file '%1' is not a picture this program can read, so it "
                                                   "cannot be the end image. Please choose a picture file, such as "
                                                   "a PNG or JPEG image, and try again.")
                                   .arg(path);
    } else {
        request.text = start ? ImageFadeEffect::tr("Unable to find or load start image '%1'. Please correct the path "
                                                   "and try again.")
                                   .arg(path)
                             : ImageFadeEffect::tr("Unable to find or load end image '%1'. Please correct the path "
                                                   "and try again.")
                                   .arg(path);
    }
    request.buttons = QMessageBox::Ok;
    request.defaultButton = QMessageBox::Ok;
    request.parent = QApplication::activeWindow();
    Prompts::instance()->messageBox(request);
}

void ImageFadeEffect::Impl::soften(QImage& image)
{
    const float radius = float(softenRadius);
    if (radius <= 0.0f || image.isNull())
        return;
    // While this is set, paint draws nothing, so a half-blurred picture does not reach the map.
    softening = true;
    StWaitCursor wait;
    ImageFadeEffect::blur(image, radius);
    softening = false;
}

// The end picture when no end image is set: the start picture itself, so the picture does not
// change, or a clear one of the same size to fade into. It reads the start picture after
// softening, which is why the caller does not soften the result.
QImage ImageFadeEffect::Impl::pictureWithoutEndImage() const
{
    const QImage& start = pictures[Start];
    if (!fadeToTransparent)
        return start;
    if (start.isNull())
        return QImage();
    QImage clear(start.size(), QImage::Format_ARGB32);
    clear.fill(0);
    return clear;
}

// Loads and softens both pictures. The start comes first because the end picture may be derived
// from it. A start image that fails is reported and replaced by the default; an end image that
// fails is reported and cleared, and the effect goes on as if none had been set.
void ImageFadeEffect::Impl::updatedImage()
{
    Frame& start = frames[Start];
    QString sizeAdvice;
    pictures[Start] = loadPicture(start.image, &sizeAdvice);
    if (!start.image.isEmpty() && pictures[Start].isNull()) {
        reportMissing(QStringLiteral("start"), start.image, sizeAdvice);
        start.image = kDefaultImage;
        pictures[Start] = loadPicture(start.image);
    }
    soften(pictures[Start]);

    Frame& end = frames[End];
    if (end.image.isEmpty()) {
        pictures[End] = pictureWithoutEndImage();
    } else {
        // Advice left over from the start image must not turn up in the message about the end
        // image.
        sizeAdvice.clear();
        pictures[End] = loadPicture(end.image, &sizeAdvice);
        if (pictures[End].isNull()) {
            reportMissing(QStringLiteral("end"), end.image, sizeAdvice);
            end.image.clear();
            pictures[End] = pictureWithoutEndImage();
        } else {
            soften(pictures[End]);
        }
    }
    sizeKey = thumbnailKey = QSize(0, 0);
}

// The blur's weight, which falls as the radius grows: about 10.2 for 0.1 and about 1 for 1, with
// the limit of 16 reached below roughly 0.023. A smaller weight lets each accumulator follow the
// picture more slowly, which smears it further.
float ImageFadeEffect::blurStrength(float radius)
{
    const double sum = -4.0 * std::log(double(radius / 10000.0f)) - 35.841362;
    return std::min(16.0f, float(sum));
}

// Stays at 16 until the shorter side passes 160 pixels, then grows with it, so larger pictures are
// smeared over a longer distance: 400 by 300 gives 30. Being at least 16, it keeps the weight
// divided by it at 1 or less.
double ImageFadeEffect::blurDivisor(const QSize& size)
{
    return std::max(16.0, double(std::min(size.width(), size.height())) / 10.0);
}

void ImageFadeEffect::blur(QImage& image, float radius)
{
    if (radius <= 0.0f || image.isNull())
        return;
    // The passes step through four bytes per pixel, so any other depth is converted first.
    if (image.depth() != 32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const BlurSteps steps(blurStrength(radius), blurDivisor(image.size()));
    // Each pass drags colour along its own direction and works on the result of the one before.
    // Going back up and to the left afterwards counters the shift of the first two passes.
    blurColumns(image, steps, true);
    blurRows(image, steps, true);
    blurColumns(image, steps, false);
    blurRows(image, steps, false);
}

// ---------------------------------------------------------------- frames and node colours

ImageFadeEffect::Impl::FrameSizes ImageFadeEffect::Impl::frameSizes(bool scaled) const
{
    // Unscaled sizes serve the node colours, which are worked out in map units; scaled ones serve
    // painting on the screen.
    FrameSizes s;
    naturalSize(frames[Start].width, frames[Start].height, pictures[Start], s.startW, s.startH);
    naturalSize(frames[End].width, frames[End].height, pictures[End], s.endW, s.endH);
    if (scaled) {
        IPanAndScale* m = map();
        // Rounded up, so a side that scales to 50.5 is drawn 51 wide and a small one does not
        // vanish.
        auto toScreen = [m](int v) { return truncToInt(std::ceil(m->scale(double(v)))); };
        s.startW = toScreen(s.startW);
        s.startH = toScreen(s.startH);
        s.endW = toScreen(s.endW);
        s.endH = toScreen(s.endH);
    }
    return s;
}

void ImageFadeEffect::Impl::updateCachedImage(const QSize& key)
{
    // The key is the group's size. setSize and updatedImage reset it, so changed frames or
    // pictures get past this test too.
    if (key == sizeKey)
        return;
    sizeKey = key;
    unitSizes = frameSizes(false);
    recompute = true;
}

QRgb ImageFadeEffect::Impl::colorAtPoint(const QPointF& point, double p)
{
    // The nodes of one frame share the same progress, so the rectangle is worked out for the first
    // of them and reused for the others.
    if (!hasLastProgress || p != lastProgress || recompute) {
        hasLastProgress = true;
        lastProgress = p;
        recompute = false;
        const FrameSizes& s = unitSizes;
        // Widths of 100 and 300 give 100 + 200 * 0.25 = 150 at a progress of 0.25; lefts of 0 and
        // 40 give 10.
        currentWidth = s.startW + double(s.endW - s.startW) * p;
        currentHeight = s.startH + double(s.endH - s.startH) * p;
        currentLeft = frames[Start].x * (1.0 - p) + frames[End].x * p;
        currentTop = frames[Start].y * (1.0 - p) + frames[End].y * p;
    }
    const double w = currentWidth;
    const double h = currentHeight;
    // An empty rectangle covers no node, and sample would divide by its sides.
    if (w == 0.0 || h == 0.0)
        return 0;
    // A stored start size of 0 leaves the start picture out of the colours.
    const QRgb s = frames[Start].width != 0 && frames[Start].height != 0
                       ? sample(pictures[Start], point, currentLeft, currentTop, w, h)
                       : 0;
    const QRgb e = sample(pictures[End], point, currentLeft, currentTop, w, h);
    const double u = 1.0 - p;
    // Every channel, alpha included, is mixed alike: 200 fading to 100 gives 200 * 0.75 + 100 *
    // 0.25 = 175 at a progress of 0.25.
    auto mix = [u, p](int a, int b) { return int(std::trunc(a * u + b * p)); };
    return qRgba(mix(qRed(s), qRed(e)), mix(qGreen(s), qGreen(e)), mix(qBlue(s), qBlue(e)),
                 mix(qAlpha(s), qAlpha(e)));
}

ZqColor ImageFadeEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    // A single node goes through the batch method with a count of 1, so both ways give the same
    // colour.
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

void ImageFadeEffect::colorsAtPoints_impl(qint64 frame, const QPointF* points, const int*, const ZqColor*, int count,
                                          ZqColor* out)
{
    // A colour request ends a resize on the map: the show is playing.
    d->endFrameResize();
    Group* g = group();
    if (!g) {
        // The output must be filled even without a group, so every node gets transparent black.
        std::fill(out, out + count, ZqColor::fromRgba(0));
        return;
    }
    // Has to come before the loop, since colorAtPoint relies on the sizes set here.
    d->updateCachedImage(QSize(truncToInt(g->width()), truncToInt(g->height())));
    const double p = d->progress.of(*this, frame);
    for (int i = 0; i < count; ++i)
        out[i] = ZqColor::fromRgba(d->colorAtPoint(points[i], p));
}

// ---------------------------------------------------------------- map and timeline pictures

void ImageFadeEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                         QPainter* painter)
{
    if (!group())
        return;
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    QPainter& p = map.painter();
    const QRectF rect = map.path().controlPointRect();
    p.save();
    // The moving rectangle may reach past the group, so the drawing is cut to its outline.
    p.setClipPath(map.path(), Qt::ReplaceClip);
    p.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    p.drawRect(rect);
    d->paint(p, progress(frame), offset);
    p.restore();
}

void ImageFadeEffect::Impl::paint(QPainter& painter, double p, const QPointF* offset)
{
    if (softening)
        return;
    const FrameSizes s = frameSizes(true);
    const Frame& start = frames[Start];
    const Frame& end = frames[End];
    const double x = start.x + (end.x - start.x) * p;
    const double y = start.y + (end.y - start.y) * p;
    const double w = s.startW + double(s.endW - s.startW) * p;
    const double h = s.startH + double(s.endH - s.startH) * p;
    // At a progress of 0.25 the start layer gets an alpha of 191 and the end layer the remaining
    // 64.
    const int a = truncToInt((1.0 - p) * 255.0);
    // With the same picture on both sides the layers stay at full strength. At alphas of 191 and
    // 64 they would together cover only about 81 percent, and a picture that should not change
    // would look thinner midway.
    const bool crossFade = (!end.image.isEmpty() || fadeToTransparent) && end.image != start.image;

    auto layer = [crossFade](const QImage& picture, int alpha) {
        if (picture.isNull())
            return QImage();
        QImage l(picture.size(), QImage::Format_ARGB32);
        l.fill(Qt::transparent);
        QPainter lp(&l);
        // Source mode copies the picture with its own alpha instead of blending it.
        lp.setCompositionMode(QPainter::CompositionMode_Source);
        lp.drawImage(0, 0, picture);
        if (crossFade) {
            // DestinationIn multiplies the alpha already there by that of the fill and ignores the
            // fill's white, so transparent parts of a picture stay transparent.
            lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            lp.fillRect(l.rect(), QColor(255, 255, 255, alpha));
        }
        return l;
    };
    const QImage startLayer = layer(pictures[Start], a);
    const QImage endLayer = layer(pictures[End], 255 - a);

    IPanAndScale* m = map();
    const QPointF o = offset ? *offset : QPointF();
    // Only the position is scaled here; the width and height come from frameSizes already scaled.
    const QRect target(truncToInt(m->scale(x)) + truncToInt(o.x()), truncToInt(m->scale(y)) + truncToInt(o.y()),
                       truncToInt(w), truncToInt(h));
    auto draw = [&](const QImage& l) {
        if (!l.isNull())
            painter.drawImage(target, l);
    };
    // Whatever is drawn last lies on top, so this flag chooses which picture covers the other.
    if (endPreferred) {
        draw(startLayer);
        draw(endLayer);
    } else {
        draw(endLayer);
        draw(startLayer);
    }
}

void ImageFadeEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    const QRectF r = effectRectangle(info);
    if (r.width() <= 0)
        return;
    // The thumbnail depends on the bar's height alone, 40 by 20 for a height of 20, and is then
    // stretched over the bar, so a change of width does not build it again.
    const QPixmap thumbnail = d->getTimelinePixmap(QSize(truncToInt(2 * r.height()), truncToInt(r.height())));
    if (thumbnail.isNull())
        return;
    painter.drawPixmap(QRect(qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height())), thumbnail);
}

QPixmap ImageFadeEffect::Impl::getTimelinePixmap(const QSize& size)
{
    // A null thumbnail is not taken as a cached result, so a start image that could not be read is
    // tried again at the next call.
    if (size == thumbnailKey && !thumbnail.isNull())
        return thumbnail;
    const QString& path = frames[Start].image;
    // Reads the image afresh instead of using the loaded start picture, so the thumbnail shows it
    // without softening. The project's stored copy is used when the file gives nothing.
    QImage picture = path.isEmpty() ? QImage() : PictureReader(path).read();
    if (picture.isNull()) {
        if (const QImage* stored = path.isEmpty() ? nullptr : Project::Instance()->image(path))
            picture = *stored;
    }
    thumbnail = picture.isNull() ? QPixmap()
                                 : QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation));
    thumbnailKey = size;
    return thumbnail;
}
