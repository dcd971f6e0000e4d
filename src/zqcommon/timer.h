#pragma once

#include <QObject>

namespace ZqCommonUtils {

// A restartable timer made through one place, so tests can replace every
// timer of the device queues and the library with one they fire by moving
// time on by hand, without waiting. Lives on the thread that made it.
class Timer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // (Re)starts with this interval; a running timer starts over.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    virtual void setInterval(int ms) = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual bool isSingleShot() const = 0;
    // Milliseconds until it fires; -1 when it is not running.
    virtual int remainingTime() const = 0;

    // A new timer from the installed source (a QTimer unless a test set one).
    static Timer* create(QObject* parent = nullptr);

signals:
    void timeout();
};

// Where timers come from.
class TimerSource
{
public:
    virtual ~TimerSource() = default;
    virtual Timer* createTimer(QObject* parent) = 0;

    static TimerSource* instance();
    // Installs source (not owned); nullptr restores the real timers.
    static void setInstance(TimerSource* source);
};

} // namespace ZqCommonUtils
