/*
 * Supplies the tristimulus record for a fixture profile and variant, starting from built-in tables
 * that an optional XML file can override. The first getInstance() call creates the factory and
 * then fills it: the profile table, the variant 0 records, and last the file, which changes those
 * records in place. Later requests go through getTristimulus, which resolves the generic profile
 * by channel configuration, looks in the cache of the variant and builds a missing record on
 * demand. The factory owns all records, and callers share the pointers.
 */
#include "tristimulusfactory.h"

#include "zqcolor/huelockprofilefactory.h"
#include "zqcolor/profilehandler.h"
#include "zqcolor/tristimulus.h"
#include "zqcommon/apppaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <QtDebug>

TristimulusFactory* TristimulusFactory::s_instance = nullptr;

namespace {

struct Channel
{
    // Also the lookup key for translation in fill, so a new name has to be added to kChannelNames
    // as well, with the same spelling.
    const char* name;
    double X, Y, Z;
};

// Channel names as shown to the user; the table below refers to them by text.
[[maybe_unused]] const char* const kChannelNames[] = {
    QT_TRANSLATE_NOOP("QObject", "Red"),   QT_TRANSLATE_NOOP("QObject", "Green"),
    QT_TRANSLATE_NOOP("QObject", "Blue"),  QT_TRANSLATE_NOOP("QObject", "Amber"),
    QT_TRANSLATE_NOOP("QObject", "White"), QT_TRANSLATE_NOOP("QObject", "Mint"),
    QT_TRANSLATE_NOOP("QObject", "Red-Orange"), QT_TRANSLATE_NOOP("QObject", "BSY"),
    QT_TRANSLATE_NOOP("QObject", "Deep-Blue"), QT_TRANSLATE_NOOP("QObject", "Lime")};

// The sRGB primaries for a D65 white of Y = 1: the generic data of every
// profile without measurements of its own.
const Channel kDefaultSet[] = {
    {"Red", 0.4123152, 0.2126, 0.0193273},
    {"Green", 0.35765, 0.7153, 0.1192167},
    {"Blue", 0.18025, 0.0721, 0.9493167},
};

// clang-format off
const Channel kSet1_0[] = {
    {"Red", 2160.7717, 1000, 54.6624},
    {"Green", 626.8657, 2000, 358.209},
    {"Blue", 615.4394, 269, 3191.3182},
    {"Amber", 2530.9562, 1965, 31.6935},
    {"White", 2747.5862, 2905, 1502.5862},
};
// The variants differ in balance and not just in scale: green has 2000 / 1000 = 2 times the Y of
// red in kSet1_0, but 2396 / 2033, about 1.18 times, here. One cannot be derived from the other by
// a single factor.
const Channel kSet1_1[] = {
    {"Red", 4677, 2033, 0},
    {"Green", 629, 2396, 200},
    {"Blue", 2150, 212, 12781},
    {"Amber", 2532, 1966, 32},
    {"White", 2749, 2906, 1503},
};
// clang-format on

// The remaining sets are figures typical of the LED kinds of each fixture at
// full output: each channel's X, Y and Z follow from a representative CIE 1931
// chromaticity of its emitter (red about 0.70/0.30, red-orange 0.68/0.32, green
// 0.17/0.70, blue 0.14/0.06, deep blue 0.16/0.03, amber 0.57/0.43, lime
// 0.41/0.56, mint 0.37/0.50, BSY 0.39/0.49, white 0.32/0.33) with a realistic
// flux relative to red, each set in its own scale, as a photometer reports a
// sample of that fixture.
// clang-format off
const Channel kSet2_0[] = {
    {"Red", 16446.2439, 6718.2757, 139.8261},
    {"Green", 2927.1205, 12252.5097, 2255.2646},
    {"Blue", 3230.6704, 1485.9028, 18951.8148},
    {"Mint", 13387.2055, 18207.5408, 4826.0652},
    {"White", 16068.3177, 16754.9713, 17042.0982},
};
const Channel kSet5_0[] = {
    {"Red", 3564.0476, 1496.1117, 30.5442},
    {"Green", 715.3048, 2900.6737, 496.8736},
    {"Blue", 927.7394, 456.5698, 5690.2178},
    {"Amber", 3113.176, 2304.1991, 32.7005},
};
const Channel kSet5_1[] = {
    {"Red", 7977.4679, 3374.6152, 68.5236},
    {"Green", 1420.083, 5668.4616, 985.4514},
    {"Blue", 1921.3581, 807.3859, 11911.9758},
    {"Amber", 6990.4765, 5269.3211, 136.1195},
};
const Channel kSet6_0[] = {
    {"Red", 16478.5771, 6841.5582, 140.7654},
    {"Green", 2932.4679, 11738.7221, 2064.4331},
    {"Blue", 4597.4193, 1994.3111, 27660.9087},
    {"White", 15057.6252, 15821.9357, 16644.1101},
};
const Channel kSet6_1[] = {
    {"Red", 6379.2633, 2626.3516, 54.3598},
    {"Green", 1400.0256, 5737.2142, 1081.3133},
    {"Blue", 2005.3388, 859.1916, 11896.2769},
    {"White", 8810.5824, 9199.4669, 9832.5858},
};
const Channel kSet7_0[] = {
    {"Red", 4801.7636, 2011.2305, 41.1247},
    {"Green", 975.1529, 3898.8322, 651.5875},
    {"Blue", 1445.1829, 607.6393, 8272.881},
};
const Channel kSet8_0[] = {
    {"Red", 20441.2572, 8642.567, 175.5563},
    {"Green", 5321.0135, 22034.7878, 3992.0616},
    {"Blue", 6378.3303, 2657.8182, 36914.2303},
    {"Amber", 21103.6107, 15834.6382, 222.9673},
};
const Channel kSet9_0[] = {
    {"Red", 8876.6451, 3778.8099, 76.3911},
    {"Green", 1832.7745, 7571.4937, 1412.4075},
    {"Blue", 2692.036, 1301.5172, 16033.0845},
    {"White", 12919.5314, 13114.0754, 13931.2447},
};
// To check a row, divide by the sum of its three figures. Red here sums to 8247 + 3446 + 71 =
// 11764, giving x = 8247 / 11764, about 0.70, and y = 3446 / 11764, about 0.29.
const Channel kSet10_0[] = {
    {"Red", 8247, 3446, 71},
    {"Green", 1743, 7030, 1304},
    {"Blue", 2807, 1177, 16065},
};
const Channel kSet10_1[] = {
    {"Red", 6609, 2789, 87},
    {"Green", 1709, 6902, 1254},
    {"Blue", 2011, 881, 12284},
};
const Channel kSet11_0[] = {
    {"Red", 9447, 3875, 80},
    {"Green", 2163, 8997, 1683},
    {"Blue", 2908, 1276, 16323},
    {"Amber", 7847, 5862, 99},
};
const Channel kSet11_1[] = {
    {"Red", 10830, 4477, 92},
    {"Green", 2299, 9242, 1571},
    {"Blue", 3336, 1501, 20257},
    {"Amber", 10131, 7539, 107},
};
const Channel kSet12_0[] = {
    {"Red", 25373, 10766, 218},
    {"Green", 5289, 21449, 4094},
    {"Blue", 7170, 3124, 41116},
    {"White", 25528, 27325, 28657},
};
// Absolute figures do not compare across sets: red has Y 1041 here and 10766 in kSet12_0. Ratios
// within a set do, with white to red at about 2.7 here and 2.5 there.
const Channel kSet12_1[] = {
    {"Red", 2411, 1041, 21},
    {"Green", 465, 1829, 336},
    {"Blue", 686, 292, 4022},
    {"White", 2735, 2845, 2992},
};
const Channel kSet13_0[] = {
    {"Red-Orange", 2637, 1211, 35},
    {"Green", 490, 2084, 373},
    {"Blue", 676, 270, 3900},
    {"BSY", 2994, 3821, 893},
};
const Channel kSet13_1[] = {
    {"Red-Orange", 7051, 3245, 62},
    {"Green", 1747, 6939, 1264},
    {"Blue", 2152, 885, 12831},
    {"BSY", 8838, 11249, 2934},
};
const Channel kSet14_0[] = {
    {"Red", 2108.8561, 873.2289, 18.0005},
    {"Green", 542.7118, 2252.2128, 416.3072},
    {"Blue", 641.6694, 271.7681, 3631.0104},
    {"Amber", 2251.8613, 1681.3424, 34.0264},
};
const Channel kSet14_1[] = {
    {"Red", 6293, 2602, 54},
    {"Green", 1618, 6808, 1281},
    {"Blue", 2030, 866, 12566},
    {"Amber", 7299, 5376, 77},
};
const Channel kSet15_0[] = {
    {"Red", 17897.5718, 7711.3705, 154.5811},
    {"Green", 3972.9197, 16390.9928, 3110.3545},
    {"Blue", 4826.6318, 2166.022, 30132.7338},
    {"White", 22066.375, 23111.0496, 23952.1854},
};
// White is zero in this variant, so it adds no light, and with X + Y + Z = 0 it has no
// chromaticity to divide out. It stands fourth, outside the three channels that span the gamut
// triangle.
const Channel kSet15_1[] = {
    {"Red", 26732, 11203, 229},
    {"Green", 4720, 19196, 3392},
    {"Blue", 6402, 3012, 39376},
    {"White", 0, 0, 0},
};
const Channel kSet16_0[] = {
    {"Red-Orange", 9977.6061, 4480.3912, 87.2716},
    {"Green", 2275.7008, 9291.7022, 1594.7418},
    {"Blue", 2935.2633, 1188.4631, 17002.4901},
    {"BSY", 11632.0355, 14987.8408, 3436.8496},
};
const Channel kSet16_1[] = {
    {"Red-Orange", 8027, 3571, 70},
    {"Green", 1445, 5934, 1150},
    {"Blue", 1594, 756, 9826},
    {"BSY", 8080, 10248, 2519},
};
const Channel kSet17_0[] = {
    {"Red", 18064.5403, 7445.2204, 153.9825},
    {"Green", 3520.024, 14617.2197, 2791.5287},
    {"Blue", 4697.3598, 2204.4511, 27104.7531},
};
const Channel kSet17_1[] = {
    {"Red", 1997, 862, 17},
    {"Green", 548, 2271, 442},
    {"Blue", 624, 302, 3652},
};
const Channel kSet18_0[] = {
    {"Red", 2455.176, 1035.2146, 36.1847},
    {"Green", 561.7827, 2305.8824, 440.0204},
    {"Blue", 609.4931, 303.2674, 3754.781},
    {"Amber", 2483.584, 1840.2585, 26.0997},
};
const Channel kSet18_1[] = {
    {"Red", 20042, 8365, 171},
    {"Green", 4510, 18262, 3490},
    {"Blue", 4854, 2178, 28345},
    {"Amber", 19319, 14601, 442},
};
const Channel kSet19_0[] = {
    {"Red", 2521.4218, 1057.8108, 21.605},
    {"Green", 482.9558, 1932.6523, 326.3326},
    {"Blue", 639.4059, 279.9474, 3757.144},
    {"White", 2602.3113, 2705.9659, 2960.6616},
};
const Channel kSet19_1[] = {
    {"Red", 10884, 4509, 93},
    {"Green", 2650, 10992, 2148},
    {"Blue", 3854, 1516, 21846},
    {"White", 12832, 13324, 13686},
};
const Channel kSet20_0[] = {
    {"Red-Orange", 12544.9236, 5875.1405, 111.1875},
    {"Green", 3146.0432, 12882.2159, 2198.4355},
    {"Blue", 4322.9341, 1948.5989, 25239.9338},
    {"BSY", 14724.5803, 19122.3968, 4745.6177},
};
const Channel kSet20_1[] = {
    {"Red-Orange", 2226, 1024, 20},
    {"Green", 489, 1981, 352},
    {"Blue", 618, 277, 3637},
    {"BSY", 2925, 3783, 977},
};
const Channel kSet21_0[] = {
    {"Red", 8919, 3744, 76},
    {"Green", 1699, 7000, 1301},
    {"Blue", 3068, 1290, 17327},
    {"Amber", 9690, 7396, 129},
};
const Channel kSet22_0[] = {
    {"Red", 3590, 1527, 31},
    {"Green", 748, 2989, 542},
    {"Blue", 1000, 462, 5758},
    {"White", 3580, 3712, 3945},
};
const Channel kSet31_0[] = {
    {"Red", 27239, 11759, 235},
    {"Green", 5507, 23021, 4301},
    {"Blue", 7768, 3445, 47729},
    {"Amber", 28431, 21225, 710},
};
const Channel kSet31_1[] = {
    {"Red", 2337, 958, 20},
    {"Green", 437, 1780, 328},
    {"Blue", 572, 247, 3272},
    {"Amber", 1960, 1480, 30},
};
const Channel kSet32_0[] = {
    {"Red", 22055, 9240, 216},
    {"Green", 4218, 17702, 3288},
    {"Blue", 7041, 3313, 41792},
    {"White", 26150, 26691, 28590},
};
const Channel kSet32_1[] = {
    {"Red", 20735, 8814, 320},
    {"Green", 3988, 15871, 2895},
    {"Blue", 4421, 2157, 25760},
    {"White", 23835, 24234, 25857},
};
// Position matters here, not the name. Red-Orange, Green and Deep-Blue stand first and so span the
// gamut triangle, while Lime stands fourth and is no corner. Reordering rows would change the
// triangle.
const Channel kSet33_0[] = {
    {"Red-Orange", 27774, 12799, 245},
    {"Green", 5556, 22892, 4061},
    {"Deep-Blue", 9894, 2040, 50079},
    {"Lime", 32478, 44296, 1696},
};
const Channel kSet33_1[] = {
    {"Red-Orange", 2567, 1156, 22},
    {"Green", 449, 1870, 367},
    {"Deep-Blue", 1109, 216, 5767},
    {"Lime", 2873, 3941, 220},
};
const Channel kSet34_0[] = {
    {"Red-Orange", 32413.8105, 14659.943, 284.1474},
    {"Green", 6327.074, 26422.6042, 4864.5462},
    {"Blue", 7912.6854, 3629.6569, 45394.1741},
    {"BSY", 35214.3467, 45692.386, 10757.8708},
};
const Channel kSet35_0[] = {
    {"Red", 13547.7481, 5776.1319, 152.2391},
    {"Green", 2856.6237, 11440.5973, 1902.2425},
    {"Blue", 4223.1688, 1663.5144, 24333.5051},
    {"Amber", 15236.4636, 11167.0382, 159.3773},
};
const Channel kSet35_1[] = {
    {"Red", 2458, 1023, 21},
    {"Green", 509, 2109, 383},
    {"Blue", 706, 295, 4043},
    {"Amber", 2281, 1714, 24},
};
const Channel kSet36_0[] = {
    {"Red", 3822.9601, 1601.837, 39.9226},
    {"Green", 667.1731, 2623.9858, 472.6326},
    {"Blue", 763.3565, 387.0148, 4662.6213},
    {"White", 3469.7757, 3732.2401, 3880.8349},
};
const Channel kSet36_1[] = {
    {"Red", 4844, 2023, 41},
    {"Green", 1146, 4612, 798},
    {"Blue", 1134, 514, 6547},
    {"White", 5521, 5775, 6201},
};
const Channel kSet37_0[] = {
    {"Red-Orange", 13412.0541, 6010.8072, 117.2406},
    {"Green", 3246.0988, 13487.2302, 2397.8568},
    {"Blue", 3661.045, 1586.9788, 21374.2109},
    {"BSY", 17021.5434, 21500.664, 4918.6069},
};
const Channel kSet37_1[] = {
    {"Red-Orange", 2176, 999, 19},
    {"Green", 524, 2096, 357},
    {"Blue", 548, 279, 3377},
    {"BSY", 2829, 3627, 902},
};
// clang-format on

struct ValueSet
{
    // Points into one of the constant tables above, which live as long as the program, so a
    // ValueSet owns nothing and can be copied freely.
    const Channel* channels;
    int count;
};

// Takes the length from the array type, so a row added to a table is counted without further
// edits: kSet7_0 gives 3 and kSet1_0 gives 5.
template <int N>
constexpr ValueSet set(const Channel (&channels)[N])
{
    return {channels, N};
}

// Data of (effective profile id, variant); ids without data of their own get
// the default set. Ids 3, 23 and 24 share the values of 6, 5 and 1.
ValueSet builtInSet(int id, int variant)
{
    // Any variant other than 0 selects the second table.
    const bool natural = variant != 0;
    switch (id) {
    // Ids that share a case share only these starting figures. Each still gets a record of its
    // own, because the cache is keyed by id, so the profile file can change 1 without touching 24.
    case 1: case 24: return natural ? set(kSet1_1) : set(kSet1_0);
    // With a single table both variants start out equal, but they remain separate records in
    // separate caches.
    case 2: return set(kSet2_0);
    case 3: case 6: return natural ? set(kSet6_1) : set(kSet6_0);
    case 5: case 23: return natural ? set(kSet5_1) : set(kSet5_0);
    case 7: return set(kSet7_0);
    case 8: return set(kSet8_0);
    case 9: return set(kSet9_0);
    case 10: return natural ? set(kSet10_1) : set(kSet10_0);
    case 11: return natural ? set(kSet11_1) : set(kSet11_0);
    case 12: return natural ? set(kSet12_1) : set(kSet12_0);
    case 13: return natural ? set(kSet13_1) : set(kSet13_0);
    case 14: return natural ? set(kSet14_1) : set(kSet14_0);
    case 15: return natural ? set(kSet15_1) : set(kSet15_0);
    case 16: return natural ? set(kSet16_1) : set(kSet16_0);
    case 17: return natural ? set(kSet17_1) : set(kSet17_0);
    case 18: return natural ? set(kSet18_1) : set(kSet18_0);
    case 19: return natural ? set(kSet19_1) : set(kSet19_0);
    case 20: return natural ? set(kSet20_1) : set(kSet20_0);
    case 21: return set(kSet21_0);
    case 22: return set(kSet22_0);
    case 31: return natural ? set(kSet31_1) : set(kSet31_0);
    case 32: return natural ? set(kSet32_1) : set(kSet32_0);
    case 33: return natural ? set(kSet33_1) : set(kSet33_0);
    case 34: return set(kSet34_0);
    case 35: return natural ? set(kSet35_1) : set(kSet35_0);
    case 36: return natural ? set(kSet36_1) : set(kSet36_0);
    case 37: return natural ? set(kSet37_1) : set(kSet37_0);
    // Of the ids 0 to 38, this serves 0, 4, 25 to 30 and 38. A new table has no effect until its
    // id gets a case above.
    default: return set(kDefaultSet);
    }
}

// Copies a table into a record, replacing what it held. The three value lists and the names are
// built in one loop, so index i means the same channel in all four. The gamut triangle is not
// touched; the caller has to compute it afterwards.
void fill(Tristimulus* record, const ValueSet& values)
{
    QVector<double> X, Y, Z;
    QStringList names;
    for (int i = 0; i < values.count; ++i) {
        const Channel& c = values.channels[i];
        X.append(c.X);
        Y.append(c.Y);
        Z.append(c.Z);
        // Translated at the moment of filling, so a record keeps the language that was active when
        // it was built.
        names.append(QCoreApplication::translate("QObject", c.name));
    }
    record->setX(X);
    record->setY(Y);
    record->setZ(Z);
    record->setChannelNames(names);
}

} // namespace

TristimulusFactory* TristimulusFactory::getInstance()
{
    if (!s_instance) {
        // The singleton exists before the fill, so the re-entrant calls made
        // during it (profile table, gamut triangles, profile file) reach it.
        s_instance = new TristimulusFactory;
        s_instance->populate();
    }
    // During the fill a nested call gets the factory half filled. That works because
    // getTristimulus builds whatever record is still missing.
    return s_instance;
}

TristimulusFactory::~TristimulusFactory()
{
    // A record is cached once, under its effective id in the cache of one variant, so none is
    // deleted twice.
    for (auto& cache : m_cache)
        qDeleteAll(cache);
}

ColorUtils::HuelockProfileID TristimulusFactory::effectiveProfileID(ColorUtils::HuelockProfileID id,
                                                                    ColorUtils::ChannelConfiguration config)
{
    // Only the generic profile depends on the configuration; for every other id config is ignored.
    if (id != ColorUtils::GENERIC_RGB)
        return id;
    switch (config) {
    // The generic profile borrows data that has the extra channels. GENERIC_RGB with RGBW, for
    // example, yields the very record that GENERIC_RGBW itself yields.
    case ColorUtils::RGBAW: return ColorUtils::FENROW_FLARE_ZRT;
    case ColorUtils::RGBWW: return ColorUtils::SPECTRANE_CIRREL;
    case ColorUtils::RGBW: return ColorUtils::GENERIC_RGBW;
    // Other configurations, RGBA among them, stay with the generic profile itself.
    default: return ColorUtils::GENERIC_RGB;
    }
}

// Returns a shared record that the factory keeps and deletes. Asking again with the same effective
// id and variant gives the same pointer, so a change made through it, as ProfileHandler does,
// reaches every holder.
Tristimulus* TristimulusFactory::getTristimulus(ColorUtils::HuelockProfileID id,
                                                ColorUtils::ChannelConfiguration config, int variant)
{
    const ColorUtils::HuelockProfileID effective = effectiveProfileID(id, config);
    // Variants are reduced to two caches: 0 uses the first, and anything else, 1 or -1 alike, uses
    // the second.
    QMap<int, Tristimulus*>& cache = m_cache[variant == 0 ? 0 : 1];
    if (Tristimulus* cached = cache.value(effective, nullptr))
        return cached;
    auto* record = new Tristimulus(effective);
    // Filled before it is cached, so a nested request never meets a record without channel
    // figures.
    fill(record, builtInSet(effective, variant == 0 ? 0 : 1));
    // Cached before the triangle: computing it asks this factory for the
    // variant-0 record of the same profile, which must then be this one.
    cache.insert(effective, record);
    // Until this returns, a nested request can get the record with its triangle still empty;
    // closestPtOnGamut treats that as having no gamut limit.
    record->calculatePolygon();
    return record;
}

void TristimulusFactory::populate()
{
    // Build the profile table first when it does not exist yet: every profile
    // then refers to the very record the profile file below may change.
    HuelockProfileFactory::instance();
    // Includes LAST_PROFILE_ID itself. Only variant 0 is built ahead; a variant 1 record appears
    // when it is first asked for, possibly by the profile file.
    for (int id = 0; id <= ColorUtils::LAST_PROFILE_ID; ++id) {
        const auto profile = ColorUtils::HuelockProfileID(id);
        getTristimulus(profile, ColorUtils::nChannelConfigurationForHuelockProfileID(profile), 0);
    }
    // The file is optional: without it the built-in profiles serve, and
    // there is nothing to say. One that is there but cannot be read is news.
    QFile file(ZqCommonUtils::AppPaths::resourceFile(QStringLiteral("FixtureProfiles.xml")));
    // Leaving here is the normal case of running on built-in data; the records made above are
    // already complete.
    if (!file.exists())
        return;
    if (file.open(QIODevice::ReadOnly))
        parseXML(&file);
    else
        qWarning().noquote() << "could not open huelock profile database" << file.fileName() << ":" << file.errorString();
}

// Reads profiles from the device, which must already be open for reading, and applies each one as
// its end tag arrives. False means a null device, a rejected profile index or malformed XML; in
// the last two cases the profiles applied before the stop remain in force.
bool TristimulusFactory::parseXML(QIODevice* device)
{
    if (!device)
        return false;
    // One handler serves the whole pass, since it carries the channels from their start tags to
    // the end of their profile.
    ProfileHandler handler;
    QXmlStreamReader reader(device);
    // One pass; like a SAX reader, stop at the first malformation and keep the
    // profiles whose end tag came before it.
    while (!reader.atEnd()) {
        // Malformed input yields an invalid token, which matches neither branch, and atEnd() then
        // ends the loop. Text and comments are passed over in the same way.
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            handler.startElement(reader.qualifiedName().toString(), reader.attributes());
        } else if (token == QXmlStreamReader::EndElement) {
            // Called for every end tag; the handler answers true for all but Profile, so only a
            // bad profile index can stop the reading here.
            if (!handler.endElement(reader.qualifiedName().toString()))
                return false;
        }
    }
    // The loop ends both at the end of the document and after an error, so the two have to be told
    // apart here.
    return !reader.hasError();
}
