#include "logger.h"

#include "logger/logmessage.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>

// The echo of the log on the program's debug output. Warnings and worse are
// shown; the traces, configuration and progress lines only when asked for,
// for instance with QT_LOGGING_RULES="lumaplot.devicelib.*.debug=true" (or
// ".info=true" for the progress lines alone).
Q_LOGGING_CATEGORY(lcDeviceLog, "lumaplot.devicelib.log", QtWarningMsg)

namespace {

void echo(eLogPriority priority, const QString& text)
{
    if (priority >= LOG_SEVERE)
        qCCritical(lcDeviceLog).noquote() << text;
    else if (priority >= LOG_WARNING)
        qCWarning(lcDeviceLog).noquote() << text;
    else if (priority >= LOG_INFO)
        qCInfo(lcDeviceLog).noquote() << text;
    else
        qCDebug(lcDeviceLog).noquote() << text;
}

} // namespace

Logger::Logger(QObject* parent) : QObject(parent)
{
    registerLogMetaTypes();
    setObjectName(QStringLiteral("Logger"));
}

Logger::~Logger()
{
    clearLog();
}

Logger* Logger::instance(QObject* parent)
{
    // A guarded pointer: once the parent has taken the logger with it, the next
    // caller gets a new one instead of a dangling pointer.
    static QPointer<Logger> logger;
    if (!logger) {
        if (!parent) {
            qDebug() << "Define parent object on first use of Logger singleton!";
            qFatal("Logger::instance: invariant NULL != parent failed");
        }
        logger = new Logger(parent);
    }
    return logger;
}

QString Logger::getVersion() const
{
    return QStringLiteral("v%1.%2.%3B%4").arg(0).arg(1).arg(0).arg(20090730);
}

void Logger::log(LOGPRIORITY logLevel, LOGTYPE logType, QString objectName, QString logMessage)
{
    QMutexLocker lock(&m_mutex);
    if (static_cast<int>(logLevel) < static_cast<int>(m_logLevel))
        return;
    while (!m_logBuffer.isEmpty() && m_logBuffer.size() >= m_logLength)
        delete m_logBuffer.takeFirst();
    auto* entry = new LogMessage(QDateTime::currentDateTime(), logLevel, logType, objectName, logMessage);
    m_logBuffer.append(entry);
    const QString text = entry->toString();
    echo(logLevel, text);
    emit latestLogString(text);
}

void Logger::setLogLevel(LOGPRIORITY logLevel)
{
    {
        QMutexLocker lock(&m_mutex);
        m_logLevel = static_cast<quint16>(logLevel);
    }
    // Logged after the lock is released: the mutex is not recursive.
    log(LOG_CONFIG, LOG_TYPE_LOGGER, objectName(),
        QStringLiteral("Logging level set to %1.").arg(LogMessage::levelValToString(logLevel)));
}

quint16 Logger::getLogLevel()
{
    QMutexLocker lock(&m_mutex);
    return m_logLevel;
}

void Logger::setLogLength(quint16 logLength)
{
    if (logLength == 0)
        logLength = 1;
    {
        QMutexLocker lock(&m_mutex);
        while (m_logBuffer.size() > logLength)
            delete m_logBuffer.takeFirst();
        m_logLength = logLength;
    }
    log(LOG_CONFIG, LOG_TYPE_LOGGER, objectName(),
        QStringLiteral("Logging length set to %1.").arg(logLength));
}

void Logger::dumpLog(QTextStream& ts)
{
    dump(ts, true, LOG_TYPE_LOGGER);
}

void Logger::dumpLog(QTextStream& ts, LOGTYPE logType)
{
    dump(ts, false, logType);
}

void Logger::dump(QTextStream& ts, bool allTypes, LOGTYPE logType)
{
    QMutexLocker lock(&m_mutex);
    ts << "************************ LOG DUMP BEGIN ************************" << Qt::endl;
    for (const LogMessage* entry : qAsConst(m_logBuffer)) {
        if (allTypes || entry->logType() == logType)
            ts << entry->toString() << Qt::endl;
    }
    ts << "************************  LOG DUMP END  ************************" << Qt::endl;
}

void Logger::clearLog()
{
    QMutexLocker lock(&m_mutex);
    qDeleteAll(m_logBuffer);
    m_logBuffer.clear();
}
