#pragma once

#include <QString>

namespace ZqDeviceLib {

// Property names that several fixture kinds answer to.
inline const QString kDmxOffset = QStringLiteral("fixture_dmx_offset");
inline const QString kChannelsPerPixel = QStringLiteral("fixture_num_chans_per_pixel");

} // namespace ZqDeviceLib
