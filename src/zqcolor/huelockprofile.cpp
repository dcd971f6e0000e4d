/*
 * Holds the fixed properties of one fixture profile and answers for its channel names and huelock
 * defaults; the names come from the tristimulus record attached after construction.
 */
#include "huelockprofile.h"

#include "zqcolor/tristimulus.h"

HueLockProfile::HueLockProfile(const QString& name, ColorUtils::ChannelConfiguration config,
                               int defaultOnboardCurve,
                               const QList<ColorUtils::IOModeID>& availableIOModes,
                               ColorUtils::IOModeID defaultIOMode,
                               ColorUtils::IOModeID defaultIOMode3toN)
    : m_name(name)
    , m_config(config)
    , m_defaultOnboardCurve(defaultOnboardCurve)
    , m_defaultIOMode(defaultIOMode)
    , m_defaultIOMode3toN(defaultIOMode3toN)
    , m_availableIOModes(availableIOModes)
{
}

// Needs setTristimulus() first. Without a record a debug build stops here, and a release build
// returns an empty list.
QStringList HueLockProfile::getChannelNames() const
{
    Q_ASSERT_X(m_matrix, "ZqColor/HuelockProfile", "m_matrix");
    return m_matrix ? m_matrix->getChannelNames() : QStringList();
}

void HueLockProfile::setDefaultIsHuelockEnabled(ColorUtils::IOModeID mode, bool on)
{
    m_huelockDefaults.insert(mode, on);
}

// A mode that was never set counts as off.
bool HueLockProfile::getDefaultIsHuelockEnabled(ColorUtils::IOModeID mode) const
{
    return m_huelockDefaults.value(mode, false);
}
