/*
 * Turns type ids and names into effects, icons and picker items, with one constant table behind
 * the name lookup, the icon paths and the picker lists. A coloured effect is made in two steps:
 * CreateEffect() builds the bare object, then the colours from defaultColors() are written to it
 * by slot and property name. Pixmaps are rendered on first request and shared from a static cache,
 * which a post routine of the application empties. The resources that hold the icons are
 * registered before the cache renders from them.
 */
#include "effects/effectfactory.h"

#include "effects/bursteffect.h"
#include "effects/chasingeffect.h"
#include "effects/chasingnodeeffect.h"
#include "effects/coloredbarseffect.h"
#include "effects/colorwasheffect.h"
#include "effects/effect.h"
#include "effects/fixedcoloreffect.h"
#include "effects/imagefadeeffect.h"
#include "effects/particleeffect.h"
#include "effects/randomcoloreffect.h"
#include "effects/rippleeffect.h"
#include "effects/sparkleeffect.h"
#include "effects/spiraleffect.h"
#include "effects/streakeffect.h"
#include "effects/strobeeffect.h"
#include "effects/sweepeffect.h"
#include "effects/sweepnodeeffect.h"
#include "effects/texteffect.h"
#include "effects/videoeffect.h"
#include "effects/whitewasheffect.h"
#include "effects/effecttype.h"
#include "effects/blackwhitemodifier.h"
#include "effects/fadeinoutmodifier.h"
#include "effects/intensitymodifiereffect.h"
#include "effects/perlinnoisemodifiereffect.h"
#include "effects/thresholdmodifier.h"
#include "effects/wavemodifier.h"
#include "project/svgloader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMap>

// Resource initialisers live in the global namespace.
static void initEffectResources()
{
    Q_INIT_RESOURCE(effects);
}

namespace {
// Row order is the order of the picker's items and is independent of the ids: row 2 holds id 4.
// The English names are also the keys translateEffectTypeNameToInt() compares with, so after a
// rename the old spelling is no longer found.
const EffectFactory::TypeRow kEffectTypes[] = {
    {0, "Fixed Color Effect", ":/effectIcons/fixedColor.svg"},
    {1, "Cross Fade Effect", ":/effectIcons/crossFade.svg"},
    {4, "Color Wash Effect", ":/effectIcons/colorWash.svg"},
    {27, "White Wash Effect", ":/effectIcons/whiteWash.svg"},
    {3, "Chasing Effect", ":/effectIcons/chase.svg"},
    {20, "Chasing Node Effect", ":/effectIcons/chasingNodeEffect.svg"},
    {13, "Sweep Effect", ":/effectIcons/sweep.svg"},
    {23, "Sweep Node Effect", ":/effectIcons/sweepNodeEffect.svg"},
    {8, "Sparkle Effect", ":/effectIcons/sparkle.svg"},
    {2, "Streak Effect", ":/effectIcons/streak.svg"},
    {14, "Spiral Effect", ":/effectIcons/spiral.svg"},
    {9, "Burst Effect", ":/effectIcons/burst.svg"},
    {11, "Random Color Effect", ":/effectIcons/randomColor.svg"},
    {10, "Image Fade Effect", ":/effectIcons/imageFade.svg"},
    {18, "Video Effect", ":/effectIcons/videoEffect.svg"},
    {15, "Text Effect", ":/effectIcons/text.svg"},
    {12, "Strobe Effect", ":/effectIcons/strobe.svg"},
    {6, "Ripple Effect", ":/effectIcons/ripples.svg"},
    {7, "Particle Effect", ":/effectIcons/particles.svg"},
    {5, "Colored Bars Effect", ":/effectIcons/coloredBars.svg"},
    {16, "Constant Modifier Effect", ":/effectIcons/constantModifierEffect.svg"},
    {22, "Wave Modifier Effect", ":/effectIcons/waveModifierEffect.svg"},
    {24, "Fade In Out Modifier Effect", ":/effectIcons/fadeModifierEffect.svg"},
    {26, "RGB Range Modifier Effect", ":/effectIcons/levelModifierEffect.svg"},
    {17, "Perlin Noise Modifier Effect", ":/effectIcons/perlinModifierEffect.svg"},
};
constexpr int kNumEffectTypes = int(sizeof(kEffectTypes) / sizeof(kEffectTypes[0]));

// The ids the factory has a class for (the green-screen modifier, 25, has no
// row in the table but is still made by id).
constexpr int kLastClassId = 27;
// Ids 19 and 21 are gaps, which leaves 26 of the numbers 0 to 27: the table's 25 rows and id 25.
// This test, kLastClassId and the switch in CreateEffect() must agree, or typeIds() lists an id
// for which CreateEffect() returns null.
bool idHasClass(int id)
{
    return id >= 0 && id <= kLastClassId && id != 19 && id != 21;
}

// Searches by id, since a row's index is not its id. An id without a row, such as 25 or -1, gives
// an empty string, which effectType2Pixmap() takes to mean no icon.
QString rowIcon(int id)
{
    for (const EffectFactory::TypeRow& row : kEffectTypes) {
        if (row.id == id)
            return QString::fromLatin1(row.icon);
    }
    return QString();
}

ZqColor hexColor(const char* text)
{
    QColor c;
    c.setNamedColor(QLatin1String(text));
    return ZqColor(c);
}

// Returns the effect it was given, so CreateEffect() can build, limit and return in one statement.
Effect* withColorLimits(Effect* effect, int minColors, int maxColors)
{
    effect->setMinColors(minColors);
    effect->setMaxColors(maxColors);
    return effect;
}

QList<ZqColor> rainbow()
{
    return {ZqColor(Qt::red), hexColor("#ff7f00"), ZqColor(Qt::yellow), ZqColor(Qt::green),
            ZqColor(Qt::cyan), ZqColor(Qt::blue), hexColor("#8b00ff"), ZqColor(Qt::magenta)};
}
} // namespace

struct EffectFactory::Impl
{
    // Width, then height, then type id.
    static QMap<int, QMap<int, QMap<int, QPixmap*>>>& pixmapCache()
    {
        // Built on first use, so it does not depend on the start-up order of other static objects.
        // The map owns the pixmaps it points to.
        static QMap<int, QMap<int, QMap<int, QPixmap*>>> cache;
        return cache;
    }
    // The cached icons go as the application does, while it can still
    // free pixmaps.
    static void freePixmaps()
    {
        for (const auto& widths : std::as_const(pixmapCache())) {
            for (const auto& heights : widths)
                qDeleteAll(heights);
        }
        // The pointers dangle after the deletes, so they must go. An empty cache also makes
        // effectType2Pixmap() register the clean-up again if it is called later.
        pixmapCache().clear();
    }
};

EffectFactory::EffectFactory() : d(new Impl) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
EffectFactory::~EffectFactory() = default;

void EffectFactory::ensureResources()
{
    // The initialiser of a local static runs once, however often this is called. The comma
    // expression gives the void call a value to store.
    static const bool done = (initEffectResources(), true);
    Q_UNUSED(done);
}

int EffectFactory::numEffectTypes()
{
    return kNumEffectTypes;
}

QList<int> EffectFactory::typeIds()
{
    QList<int> ids;
    for (int id = 0; id <= kLastClassId; ++id) {
        if (idHasClass(id))
            ids.append(id);
    }
    return ids;
}

const EffectFactory::TypeRow& EffectFactory::effectTypeRow(int row)
{
    // The check vanishes in builds without asserts, so callers must keep row between 0 and
    // numEffectTypes() - 1, here 0 to 24.
    Q_ASSERT(row >= 0 && row < kNumEffectTypes);
    return kEffectTypes[row];
}

Effect* EffectFactory::CreateEffect(QObject* parent, IPanAndScale* panAndScale, int id)
{
    // The -1 of a failed name lookup ends here too, so it gives null and not some other effect.
    if (!idHasClass(id)) {
        qDebug() << "EffectFactory::CreateEffect: unknown effect type id" << id;
        return nullptr;
    }
    switch (id) {
    case 0:
        return withColorLimits(new FixedColorEffect(parent, panAndScale), 1, 1);
    case 1: {
        // A cross fade is a two-colour wash under its own name.
        auto* e = new ColorWashEffect(parent, panAndScale);
        // The index is a row position, not an id. The two agree for the cross fade, so its row
        // must stay second in the table or the effect takes another type's name.
        e->setEffectTypeName(QString::fromLatin1(kEffectTypes[1].name));
        return withColorLimits(e, 2, 2);
    }
    case 2:
        return new StreakEffect(parent, panAndScale);
    case 3:
        return new ChasingEffect(parent, panAndScale);
    case 4:
        return new ColorWashEffect(parent, panAndScale);
    case 5:
        return new ColoredBarsEffect(parent, panAndScale);
    case 6:
        return new RippleEffect(parent, panAndScale);
    case 7:
        return new ParticleEffect(parent, panAndScale);
    case 8:
        return new SparkleEffect(parent, panAndScale);
    case 9:
        return new BurstEffect(parent, panAndScale);
    case 10:
        return new ImageFadeEffect(parent, panAndScale);
    case 11:
        return new RandomColorEffect(parent, panAndScale);
    case 12:
        return new StrobeEffect(parent, panAndScale);
    case 13:
        return new SweepEffect(parent, panAndScale);
    case 14:
        return new SpiralEffect(parent, panAndScale);
    case 15:
        return new TextEffect(parent, panAndScale);
    case 18:
        return new VideoEffect(parent, panAndScale);
    case 20:
        return new ChasingNodeEffect(parent, panAndScale);
    case 23:
        return new SweepNodeEffect(parent, panAndScale);
    case 27:
        return new WhiteWashEffect(parent, panAndScale);
    case 16:
        return new IntensityModifierEffect(parent, panAndScale);
    case 17:
        return new PerlinNoiseModifierEffect(parent, panAndScale);
    case 22:
        return new WaveModifier(parent, panAndScale);
    case 24:
        return new FadeInOutModifier(parent, panAndScale);
    case 25:
        return new ThresholdModifier(parent, panAndScale);
    case 26:
        return new BlackWhiteModifier(parent, panAndScale);
    default:
        break;
    }
    // Every id idHasClass() lets through has its case above.
    return nullptr;
}

// Fields left at their defaults mean that nothing is written. Ids without a case, such as 10, 18
// and the modifiers, get an empty result, so those effects stay as their constructors left them.
EffectFactory::DefaultColors EffectFactory::defaultColors(int id)
{
    DefaultColors c;
    switch (id) {
    case 0:
        c.baseColor = QStringLiteral("#00ff00");
        break;
    case 1:
        c.palette = {ZqColor(Qt::blue), ZqColor(Qt::green)};
        break;
    case 2:
        c.palette = {ZqColor(Qt::green), ZqColor(Qt::yellow), ZqColor(Qt::red), ZqColor(Qt::blue)};
        c.background = QStringLiteral("#000000");
        break;
    case 3:
    case 4:
    case 9:
    case 14:
    case 20:
        c.palette = rainbow();
        break;
    case 5:
    case 6:
        c.palette = {ZqColor(Qt::blue), ZqColor(Qt::green), ZqColor(Qt::red), ZqColor(Qt::yellow)};
        break;
    case 7:
        c.palette = {ZqColor(0xff5e00u)};
        break;
    case 8:
        c.palette = {ZqColor(Qt::yellow)};
        c.background = QStringLiteral("#00ff00");
        c.backgroundBeforePalette = true;
        break;
    case 11:
        c.baseColor = QStringLiteral("#ff0000");
        break;
    case 12:
        c.appendedColor = QColor(Qt::white);
        c.background = QStringLiteral("#000000");
        c.baseColor = QStringLiteral("#ffffff");
        break;
    case 13:
    case 23:
        c.palette = {ZqColor(Qt::green)};
        c.background = QStringLiteral("#000000");
        c.backgroundBeforePalette = true;
        break;
    case 15:
        c.palette = {ZqColor(Qt::yellow), ZqColor(Qt::red), ZqColor(Qt::yellow)};
        c.background = QStringLiteral("#2f2fff");
        c.backgroundBeforePalette = true;
        break;
    case 27:
        c.palette = {ZqColor(0.45766, 0.40983), ZqColor(0.43387, 0.40319), ZqColor(0.40775, 0.39292),
                     ZqColor(0.38177, 0.37959), ZqColor(0.36128, 0.36686), ZqColor(0.34464, 0.35506),
                     ZqColor(0.32867, 0.34246), ZqColor(0.3123, 0.32825)};
        break;
    default:
        break;
    }
    return c;
}

// Writes in a fixed order: appended colour, early background, palette, late background, base
// colour. Id 12 gets white appended, skips the empty palette, then takes background #000000 and
// base colour #ffffff. Id 13 gets its background before its palette, id 2 after it.
Effect* EffectFactory::CreateEffectWithDefaultPalette(QObject* parent, IPanAndScale* panAndScale, int id)
{
    Effect* e = CreateEffect(parent, panAndScale, id);
    if (!e)
        return nullptr;
    const DefaultColors c = defaultColors(id);
    // The colours go through the effects' own writers: the colour-list
    // effects' setPaletteColors, the background and base colour properties and
    // the strobe's appendColor slot.
    auto applyPalette = [&]() {
        if (!c.palette.isEmpty())
            QMetaObject::invokeMethod(e, "setPaletteColors", Qt::DirectConnection, Q_ARG(QList<ZqColor>, c.palette));
    };
    // The slots and properties are found by name at run time, so renaming one in an effect class
    // still compiles but the colour no longer arrives. The direct connection finishes the slot
    // before the next write, which keeps the order.
    if (c.appendedColor.isValid())
        QMetaObject::invokeMethod(e, "appendColor", Qt::DirectConnection, Q_ARG(QColor, c.appendedColor));
    if (!c.background.isEmpty() && c.backgroundBeforePalette)
        e->setProperty("backgroundColor", c.background);
    applyPalette();
    if (!c.background.isEmpty() && !c.backgroundBeforePalette)
        e->setProperty("backgroundColor", c.background);
    if (!c.baseColor.isEmpty())
        e->setProperty("baseColor", c.baseColor);
    return e;
}

int EffectFactory::translateEffectTypeNameToInt(const QString& name)
{
    for (const TypeRow& row : kEffectTypes) {
        if (name == QLatin1String(row.name))
            return row.id;
    }
    // The green-screen modifier has no place in the library, yet a stored or
    // copied one must come back.
    if (name == QLatin1String("Green Screen Modifier Effect"))
        return 25;
    return -1;
}

QPixmap* EffectFactory::effectTypeName2Pixmap(const QString& name, int width, int height)
{
    return effectType2Pixmap(translateEffectTypeNameToInt(name), width, height);
}

QPixmap* EffectFactory::effectType2Pixmap(int id, int width, int height)
{
    // Must come before the lookup below, whose operator[] inserts an entry. That way the clean-up
    // is registered on the first request and skipped on later ones.
    if (Impl::pixmapCache().isEmpty())
        qAddPostRoutine(&Impl::freePixmaps);
    // Missing levels are created on the way and end in a null pointer, which the reference lets
    // the code below fill in place. Each size is its own entry: id 0 at 16 by 16 and at 32 by 32
    // makes two pixmaps. Unknown names share id -1, so they share one empty pixmap per size.
    QPixmap*& slot = Impl::pixmapCache()[width][height][id];
    if (!slot) {
        ensureResources();
        // Kept until the application goes; callers only borrow it. A type without
        // an icon gets an empty pixmap, and no file is asked for.
        const QString icon = rowIcon(id);
        slot = new QPixmap(icon.isEmpty() ? QPixmap() : SvgLoader::pixmap(icon, width, height));
    }
    return slot;
}

QList<EffectType*> EffectFactory::CreateEffectTypes(QObject*)
{
    QList<EffectType*> types;
    for (const TypeRow& row : kEffectTypes) {
        auto* type = new EffectType(nullptr, row.id);
        type->setDisplayName(QObject::tr(row.name));
        type->setSvgFile(QString::fromLatin1(row.icon));
        types.append(type);
    }
    return types;
}

// Builds a root, one node under it and a leaf per table row, and returns the node, not the root.
// It is the root that receives the given parent. The -1 on both upper levels is an id
// CreateEffect() refuses, so neither can be mistaken for an effect.
MapItem* EffectFactory::createItemTree(QObject* parent)
{
    auto* root = new EffectType(nullptr, -1);
    root->setParent(parent);
    auto* node = new EffectType(root, -1);
    root->appendChild(node);
    for (const TypeRow& row : kEffectTypes) {
        auto* type = new EffectType(node, row.id);
        type->setDisplayName(QObject::tr(row.name));
        type->setSvgFile(QString::fromLatin1(row.icon));
        node->appendChild(type);
    }
    return node;
}
