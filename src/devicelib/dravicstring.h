#pragma once

#include "devicelib/fixturedevice.h"

#include <QVariant>

namespace ZqDeviceLib {

// A chain of pixels driven by the maker's driver chip on a supply's port: no
// serial number and no settings of its own, three 8-bit channels a pixel, a
// universe's worth of pixels until discovery says how many there are. Every
// read of the node count announces the chain again (dravicStringFound), so
// the supply's port keeps it in its list.
class DravicString : public FixtureDevice
{
    Q_OBJECT
    Q_PROPERTY(QVariant fixture_dmx_offset READ firstPixelDMXOffset)
    Q_PROPERTY(QVariant fixture_pixel_count READ pixelCount)
    Q_PROPERTY(QVariant fixture_num_chans_per_pixel READ numChannelsPerPixel)
    Q_PROPERTY(QVariant fixture_bit_resolution READ bitResolution)
    Q_PROPERTY(QVariant pxlchn_discovered_node_count READ discoveredNodeCount)

public:
    static constexpr int DefaultPixelCount = 170;

    explicit DravicString(QObject* parent = nullptr);
    ~DravicString() override;

    void setDiscoveredNodeCount(const QVariant& count);
    QVariant discoveredNodeCount();

    // Nothing is read from the chain: nothing to forget.
    void clearProperties() override;

private:
    void announce(const QVariant& count);

    QVariant m_discoveredNodeCount = 0;
};

} // namespace ZqDeviceLib
