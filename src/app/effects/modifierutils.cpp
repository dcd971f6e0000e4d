/*
 * Helpers that look up texts, build result colours and edit entries, and paint a flat grey shape.
 * They keep no state: all they use comes in through the arguments. The answer of isYxy fits the
 * flag of hsvOrYxyResult, which picks between the two colour forms.
 */
#include "effects/modifierutils.h"

#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace ModifierUtils {

QString translated(const QMetaObject& context, const char* text)
{
    return text ? context.tr(text, nullptr, -1) : QString();
}

bool isYxy(const ZqColor& color)
{
    // The render type shares its word with the first channel of the other
    // kinds, so it only means something on an n-channel colour.
    return color.spec() == ZqColor::Yxy
           || (color.spec() == ZqColor::NChannel && color.getNChannelRenderType() == ZqColor::FromXy);
}

// In the Yxy case h, s and a go unused: x, y and alpha come from under, and v alone sets the
// brightness.
ZqColor hsvOrYxyResult(bool asYxy, double h, double s, double v, double a, const ZqColor& under)
{
    ZqColor c;
    if (asYxy)
        c.setYxyF(v, under.getx(), under.gety(), under.alphaF(), ColorUtils::HuelockProfileID(0));
    else
        c.setHsvF(h, s, v, a, ColorUtils::HuelockProfileID(0));
    return c;
}

EffectPropertyEditWidget::Property editEntry(Effect& effect, const char* name, int kind, const char* icon,
                                             const QVariant& value)
{
    EffectPropertyEditWidget::Property p;
    p.name = QLatin1String(name);
    p.kind = kind;
    p.icon = QLatin1String(icon);
    p.label = effect.displayNameForProperty(p.name);
    p.value = value;
    return p;
}

QImage& paintGreyPreview(Effect& effect, const QPainterPath& outline, QPointF* offset, QPainter* painter,
                         double grey, bool keepPainterState)
{
    QImage& image = effect.mapImage();
    if (!effect.group())
        return image;
    std::unique_ptr<QPainter> own;
    QPainter* p = painter;
    if (!p) {
        // QPainter cannot paint on a null image.
        if (image.isNull())
            return image;
        own.reset(new QPainter(&image));
        p = own.get();
    }
    const QPainterPath path = offset ? outline.translated(offset->x(), offset->y()) : outline;
    if (keepPainterState)
        p->save();
    // The control point rectangle encloses the whole path, so the clip alone gives the fill its
    // shape.
    p->setClipPath(path, Qt::ReplaceClip);
    p->fillRect(path.controlPointRect(), QColor::fromHsvF(0.0f, 0.0f, float(grey), 1.0f));
    if (keepPainterState)
        p->restore();
    return image;
}

} // namespace ModifierUtils
