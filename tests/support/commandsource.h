#pragma once

#include "devicelib/zqcommand.h"

#include <QObject>

// Hands commands to a driver thread the way its owner does: through a
// signal connected to the driver's receiving slot.
class CommandSource : public QObject
{
    Q_OBJECT
signals:
    void command(ZqCommand* command);
};
