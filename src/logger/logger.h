#pragma once

#include "logger/logpriority.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QTextStream>

class LogMessage;

// The device library's log: the most recent lines at or above a level, kept in
// memory, echoed to the debug output under the logging category
// "lumaplot.devicelib.log" (warnings and worse unless more is asked for) and
// dumped as text on request. Driver threads log into it as well, so every
// access to the ring holds the mutex.
class Logger : public QObject
{
    Q_OBJECT
public:
    explicit Logger(QObject* parent = nullptr);
    ~Logger() override;

    // The one logger of the process; the first call must name its parent.
    static Logger* instance(QObject* parent);
    QString getVersion() const;

public slots:
    void log(LOGPRIORITY logLevel, LOGTYPE logType, QString objectName, QString logMessage);
    void setLogLevel(LOGPRIORITY logLevel);
    quint16 getLogLevel();
    void setLogLength(quint16 logLength);
    void dumpLog(QTextStream& ts);
    void dumpLog(QTextStream& ts, LOGTYPE logType);
    void clearLog();

signals:
    void latestLogString(QString log);

private:
    void dump(QTextStream& ts, bool allTypes, LOGTYPE logType);

    QList<LogMessage*> m_logBuffer;
    quint16 m_logLevel = LOG_FINEST_TRACE;
    quint16 m_logLength = 100;
    QMutex m_mutex;
};
