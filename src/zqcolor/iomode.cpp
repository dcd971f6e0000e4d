/*
 * Stores the constructor's arguments unchecked; the name and the hue lock list become members, so
 * the caller's own may go away.
 */
#include "iomode.h"

IOMode::IOMode(ColorUtils::IOModeID id, const QString& name, bool is3toN, bool isNtoN,
               ColorUtils::ChannelConfiguration inputConfiguration,
               const QList<ColorUtils::HueLockMode>& allowedHuelock)
    : m_id(id)
    , m_name(name)
    , m_is3toN(is3toN)
    , m_isNtoN(isNtoN)
    , m_input(inputConfiguration)
    , m_allowedHuelock(allowedHuelock)
{
}
