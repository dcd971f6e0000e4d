#pragma once

#include <QMetaType>
#include <QtGlobal>

// Priorities of a log line, finest first. The underlying type is fixed so that
// any number a sender passes (150, say) is a valid value; unknown ones read as
// the finest trace.
enum eLogPriority : int {
    LOG_FINEST_TRACE = 100,
    LOG_FINER_TRACE = 200,
    LOG_FINE_TRACE = 300,
    LOG_CONFIG = 400,
    LOG_INFO = 500,
    LOG_WARNING = 600,
    LOG_SEVERE = 700
};

// Who wrote a line: the logger itself, or the device library.
enum eLogType : int {
    LOG_TYPE_LOGGER = 1,
    LOG_TYPE_DEVICELIB = 2
};

// The names the log signals and slots are declared with.
typedef eLogPriority LOGPRIORITY;
typedef eLogType LOGTYPE;

Q_DECLARE_METATYPE(eLogPriority)
Q_DECLARE_METATYPE(eLogType)

// Makes LOGPRIORITY and LOGTYPE known by name to queued connections, so a
// driver thread's log lines can cross into the logger's thread. Cheap to call
// again.
void registerLogMetaTypes();
