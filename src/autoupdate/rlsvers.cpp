/*
 * Copies and orders releases, which lets OSVers keep a best candidate by value while it compares.
 */
#include "rlsvers.h"

namespace ZqCommonUtils {

RlsVers::RlsVers(QObject* parent) : QObject(parent) {}

RlsVers& RlsVers::operator=(const RlsVers& other)
{
    if (this == &other)
        return *this;
    // Copied by hand because QObject cannot be assigned; a new field must be added here too.
    m_releaseType = other.m_releaseType;
    m_major = other.m_major;
    m_minor = other.m_minor;
    m_rev = other.m_rev;
    m_build = other.m_build;
    m_url = other.m_url;
    return *this;
}

bool RlsVers::isNewerThan(const RlsVers& other) const
{
    if (m_major != other.m_major)
        return m_major > other.m_major;
    if (m_minor != other.m_minor)
        return m_minor > other.m_minor;
    if (m_rev != other.m_rev)
        return m_rev > other.m_rev;
    return m_build > other.m_build;
}

} // namespace ZqCommonUtils
