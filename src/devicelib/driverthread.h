#pragma once

#include "logger/logpriority.h"

#include <QObject>
#include <QThread>
#include <QVariant>
#include <QVector>

class ZqCommand;
class ZqDMX;

namespace ZqDeviceLib {

// Base of every driver: an object that lives in a thread of its own, so the
// commands it receives through queued signals run there, where blocking I/O
// and the fixed waits of the programming sequences do no harm. Derived
// drivers execute commands by code and send packets; the base provides the
// thread, the reply signals and the timed programming sequences of the
// serial-numbered fixtures.
//
// Ending a driver: call shutdown() from the thread that made it. It stops the
// worker, waits for it and deletes the object there, never on the worker
// itself (which would destroy the running thread from inside).
class DriverThread : public QObject
{
    Q_OBJECT
public:
    enum DriverType : quint32 {
        RuloDriver = 1,
        Os3Driver = 2,
        BrxDriver = 3,
        NotSet = 255
    };

    class WorkerThread : public QThread
    {
    public:
        WorkerThread() = default;
    };

    // parent only receives the log relay; the object itself has no parent.
    explicit DriverThread(QObject* parent = nullptr);
    ~DriverThread() override;

    void setDriverType(DriverType type);
    DriverType rtti() const;

    // Asks the worker's event loop to end and returns at once.
    void quit();
    // quit(), wait for the worker to finish, then delete this object. Call it
    // from any thread but the worker; the pointer is dangling afterwards.
    void shutdown();
    // From any thread: the request under way on the device gives up at once,
    // and the device refuses every later one until it is opened again. For a
    // device found lost, whose answer no one waits for any more.
    void interruptRequest();
    QThread* workerThread();

    // The programming sequences; each blocks the calling (driver) thread
    // through the program clock.
    void zqdmxAdvancedModeEntry(QVector<QVariant> arguments);
    void zqdmxAdvancedModeReset(QVector<QVariant> arguments);
    void zqdmxAdvancedModeSaveSector(QVector<QVariant> arguments);
    void zqdmxAdvancedModeWrite(QVector<QVariant> arguments);
    void zqdmxHighlightSerialNumber(QVector<QVariant> arguments);
    void parentHighlightSerialNumber(QVector<QVariant> arguments);

public slots:
    virtual void handleAbortFileTransfer();
    virtual void receiveCommand(ZqCommand* command);

public:
    virtual void cmdDiscoverDorv();
    // Sends the packet's start code and payload; never deletes the packet.
    virtual void sendZqDMX(QVector<QVariant> arguments, ZqDMX* packet);

signals:
    void log(LOGPRIORITY logLevel, LOGTYPE logType, QString objectName, QString logMessage);
    void devicePropertyValue(quint32 uid, QString propertyName, QVariant propertyValue);
    void devicePropertyObjectValue(quint32 uid, QString propertyName, const QObject* value);
    void unidirectionalCommandReply(quint32 dorvUID, quint8 portIndex, quint32 cmdType);

protected:
    void logLine(eLogPriority priority, const QString& text);
    // Called by shutdown() on the owner's thread before the worker is asked
    // to end: a driver blocked on its device gives up the wait here, so that
    // ending it takes no longer than a moment.
    virtual void cutShort() {}
    // The port work every driver with a DMX line runs alike: light data (the
    // command is deleted here: fire and forget), fixture property writes and
    // the programming-mode entry and reset. False for any other command.
    bool runLinePortCommand(ZqCommand* command);
    // A supply program: the packet, a settling pause, then its end report.
    void sendSupplyProgram(const QVector<QVariant>& arguments, ZqDMX* packet);

private:
    void reply(const QVector<QVariant>& arguments, quint32 code);

    DriverType m_driverType = NotSet;
    WorkerThread m_worker;
};

} // namespace ZqDeviceLib
