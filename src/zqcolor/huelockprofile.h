/*
 * Describes a fixture profile by its channel layout, on-board curve, IO modes and measured colour
 * data. The constructor sets what is fixed; the tristimulus record and the huelock default of each
 * mode are added afterwards through setters. HuelockProfileFactory does both while it fills its
 * map.
 */
#pragma once

#include "zqcolor/colorutils.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Tristimulus;

// One kind of fixture colour engine as the colour matching sees it.
class HueLockProfile
{
public:
    // Leaves the tristimulus record null until setTristimulus() is called.
    HueLockProfile(const QString& name, ColorUtils::ChannelConfiguration config,
                   int defaultOnboardCurve, const QList<ColorUtils::IOModeID>& availableIOModes,
                   ColorUtils::IOModeID defaultIOMode, ColorUtils::IOModeID defaultIOMode3toN);

    QString name() const { return m_name; }
    void setTristimulus(Tristimulus* tristimulus) { m_matrix = tristimulus; }
    Tristimulus* getTristimulus() const { return m_matrix; }
    QStringList getChannelNames() const;
    ColorUtils::ChannelConfiguration getChannelConfiguration() const { return m_config; }
    int getDefaultOnboardCurve() const { return m_defaultOnboardCurve; }
    void setDefaultIsHuelockEnabled(ColorUtils::IOModeID mode, bool on);
    bool getDefaultIsHuelockEnabled(ColorUtils::IOModeID mode) const;
    QList<ColorUtils::IOModeID> getAvailableIOModeIDs() const { return m_availableIOModes; }
    ColorUtils::IOModeID getDefaultIOModeID() const { return m_defaultIOMode; }
    // Not checked against the available modes: Generic RGBW offers only mode 2 but has 0 here.
    ColorUtils::IOModeID getDefaultIOModeID3toN() const { return m_defaultIOMode3toN; }

private:
    QString m_name;
    Tristimulus* m_matrix = nullptr; // owned by the tristimulus factory
    ColorUtils::ChannelConfiguration m_config;
    int m_defaultOnboardCurve;
    ColorUtils::IOModeID m_defaultIOMode;
    ColorUtils::IOModeID m_defaultIOMode3toN;
    // Holds only the modes that were set; the getter reads a missing one as false.
    QMap<ColorUtils::IOModeID, bool> m_huelockDefaults;
    QList<ColorUtils::IOModeID> m_availableIOModes;
};
