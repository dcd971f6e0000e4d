#pragma once

#include "logger/logpriority.h"

#include <QDateTime>
#include <QString>

// One entry of the log. Every entry takes the next number of a process-wide
// sequence, so gaps in a dump show where lines were dropped by the ring.
class LogMessage
{
public:
    LogMessage(QDateTime time, eLogPriority priority, eLogType type, const QString& objectName,
               const QString& message);
    virtual ~LogMessage() = default;

    // "0x%1 %2 %3 - %4 - %5": sequence number, ISO time, priority name, object, text.
    QString toString() const;
    eLogType logType() const { return m_type; }
    eLogPriority priority() const { return m_priority; }
    int sequenceNumber() const { return m_sequenceNumber; }

    static QString levelValToString(eLogPriority priority);
    static int generateSequenceNum();

private:
    QDateTime m_time;
    eLogPriority m_priority;
    QString m_message;
    eLogType m_type;
    QString m_objectName;
    int m_sequenceNumber;
};
