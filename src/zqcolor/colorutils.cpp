/*
 * Answers queries about channel layouts and huelock profiles. Layout queries are plain switches;
 * profile queries either read the factory's fixed rows or use the profile object it returns for
 * the id. That object is used at once, so the id must have a profile. The id list also feeds the
 * list and the map of names.
 */
#include "colorutils.h"

#include "zqcolor/huelockprofile.h"
#include "zqcolor/huelockprofilefactory.h"

ColorUtils* ColorUtils::getInstance()
{
    // Built on the first call and not deleted here, so the pointer can be kept.
    static ColorUtils* instance = new ColorUtils;
    return instance;
}

int ColorUtils::configChannelCount(ChannelConfiguration config)
{
    switch (config) {
    case RGB: return 3;
    case RGBAW: return 5;
    case RGBW: return 4;
    case SingleChannel: return 1;
    case RGBWW: return 5;
    case RGBA: return 4;
    // NoConfiguration and unlisted numbers have no channels, so loops over the count do nothing.
    default: return 0;
    }
}

QString ColorUtils::nameForChannelConfiguration(ChannelConfiguration config)
{
    switch (config) {
    case RGB: return QStringLiteral("RGB");
    case RGBAW: return QStringLiteral("RGBAW");
    case RGBW: return QStringLiteral("RGBW");
    case SingleChannel: return QStringLiteral("Single Channel");
    case RGBWW: return QStringLiteral("RGBWW");
    case RGBA: return QStringLiteral("RGBA");
    default: return QStringLiteral("Unknown");
    }
}

int ColorUtils::gamutTypeFromHueLockEnabled(bool huelock)
{
    // The numbering runs against the flag: huelock on is type 0, off is type 1.
    return huelock ? 0 : 1;
}

QList<ColorUtils::HuelockProfileID> ColorUtils::huelockProfileIDList(bool includeSingleChannel)
{
    QList<HuelockProfileID> ids;
    // Walks each number up to LAST_PROFILE_ID, including 25 to 30, which have no enumerator, so
    // the name queries need a factory profile for those as well.
    for (int id = 0; id <= LAST_PROFILE_ID; ++id) {
        if (id != SINGLE_CHANNEL || includeSingleChannel)
            ids.append(HuelockProfileID(id));
    }
    return ids;
}

QList<QString> ColorUtils::huelockProfileIDNameList(bool includeSingleChannel)
{
    QList<QString> names;
    // Index and id part ways when the single channel is left out: index 4 then holds the name of
    // id 5.
    for (HuelockProfileID id : huelockProfileIDList(includeSingleChannel))
        names.append(huelockProfileIDName(id));
    return names;
}

QMap<int, QString> ColorUtils::huelockProfileIDNameMap()
{
    static QMap<int, QString> map;
    // Filled once and then kept, so a name that changes later does not show up here.
    if (map.isEmpty()) {
        for (HuelockProfileID id : huelockProfileIDList(true))
            map.insert(id, huelockProfileIDName(id));
    }
    return map;
}

QString ColorUtils::huelockProfileIDName(HuelockProfileID id)
{
    return HuelockProfileFactory::instance()->getProfile(id)->name();
}

// The next two are read from the fixed profile rows: the tristimulus factory
// asks them while it fills, possibly before the profile table is complete.
ColorUtils::ChannelConfiguration ColorUtils::nChannelConfigurationForHuelockProfileID(HuelockProfileID id)
{
    return HuelockProfileFactory::builtInChannelConfiguration(id);
}

int ColorUtils::defaultCurveTypeForHuelockProfileID(HuelockProfileID id)
{
    return HuelockProfileFactory::builtInDefaultOnboardCurve(id);
}

ColorUtils::IOModeID ColorUtils::defaultIOModeIDForHuelockProfileID(HuelockProfileID id)
{
    // Needs the finished profile object, unlike the two queries above, so it must not run while
    // the factory is still filling.
    return HuelockProfileFactory::instance()->getProfile(id)->getDefaultIOModeID();
}

bool ColorUtils::defaultHueLockEnabled(HuelockProfileID id, int ioMode)
{
    return HuelockProfileFactory::instance()->getProfile(id)->getDefaultIsHuelockEnabled(IOModeID(ioMode));
}

QList<ColorUtils::IOModeID> ColorUtils::ioModesForHuelockProfileID(HuelockProfileID id)
{
    return HuelockProfileFactory::instance()->getProfile(id)->getAvailableIOModeIDs();
}
