/*
 * Recolours what lies beneath in two stages: hue, saturation and brightness are scaled, replaced
 * or offset first, and the result is turned into 8-bit levels, on which the red, green and blue
 * operations then run. setAction() and setValue() keep the operands inside the range their action
 * allows, so the per-colour code uses them without checking again. They also record one grey
 * level, which the timeline and the map preview show in place of the real colours. The property
 * queries at the end state the same limits for the editors, so a changed range has to be changed
 * both there and in clampOperand().
 */
#include "effects/intensitymodifiereffect.h"

#include "effects/modifierutils.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
using ModifierUtils::PropertyText;

// The names have to match the Q_PROPERTY names in the header. QT_TRANSLATE_NOOP only marks the
// texts, which stay untranslated in this table. The editor listed for hueValue is not the one
// used, as widgetFactoryForProperty() chooses it by the hue action.
const PropertyText kProperties[] = {
    {"hueAction", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Hue Action"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect", "The type of operation to perform on the hue."),
     Effect::EditNoneScaleReplaceOffset},
    {"hueValue", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Hue Value"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect", "The hue value that is used when Hue Action is set."),
     Effect::EditDefault},
    {"satAction", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Saturation Action"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect", "The type of operation to perform on the saturation."),
     Effect::EditNoneScaleReplaceOffset},
    {"satValue", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Saturation Value"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect",
                       "The saturation value that is used when Saturation Action is set."),
     Effect::EditFloat},
    {"vAction", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Brightness Action"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect", "The type of operation to perform on the brightness."),
     Effect::EditNoneScaleReplaceOffset},
    {"vValue", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Brightness Value"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect",
                       "The Brightness value that is used when Brightness Action is set."),
     Effect::EditFloat},
    {"redAction", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Red Action"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect", "The type of operation to perform on the red channel."),
     Effect::EditNoneScaleReplaceOffset},
    {"redValue", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Red Value"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect", "The Red value that is used when Red Action is set."),
     Effect::EditFloat},
    {"greenAction", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Green Action"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect", "The type of operation to perform on the green channel."),
     Effect::EditNoneScaleReplaceOffset},
    {"greenValue", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Green Value"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect", "The Green value that is used when Green Action is set."),
     Effect::EditFloat},
    {"blueAction", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Blue Action"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect", "The type of operation to perform on the blue."),
     Effect::EditNoneScaleReplaceOffset},
    {"blueValue", QT_TRANSLATE_NOOP("IntensityModifierEffect", "Blue Value"),
     QT_TRANSLATE_NOOP("IntensityModifierEffect", "The Blue value that is used when Blue Action is set."),
     Effect::EditFloat},
};

// Full scale of each channel's operand: degrees, unit fractions, 8-bit levels.
const float kFullScale[] = {360.0f, 1.0f, 1.0f, 255.0f, 255.0f, 255.0f};
// In Channel order, like kFullScale and kIcons: channelOf() returns the index of a name here as
// the channel, so reordering one table alone would mix up the channels.
const char* const kOperandNames[] = {"hueValue", "satValue", "vValue", "redValue", "greenValue", "blueValue"};
const char* const kIcons[] = {":/effectIcons/changeHueValue.svg",   ":/effectIcons/changeSaturationValue.svg",
                              ":/effectIcons/changeBrightnessValue.svg", ":/effectIcons/changeRedValue.svg",
                              ":/effectIcons/changeGreenValue.svg", ":/effectIcons/changeBlueValue.svg"};

float clampF(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// Whole degrees of a hue fraction folded into one turn, keeping the sign (the
// truncation and remainder of an int, without its overflow on huge scales).
float foldedTurn(float c)
{
    return float(std::fmod(std::trunc(double(c * 360.0f)), 360.0) / 360.0);
}

// Works on one 8-bit level. The limits are applied before the cast, so a huge factor cannot
// overflow the int: 200 scaled by 1.5 gives 300 and ends at 255. Fractions are cut off, so 101
// scaled by 0.5 gives 50.
int channel8(int x, int action, float w)
{
    switch (action) {
    case IntensityModifierEffect::Scale:
        return int(clampF(float(x) * w, 0.0f, 255.0f));
    case IntensityModifierEffect::Replace:
        return int(clampF(w, 0.0f, 255.0f));
    case IntensityModifierEffect::Offset:
        return int(clampF(float(x) + w, 0.0f, 255.0f));
    default:
        return x;
    }
}

float unitComponent(float x, int action, float w)
{
    switch (action) {
    case IntensityModifierEffect::Scale:
        return clampF(x * w, 0.0f, 1.0f);
    case IntensityModifierEffect::Replace:
        // Needs no limit here, as clampOperand() has already held a replacing operand within 0 to
        // 1.
        return w;
    case IntensityModifierEffect::Offset:
        return clampF(x + w, 0.0f, 1.0f);
    default:
        return x;
    }
}
} // namespace

IntensityModifierEffect::IntensityModifierEffect(QObject* parent, IPanAndScale* panAndScale)
    : Effect(parent, panAndScale)
{
    setIsModifierEffect(true);
    setEffectTypeName(tr("Constant Modifier Effect"));
}

// A factor has no upper limit, an offset may reach full scale either way, and Replace and None
// share the range from 0 to full scale. A hue offset of -400 becomes -360, while a hue of -400 to
// replace with becomes 0.
float IntensityModifierEffect::clampOperand(Channel ch, int action, float x)
{
    const float full = kFullScale[ch];
    switch (action) {
    case Scale:
        return x < 0.0f ? 0.0f : x;
    case Offset:
        return clampF(x, -full, full);
    default:
        return clampF(x, 0.0f, full);
    }
}

// The limits come from the action in force now, so the action has to be set before its value: a
// hue value of -90 survives under Offset but becomes 0 under None.
void IntensityModifierEffect::setValue(Channel ch, float x)
{
    const int action = m_action[ch];
    x = clampOperand(ch, action, x);
    // The channels share one preview level, so the last operand set decides the grey. A factor
    // counts up to 1, and other operands count by their share of full scale: a hue offset of -90
    // gives 90 / 360 = 0.25. Under None the level stays as it was.
    if (action == Scale)
        m_previewLevel = clampF(x, 0.0f, 1.0f);
    else if (action == Replace || action == Offset)
        m_previewLevel = std::fabs(x) / kFullScale[ch];
    m_value[ch] = x;
    m_previewIsDefault = std::all_of(std::begin(m_action), std::end(m_action), [](int a) { return a == None; });
    emit propertiesChanged();
}

void IntensityModifierEffect::setAction(Channel ch, int action)
{
    static const char* const names[ChannelCount] = {"hueAction", "satAction", "vAction",
                                                     "redAction", "greenAction", "blueAction"};
    // The same actions a new effect starts with in m_action; keep the two lists alike.
    static const int fresh[ChannelCount] = {None, None, Scale, None, None, None};
    m_action[ch] = checkedChoice(action, None, Offset, fresh[ch], names[ch]);
    action = m_action[ch];
    // The new action must already be stored, because setValue() reads it for the limits and the
    // preview. The operand is limited but not converted: a red factor of 1.0 becomes level 1 of
    // 255 when the action changes from Scale to Replace.
    setValue(ch, clampOperand(ch, action, m_value[ch]));
    m_previewIsDefault = std::all_of(std::begin(m_action), std::end(m_action), [](int a) { return a == None; });
    emit propertiesChanged();
}

// Here c is the new hue as a fraction of a turn, and hp is the old hue as the chosen action sees
// it. A negative hp marks a colour without a hue, which then skips the folding at the end.
QList<float> IntensityModifierEffect::updateValues(float h, float s, float v) const
{
    float c = h;
    float hp = h;
    const float hueOperand = m_value[Hue];
    switch (m_action[Hue]) {
    case Scale:
        // Hue 0 and a missing hue count as a full turn, since scaling 0 would never move them: a
        // factor of 0.5 takes red to 0.5, which is cyan.
        hp = (h == 0.0f || h == -1.0f) ? 1.0f : h;
        c = hueOperand * hp;
        break;
    case Replace:
        c = hueOperand / 360.0f;
        break;
    case Offset:
        // A grey has no hue to add to, so the offset starts from 0.
        hp = h == -1.0f ? 0.0f : h;
        c = float(double(hueOperand) / 360.0 + double(hp));
        break;
    default:
        break;
    }
    s = unitComponent(s, m_action[Sat], m_value[Sat]);
    v = unitComponent(v, m_action[Val], m_value[Val]);
    // Keeps the -1 of a grey whose hue has no action; folding it would turn it into a real hue. A
    // replaced hue is already within 0 to 1 and needs no folding.
    if (hp >= 0.0f) {
        // Exactly one turn stays 1.0 and only more is folded: hue 0.875 offset by 90 degrees gives
        // 1.125, or 405 degrees, which folds to 45 degrees and 0.125.
        if (c * 360.0f > 360.0f)
            c = foldedTurn(c);
        // The fold keeps the sign, so a negative hue needs one more turn: 0.125 offset by -90
        // degrees gives -0.125 and ends at 0.875.
        if (c < 0.0f)
            c = float(double(foldedTurn(c)) + 1.0);
    }
    return {c, s, v};
}

QList<int> IntensityModifierEffect::updateRGBValues(int r, int g, int b) const
{
    return {channel8(r, m_action[Red], m_value[Red]), channel8(g, m_action[Green], m_value[Green]),
            channel8(b, m_action[Blue], m_value[Blue])};
}

// The order of the stages matters: the channel operations see the levels left by the hue,
// saturation and brightness step, not those of the colour beneath. Alpha is taken from the colour
// beneath and is not changed by either stage.
ZqColor IntensityModifierEffect::colorAtPoint_impl(qint64, int, const QPointF&, const ZqColor& under)
{
    const QList<float> hsv = updateValues(float(under.hueF()), float(under.saturationF()), float(under.valueF()));
    ZqColor tmp;
    tmp.setHsvF(hsv.at(0), hsv.at(1), hsv.at(2), under.alphaF(), ColorUtils::HuelockProfileID(0));
    const QList<int> rgb = updateRGBValues(tmp.red8(), tmp.green8(), tmp.blue8());
    ZqColor result;
    result.setRgb8(rgb.at(0), rgb.at(1), rgb.at(2), under.alpha8(), ColorUtils::HuelockProfileID(0));
    return result;
}

void IntensityModifierEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    // With no saturation the hue has no effect, and the brightness alone makes the grey. It stays
    // within the 0 to 1 that fromHsvF() accepts, because setValue() records only levels in that
    // range.
    painter.fillRect(effectRectangle(info), QColor::fromHsvF(0.0f, 0.0f, previewGrey(), 1.0f));
}

void IntensityModifierEffect::paintMapImage_impl(qint64, const QPainterPath& outline, QRegion*, QPointF* offset,
                                                 QPainter* painter)
{
    ModifierUtils::paintGreyPreview(*this, outline, offset, painter, previewGrey(), true);
}

void IntensityModifierEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> IntensityModifierEffect::propertyList_impl()
{
    // Drag kinds per channel under Scale / Offset / the other actions.
    static const int kKinds[ChannelCount][3] = {{5, 9, 8}, {5, 7, 6}, {5, 7, 6}, {5, 9, 3}, {5, 9, 3}, {5, 9, 3}};
    QList<EffectPropertyEditWidget::Property> list;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        const int action = m_action[ch];
        const int kind = kKinds[ch][action == Scale ? 0 : (action == Offset ? 1 : 2)];
        list.append(ModifierUtils::editEntry(*this, kOperandNames[ch], kind, kIcons[ch], m_value[ch]));
    }
    return list;
}

// Knows the operand names only. An action name gives -1, which sends the callers on to their
// general answer.
int IntensityModifierEffect::channelOf(const QString& operandName)
{
    for (int ch = 0; ch < ChannelCount; ++ch) {
        if (operandName == QLatin1String(kOperandNames[ch]))
            return ch;
    }
    return -1;
}

QString IntensityModifierEffect::displayNameForProperty(const QString& name)
{
    return ModifierUtils::displayName(*this, kProperties, name);
}

QString IntensityModifierEffect::toolTipForProperty(const QString& name)
{
    return ModifierUtils::toolTip(*this, kProperties, name);
}

Effect::EditWidgetFactoryEnum IntensityModifierEffect::widgetFactoryForProperty(const QString& name)
{
    const int ch = channelOf(name);
    // The hue operand changes its meaning with the action: a plain factor under Scale, a signed
    // angle under Offset, and otherwise an angle from 0 up.
    if (ch == Hue) {
        const int a = m_action[Hue];
        return a == Scale ? EditFloat : (a == Offset ? EditAngleValue : EditPositiveAngle);
    }
    return ModifierUtils::editor(*this, kProperties, name);
}

QVariant IntensityModifierEffect::minValueForProperty(const QString& name)
{
    const int ch = channelOf(name);
    if (ch < 0)
        return Effect::minValueForProperty(name);
    // Only an offset may be negative; the lower bound is then minus full scale, such as -1 for
    // saturation or -255 for red.
    if (m_action[ch] != Offset)
        return QVariant(int(0));
    if (ch == Hue)
        return QVariant(double(-360.0));
    return QVariant(-int(kFullScale[ch]));
}

QVariant IntensityModifierEffect::maxValueForProperty(const QString& name)
{
    const int ch = channelOf(name);
    if (ch < 0)
        return Effect::maxValueForProperty(name);
    // Stands for no upper limit, as clampOperand() does not cap a factor either.
    if (m_action[ch] == Scale)
        return QVariant(int(2147483647));
    return QVariant(int(kFullScale[ch]));
}
