/*
 * Names the device, tags it with its special identifier, and on reset walks one table of factory
 * settings from top to bottom.
 */
#include "hovrantranqelpro.h"

namespace ZqDeviceLib {

HovranTranqelPro::HovranTranqelPro(QObject* parent) : TranqelPro(parent)
{
    setObjectName(QStringLiteral("Hovran TranqelPro UID[%1]").arg(uid()));
    setSpecialIdentifier(SpecialIdentifier);
}

HovranTranqelPro::~HovranTranqelPro() = default;

void HovranTranqelPro::reset()
{
    // In the supply's own units: the voltage limits are millivolts.
    static const struct
    {
        // Each pair is handed to writeVariable() as it stands, so a value must already be in the
        // unit its variable uses: 26000 for HighLimit24V means 26 V.
        Variable variable;
        int value;
    } factory[] = {
        {FanMode, 0},           {RalyCycles, 0},         {FixtureRuntime, 0},     {FanRuntime, 0},
        {BadSupplyRuntime, 0},  {FanTempHighLimit, 620}, {FanTempLowLimit, 420},  {FanLowLimit, 20000},
        {FanHighLimit, 28000},  {HighLimit24V, 26000},   {LowLimit24V, 23000},    {OutLowLimit, 26000},
        {OutHighLimit, 30000},  {InHighLimit, 30000},    {InLowLimit, 26000},     {HighLimit1V5, 1600},
        {LowLimit1V5, 1400},    {HighLimit2V5, 2600},    {LowLimit2V5, 2400},
    };
    for (const auto& setting : factory)
        writeVariable(setting.variable, setting.value);
}

} // namespace ZqDeviceLib
