/*
 * Translates between a palette in the shared library, which the user edits, and the six colour
 * slots the player knows. Reading a slot converts a palette colour to the player's hue, saturation
 * and value. Writing goes the other way in two stages: setHSVColorAt() collects colours in
 * m_colors, then setNumColors() trims the list and makes it the palette. The effect holds one
 * library instance of its palette at a time, which usePalette() swaps and the destructor gives
 * back.
 */
#include "brxcustomwasheffect.h"

#include "brxeffectranges.h"
#include "colorlib/palettelibrary.h"
#include "zqcolor/zqcolorlibrary.h"

namespace {
const int HUE_STEPS = BrxEffectRanges::MaxHue;
const int LEVEL_STEPS = BrxEffectRanges::MaxLevel;
} // namespace

BrxCustomWashEffect::BrxCustomWashEffect(QObject* parent)
    : BrxEffect(parent, CustomWash)
{
    setDefaultPalette();
}

BrxCustomWashEffect::~BrxCustomWashEffect()
{
    // Gives back the instance taken by the last usePalette().
    if (!m_paletteUid.isEmpty())
        PaletteLibrary::Instance()->removeInstance(m_paletteUid);
}

QStringList BrxCustomWashEffect::uiOnlyProperties() const
{
    return {QStringLiteral("objectName"), QStringLiteral("palette"), QStringLiteral("reverseEffect"),
            QStringLiteral("UIfade")};
}

QStringList BrxCustomWashEffect::hiddenProperties() const
{
    // The player's forms of what the user interface shows as palette, UIfade and reverseEffect.
    return {QStringLiteral("color_1"), QStringLiteral("color_2"), QStringLiteral("color_3"),
            QStringLiteral("color_4"), QStringLiteral("color_5"), QStringLiteral("color_6"),
            QStringLiteral("fade"),    QStringLiteral("color_count"), QStringLiteral("direction")};
}

void BrxCustomWashEffect::setDefaultPalette()
{
    setPaletteColors({QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::green), QColor(Qt::blue)});
}

void BrxCustomWashEffect::setPaletteColors(const QList<QColor>& colors)
{
    QStringList names;
    for (const QColor& color : colors)
        names.append(color.name());
    // A palette the project file holds; a new one belongs to the step of the
    // edit under way, so that it goes with its Undo.
    usePalette(PaletteLibrary::Instance()->listedPaletteFor(names));
}

void BrxCustomWashEffect::usePalette(const QString& uid)
{
    PaletteLibrary* library = PaletteLibrary::Instance();
    // Take the new instance first: the old and new uid may be the same.
    library->addInstance(uid);
    // Empty only before the first palette, when there is no instance to give back.
    if (!m_paletteUid.isEmpty())
        library->removeInstance(m_paletteUid);
    m_paletteUid = uid;
    emit effectParamsChanged();
}

QString BrxCustomWashEffect::getColorListAsString()
{
    // Reading can change the effect: if the library no longer has the palette, a new one is made
    // from the working list, and effectParamsChanged is sent.
    if (!PaletteLibrary::Instance()->contains(m_paletteUid))
        setPaletteColors(m_colors);
    return m_paletteUid;
}

void BrxCustomWashEffect::setColorListAsString(const QString& uid)
{
    // Despite the method's name the string is a palette's uid, not a list of colours.
    usePalette(uid);
}

QString BrxCustomWashEffect::getDirection() const
{
    return m_reverse ? QStringLiteral("reverse") : QStringLiteral("forward");
}

void BrxCustomWashEffect::setDirection(const QString& direction)
{
    m_reverse = direction != QLatin1String("forward");
    emit reverseEffectChanged();
}

QString BrxCustomWashEffect::getFade() const
{
    return m_fade ? QStringLiteral("enable") : QStringLiteral("disable");
}

void BrxCustomWashEffect::setFade(const QString& fade)
{
    // Only "enable" switches the fade on; any other word switches it off, while an unknown
    // direction means reverse.
    setUIfade(fade == QLatin1String("enable"));
}

void BrxCustomWashEffect::setUIfade(bool fade)
{
    m_fade = fade;
    emit fadeChanged();
    emit effectParamsChanged();
}

void BrxCustomWashEffect::setReverseEffect(bool reverse)
{
    m_reverse = reverse;
    emit reverseEffectChanged();
}

void BrxCustomWashEffect::setWidth(int width)
{
    if (width == m_width || !BrxEffectRanges::taken(width, BrxEffectRanges::MinWidth, BrxEffectRanges::MaxWidth,
                                                    parameterName(QStringLiteral("width"))))
        return;
    m_width = width;
    emit widthChanged();
    emit effectParamsChanged();
}

void BrxCustomWashEffect::setDuration(int seconds)
{
    if (seconds == m_duration
        || !BrxEffectRanges::taken(seconds, BrxEffectRanges::MinDuration, BrxEffectRanges::MaxDuration,
                                   parameterName(QStringLiteral("duration"))))
        return;
    m_duration = seconds;
    emit durationChanged(seconds);
    emit effectParamsChanged();
}

int BrxCustomWashEffect::getNumColors() const
{
    // Counts the palette's colours, not those in m_colors, which can differ until setNumColors()
    // has run.
    return PaletteLibrary::Instance()->colorCount(m_paletteUid);
}

void BrxCustomWashEffect::setNumColors(int count)
{
    // The count comes from the player: a negative one empties the working
    // list, and none holds more than the player's six colour slots.
    const int wanted = BrxEffectRanges::clamped(count, 0, MaxColors, parameterName(QStringLiteral("color_count")));
    // With six colours collected and a count of 4 the last two go; with two collected, two invalid
    // ones are added, which turn black in the palette.
    while (m_colors.size() < wanted)
        m_colors.append(QColor());
    while (m_colors.size() > wanted)
        m_colors.removeLast();
    // Colours collected so far become the palette here, so the count has to be set after the
    // colours.
    setPaletteColors(m_colors);
}

QVariantList BrxCustomWashEffect::getColor_1()
{
    // Reading the first slot also empties the working list, so colours written afterwards are
    // collected from the start. The palette itself is untouched.
    m_colors.clear();
    return getHSVColorAt(0);
}

QVariantList BrxCustomWashEffect::getHSVColorAt(int index) const
{
    QVariantList hsv{0, 0, 0};
    const QStringList colors = PaletteLibrary::Instance()->get(m_paletteUid);
    // A slot beyond the palette's end reads as 0, 0, 0, so all six can be asked for however many
    // colours there are.
    if (index < 0 || index >= colors.size())
        return hsv;
    const ZqColor color = ZqColorLibrary::Instance()->get(colors.at(index));
    double h = 0.0, s = 0.0, v = 0.0;
    color.getHsvF(&h, &s, &v);
    // A colour without hue goes out with hue 0, as the fixed colour does.
    const float degrees = h < 0.0 ? 0.0f : float(color.hue8());
    // Adding a half before the cut to int rounds to the nearest step: green at 120 degrees gives
    // 511.67 and goes out as 512, which setHSVColorAt() turns back into 120.
    hsv[0] = int(degrees * HUE_STEPS / 360.0f + 0.5f);
    hsv[1] = int(s * LEVEL_STEPS + 0.5);
    hsv[2] = int(v * LEVEL_STEPS + 0.5);
    return hsv;
}

void BrxCustomWashEffect::setHSVColorAt(int index, const QVariantList& hsv)
{
    if (hsv.size() != 3 || index < 0 || index >= MaxColors)
        return;
    // Slots may arrive out of order: writing index 3 into an empty list first adds invalid colours
    // for 0 to 2, to be overwritten when their own values come.
    while (m_colors.size() < index + 1)
        m_colors.append(QColor());
    // The player's numbers are checked before any arithmetic: hue 0..1535,
    // saturation and value 0..255.
    const QString name = parameterName(QStringLiteral("color_%1").arg(index + 1));
    float hue = hsv.at(0).toFloat();
    // Written as a negated test so that NaN, for which each comparison is false, is caught too. A
    // hue within the range keeps its fraction.
    if (!(hue >= 0.0f && hue <= float(HUE_STEPS)))
        hue = float(BrxEffectRanges::clamped(hsv.at(0).toDouble(), 0, HUE_STEPS, name + QStringLiteral(" hue")));
    const int saturation =
        BrxEffectRanges::clamped(hsv.at(1).toDouble(), 0, LEVEL_STEPS, name + QStringLiteral(" saturation"));
    const int value = BrxEffectRanges::clamped(hsv.at(2).toDouble(), 0, LEVEL_STEPS, name + QStringLiteral(" value"));
    // The top of the scale is the full turn: 1535 is red again, as 0 is.
    const int degrees = int(hue * 360.0f / HUE_STEPS + 0.5f) % 360;
    // Stretches 0..255 to 16 bits. Multiplying first keeps the integer division exact: 128 gives
    // 32896 and 255 gives 65535, and the largest product, 16711425, fits an unsigned int.
    const unsigned int s = unsigned(saturation) * 65535u / unsigned(LEVEL_STEPS);
    const unsigned int v = unsigned(value) * 65535u / unsigned(LEVEL_STEPS);
    // Changes the working list only; no signal is sent and the palette stays until setNumColors()
    // is called.
    m_colors[index] = ZqColor::fromHsv16(degrees, s, v, 0xFFFF).getQColor();
}
