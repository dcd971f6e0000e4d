/*
 * Finds the icon for an effect property by its key and, for on/off properties, by its current
 * value. A fixed table maps each key to one or two picture names, and createPixmap turns the
 * chosen name into a resource path that SvgLoader renders. The key "angle" bypasses the table. A
 * key found in neither place yields a null pixmap, so callers must be ready for one.
 */
#include "effectpropertypixmapfactory.h"

#include "project/svgloader.h"

#include <QHash>

// Null until the first call of Instance(), which creates the object.
EffectPropertyPixmapFactory* EffectPropertyPixmapFactory::instance = nullptr;

namespace {

struct Picture
{
    // Also the picture of entries that have just one, whatever their value.
    const char* whenTrue;
    const char* whenFalse; // null: the same picture for every value
};

// Built on the first call and then shared, so the returned reference stays valid for later
// lookups. Several keys may name the same picture: "width" and "streakWidth" do. A new property
// needs a row here and an SVG of the same name under :/effectIcons, as the path is built from the
// name alone.
const QHash<QString, Picture>& pictures()
{
    static const QHash<QString, Picture> table = {
        {QStringLiteral("streakWidth"), {"adjustStreakWidthIcon", nullptr}},
        {QStringLiteral("width"), {"adjustStreakWidthIcon", nullptr}},
        {QStringLiteral("streakCount"), {"changeStreakCountIcon", nullptr}},
        {QStringLiteral("repeat"), {"changeRepeatLineIcon", nullptr}},
        {QStringLiteral("staticEffect"), {"unpauseEffect", "pauseEffect"}},
        {QStringLiteral("wrap"), {"repeatIcon", "noRepeatIcon"}},
        {QStringLiteral("transparentFg"), {"transparentForeground", "transparentBackground"}},
        {QStringLiteral("reverse"), {"reverseEffectOn", "reverseEffectOff"}},
        {QStringLiteral("smoothTransform"), {"smoothScaling", "fastScaling"}},
        {QStringLiteral("reverseEffect"), {"reverseEffectOn", "reverseEffectOff"}},
        {QStringLiteral("reverseColors"), {"reverseColorsOn", "reverseColorsOff"}},
        {QStringLiteral("density"), {"changeParticleDensityIcon", nullptr}},
        {QStringLiteral("velocity"), {"changeParticleVelocityIcon", nullptr}},
        {QStringLiteral("size"), {"changeParticleSizeIcon", nullptr}},
        {QStringLiteral("jitter"), {"changeParticleJitterIcon", nullptr}},
        {QStringLiteral("decay"), {"changeParticleDecayIcon", nullptr}},
        {QStringLiteral("fade"), {"changeParticleFadeIcon", nullptr}},
        {QStringLiteral("UIfade"), {"changeParticleFadeIcon", nullptr}},
        {QStringLiteral("height"), {"changeEffectHeightIcon", nullptr}},
        {QStringLiteral("radius"), {"changeRadiusIcon", nullptr}},
        {QStringLiteral("onTime"), {"changeStrobeOnTimeIcon", nullptr}},
        {QStringLiteral("offset"), {"changeStrobeOffsetIcon", nullptr}},
        {QStringLiteral("fadeLine"), {"changeFadeLineIcon", nullptr}},
        {QStringLiteral("armCount"), {"changeSpiralArmCountIcon", nullptr}},
        {QStringLiteral("textHeight"), {"changeTextHeightIcon", nullptr}},
        {QStringLiteral("textDetail"), {"changeTextLevelOfDetailIcon", nullptr}},
        {QStringLiteral("softenRadius"), {"changeTextSoftnessIcon", nullptr}},
        {QStringLiteral("bgFadePercentage"), {"changeBackgroundFadePercentage", nullptr}},
        {QStringLiteral("fadePercentage"), {"changeFadePercentage", nullptr}},
        {QStringLiteral("hueValue"), {"changeHueValue", nullptr}},
        {QStringLiteral("satValue"), {"changeSaturationValue", nullptr}},
        {QStringLiteral("vValue"), {"changeBrightnessValue", nullptr}},
        {QStringLiteral("brightness"), {"changeBrightnessValue", nullptr}},
        {QStringLiteral("redValue"), {"changeRedValue", nullptr}},
        {QStringLiteral("greenValue"), {"changeGreenValue", nullptr}},
        {QStringLiteral("blueValue"), {"changeBlueValue", nullptr}},
        {QStringLiteral("fadeMode"), {"fadeOutMode", "fadeInMode"}},
        {QStringLiteral("min"), {"minimumValue", nullptr}},
        {QStringLiteral("max"), {"maximumValue", nullptr}},
        {QStringLiteral("zeroOffset"), {"yAxisOffset", nullptr}},
        {QStringLiteral("amplitude"), {"changeAmplitude", nullptr}},
        {QStringLiteral("scale"), {"changeMultiplier", nullptr}},
        {QStringLiteral("frequency"), {"changeParticleDensityIcon", nullptr}},
        {QStringLiteral("speed"), {"changeParticleVelocityIcon", nullptr}},
        {QStringLiteral("duration"), {"changeParticleVelocityIcon", nullptr}},
        {QStringLiteral("minRed"), {"minRedValue", nullptr}},
        {QStringLiteral("maxRed"), {"maxRedValue", nullptr}},
        {QStringLiteral("minGreen"), {"minGreenValue", nullptr}},
        {QStringLiteral("maxGreen"), {"maxGreenValue", nullptr}},
        {QStringLiteral("minBlue"), {"minBlueValue", nullptr}},
        {QStringLiteral("maxBlue"), {"maxBlueValue", nullptr}},
    };
    return table;
}

// Side of the square that table pictures are rendered in.
constexpr int kPictureSize = 27;

} // namespace

EffectPropertyPixmapFactory* EffectPropertyPixmapFactory::Instance()
{
    if (!instance)
        instance = new EffectPropertyPixmapFactory;
    return instance;
}

// -1 converts to true, so an on/off key without a value gets its whenTrue picture: "wrap" gives
// repeatIcon.
QPixmap EffectPropertyPixmapFactory::createPixmap(const QString& key) { return createPixmap(key, QVariant(-1)); }

QPixmap EffectPropertyPixmapFactory::createPixmap(const QString& key, QVariant value)
{
    // Handled apart because its picture lies in another resource folder and is not square.
    if (key == QLatin1String("angle"))
        return SvgLoader::pixmap(QStringLiteral(":/images/src/rotateArrow.svg"), 20, 12);
    const auto it = pictures().constFind(key);
    if (it == pictures().constEnd())
        return QPixmap();
    // The null test comes first, so a key with a single picture ignores its value: "width" with 0
    // still gives adjustStreakWidthIcon, while "wrap" with false gives noRepeatIcon. An invalid
    // value converts to false and so picks whenFalse where there is one.
    const char* name = (it->whenFalse && !value.toBool()) ? it->whenFalse : it->whenTrue;
    return SvgLoader::pixmap(QStringLiteral(":/effectIcons/%1.svg").arg(QLatin1String(name)), kPictureSize,
                             kPictureSize);
}
