#pragma once

#include "devicelib/zqcommand.h"

#include <QList>
#include <QMetaType>

// Command codes as test data.
Q_DECLARE_METATYPE(ASYNCCMD)

// The codes of a supply's queue, head first.
inline QList<int> codesOf(const QList<ZqCommand*>& queue)
{
    QList<int> codes;
    for (const ZqCommand* cmd : queue)
        codes.append(int(cmd->command()));
    return codes;
}
