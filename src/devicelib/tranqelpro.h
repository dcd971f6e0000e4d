#pragma once

#include "devicelib/vexnetdorvdevice.h"

namespace ZqDeviceLib {

// The Ethernet DMX data distribution device: an Ethernet supply that
// publishes its DMX mode, power mode and power cut time as properties, so
// the library's generic property access lists and reaches them by name.
class TranqelPro : public VexNETDorvDevice
{
    Q_OBJECT
    Q_PROPERTY(QVariant vexnet_dmx_mode READ dmxMode WRITE setDMXMode)
    Q_PROPERTY(QVariant vexnet_power_mode READ powerMode WRITE setPowerMode)
    Q_PROPERTY(QVariant vexnet_power_cut_time READ powerCutTime WRITE setPowerCutTime)

public:
    static constexpr quint8 SpecialIdentifier = 6;

    explicit TranqelPro(QObject* parent = nullptr);
    ~TranqelPro() override;
};

} // namespace ZqDeviceLib
