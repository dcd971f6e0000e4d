/*
 * Builds log entries and their text: the constructor draws a number from a shared atomic counter,
 * and toString joins it with the stored fields.
 */
#include "logmessage.h"

#include <atomic>

namespace {
std::atomic<int> g_sequence{0};
}

LogMessage::LogMessage(QDateTime time, eLogPriority priority, eLogType type,
                       const QString& objectName, const QString& message)
    : m_time(std::move(time)),
      m_priority(priority),
      m_message(message),
      m_type(type),
      m_objectName(objectName),
      m_sequenceNumber(generateSequenceNum())
{
}

QString LogMessage::toString() const
{
    // Number 26 gives 0x0000001A. The four texts share one arg call, so a "%1" inside a message is
    // not taken for a placeholder.
    return QStringLiteral("0x%1 %2 %3 - %4 - %5")
        .arg(QString::number(static_cast<uint>(m_sequenceNumber), 16).toUpper(), 8, QLatin1Char('0'))
        .arg(m_time.toString(Qt::ISODate), levelValToString(m_priority), m_objectName, m_message);
}

QString LogMessage::levelValToString(eLogPriority priority)
{
    // Names go by exact value, not by range: 650 reads as FINEST TRACE.
    switch (priority) {
    case LOG_FINER_TRACE: return QStringLiteral("FINER TRACE");
    case LOG_FINE_TRACE: return QStringLiteral("FINE TRACE");
    case LOG_CONFIG: return QStringLiteral("CONFIG");
    case LOG_INFO: return QStringLiteral("INFO");
    case LOG_WARNING: return QStringLiteral("WARNING");
    case LOG_SEVERE: return QStringLiteral("SEVERE");
    case LOG_FINEST_TRACE:
    default: return QStringLiteral("FINEST TRACE");
    }
}

int LogMessage::generateSequenceNum()
{
    return g_sequence.fetch_add(1);
}
