/*
 * Colours a group's nodes by their place in its node order, so the palette runs along the order
 * and shifts with the effect's progress. Property setters and palette signals mark the colour list
 * dirty, and buildColorList later turns palette, repeat, zoom and direction into two closed colour
 * lists and a one-row strip of grey phases. Node output goes through prepareFrame and colourAt
 * with the library colours, the map picture through phaseAt with the screen colours. Both share
 * the strip and the dirty flag, so whichever runs first after a change rebuilds for the other too.
 */
#include "effects/chasingnodeeffect.h"

#include "effects/colorstops.h"
#include "effects/mappainter.h"
#include "effects/sweepproperties.h"
#include "effects/pointcolours.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "project/orderednode.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QPainter>

#include <cmath>

using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
// The three lookups at the end of the file find a row by property name, so each key has to match
// its Q_PROPERTY name exactly.
const ModifierUtils::PropertyText kChasingNodeTexts[] = {
    {"reverseEffect", QT_TRANSLATE_NOOP("ChasingNodeEffect", "Reverse Direction"),
     QT_TRANSLATE_NOOP("ChasingNodeEffect", "If true, colors chase in the opposite direction."), Effect::EditDefault},
    {"reverseColors", QT_TRANSLATE_NOOP("ChasingNodeEffect", "Reverse Colors"),
     QT_TRANSLATE_NOOP("ChasingNodeEffect", "If true, colors chase through the node pattern \nin the opposite order."),
     Effect::EditDefault},
    {"repeat", QT_TRANSLATE_NOOP("ChasingNodeEffect", "Color Width"),
     QT_TRANSLATE_NOOP("ChasingNodeEffect", "The apparent width of the palette in the effect, in nodes."),
     Effect::EditPositiveInteger},
};
} // namespace

ChasingNodeEffect::ChasingNodeEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListEffect(parent, panAndScale, tr("Chasing Node Effect"))
{
    setStaticFrame(0);
    // prepareFrame trusts the colour count of the last build, so a palette change that did not end
    // in handlePropertiesChanged would leave it with old colours.
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &ChasingNodeEffect::handlePropertiesChanged);
    connect(this, &ColorListEffect::gotNewColorList, this, &ChasingNodeEffect::handlePropertiesChanged);
    connect(this, &ColorListEffect::appendedColor, this, &ChasingNodeEffect::handlePropertiesChanged);
}

ChasingNodeEffect::~ChasingNodeEffect() = default;

void ChasingNodeEffect::setStaticEffect(bool on)
{
    m_still.setOn(on);
    emit propertiesChanged();
}

void ChasingNodeEffect::setStaticFrame(qreal frame)
{
    m_still.setFrame(frame, duration());
    emit propertiesChanged();
}

void ChasingNodeEffect::setReverseEffect(bool reverse)
{
    m_reverseEffect = reverse;
    emit propertiesChanged();
}

void ChasingNodeEffect::setReverseColors(bool reverse)
{
    m_reverseColors = reverse;
    emit propertiesChanged();
}

void ChasingNodeEffect::setRepeat(qreal places)
{
    // Stored without a limit: a width of 0 gives no finite phase, and buildColorList then puts
    // every place at grey 0.
    m_repeat = places;
    emit propertiesChanged();
}

void ChasingNodeEffect::handlePropertiesChanged() { m_colorListDirty = true; }

void ChasingNodeEffect::buildColorList(int stripWidth, int orderCount, bool, Group*)
{
    // Taken before the early return below, so prepareFrame can tell an empty palette even when no
    // order numbers are in use.
    m_colorCount = numColors();
    m_greyColors.clear();
    if (orderCount <= 0)
        return;

    const int n = m_colorCount;
    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    m_colorList.clear();
    m_screenColorList.clear();
    // With three colours reversed the indices run 2, 1, 0, and the closing entry below repeats 2,
    // so the end of the list meets its start without a jump.
    for (int i = 0; i < n; ++i)
        m_colorList.append(lib->get(getColor(m_reverseColors ? n - 1 - i : i)));
    if (n > 0)
        m_colorList.append(m_colorList.first());
    for (const ZqColor& c : std::as_const(m_colorList))
        m_screenColorList.append(ZqColor(ZqColorPickerUtils::getScreenRepresentationColor(c)));

    // The phase of each place is a grey ramp, black at 0 to white at 1,
    // repeating every rp places and read at the middle of each place in 8
    // bits: 1 - (x + 0.5) / rp taken round into 0 .. 1, or (x + 0.5) / rp
    // when reversed. Worked out here rather than painted, so places a whole
    // period apart read exactly the same grey.
    m_phaseStrip = stripWidth > 0 ? QImage(stripWidth, 1, QImage::Format_ARGB32) : QImage();
    // Null for a group without nodes; the colour lists are already built, and greyAt answers 0 for
    // any place.
    if (m_phaseStrip.isNull())
        return;
    const double rp = panAndScale()->scale(m_repeat);
    QRgb* pixels = reinterpret_cast<QRgb*>(m_phaseStrip.scanLine(0));
    // With rp = 4 and no reversal, place 0 gives 0.125, turned to 0.875 and grey 223; place 3
    // gives 0.875, turned to 0.125 and grey 32; place 4 gives 1.125, turned to -0.125, which the
    // floor step lifts to 0.875 and grey 223 again.
    for (int x = 0; x < stripWidth; ++x) {
        double at = (x + 0.5) / rp;
        if (!m_reverseEffect)
            at = 1.0 - at;
        at -= std::floor(at);
        // A ramp of no length (or none at all) leaves every place at 0.
        const int grey = std::isfinite(at) ? qBound(0, int(at * 255.0 + 0.5), 255) : 0;
        pixels[x] = qRgb(grey, grey, grey);
    }
}

int ChasingNodeEffect::greyAt(int place) const
{
    if (place < 0 || place >= m_phaseStrip.width())
        return 0;
    // The three channels are equal, so red alone gives the grey; constScanLine reads it without
    // detaching the image.
    return qRed(reinterpret_cast<const QRgb*>(m_phaseStrip.constScanLine(0))[place]);
}

double ChasingNodeEffect::phaseAt(int place) const { return greyAt(place) / 255.0; }

// Rebuilds the list and strip if they are stale, then sets p. On false p is left as it was, and
// the caller fills the points with black.
bool ChasingNodeEffect::prepareFrame(qint64 frame, double& p)
{
    Group* g = group();
    if (!g)
        return false;
    // The group may ask for no picture before the nodes, so nodes that joined
    // it since the last build get their places here too.
    if (m_colorListDirty || m_colorList.isEmpty() || m_phaseStrip.width() != g->numberOfNodes()) {
        m_colorListDirty = false;
        buildColorList(g->numberOfNodes(), g->orderNumberOfActiveNodes());
    }
    // Every palette change marks the list, so the count of the last build holds.
    if (m_colorCount == 0)
        return false;
    p = m_progress.of(*this, m_still.progressFrame(*this, frame));
    return true;
}

// The ordinal is used as the strip place as it stands, while paintMapImage_impl takes 1 off an
// order number first.
ZqColor ChasingNodeEffect::colourAt(int ordinal, double p)
{
    // A place's phase has 256 values: their colours for this frame.
    const QList<ZqColor>& list = m_colorList;
    return m_greyColors.at(greyAt(ordinal), p, [&](double phase) { return ColorStops::alongList(list, phase, p); });
}

ZqColor ChasingNodeEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

void ChasingNodeEffect::colorsAtPoints_impl(qint64 frame, const QPointF*, const int* ordinals, const ZqColor*,
                                            int count, ZqColor* out)
{
    double p = 0.0;
    // p is captured by reference because prepareFrame sets it while the arguments are being
    // evaluated; a captured copy could be made before that and hold 0.
    fillPointColours(prepareFrame(frame, p), ZqColor(Qt::black), count, out,
                     [&](int i) { return colourAt(ordinals[i], p); });
}

void ChasingNodeEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                           QPainter* painter)
{
    Group* g = group();
    if (!g || numColors() == 0)
        return;
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    const int count = g->numberOfNodes();
    // m_nodeColors still holds the last paint's colours here, so a different count means the group
    // changed or nothing has been painted yet.
    if (m_colorListDirty || count != m_nodeColors.size()) {
        m_colorListDirty = false;
        buildColorList(count, g->orderNumberOfActiveNodes());
    }
    const double p = progress(m_still.progressFrame(*this, frame));
    // The picture places each node by its order number.
    m_nodeColors.clear();
    // Order number 1 reads strip place 0. A node with order number 0 asks for place -1, which lies
    // outside the strip and gives phase 0.
    for (OrderedNode* node : g->coveredNodes())
        m_nodeColors.append(ColorStops::alongList(m_screenColorList, phaseAt(node->getOrderNumber() - 1), p));
    g->paintFromColorList(map.painter(), m_nodeColors, map.path());
}

void ChasingNodeEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    // The timeline is told of reversed colours only; m_reverseEffect is not passed on.
    paintTimeLineGradients(painter, info, effectRectangle(info), m_reverseColors);
}

void ChasingNodeEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListEffect::paintEditDecoration_impl(painter, rect);
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> ChasingNodeEffect::propertyList_impl()
{
    using SweepProperties::toggleEntry;
    return {SweepProperties::entry("repeat", 4, ":/effectIcons/changeRepeatLineIcon.svg", tr("Color Width"), m_repeat),
            StaticFrameCapture::toggleEntry(*this, staticEffect()),
            toggleEntry("reverseEffect", ":/effectIcons/reverseEffectOn.svg", ":/effectIcons/reverseEffectOff.svg",
                        tr("Reverse Effect"), m_reverseEffect),
            toggleEntry("reverseColors", ":/effectIcons/reverseColorsOn.svg", ":/effectIcons/reverseColorsOff.svg",
                        tr("Reverse Colors"), m_reverseColors)};
}

QString ChasingNodeEffect::displayNameForProperty(const QString& name)
{
    return StaticFrameCapture::displayName(*this, kChasingNodeTexts, name);
}

QString ChasingNodeEffect::toolTipForProperty(const QString& name)
{
    return StaticFrameCapture::toolTip(*this, kChasingNodeTexts, name);
}

Effect::EditWidgetFactoryEnum ChasingNodeEffect::widgetFactoryForProperty(const QString& name)
{
    return StaticFrameCapture::editor(*this, kChasingNodeTexts, name);
}
