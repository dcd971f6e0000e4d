/*
 * Keeps one application's releases for one operating system and picks the newest one a given
 * release type may move to. parseReleaseInfo() fills m_releases, keyed by type name;
 * getLatestRevision() walks the type numbers and turns each into a name through m_typeNames to
 * find its release. The names in that table must therefore match the document's "type" attribute
 * exactly, case included.
 */
#include "osvers.h"

#include "rlsvers.h"

#include <QDomElement>

namespace ZqCommonUtils {

namespace {
// From least to most stable.
constexpr unsigned kMostStableType = 3;
}

OSVers::OSVers(QObject* parent) : QObject(parent)
{
    // The numbers must rise with stability and stay without gaps up to kMostStableType, because
    // getLatestRevision() counts through them.
    m_typeNames.insert(0, QStringLiteral("Alpha"));
    m_typeNames.insert(1, QStringLiteral("Beta"));
    m_typeNames.insert(2, QStringLiteral("RC"));
    m_typeNames.insert(3, QStringLiteral("Gold"));
}

void OSVers::parseReleaseInfo(const QDomElement& element)
{
    const QString type = element.attribute(QStringLiteral("type"));
    if (m_releases.contains(type))
        return;
    auto* release = new RlsVers(this);
    release->setReleaseType(type);
    m_releases.insert(type, release);

    // Children apply in document order: a repeated number overwrites the earlier one.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        const QString text = child.text();
        if (name == QLatin1String("Major"))
            release->setMajor(text.toUInt(nullptr, 10));
        else if (name == QLatin1String("Minor"))
            release->setMinor(text.toUInt(nullptr, 10));
        else if (name == QLatin1String("Rev"))
            release->setRev(text.toUInt(nullptr, 10));
        else if (name == QLatin1String("Build"))
            release->setBuild(text.toUInt(nullptr, 10));
        else if (name == QLatin1String("URL"))
            release->setURL(text);
    }
}

bool OSVers::getLatestRevision(unsigned& releaseType, unsigned& major, unsigned& minor, unsigned& rev,
                               unsigned& build, QString& url) const
{
    // The reference arguments are written only at the end, so on false the caller's values are
    // unchanged.
    if (releaseType > kMostStableType)
        return false;
    RlsVers candidate;
    bool found = false;
    // Only a strictly newer release replaces the candidate, so among equal
    // versions the least stable type looked at first stays.
    for (unsigned type = releaseType; type <= kMostStableType; ++type) {
        const RlsVers* release = m_releases.value(m_typeNames.value(type));
        if (!release)
            continue;
        // Asked for Beta (1), with Beta 2.1.0 build 5, no RC and Gold 2.1.0 build 7, the loop
        // takes Beta, skips 2 and ends with Gold.
        found = true;
        if (release->isNewerThan(candidate))
            candidate = *release;
    }
    if (!found)
        return false;
    // The candidate knows its type only by name, so the number is looked up again.
    releaseType = convertReleaseStringToType(candidate.ReleaseType());
    major = candidate.Major();
    minor = candidate.Minor();
    rev = candidate.Rev();
    build = candidate.Build();
    url = candidate.URL();
    return true;
}

void OSVers::convertReleaseTypeToString(unsigned releaseType, QString& text) const
{
    const auto it = m_typeNames.constFind(releaseType);
    if (it != m_typeNames.constEnd())
        text = it.value();
}

unsigned OSVers::convertReleaseStringToType(const QString& text) const
{
    for (auto it = m_typeNames.constBegin(); it != m_typeNames.constEnd(); ++it) {
        if (it.value() == text)
            return it.key();
    }
    return 0;
}

} // namespace ZqCommonUtils
