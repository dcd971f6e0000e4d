/*
 * Publishes the readings and settings of a supply monitor as Qt properties on top of TranqelPro.
 * Readings such as the rail voltages have only a READ function, so setProperty() cannot change
 * them; the fan mode, counters, limits and protocol also have a WRITE function. This class
 * declares none of the accessors named in the list, so they have to come from a base class.
 * Properties are looked up by string at run time, so odd spellings such as esp_board_porisiton are
 * part of the interface, and a rename breaks lookups by the old name.
 */
#pragma once

#include "devicelib/tranqelpro.h"

namespace ZqDeviceLib {

// The data distribution device with a supply monitor: fan, rail voltages,
// board position, DIP switch, run-time counters and the limits the monitor
// watches, all published as properties. reset() writes the factory limits.
class HovranTranqelPro : public TranqelPro
{
    Q_OBJECT
    Q_PROPERTY(QVariant vexnet_protocol_property READ getVexnetProtocol WRITE setVexnetProtocol)
    Q_PROPERTY(QVariant esp_fan_voltage READ getFanVoltage)
    Q_PROPERTY(QVariant esp_24Vrail_voltage READ get24VRailVoltage)
    Q_PROPERTY(QVariant esp_24Vout_voltage READ get24VOutRailVoltage)
    Q_PROPERTY(QVariant esp_24Vin_voltage READ get24VInRailVoltage)
    Q_PROPERTY(QVariant esp_1V5_voltage READ get1V5RailVoltage)
    Q_PROPERTY(QVariant esp_2V5_voltage READ get2V5RailVoltage)
    Q_PROPERTY(QVariant esp_rally_on READ getRallyOn)
    Q_PROPERTY(QVariant esp_board_porisiton READ getBoardPosition)
    Q_PROPERTY(QVariant esp_dip_switch READ getDipSwitch)
    Q_PROPERTY(QVariant esp_fanB_rpm READ getFanBRPM)
    Q_PROPERTY(QVariant esp_fanB_on READ getFanBOn)
    Q_PROPERTY(QVariant esp_fan_mode READ getFanMode WRITE setFanMode)
    Q_PROPERTY(QVariant esp_raly_cycles READ getRalyCycles WRITE setRalyCycles)
    Q_PROPERTY(QVariant esp_fixture_runtime READ getFixtureRuntime WRITE setFixtureRuntime)
    Q_PROPERTY(QVariant esp_fan_runtime READ getFanRuntime WRITE setFanRuntime)
    Q_PROPERTY(QVariant esp_badSupply_runtime READ getBadSupplyRuntime WRITE setBadSupplyRuntime)
    Q_PROPERTY(QVariant esp_fanTemp_high_limit READ getFanTempLimitHigh WRITE setFanTempLimitHigh)
    Q_PROPERTY(QVariant esp_fanTemp_low_limit READ getFanTempLimitLow WRITE setFanTempLimitLow)
    Q_PROPERTY(QVariant esp_fan_low_limit READ getFanLowLimit WRITE setFanLowLimit)
    Q_PROPERTY(QVariant esp_fan_high_limit READ getFanHighLimit WRITE setFanHighLimit)
    Q_PROPERTY(QVariant esp_24V_high_limit READ get24VHighLimit WRITE set24VHighLimit)
    Q_PROPERTY(QVariant esp_24V_low_limit READ get24VLowLimit WRITE set24VLowLimit)
    Q_PROPERTY(QVariant esp_24VOut_low_limit READ get28VOutLowLimit WRITE set28VOutLowLimit)
    Q_PROPERTY(QVariant esp_24VOut_high_limit READ get28VOutHighLimit WRITE set28VOutHighLimit)
    Q_PROPERTY(QVariant esp_28VIn_low_limit READ get28VInLowLimit WRITE set28VInLowLimit)
    Q_PROPERTY(QVariant esp_28VIn_high_limit READ get28VInHighLimit WRITE set28VInHighLimit)
    Q_PROPERTY(QVariant esp_1V5_high_limit READ get1V5HighLimit WRITE set1V5HighLimit)
    Q_PROPERTY(QVariant esp_1V5_low_limit READ get1V5LowLimit WRITE set1V5LowLimit)
    Q_PROPERTY(QVariant esp_2V5_high_limit READ get2V5HighLimit WRITE set2V5HighLimit)
    Q_PROPERTY(QVariant esp_2V5_low_limit READ get2V5LowLimit WRITE set2V5LowLimit)

public:
    // The constructor hands this to setSpecialIdentifier(); as a static constant it can also be
    // compared without an instance.
    static constexpr quint8 SpecialIdentifier = 7;

    // Puts uid() into the object name once, so the name shows the uid as it was at construction.
    explicit HovranTranqelPro(QObject* parent = nullptr);
    ~HovranTranqelPro() override;

    // Writes the monitor's factory settings; values already held are skipped.
    void reset() override;
};

} // namespace ZqDeviceLib
