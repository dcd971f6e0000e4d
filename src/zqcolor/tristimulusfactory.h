#pragma once

#include "zqcolor/colorutils.h"

#include <QMap>

class QIODevice;
class Tristimulus;

// Single source of the measured colour data of every fixture profile. Records
// are built on first request, cached per variant and never rebuilt; the
// fixture profile file may change them in place once, at the first use.
class TristimulusFactory
{
public:
    static TristimulusFactory* getInstance();

    // Never null. Profile 0 is resolved by the configuration to the generic
    // record of that layout; a variant other than 0 or 1 is answered as 1.
    Tristimulus* getTristimulus(ColorUtils::HuelockProfileID id, ColorUtils::ChannelConfiguration config,
                                int variant);

    // Reads a fixture profile document from an open device into the records.
    bool parseXML(QIODevice* device);

    static ColorUtils::HuelockProfileID effectiveProfileID(ColorUtils::HuelockProfileID id,
                                                           ColorUtils::ChannelConfiguration config);

private:
    TristimulusFactory() = default;
    ~TristimulusFactory();
    void populate();

    static TristimulusFactory* s_instance;
    QMap<int, Tristimulus*> m_cache[2];
};
