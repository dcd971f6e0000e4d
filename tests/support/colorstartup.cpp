/*
 * Puts a fixture profile file in place and inspects the tables the two colour factories hold
 * afterwards. The check walks the profile ids, compares the records both factories give out, and
 * then looks for the fixture's numbers in the profile the file replaces. It stops at the first
 * mismatch and returns a text naming it.
 */
#include "colorstartup.h"

#include "zqcolor/colorutils.h"
#include "zqcolor/huelockprofile.h"
#include "zqcolor/huelockprofilefactory.h"
#include "zqcolor/tristimulus.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcommon/apppaths.h"

#include <QDir>
#include <QFile>

namespace ColorStartup {

void installProfileFile(const QTemporaryDir& dir)
{
    // The application folder is bin, while the XML lies one level above it, directly in dir.
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    QFile file(dir.filePath(QStringLiteral("FixtureProfiles.xml")));
    file.open(QIODevice::WriteOnly);
    file.write(R"(<?xml version="1.0"?>
<Profiles>
  <Profile name="Flare Spectrane gen4" index="13">
    <Channel name="Red-Orange" index="0" X="6800" Y="3200" Z="10"/>
    <Channel name="Green" index="1" X="1700" Y="7000" Z="1300"/>
    <Channel name="Blue" index="2" X="1400" Y="600" Z="8000"/>
    <Channel name="BSY" index="3" X="3900" Y="4900" Z="1200"/>
  </Profile>
</Profiles>
)");
    file.close();
    ZqCommonUtils::AppPaths::setApplicationDir(dir.filePath(QStringLiteral("bin")));
}

QString checkBothTablesComplete()
{
    HuelockProfileFactory* profiles = HuelockProfileFactory::instance();
    TristimulusFactory* records = TristimulusFactory::getInstance();
    for (ColorUtils::HuelockProfileID id : ColorUtils::huelockProfileIDList(true)) {
        const HueLockProfile* p = profiles->getProfile(id);
        if (!p)
            return QStringLiteral("no profile for %1").arg(id);
        // Profiles 25 to 30 only have to exist; their records are not looked at.
        if (id >= 25 && id <= 30)
            continue;
        if (!p->getTristimulus())
            return QStringLiteral("profile %1 has no record").arg(id);
        // Compares pointers, so an equal copy of the record fails too.
        if (p->getTristimulus() != records->getTristimulus(id, p->getChannelConfiguration(), 0))
            return QStringLiteral("profile %1 holds another record").arg(id);
        if (p->getTristimulus()->vertices().size() != 3)
            return QStringLiteral("profile %1 has no triangle").arg(id);
    }
    if (profiles->getProfile(ColorUtils::TORVANELITE_SPECTRANE)->name() != QLatin1String("TorvanElite Spectrane"))
        return QStringLiteral("profile table incomplete");
    const Tristimulus* fromFile = profiles->getProfile(ColorUtils::FLARE_SPECTRANE_GEN4)->getTristimulus();
    // Value 0 of X belongs to the fixture's channel 0 and value 3 of Z to its channel 3.
    if (fromFile->getX()->value(0) != 6800 || fromFile->getZ()->value(3) != 1200)
        return QStringLiteral("profile file not applied to the profile's record");
    // The first corner's x is X / (X + Y + Z), here 6800 / 10010 or about 0.679. It is compared
    // exactly, without a tolerance.
    if (fromFile->vertices().value(0).x() != 6800.0 / (6800 + 3200 + 10))
        return QStringLiteral("triangle not recomputed from the file");
    return QString();
}

} // namespace ColorStartup
