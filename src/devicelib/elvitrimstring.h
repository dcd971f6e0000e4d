#pragma once

#include "devicelib/trimstring.h"

namespace ZqDeviceLib {

// A trim string whose controller also keeps a start-up colour.
class ElviTrimString : public TrimString
{
    Q_OBJECT
    Q_PROPERTY(QVariant trim_startup_red READ getTrimStartupRed WRITE setTrimStartupRed)
    Q_PROPERTY(QVariant trim_startup_green READ getTrimStartupGreen WRITE setTrimStartupGreen)
    Q_PROPERTY(QVariant trim_startup_blue READ getTrimStartupBlue WRITE setTrimStartupBlue)

public:
    explicit ElviTrimString(QObject* parent = nullptr);
    ~ElviTrimString() override;
};

} // namespace ZqDeviceLib
