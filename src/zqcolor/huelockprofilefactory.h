#pragma once

#include "zqcolor/colorutils.h"

#include <QMap>

class HueLockProfile;

// The built-in table of fixture colour profiles, filled once on first use.
class HuelockProfileFactory
{
public:
    static HuelockProfileFactory* instance();

    // The profile of id, or profile 0 ("Generic RGB") for an id without one.
    HueLockProfile* getProfile(ColorUtils::HuelockProfileID id) const;

    // Answers straight from the fixed rows, without building anything. The
    // tristimulus factory needs these while this table may still be empty
    // (either factory can be the first one used, and each fills from the other).
    static ColorUtils::ChannelConfiguration builtInChannelConfiguration(ColorUtils::HuelockProfileID id);
    static int builtInDefaultOnboardCurve(ColorUtils::HuelockProfileID id);

private:
    HuelockProfileFactory() = default;
    ~HuelockProfileFactory();
    void populateProfileMap();

    static HuelockProfileFactory* m_instance;
    QMap<ColorUtils::HuelockProfileID, HueLockProfile*> m_profiles;
};
