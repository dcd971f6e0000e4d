#pragma once

#include "devicelib/fenrowstring.h"

namespace ZqDeviceLib {

// A Fenrow string on newer controller firmware: master mode, network output,
// a DMX trigger and intensity channels besides.
class FenrowNewFwString : public FenrowString
{
    Q_OBJECT
    Q_PROPERTY(QVariant dorv_master_mode READ getDorvMasterMode WRITE setDorvMasterMode)
    Q_PROPERTY(QVariant dorv_master_mode_output READ getDorvMasterModeOutput WRITE setDorvMasterModeOutput)
    Q_PROPERTY(QVariant dorv_send_vexnet_version READ getDorvSendVexnetVersion WRITE setDorvSendVexnetVersion)
    Q_PROPERTY(QVariant dorv_vexnet_num_ports READ getDorvVexnetNumPorts WRITE sgetDorvVexnetNumPorts)
    Q_PROPERTY(QVariant dorv_dmx_trigger READ getDorvDmxTrigger WRITE setDorvDmxTrigger)
    Q_PROPERTY(QVariant dorv_dmx_trigger_slot READ getDorvDmxTriggerSlot WRITE setDorvDmxTriggerSlot)
    Q_PROPERTY(QVariant dorv_intensity_channel READ getDorvIntensityChannel WRITE setDorvIntensityChannel)

public:
    explicit FenrowNewFwString(QObject* parent = nullptr);
    ~FenrowNewFwString() override;
};

} // namespace ZqDeviceLib
