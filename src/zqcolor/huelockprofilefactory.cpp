/*
 * Builds the fixture profiles from a constant table and hands them out by id. The first call of
 * instance() creates the factory and then walks the table, making a profile per row, setting its
 * huelock defaults and attaching its tristimulus record. Filling reaches into the tristimulus
 * factory, which may call back before the map is complete. The built-in getters read the table
 * directly and so do not depend on how far the filling has got.
 */
#include "huelockprofilefactory.h"

#include "zqcolor/huelockprofile.h"
#include "zqcolor/tristimulusfactory.h"

#include <QObject>

// Null until instance() is first called, and set before the map is filled.
HuelockProfileFactory* HuelockProfileFactory::m_instance = nullptr;

namespace {

using C = ColorUtils;

// One profile as plain constants. Ids and modes are bare numbers here and become enum values in
// populateProfileMap().
struct ProfileRow
{
    int id;
    const char* name;
    C::ChannelConfiguration config;
    int onboardCurve;
    std::initializer_list<int> modes;
    // The default mode for the fixture's own channels, followed by the one for three-channel
    // input. Neither is checked against modes.
    int defaultMode;
    int defaultMode3toN;
    // Must have at least as many entries as modes, because the two lists are walked side by side
    // and only the end of modes is checked.
    std::initializer_list<bool> huelock; // one per mode, in the order of modes
};

// clang-format off
const ProfileRow kRows[] = {
    { 0, QT_TRANSLATE_NOOP("QObject", "Generic RGB"), C::RGB, 0, {0}, 0, 0, {false}},
    { 1, QT_TRANSLATE_NOOP("QObject", "Fenrow/Flare ZRT"), C::RGBAW, 1, {0, 7, 3}, 7, 7, {true, true, false}},
    { 2, QT_TRANSLATE_NOOP("QObject", "Spectrane Cirrel"), C::RGBWW, 1, {0, 8, 4}, 8, 8, {true, true, true}},
    { 3, QT_TRANSLATE_NOOP("QObject", "Generic RGBW"), C::RGBW, 0, {2}, 2, 0, {false}},
    { 4, QT_TRANSLATE_NOOP("QObject", "Single Channel"), C::SingleChannel, 0, {9}, 9, 9, {false}},
    { 5, QT_TRANSLATE_NOOP("QObject", "Tesmor MV4 RGBA"), C::RGBA, 1, {0, 5, 1}, 1, 5, {true, true, true}},
    { 6, QT_TRANSLATE_NOOP("QObject", "Tesmor MV4 RGBW"), C::RGBW, 1, {0, 6, 2}, 2, 6, {true, true, true}},
    { 7, QT_TRANSLATE_NOOP("QObject", "Umbrisk RGB"), C::RGB, 1, {0}, 0, 0, {true}},
    { 8, QT_TRANSLATE_NOOP("QObject", "Kestova TR4 RGBA"), C::RGBA, 1, {0, 5, 1}, 1, 5, {true, true, true}},
    { 9, QT_TRANSLATE_NOOP("QObject", "Kestova TR4 RGBW"), C::RGBW, 1, {0, 6, 2}, 2, 6, {true, true, true}},
    {10, QT_TRANSLATE_NOOP("QObject", "Ambrel RGB gen4"), C::RGB, 1, {0}, 0, 0, {true}},
    {11, QT_TRANSLATE_NOOP("QObject", "Ambrel RGBA gen4"), C::RGBA, 1, {0, 5, 1}, 1, 5, {true, true, true}},
    {12, QT_TRANSLATE_NOOP("QObject", "Ambrel RGBW gen4"), C::RGBW, 1, {0, 6, 2}, 2, 6, {true, true, true}},
    {13, QT_TRANSLATE_NOOP("QObject", "Flare Spectrane gen4"), C::RGBW, 1, {0, 10, 11}, 11, 10, {true, true, true}},
    {14, QT_TRANSLATE_NOOP("QObject", "Vessra RGBA"), C::RGBA, 1, {0, 5, 1}, 1, 5, {true, true, true}},
    {15, QT_TRANSLATE_NOOP("QObject", "Vessra RGBW"), C::RGBW, 1, {0, 6, 2}, 2, 6, {true, true, true}},
    {16, QT_TRANSLATE_NOOP("QObject", "Vessra Spectrane"), C::RGBW, 1, {0, 10, 11}, 11, 10, {true, true, true}},
    {17, QT_TRANSLATE_NOOP("QObject", "Ondrix RGB gen2"), C::RGB, 1, {0}, 0, 0, {true}},
    {18, QT_TRANSLATE_NOOP("QObject", "Ondrix RGBA gen2"), C::RGBA, 1, {0, 5, 1}, 1, 5, {true, true, true}},
    {19, QT_TRANSLATE_NOOP("QObject", "Ondrix RGBW gen2"), C::RGBW, 1, {0, 6, 2}, 2, 6, {true, true, true}},
    {20, QT_TRANSLATE_NOOP("QObject", "Burst Spectrane Dynafil"), C::RGBW, 1, {0, 10, 11}, 10, 10, {true, true, true}},
    {21, QT_TRANSLATE_NOOP("QObject", "Span 4 Channel RGBA"), C::RGBA, 1, {12, 14}, 14, 12, {false, false}},
    {22, QT_TRANSLATE_NOOP("QObject", "Span 4 Channel RGBW"), C::RGBW, 1, {13, 15}, 15, 13, {false, false}},
    {23, QT_TRANSLATE_NOOP("QObject", "Generic RGBA"), C::RGBA, 0, {1}, 1, 0, {false}},
    {24, QT_TRANSLATE_NOOP("QObject", "Generic RGBAW"), C::RGBAW, 0, {3}, 3, 0, {false}},
    {31, QT_TRANSLATE_NOOP("QObject", "TensilElite RGBA"), C::RGBA, 1, {0, 5, 1}, 1, 5, {true, true, true}},
    {32, QT_TRANSLATE_NOOP("QObject", "TensilElite RGBW"), C::RGBW, 1, {0, 6, 2}, 2, 6, {true, true, true}},
    {33, QT_TRANSLATE_NOOP("QObject", "TensilElite Spectrane"), C::RGBW, 1, {0, 10, 11}, 11, 10, {true, true, true}},
    {34, QT_TRANSLATE_NOOP("QObject", "Tesmor Spectrane Dynafil"), C::RGBW, 1, {0, 10, 11}, 11, 10, {true, true, true}},
    {35, QT_TRANSLATE_NOOP("QObject", "TorvanElite RGBA"), C::RGBA, 1, {0, 5, 1}, 1, 5, {true, true, true}},
    {36, QT_TRANSLATE_NOOP("QObject", "TorvanElite RGBW"), C::RGBW, 1, {0, 6, 2}, 2, 6, {true, true, true}},
    {37, QT_TRANSLATE_NOOP("QObject", "TorvanElite Spectrane"), C::RGBW, 1, {0, 10, 11}, 11, 10, {true, true, true}},
};
// clang-format on

const ProfileRow& rowFor(ColorUtils::HuelockProfileID id)
{
    // Searched by id because the ids have gaps and are no index into the table: after 24 comes 31.
    for (const ProfileRow& row : kRows) {
        if (row.id == id)
            return row;
    }
    // An unknown id is answered with the first row, Generic RGB, so that row has to stay first. Id
    // 25, for example, gives the RGB configuration and on-board curve 0.
    return kRows[0];
}

} // namespace

// Creates and fills the factory on the first call. A call that arrives during the filling gets the
// same, partly filled object instead of starting a second one.
HuelockProfileFactory* HuelockProfileFactory::instance()
{
    if (!m_instance) {
        // Made the singleton before filling: the fill reaches the tristimulus
        // factory, whose own first fill may come back here.
        m_instance = new HuelockProfileFactory;
        m_instance->populateProfileMap();
    }
    return m_instance;
}

// The factory owns the profiles, so pointers from getProfile() end with it. The tristimulus
// records attached to them are not deleted here.
HuelockProfileFactory::~HuelockProfileFactory()
{
    qDeleteAll(m_profiles);
}

// An unknown id gives the Generic RGB profile. The result is null only while that profile is not
// in the map, as at the very start of the filling.
HueLockProfile* HuelockProfileFactory::getProfile(ColorUtils::HuelockProfileID id) const
{
    HueLockProfile* profile = m_profiles.value(id, nullptr);
    return profile ? profile : m_profiles.value(ColorUtils::GENERIC_RGB, nullptr);
}

// Reads the table and not the map, so the answer is right even while the profiles are still being
// made.
ColorUtils::ChannelConfiguration
HuelockProfileFactory::builtInChannelConfiguration(ColorUtils::HuelockProfileID id)
{
    return rowFor(id).config;
}

// Taken from the table like the configuration above, with the same fallback to Generic RGB.
int HuelockProfileFactory::builtInDefaultOnboardCurve(ColorUtils::HuelockProfileID id)
{
    return rowFor(id).onboardCurve;
}

// Runs once, from instance(). Generic RGB comes first in the table, so getProfile() has its
// fallback from the first row on.
void HuelockProfileFactory::populateProfileMap()
{
    // Fetched before any profile exists: if this call comes back to the factory, it finds an empty
    // map.
    TristimulusFactory* tristimulus = TristimulusFactory::getInstance();
    for (const ProfileRow& row : kRows) {
        QList<ColorUtils::IOModeID> modes;
        for (int m : row.modes)
            modes.append(ColorUtils::IOModeID(m));
        // The name is translated at this moment and stored, so a later change of language does not
        // alter it.
        auto* profile = new HueLockProfile(QObject::tr(row.name), row.config, row.onboardCurve, modes,
                                           ColorUtils::IOModeID(row.defaultMode),
                                           ColorUtils::IOModeID(row.defaultMode3toN));
        // Pairs each mode with its flag by position: in row 1 the modes 0, 7 and 3 get true, true
        // and false, so mode 3 starts with huelock off.
        auto on = row.huelock.begin();
        for (ColorUtils::IOModeID mode : modes)
            profile->setDefaultIsHuelockEnabled(mode, *on++);
        const auto id = ColorUtils::HuelockProfileID(row.id);
        m_profiles.insert(id, profile);
        if (id == ColorUtils::GENERIC_RGB)
            Q_ASSERT_X(m_profiles.contains(ColorUtils::GENERIC_RGB), "ZqColor/HuelockProfileFactory",
                       "m_profiles.contains(ColorUtils::GENERIC_RGB)");
        if (id == ColorUtils::UMBRISK_RGB_CLASS)
            Q_ASSERT_X(m_profiles.contains(ColorUtils::UMBRISK_RGB_CLASS),
                       "ZqColor/HuelockProfileFactory",
                       "m_profiles.contains(ColorUtils::UMBRISK_RGB_CLASS)");
        // Attached after the insert, so a lookup coming back from the tristimulus factory already
        // finds this profile, though still without its record.
        profile->setTristimulus(tristimulus->getTristimulus(id, row.config, 0));
    }
}
