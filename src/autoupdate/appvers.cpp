/*
 * Keeps one OSVers object per system name, filled from parsed XML, and asks the one named Mac for
 * the latest release.
 */
#include "appvers.h"

#include "osvers.h"

#include <QDomElement>

namespace ZqCommonUtils {

AppVers::AppVers(QObject* parent) : QObject(parent) {}

void AppVers::parseOSInfo(const QDomElement& element)
{
    const QString name = element.attribute(QStringLiteral("name"));
    // A repeated name is skipped whole, including its releases.
    if (m_systems.contains(name))
        return;
    auto* system = new OSVers(this);
    system->setOS(name);
    m_systems.insert(name, system);
    for (QDomElement release = element.firstChildElement(QStringLiteral("Release")); !release.isNull();
         release = release.nextSiblingElement(QStringLiteral("Release")))
        system->parseReleaseInfo(release);
}

bool AppVers::getLatestRevision(unsigned& releaseType, unsigned& major, unsigned& minor, unsigned& rev,
                                unsigned& build, QString& url) const
{
    // An unknown name gives a null pointer, so without a Mac element the answer is false and the
    // output arguments stay untouched.
    const OSVers* system = m_systems.value(QStringLiteral("Mac"));
    return system && system->getLatestRevision(releaseType, major, minor, rev, build, url);
}

} // namespace ZqCommonUtils
