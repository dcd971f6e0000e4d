#pragma once

#include "devicelib/zqcommand.h"

#include <QList>

// The codes of a supply's queue, head first.
inline QList<int> codesOf(const QList<ZqCommand*>& queue)
{
    QList<int> codes;
    for (const ZqCommand* cmd : queue)
        codes.append(int(cmd->command()));
    return codes;
}
