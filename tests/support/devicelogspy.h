/*
 * Records a device's log signal and picks the texts out of the recorded calls, in the order they
 * came.
 */
#pragma once

#include "devicelib/device.h"

#include <QSignalSpy>
#include <QStringList>

// The lines a device logs while the spy lives, by priority.
class DeviceLogSpy : public QSignalSpy
{
public:
    explicit DeviceLogSpy(ZqDeviceLib::Device* device) : QSignalSpy(device, &ZqDeviceLib::Device::log) {}

    QStringList lines(int priority) const
    {
        QStringList texts;
        // Each call is one emission's argument list: argument 0 is the priority, argument 3 the
        // text.
        for (const QList<QVariant>& call : *this) {
            if (call.at(0).toInt() == priority)
                texts.append(call.at(3).toString());
        }
        return texts;
    }
    QStringList lines() const
    {
        QStringList texts;
        for (const QList<QVariant>& call : *this)
            texts.append(call.at(3).toString());
        return texts;
    }
};
