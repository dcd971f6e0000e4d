#pragma once

#include "devicelib/device.h"

#include <QSignalSpy>
#include <QVariantList>

// The values a device reports through devicePropertyValue while the spy
// lives, by property name.
class PropertySpy : public QSignalSpy
{
public:
    explicit PropertySpy(ZqDeviceLib::Device* device) : QSignalSpy(device, &ZqDeviceLib::Device::devicePropertyValue) {}

    QVariantList values(const QString& name) const
    {
        QVariantList found;
        for (const QList<QVariant>& call : *this) {
            if (call.at(2).toString() == name)
                found.append(call.at(3));
        }
        return found;
    }
};
