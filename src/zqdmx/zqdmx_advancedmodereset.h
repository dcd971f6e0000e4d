#pragma once

#include "zqdmx/zqdmx_advancedmodepacket.h"

// Ends programming mode: start code 0x82, payload 00 AA.
class ZqDMX_AdvancedModeReset : public ZqDMX_AdvancedModePacket
{
    Q_OBJECT
public:
    explicit ZqDMX_AdvancedModeReset(QObject* parent = nullptr);
};
