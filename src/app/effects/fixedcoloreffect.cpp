/*
 * Shows one colour on the whole group for the length of the effect. The colour lives as text in
 * m_baseColor and is looked up in ZqColorLibrary whenever a node colour, the map, the timeline or
 * the swatch needs it. A press on the swatch opens the shared picker; its colorChanged signal
 * previews straight into m_baseColor, and accepting puts the old colour back before the new one is
 * committed as a property change. The hit found at the press is kept in m_hitSwatch until the
 * release uses it up.
 */
#include "effects/fixedcoloreffect.h"

#include "colorlib/palettelibrary.h"
#include "effects/effectcolorediting.h"
#include "effects/solidmapfill.h"
#include "groups/group.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

using ZqColorPickerLib::ZqColorPickerUtils;

#include <QMouseEvent>
#include <QPainter>

namespace {
// Side of the area that takes presses, also used to place the painted swatch; the squares painted
// there have their own literal sizes.
constexpr int kSwatch = 15;
const QLatin1Char kEditSeparator('|');

// Keeping empty parts means that even an empty text splits into one part, so first() has something
// to return. "#ff0000|#00ff00" gives "#ff0000".
QString firstPart(const QString& text) { return text.split(kEditSeparator, Qt::KeepEmptyParts).first(); }
} // namespace

FixedColorEffect::FixedColorEffect(QObject* parent, IPanAndScale* panAndScale) : Effect(parent, panAndScale)
{
    setEffectTypeName(tr("Fixed Color Effect"));
    setHasRepeat(false);
}

void FixedColorEffect::setBaseColor(const QString& color)
{
    m_baseColor = color;
    emit propertiesChanged();
    emit needsRepaint();
}

void FixedColorEffect::setPalette(const QString& uid)
{
    PaletteLibrary* lib = PaletteLibrary::Instance();
    // The old palette is given up before the new one is taken. An empty uid stops after that and
    // leaves the base colour as it was.
    lib->removeInstance(m_palette);
    m_palette = uid;
    if (uid.isEmpty())
        return;
    lib->addInstance(uid);
    // first() must not be called on an empty list, so an unknown or empty palette keeps the
    // present base colour.
    if (lib->contains(uid) && !lib->get(uid).isEmpty())
        m_baseColor = lib->get(uid).first();
}

bool FixedColorEffect::shouldDisplayProperty(const QString& name) { return name != QLatin1String("palette"); }

QStringList FixedColorEffect::usedColors() { return Effect::usedColors() << m_baseColor; }

QString FixedColorEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("baseColor"))
        return tr("Base Color");
    return Effect::displayNameForProperty(name);
}

QString FixedColorEffect::toolTipForProperty(const QString& name)
{
    if (name == QLatin1String("baseColor"))
        return tr("The fixed color to display.");
    return Effect::toolTipForProperty(name);
}

Effect::EditWidgetFactoryEnum FixedColorEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("baseColor"))
        return EditColorPicker;
    return Effect::widgetFactoryForProperty(name);
}

// The frame is ignored because the colour does not change over the effect.
std::optional<ZqColor> FixedColorEffect::uniformColor_impl(qint64)
{
    return ZqColorLibrary::Instance()->get(m_baseColor);
}

void FixedColorEffect::paintMapImage_impl(qint64, const QPainterPath& outline, QRegion*, QPointF* offset,
                                          QPainter* painter)
{
    if (!group())
        return;
    fillMapOutline(mapImage(), outline, offset, painter,
                   ZqColorPickerUtils::getScreenRepresentationColor(ZqColorLibrary::Instance()->get(m_baseColor)));
}

void FixedColorEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    painter.fillRect(effectRectangle(info),
                     ZqColorPickerUtils::getScreenRepresentationColor(ZqColorLibrary::Instance()->get(m_baseColor)));
}

void FixedColorEffect::paintBaseColorSwatch(QPainter& painter, const QRectF& r)
{
    painter.save();
    painter.translate(r.x() + 2.0, r.y() + r.height() - 2.0 - kSwatch - 2.0);
    painter.setPen(Qt::NoPen);
    // Three squares inside each other, 17, 15 and 13 wide, leave a grey and a white border of one
    // pixel each around the colour.
    painter.fillRect(QRectF(0, 0, 17, 17), Qt::darkGray);
    painter.fillRect(QRectF(1, 1, 15, 15), Qt::white);
    painter.fillRect(QRectF(2, 2, 13, 13),
                     ZqColorPickerUtils::getScreenRepresentationColor(ZqColorLibrary::Instance()->get(m_baseColor)));
    painter.restore();
}

void FixedColorEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    paintBaseColorSwatch(painter, rect);
}

// The outline's box is relative to the group, so the group's apparent position is added. A group
// at (100, 50) with a box of 200 by 100 at the origin is hit from (102, 133), 15 pixels each way.
// The offset is written only on a hit.
int FixedColorEffect::overSwatch(const QPointF& point, QPointF* offset) const
{
    Group* g = group();
    if (!g)
        return -1;
    const QRectF box = g->getPainterPath().boundingRect();
    const QRectF hit(g->xApparent() + box.x() + 2.0, g->yApparent() + box.y() + box.height() - 2.0 - kSwatch,
                     kSwatch, kSwatch);
    if (!hit.contains(point))
        return -1;
    if (offset)
        *offset = point - hit.topLeft();
    return 0;
}

bool FixedColorEffect::handleMousePress(QMouseEvent* event)
{
    m_hitSwatch = overSwatch(event->position());
    // A right press on the swatch counts as handled but opens no picker.
    if (event->buttons() & Qt::RightButton)
        return m_hitSwatch == 0;
    if (!group() || m_hitSwatch == -1)
        return false;
    beginEditingPalette();
    return true;
}

void FixedColorEffect::beginEditingPalette()
{
    PaletteEditor* editor = singlePicker();
    // The picker is shared, so it is reset before it gets this effect's colour and slots.
    editor->resetAndReconnectInternals();
    editor->setText(m_baseColor);
    editor->setStartColorIndex(0);
    connect(editor, &PaletteEditor::accepted, this, &FixedColorEffect::onEditAccepted);
    connect(editor, &PaletteEditor::canceled, this, &FixedColorEffect::onEditCanceled);
    connect(editor, &PaletteEditor::colorChanged, this, &FixedColorEffect::onSetColor);
    showColorEditor(editor);
}

bool FixedColorEffect::handleMouseRelease(QMouseEvent*)
{
    // Relies on the hit stored by handleMousePress, not on where the button is let go.
    if (!group() || m_hitSwatch == -1)
        return false;
    m_hitSwatch = -1;
    return true;
}

// The live preview: it changes the colour directly, without a command.
void FixedColorEffect::onSetColor(const QString& color)
{
    m_baseColor = color;
    emit propertiesChanged();
    emit needsRepaint();
}

void FixedColorEffect::onEditAccepted(const QString& oldColor, const QString& newColors)
{
    // Back to the colour before the live preview, so the command records it.
    onSetColor(oldColor);
    commitColorProperty(this, QStringLiteral("baseColor"), firstPart(newColors));
}

void FixedColorEffect::onEditCanceled(const QString& colorListStr) { onSetColor(firstPart(colorListStr)); }

// Only the first colour is kept here; the whole list goes out through gotNewColorList.
void FixedColorEffect::onColorChanged(const QString&, const QString& newColor)
{
    m_baseColor = firstPart(newColor);
    emit gotNewColorList(newColor.split(kEditSeparator, Qt::KeepEmptyParts));
    emit propertiesChanged();
}

void FixedColorEffect::appendColor(const QString& color)
{
    m_baseColor = color;
    emit appendedColor(color);
    emit propertiesChanged();
}

// QColor::name() gives #rrggbb, so the alpha is dropped.
void FixedColorEffect::appendColor(const QColor& color) { appendColor(color.name()); }
