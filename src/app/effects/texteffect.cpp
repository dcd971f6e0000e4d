#include "effects/texteffect.h"

#include "effects/frameprogress.h"
#include "effects/mappainter.h"
#include "effects/modifierutils.h"
#include "effects/patterngeometry.h"
#include "effects/simulationmath.h"
#include "effects/staticframecapture.h"
#include "effects/sweepproperties.h"
#include "effects/textstrip.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "undo/seteffectpropertycommand.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcommon/domtext.h"

#include <QFontMetrics>
#include <QHash>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {
const char* const kCenterX = "centerX";
// The most pixels a text picture for the map may have (a 4096 square).
constexpr double kMaxMapPicturePixels = 4096.0 * 4096.0;
const char* const kCenterY = "centerY";
// The most pixels a picture of the text (the working picture, or the one the
// nodes sample) is made with in one piece; a longer text, or a taller one, is
// made only where it is seen.
constexpr double kWholePicturePixels = 4.0 * 1024.0 * 1024.0;
// The nodes of a picture too large to make sample the working picture under
// them, kept in slices this many columns wide (and one more, the neighbour
// the filter reads), at most this many bytes of them.
constexpr int kSliceWidth = 256;
constexpr qsizetype kSliceBytes = 8 * 1024 * 1024;

// The editor EditDefault stands for the palette effect's own answer.
const ModifierUtils::PropertyText kTexts[] = {
    {"text", QT_TRANSLATE_NOOP("TextEffect", "Text"),
     QT_TRANSLATE_NOOP("TextEffect", "The text message to scroll across the background."), Effect::EditDefault},
    {"textHeight", QT_TRANSLATE_NOOP("TextEffect", "Text Height"),
     QT_TRANSLATE_NOOP("TextEffect", "The relative size of the type."), Effect::EditPositiveFloatAndZero},
    {"centerX", QT_TRANSLATE_NOOP("TextEffect", "Center X"),
     QT_TRANSLATE_NOOP("TextEffect", "The X coordinate of the center of the effect."), Effect::EditScreenPos},
    {"centerY", QT_TRANSLATE_NOOP("TextEffect", "Center Y"),
     QT_TRANSLATE_NOOP("TextEffect", "The Y coordinate of the center of the effect."), Effect::EditScreenPos},
    {"textDetail", QT_TRANSLATE_NOOP("TextEffect", "Level of Detail"),
     QT_TRANSLATE_NOOP("TextEffect", "The relative resolution of the type,"), Effect::EditPercentageValue},
    {"softenRadius", QT_TRANSLATE_NOOP("TextEffect", "Softness"),
     QT_TRANSLATE_NOOP("TextEffect", "The amount of blur applied to the type, from 0.00 (no blur) to 1.00."),
     Effect::EditPercentageValue},
    {"smoothTransform", QT_TRANSLATE_NOOP("TextEffect", "Antialiasing"),
     QT_TRANSLATE_NOOP("TextEffect", "Apply antialiasing to the type."), Effect::EditDefault},
    {"fontFamily", QT_TRANSLATE_NOOP("TextEffect", "Font"), QT_TRANSLATE_NOOP("TextEffect", "The font for the effect."),
     Effect::EditFont},
    {"transparentFg", QT_TRANSLATE_NOOP("TextEffect", "FG Mixing Ignores BG"), nullptr, Effect::EditDefault},
    {"staticEffect", QT_TRANSLATE_NOOP("TextEffect", "Static"), nullptr, Effect::EditDefault},
    {"staticFrame", QT_TRANSLATE_NOOP("TextEffect", "Static Index"), nullptr, Effect::EditEffectTime},
};

// The cell of a picture a point samples at progress t (see pictureCell), in
// reals: a tall group's picture passes the int range.
bool textCellOf(const QPointF& p, const QSizeF& group, const QSizeF& picture, double t, double* column, double* row)
{
    // The picture's left edge starts at the group's right edge and travels
    // the picture's width and the group's; it is centred on the group's height.
    const double pw = picture.width();
    const double ph = picture.height();
    *column = std::trunc((p.x() - group.width()) + std::ceil((pw + group.width()) * t));
    *row = std::trunc(p.y() + (ph - group.height()) * 0.5);
    return *column >= 0.0 && *column < pw && *row >= 0.0 && *row < ph;
}

// A position on the device cut to a whole pixel. Far off it, it is held
// where adding a picture's width (at most 2^25 pixels) cannot pass the int
// range.
int devicePixel(double v)
{
    constexpr int kFar = INT_MAX - (1 << 25);
    return qBound(-kFar, SimulationMath::truncToInt(v), kFar);
}

// A value of the unit range; one that is no number at all reads as 0.
double unitValue(double v)
{
    return std::isnan(v) ? 0.0 : qBound(0.0, v, 1.0);
}
} // namespace

struct TextEffect::Impl
{
    QString text = TextEffect::tr("edit me.");
    QString fontFamily = QStringLiteral("Arial");
    double textHeight = 0.9;
    double centerX = 0.0;
    double centerY = 0.0;
    double textDetail = 0.75;
    double softenRadius = 0.15;
    bool smoothTransform = true;
    bool transparentFg = true;
    StaticFrameCapture still{false};

    QImage textPicture;
    QImage workingPicture;
    QSizeF lastSize{0.0, 0.0};
    bool outOfDate = true;
    // The working picture (the text at its own detail, before scaling) is
    // the same for every size it is scaled to; whether it holds the text.
    bool workingValid = false;
    bool workingReady = false;

    // The text laid out as a line: the sizes of its pictures before they
    // are made, and the stretches of a text too long for one picture.
    TextStrip strip;
    bool stripValid = false;
    // The nodes' picture of a text too large to make: its size and scale
    // (a tall group's can pass the int range), and the slices of the working
    // picture its pixels are filtered from, premultiplied, the newest last.
    double piecedWidth = 0.0;
    double piecedHeight = 0.0;
    double piecedScale = 0.0;
    QSize piecedWorking;
    ZqColor piecedBackground;
    QHash<int, QImage> slices;
    QList<int> sliceOrder;
    int lastSliceIndex = -1;
    QImage lastSlice;

    // What the node colours of one frame share, read once per frame.
    bool frameCacheValid = false;
    qint64 cachedFrame = std::numeric_limits<qint64>::min();
    int colorCount = 0;
    ZqColor background;
    FrameProgress progress;

    int pixelSize() const { return qMax(1, int(textDetail * 60.0)); }
    int margin() const { return int(pixelSize() * (softenRadius / 5.0)); }
    QFont font() const
    {
        QFont f(fontFamily);
        f.setPixelSize(pixelSize());
        f.setWeight(QFont::Bold);
        return f;
    }
    void markOutOfDate()
    {
        outOfDate = true;
        workingValid = false;
        stripValid = false;
        frameCacheValid = false;
    }
    void forgetPieces()
    {
        piecedWidth = 0.0;
        piecedHeight = 0.0;
        slices.clear();
        sliceOrder.clear();
        lastSliceIndex = -1;
        lastSlice = QImage();
    }
    bool pieced() const { return textPicture.isNull() && piecedWidth > 0.0 && piecedHeight > 0.0; }
    void updateCachedImage(const TextEffect& effect, const QRectF& target, const ZqColor& backgroundColor);
    // Draws the working picture when out of date; whether there is text to scale.
    bool updateWorkingPicture(const TextEffect& effect, const ZqColor& backgroundColor);
    const TextStrip& measured();
    // The working picture's size as measured, without drawing it; empty
    // when there is nothing to draw.
    QSize measuredSize();
    // Whether the working picture is made in one piece.
    bool wholeWorking() { return double(measuredSize().width()) * measuredSize().height() <= kWholePicturePixels; }
    // The working picture's size: as drawn when it is made in one piece.
    QSize workingSize(const TextEffect& effect, const ZqColor& backgroundColor);
    // Columns left (raised to the picture's first) to right of the working
    // picture, as the whole picture has them; null without text or colours.
    QImage workingSlice(const TextEffect& effect, const ZqColor& backgroundColor, int& left, int right);
    // Fills picture, whose first column is column left of a working picture
    // fullWidth wide, with the background and the glyphs drawText draws in
    // the palette's colours; false, the picture cleared, without colours.
    bool paintInk(const TextEffect& effect, const ZqColor& backgroundColor, QImage& picture, int left, int fullWidth,
                  const QFont& font, const std::function<void(QPainter&)>& drawText) const;
    // The slice of the working picture from column index * kSliceWidth,
    // premultiplied; null without colours.
    const QImage& slice(const TextEffect& effect, int index);
    // The pixel of the nodes' picture too large to make, as scaling the
    // working picture would give it; false without text or colours.
    bool piecedPixel(const TextEffect& effect, double column, double row, QRgb* pixel);
};

TextEffect::TextEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListWithBGEffect(parent, panAndScale, tr("Text Effect")), d(std::make_unique<Impl>())
{
    connect(this, &ColorListEffect::gotNewColorList, this, qOverload<>(&TextEffect::handlePropertiesChanged));
    connect(this, &ColorListEffect::appendedColor, this, qOverload<>(&TextEffect::handlePropertiesChanged));
    connect(this, qOverload<>(&Effect::propertiesChanged), this, qOverload<>(&TextEffect::handlePropertiesChanged));
    connect(this, qOverload<const QStringList&, const QList<QVariant>&>(&Effect::propertiesChanged), this,
            qOverload<const QStringList&, const QList<QVariant>&>(&TextEffect::handlePropertiesChanged));
    setStaticFrame(0);
    emit propertiesChanged();
}

TextEffect::~TextEffect() = default;

// ---------------------------------------------------------------- properties

QString TextEffect::text() const { return d->text; }
QString TextEffect::fontFamily() const { return d->fontFamily; }
double TextEffect::textHeight() const { return d->textHeight; }
qreal TextEffect::centerX() const { return d->centerX; }
qreal TextEffect::centerY() const { return d->centerY; }
qreal TextEffect::textDetail() const { return d->textDetail; }
qreal TextEffect::softenRadius() const { return d->softenRadius; }
bool TextEffect::smoothTransform() const { return d->smoothTransform; }
bool TextEffect::getTransparentFg() const { return d->transparentFg; }
bool TextEffect::staticEffect() const { return d->still.isOn(); }
qreal TextEffect::staticFrame() const { return qreal(d->still.frame()); }
int TextEffect::pixelSize() const { return d->pixelSize(); }
int TextEffect::blurRadius() const { return d->margin(); }
const QImage& TextEffect::textPicture() const { return d->textPicture; }
bool TextEffect::textPictureOutOfDate() const { return d->outOfDate; }

qsizetype TextEffect::pictureBytes() const
{
    qsizetype bytes = d->textPicture.sizeInBytes() + d->workingPicture.sizeInBytes();
    for (const QImage& slice : std::as_const(d->slices))
        bytes += slice.sizeInBytes();
    return bytes;
}

void TextEffect::setText(const QString& text)
{
    d->text = ZqCommonUtils::DomText::writable(text);
    emit propertiesChanged();
}

void TextEffect::setFontFamily(const QString& family)
{
    d->fontFamily = family;
    emit propertiesChanged();
}

void TextEffect::setTextHeight(double height)
{
    if (height > kMaxTextHeight)
        height = kMaxTextHeight;
    if (height == d->textHeight)
        return;
    d->textHeight = height;
    emit propertiesChanged();
}

void TextEffect::setCenterX(qreal x)
{
    d->centerX = PatternGeometry::heldShift(*this, x, kCenterX);
    emit propertiesChanged();
}

void TextEffect::setCenterY(qreal y)
{
    d->centerY = PatternGeometry::heldShift(*this, y, kCenterY);
    emit propertiesChanged();
}

void TextEffect::setTextDetail(qreal detail)
{
    d->textDetail = unitValue(detail);
    emit propertiesChanged();
}

void TextEffect::setSoftenRadius(qreal radius)
{
    d->softenRadius = unitValue(radius);
    emit propertiesChanged();
}

void TextEffect::setSmoothTransform(bool smooth)
{
    d->smoothTransform = smooth;
    emit propertiesChanged();
}

void TextEffect::setTransparentFg(bool transparent)
{
    d->transparentFg = transparent;
    emit propertiesChanged();
}

void TextEffect::setStaticEffect(bool on)
{
    d->still.setOn(on);
    emit propertiesChanged();
}

void TextEffect::setStaticFrame(qreal frame)
{
    d->still.setFrame(frame, duration());
    emit propertiesChanged();
}

void TextEffect::updateStaticFrame(double offset)
{
    if (d->still.update(offset, duration()))
        emit propertiesChanged();
}

bool TextEffect::handleTextChanged(const QString& oldText, const QString& newText)
{
    // The old text first, so that the step's undo returns to it.
    setText(oldText);
    auto* command = new SetEffectPropertyCommand(this, newText, QStringLiteral("text"), this);
    if (command->execute())
        return true;
    delete command;
    return false;
}

void TextEffect::handlePropertiesChanged() { d->markOutOfDate(); }

void TextEffect::handlePropertiesChanged(const QStringList& properties, const QList<QVariant>&)
{
    for (const QString& name : properties) {
        if (name != QLatin1String(kCenterX) && name != QLatin1String(kCenterY)) {
            d->markOutOfDate();
            return;
        }
    }
}

void TextEffect::handleTimerTimeout() { d->markOutOfDate(); }

QString TextEffect::displayNameForProperty(const QString& name)
{
    if (const ModifierUtils::PropertyText* row = ModifierUtils::find(kTexts, name))
        return ModifierUtils::translated(*metaObject(), row->label);
    return ColorListWithBGEffect::displayNameForProperty(name);
}

QString TextEffect::toolTipForProperty(const QString& name)
{
    const ModifierUtils::PropertyText* row = ModifierUtils::find(kTexts, name);
    return row && row->toolTip ? ModifierUtils::translated(*metaObject(), row->toolTip)
                               : Effect::toolTipForProperty(name);
}

Effect::EditWidgetFactoryEnum TextEffect::widgetFactoryForProperty(const QString& name)
{
    const ModifierUtils::PropertyText* row = ModifierUtils::find(kTexts, name);
    return row && row->editor != EditDefault ? row->editor : ColorListWithBGEffect::widgetFactoryForProperty(name);
}

QVariant TextEffect::maxValueForProperty(const QString& name)
{
    return name == QLatin1String("textHeight") ? QVariant(kMaxTextHeight) : Effect::maxValueForProperty(name);
}

QList<EffectPropertyEditWidget::Property> TextEffect::propertyList_impl()
{
    using SweepProperties::entry;
    using SweepProperties::toggleEntry;
    return {entry("textHeight", 5, ":/effectIcons/changeTextHeightIcon.svg", tr("Text Height"), d->textHeight),
            entry("textDetail", 2, ":/effectIcons/changeTextLevelOfDetailIcon.svg", tr("Level of Detail"),
                  d->textDetail),
            entry("softenRadius", 2, ":/effectIcons/changeTextSoftnessIcon.svg", tr("Softness"), d->softenRadius),
            toggleEntry("smoothTransform", ":/effectIcons/smoothScaling.svg", ":/effectIcons/fastScaling.svg",
                        tr("Antialiasing"), d->smoothTransform),
            SweepProperties::transparentFgEntry(*this, d->transparentFg),
            StaticFrameCapture::toggleEntry(*this, staticEffect())};
}

// ---------------------------------------------------------------- the text picture

void TextEffect::blur(QImage& image, int r)
{
    if (r <= 0 || image.isNull())
        return;
    if (image.depth() != 32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const int bytes = w * 4;
    // The window is a rectangle cut to the picture, so its sum is the sum of
    // its rows' sums and its pixel count the product of its two sides:
    // running sums give exactly the mean of the 2r x 2r reads. The row sums
    // of the 2r + 1 rows around the current one are kept in a ring.
    const int ring = 2 * r + 1;
    std::vector<int> rowSums(size_t(ring) * size_t(bytes));
    auto rowSum = [&](int y) { return rowSums.data() + size_t(y % ring) * size_t(bytes); };
    auto sumRow = [&](int y) {
        // The window of column x covers x - r + 1 .. x + r.
        const uchar* src = image.constScanLine(y);
        int* out = rowSum(y);
        int sum[4] = {0, 0, 0, 0};
        for (int x = 0; x < qMin(r, w); ++x) {
            for (int k = 0; k < 4; ++k)
                sum[k] += src[x * 4 + k];
        }
        for (int x = 0; x < w; ++x) {
            if (x + r < w) {
                for (int k = 0; k < 4; ++k)
                    sum[k] += src[(x + r) * 4 + k];
            }
            if (x - r >= 0) {
                for (int k = 0; k < 4; ++k)
                    sum[k] -= src[(x - r) * 4 + k];
            }
            for (int k = 0; k < 4; ++k)
                out[x * 4 + k] = sum[k];
        }
    };
    auto span = [r](int at, int size) { return qMin(at + r, size - 1) - qMax(at - r + 1, 0) + 1; };
    std::vector<int> columnSpans(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        columnSpans[size_t(x)] = span(x, w);
    std::vector<int> colSums(static_cast<size_t>(bytes), 0);
    for (int y = 0; y < qMin(r, h); ++y) {
        sumRow(y);
        const int* row = rowSum(y);
        for (int i = 0; i < bytes; ++i)
            colSums[size_t(i)] += row[i];
    }
    for (int y = 0; y < h; ++y) {
        // Rows are read before this one is written: only rows below y are
        // still to be summed, and they are still untouched.
        if (y + r < h) {
            sumRow(y + r);
            const int* row = rowSum(y + r);
            for (int i = 0; i < bytes; ++i)
                colSums[size_t(i)] += row[i];
        }
        if (y - r >= 0) {
            const int* row = rowSum(y - r);
            for (int i = 0; i < bytes; ++i)
                colSums[size_t(i)] -= row[i];
        }
        uchar* dst = image.scanLine(y);
        const int rows = span(y, h);
        for (int x = 0; x < w; ++x) {
            const int count = rows * columnSpans[size_t(x)];
            for (int k = 0; k < 4; ++k)
                dst[x * 4 + k] = uchar(colSums[size_t(x * 4 + k)] / count);
        }
    }
}

void TextEffect::Impl::updateCachedImage(const TextEffect& effect, const QRectF& target,
                                         const ZqColor& backgroundColor)
{
    if (target.size() == lastSize && !outOfDate)
        return;
    outOfDate = false;
    lastSize = target.size();
    // Drawn afresh with every new size, as the colours it is drawn in may
    // have changed without a word.
    workingValid = false;
    forgetPieces();

    const double height = std::trunc(target.height() * textHeight);
    const QSize working = workingSize(effect, backgroundColor);
    const double scale = working.isEmpty() ? 0.0 : height / working.height();
    if (wholeWorking() && std::ceil(working.width() * scale) * height <= kWholePicturePixels) {
        if (!updateWorkingPicture(effect, backgroundColor)) {
            if (workingPicture.isNull())
                textPicture = QImage();
            return;
        }
        if (!(height >= 1.0) || workingPicture.isNull()) {
            textPicture = QImage();
            return;
        }
        const QImage scaled = workingPicture.scaledToHeight(int(height), smoothTransform ? Qt::SmoothTransformation
                                                                                         : Qt::FastTransformation);
        // Sampled as non-premultiplied colours with their alpha.
        textPicture = scaled.convertToFormat(QImage::Format_ARGB32);
        return;
    }
    // Too large for one picture: the nodes read the working picture under
    // them, made in slices as they are asked for.
    textPicture = QImage();
    if (working.isEmpty() || !(height >= 1.0))
        return;
    piecedScale = scale;
    piecedWorking = working;
    piecedWidth = std::round(working.width() * scale);
    piecedHeight = height;
    piecedBackground = backgroundColor;
}

const TextStrip& TextEffect::Impl::measured()
{
    if (!stripValid) {
        strip.setText(text, font());
        stripValid = true;
    }
    return strip;
}

QSize TextEffect::Impl::measuredSize()
{
    const TextStrip& line = measured();
    if (line.isBlank() || !(line.advance() > 0.0))
        return QSize();
    const int m = margin();
    return QSize(int(std::ceil(line.advance())) + 2 * m, QFontMetrics(line.font()).height() + 2 * m);
}

QSize TextEffect::Impl::workingSize(const TextEffect& effect, const ZqColor& backgroundColor)
{
    if (!wholeWorking())
        return measuredSize();
    updateWorkingPicture(effect, backgroundColor);
    return workingPicture.size();
}

bool TextEffect::Impl::paintInk(const TextEffect& effect, const ZqColor& backgroundColor, QImage& picture, int left,
                                int fullWidth, const QFont& font,
                                const std::function<void(QPainter&)>& drawText) const
{
    picture.fill(Qt::transparent);
    const QStringList colors = effect.getColors();
    if (colors.isEmpty())
        return false;
    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    const QColor bg8 = backgroundColor.getQColor(true);
    const int n = colors.size();
    QColor single;
    // Across the whole working picture, wherever this part of it lies.
    QLinearGradient gradient(-left, 0, fullWidth - left, 0);
    if (n == 1) {
        single = lib->getQColor(colors.first());
    } else {
        for (int i = 0; i < n; ++i) {
            const QColor stop = transparentFg ? lib->getQColor(colors.at(i))
                                              : ZqColor::mix(lib->get(colors.at(i)), ZqColor(bg8)).getQColor(true);
            gradient.setColorAt(double(i) / double(n - 1), stop);
        }
    }

    QPainter painter(&picture);
    painter.fillRect(picture.rect(), bg8);
    painter.setFont(font);
    // The whole line and its stretches read in the same direction.
    painter.setLayoutDirection(TextStrip::kDirection);
    const QPen thinPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    if (transparentFg) {
        // The glyphs are cut out of the background first, so their colours
        // land on nothing and keep their own alpha.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
        painter.setPen(thinPen);
        drawText(painter);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (n == 1) {
        QBrush brush = painter.brush();
        brush.setColor(single);
        painter.setBrush(brush);
        QPen pen = painter.pen();
        pen.setColor(single);
        painter.setPen(pen);
    } else {
        painter.setBrush(gradient);
        QPen pen = thinPen;
        pen.setBrush(gradient);
        painter.setPen(pen);
    }
    drawText(painter);
    return true;
}

bool TextEffect::Impl::updateWorkingPicture(const TextEffect& effect, const ZqColor& backgroundColor)
{
    if (workingValid)
        return workingReady;
    workingValid = true;
    workingReady = false;

    const QFont f = font();
    const QRect br = QFontMetrics(f).boundingRect(text);
    if (br.width() == 0 || br.height() == 0) {
        // Nothing to draw (an empty text, or only blanks): the nodes and the
        // map show the background.
        workingPicture = QImage();
        return false;
    }
    const int m = margin();
    workingPicture = QImage(br.width() + 2 * m, br.height() + 2 * m, QImage::Format_ARGB32);
    const double baseline = workingPicture.height() - m - QFontMetrics(f).descent();
    if (!paintInk(effect, backgroundColor, workingPicture, 0, workingPicture.width(), f,
                  [&](QPainter& painter) { painter.drawText(QPointF(m, baseline), text); }))
        return false;
    TextEffect::blur(workingPicture, m);
    workingReady = true;
    return true;
}

QImage TextEffect::Impl::workingSlice(const TextEffect& effect, const ZqColor& backgroundColor, int& left, int right)
{
    const QSize size = workingSize(effect, backgroundColor);
    left = qBound(0, left, size.width());
    right = qBound(left, right, size.width());
    if (left == right)
        return QImage();
    if (wholeWorking()) {
        if (!updateWorkingPicture(effect, backgroundColor))
            return QImage();
        return workingPicture.copy(left, 0, right - left, workingPicture.height());
    }
    // Drawn with the columns the blur reads beside it, so that it comes out
    // as in the whole picture.
    const int m = margin();
    const int from = qMax(0, left - m);
    const int to = qMin(size.width(), right + m);
    QImage picture(to - from, size.height(), QImage::Format_ARGB32);
    const TextStrip& line = measured();
    const double baseline = size.height() - m - QFontMetrics(line.font()).descent();
    if (!paintInk(effect, backgroundColor, picture, from, size.width(), line.font(), [&](QPainter& painter) {
            line.draw(painter, QPointF(m - from, baseline), from - m, to - m);
        }))
        return QImage();
    TextEffect::blur(picture, m);
    return picture.copy(left - from, 0, right - left, size.height());
}

const QImage& TextEffect::Impl::slice(const TextEffect& effect, int index)
{
    if (index == lastSliceIndex)
        return lastSlice;
    auto found = slices.constFind(index);
    if (found != slices.constEnd()) {
        sliceOrder.removeOne(index);
        sliceOrder.append(index);
    } else {
        int left = index * kSliceWidth;
        const QImage made = workingSlice(effect, piecedBackground, left, left + kSliceWidth + 1);
        const qsizetype bytes = qMax<qsizetype>(1, made.sizeInBytes());
        while (!sliceOrder.isEmpty() && (sliceOrder.size() + 1) * bytes > kSliceBytes)
            slices.remove(sliceOrder.takeFirst());
        // Filtered as the painter filters: in premultiplied colours.
        found = slices.insert(index, made.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        sliceOrder.append(index);
    }
    lastSliceIndex = index;
    lastSlice = *found;
    return lastSlice;
}

namespace {
// The mean of two premultiplied pixels weighted a and b (a + b = 256), the
// painter's own arithmetic.
inline uint interpolate256(uint x, uint a, uint y, uint b)
{
    uint t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
    t = (t >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
    return (x & 0xff00ff00) | t;
}

// The two neighbouring pixels a filtered read at u takes along a side of
// size pixels and the weight of the second (of 256); the edge pixel beyond
// the ends. A plain read takes the pixel under u + 0.5 twice.
void filterTaps(double u, int size, bool smooth, int* first, int* second, uint* weight)
{
    const double at = std::floor(smooth ? u : u + 0.5);
    *weight = smooth ? uint((u - at) * 256.0) : 0;
    if (!(at >= 0.0)) {
        *first = *second = 0;
    } else if (at >= size - 1) {
        *first = *second = size - 1;
    } else {
        *first = int(at);
        *second = *first + 1;
    }
}
} // namespace

bool TextEffect::Impl::piecedPixel(const TextEffect& effect, double column, double row, QRgb* pixel)
{
    // The centre of the pixel on the working picture, whose pixel centres
    // lie at whole numbers.
    const double u = (column + 0.5) / piecedScale - 0.5;
    const double v = (row + 0.5) / piecedScale - 0.5;
    int x1, x2, y1, y2;
    uint dx, dy;
    filterTaps(u, piecedWorking.width(), smoothTransform, &x1, &x2, &dx);
    filterTaps(v, piecedWorking.height(), smoothTransform, &y1, &y2, &dy);
    const int index = x1 / kSliceWidth;
    const QImage& pixels = slice(effect, index);
    const int left = index * kSliceWidth;
    if (pixels.isNull() || x2 - left >= pixels.width() || y2 >= pixels.height())
        return false;
    const auto* top = reinterpret_cast<const uint*>(pixels.constScanLine(y1));
    const auto* bottom = reinterpret_cast<const uint*>(pixels.constScanLine(y2));
    const uint upper = interpolate256(top[x1 - left], 256 - dx, top[x2 - left], dx);
    const uint lower = interpolate256(bottom[x1 - left], 256 - dx, bottom[x2 - left], dx);
    *pixel = qUnpremultiply(interpolate256(upper, 256 - dy, lower, dy));
    return true;
}

void TextEffect::updateTextPicture(const QRectF& target)
{
    d->updateCachedImage(*this, target, ZqColorLibrary::Instance()->get(getBackgroundColor()));
}

// ---------------------------------------------------------------- node colours

ZqColor TextEffect::colorAtPoint_impl(qint64 frame, int, const QPointF& point, const ZqColor&)
{
    if (!d->frameCacheValid || frame != d->cachedFrame) {
        d->colorCount = numColors();
        d->background = ZqColorLibrary::Instance()->get(getBackgroundColor());
        d->cachedFrame = frame;
        d->frameCacheValid = true;
    }
    if (d->colorCount == 0)
        return ZqColor(Qt::black);
    const qint64 shown = d->still.progressFrame(*this, frame);
    Group* g = group();
    if (!g)
        return d->background;
    const double w = g->width();
    const double h = g->height();
    d->updateCachedImage(*this, QRectF(0, 0, w, h), d->background);
    const double t = d->progress.of(*this, shown);

    const QPointF p = point - QPointF(d->centerX, d->centerY);
    if (!d->pieced()) {
        QPoint cell;
        if (!pictureCell(p, QSizeF(w, h), d->textPicture.size(), t, &cell))
            return d->background;
        return ZqColor::fromRgba(reinterpret_cast<const QRgb*>(d->textPicture.constScanLine(cell.y()))[cell.x()]);
    }
    double column = 0.0;
    double row = 0.0;
    QRgb pixel = 0;
    if (!textCellOf(p, QSizeF(w, h), QSizeF(d->piecedWidth, d->piecedHeight), t, &column, &row)
        || !d->piecedPixel(*this, column, row, &pixel))
        return d->background;
    return ZqColor::fromRgba(pixel);
}

bool TextEffect::pictureCell(const QPointF& p, const QSizeF& group, const QSize& picture, double t, QPoint* cell)
{
    double column = 0.0;
    double row = 0.0;
    if (!textCellOf(p, group, QSizeF(picture), t, &column, &row))
        return false;
    *cell = QPoint(int(column), int(row));
    return true;
}

// ---------------------------------------------------------------- pictures

void TextEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                    QPainter* painter)
{
    if (!group())
        return;
    updateStaticFrame(double(frame) - double(startFrame()));
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    QPainter& p = map.painter();
    const QRectF r = map.path().controlPointRect();
    const QString bgUid = getBackgroundColor();
    p.save();
    p.setClipPath(map.path(), Qt::ReplaceClip);
    p.fillPath(map.path(), QBrush(ZqColorLibrary::Instance()->getQColor(bgUid), Qt::SolidPattern));
    if (d->textHeight != 0.0) {
        const ZqColor background = ZqColorLibrary::Instance()->get(bgUid);
        const double t = progress(d->still.isOn() ? startFrame() + d->still.frame() : frame);
        const QPointF o = offset ? *offset : QPointF();
        IPanAndScale* m = panAndScale();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The text picture is textHeight times the outline's height: at a
        // high zoom far larger than anything on the screen, and a long text
        // far wider. One larger than the device it is painted on is not
        // made; the painter scales the part of the unscaled text in view.
        const QSize working = d->workingSize(*this, background);
        const double height = std::trunc(r.height() * d->textHeight);
        const double width = working.isEmpty() ? 0.0 : std::trunc(working.width() * height / working.height());
        const QPaintDevice* device = p.device();
        const double room = device ? std::min(double(device->width()) * device->height(), kMaxMapPicturePixels)
                                   : kMaxMapPicturePixels;
        if (width * height > room || !d->wholeWorking()) {
            const QRectF place(o.x() + m->scale(d->centerX) + r.width() - t * (width + r.width()),
                               o.y() + m->scale(d->centerY) + r.height() * 0.5 - height * 0.5, width, height);
            QRectF view = place.intersected(p.clipBoundingRect());
            if (device)
                view = view.intersected(p.transform().inverted().mapRect(QRectF(0, 0, device->width(), device->height())));
            if (!view.isEmpty() && width > 0.0) {
                const double scale = width / working.width();
                int left = int(std::floor((view.left() - place.left()) / scale)) - 2;
                const int right = int(std::ceil((view.right() - place.left()) / scale)) + 2;
                const QImage slice = d->workingSlice(*this, background, left, right);
                if (!slice.isNull()) {
                    p.setRenderHint(QPainter::SmoothPixmapTransform, d->smoothTransform);
                    p.fillRect(place, Qt::white);
                    p.drawImage(QRectF(place.left() + left * scale, place.top(), slice.width() * scale, height), slice);
                }
            }
        } else {
            d->updateCachedImage(*this, r, background);
            const QImage& picture = d->textPicture;
            const int x = devicePixel(o.x() + m->scale(d->centerX) + r.width() - t * (picture.width() + r.width()));
            const int y = devicePixel(o.y() + m->scale(d->centerY) + r.height() * 0.5 - picture.height() * 0.5);
            if (!picture.isNull()) {
                p.fillRect(QRect(x, y, picture.width(), picture.height()), Qt::white);
                p.drawImage(x, y, picture);
            }
        }
    }
    p.restore();
}

void TextEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    ColorListWithBGEffect::paintTimeline_impl(painter, info);
    const QRectF bar = effectRectangle(info);
    const QRectF label = bar.translated(5, 2);
    painter.save();
    // The label keeps to its row.
    painter.setClipRect(bar, Qt::IntersectClip);
    QRectF view = painter.clipBoundingRect();
    if (const QPaintDevice* device = painter.device())
        view = view.intersected(painter.transform().inverted().mapRect(QRectF(0, 0, device->width(), device->height())));
    painter.setFont(QFont(d->fontFamily));
    // Laid out no further than it can be seen: a character is a pixel wide
    // at the least.
    const double room = std::min(label.right(), view.right()) - label.left();
    if (room > 0.0) {
        int shown = int(std::min(double(d->text.size()), std::ceil(room) + 1.0));
        if (shown > 0 && shown < d->text.size() && d->text.at(shown - 1).isHighSurrogate())
            --shown;
        painter.drawText(label, d->text.left(shown));
    }
    painter.restore();
}

void TextEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListWithBGEffect::paintEditDecoration_impl(painter, rect);
    painter.save();
    const QPointF shift = panAndScale()->scale(QPointF(d->centerX, d->centerY));
    paintEditDecorationCenterPoint(painter, rect.translated(shift));
    painter.restore();
}

bool TextEffect::overEditWidgetHotspot(const QPoint& point)
{
    Group* g = group();
    if (!g)
        return false;
    IPanAndScale* m = panAndScale();
    const double cx = m->toApparentX(g->x() + d->centerX) + m->scale(g->width()) * 0.5;
    const double cy = m->toApparentY(g->y() + d->centerY) + m->scale(g->height()) * 0.5;
    return QRect(devicePixel(cx - 15), devicePixel(cy - 15), 30, 30).contains(point);
}

QPointF TextEffect::editWidgetHotspot()
{
    return Effect::editWidgetHotspot() + panAndScale()->scale(QPointF(d->centerX, d->centerY));
}
