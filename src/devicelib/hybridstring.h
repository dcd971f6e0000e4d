#pragma once

#include "devicelib/fixturedevice.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace ZqDeviceLib {

// A pixel light string that is at the same time the controller it hangs on.
// Its settings live in the controller, which knows each one by a numbered
// property code: the string caches one value per property, reads it with a
// fixture command 17 and writes it with a command 18, both addressed by code
// (access path 1). Eleven settings are written under one code and read under
// another, so each property has a read code and, unless it is read-only, a
// write code of its own.
//
// Every cached value starts unread. A real string drops a value to unread
// when it asks for it or writes it, and learns it again from the
// controller's answer (handleFixturePropertyVXTypeData). A string that hangs
// on no port only caches; a proxy (an offline placeholder) never reads.
//
// The DMX offset, the bit resolution and the intensity channels are kept in
// the fixture base. The string classes publish, each for its model, a subset
// of the accessors below as Qt properties.
class HybridString : public FixtureDevice
{
    Q_OBJECT
public:
    // The code a property is written under; false for a read-only or unknown
    // name. Blind writes by serial number use the same table.
    static bool writeCode(const QString& propertyName, quint32* code);

    explicit HybridString(QObject* parent = nullptr);
    ~HybridString() override;

    // The controller's answer for one property.
    void handleFixturePropertyVXTypeData(const QString& propertyName, quint32 value);

    // Getters return the cached value, asking the controller first when it is
    // unread or a hard read was asked for; each announces under the supply uid.
    QVariant trimDMXOffset();
    QVariant pixelResolution();
    QVariant getDorvColorMode();
    QVariant getDorvSegmentSize();
    QVariant getDorvSegmentsPerPixel();
    QVariant getDorvFanMode();
    QVariant getDorvInputMode();
    QVariant getDorvWashBrightness();
    QVariant getDorvRainbowBrightness();
    QVariant getDorvFixedRed();
    QVariant getDorvFixedGreen();
    QVariant getDorvFixedBlue();
    QVariant getDorvFixedAmber();
    QVariant getDorvFixedWhite();
    QVariant getDorvWashSpeed();
    QVariant getDorvWashDirection();
    QVariant getDorvWashSaturation();
    QVariant getDorvRainbowSpeed();
    QVariant getDorvRainbowDirection();
    QVariant getDorvRainbowSaturation();
    QVariant getDorvRainbowWidth();
    QVariant getDorvDisplayTimeout();
    QVariant getDorvFadeSpeed();
    QVariant getDorvEffect();
    QVariant getDorvDimmingCurve();
    QVariant getDorvSegmentOrientation();
    QVariant getDorvDisplayOrientation();
    QVariant getDorvFanSpeed();
    QVariant getTrimStartupRed();
    QVariant getTrimStartupGreen();
    QVariant getTrimStartupBlue();
    QVariant getDorvMasterMode();
    QVariant getDorvMasterModeOutput();
    QVariant getDorvSendVexnetVersion();
    QVariant getDorvVexnetNumPorts();
    QVariant getDorvDmxTrigger();
    QVariant getDorvDmxTriggerSlot();
    QVariant getDorvIntensityChannel();

    // Setters: a value equal to the cached one changes nothing; a string on
    // no port caches it; an attached one writes it and reads it back.
    void setTrimDmxOffset(const QVariant& value);
    void setPixelResolution(const QVariant& value);
    void setDorvColorMode(const QVariant& value);
    void setDorvSegmentsPerPixel(const QVariant& value);
    void setDorvFanMode(const QVariant& value);
    void setDorvInputMode(const QVariant& value);
    void setDorvWashBrightness(const QVariant& value);
    void setDorvRainbowBrightness(const QVariant& value);
    void setDorvFixedRed(const QVariant& value);
    void setDorvFixedGreen(const QVariant& value);
    void setDorvFixedBlue(const QVariant& value);
    void setDorvFixedAmber(const QVariant& value);
    void setDorvFixedWhite(const QVariant& value);
    void setDorvWashSpeed(const QVariant& value);
    void setDorvWashDirection(const QVariant& value);
    void setDorvWashSaturation(const QVariant& value);
    void setDorvRainbowSpeed(const QVariant& value);
    void setDorvRainbowDirection(const QVariant& value);
    void setDorvRainbowSaturation(const QVariant& value);
    void setDorvRainbowWidth(const QVariant& value);
    void setDorvDisplayTimeout(const QVariant& value);
    void setDorvFadeSpeed(const QVariant& value);
    void setDorvEffect(const QVariant& value);
    void setDorvDimmingCurve(const QVariant& value);
    void setDorvSegmentOrientation(const QVariant& value);
    void setDorvDisplayOrientation(const QVariant& value);
    void setDorvFanSpeed(const QVariant& value);
    void setTrimStartupRed(const QVariant& value);
    void setTrimStartupGreen(const QVariant& value);
    void setTrimStartupBlue(const QVariant& value);
    void setDorvMasterMode(const QVariant& value);
    void setDorvMasterModeOutput(const QVariant& value);
    void setDorvSendVexnetVersion(const QVariant& value);
    void sgetDorvVexnetNumPorts(const QVariant& value);
    void setDorvDmxTrigger(const QVariant& value);
    void setDorvDmxTriggerSlot(const QVariant& value);
    void setDorvIntensityChannel(const QVariant& value);

    void hardPropertyGet(const QString& propertyName) override;
    // The third argument is unused: a string has no save sectors.
    void hardPropertySet(const QString& propertyName, const QVariant& value, quint8 unused) override;
    // Five or three channels of one or two bytes, by colour mode and bit
    // resolution; empty for a mode that does not fit the resolution.
    QList<unsigned char> zqDMXFixtureFillColorBuffer(const ZqColor& color) override;
    void clearProperties() override;

private:
    QVariant cached(int row) const;
    void store(int row, const QVariant& value);
    QVariant get(int row);
    void set(int row, const QVariant& value);
    // The pixel count follows the resolution and segments: ask for it anew.
    void forgetPixelCount();
    void applyAnswer(int row);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ZqDeviceLib
