#pragma once

#include "zqcommon/clock.h"

#include <QList>
#include <QMutex>

// A clock that only moves when told to. sleepMs() advances it and records the wait.
class FakeClock : public ZqCommonUtils::Clock
{
public:
    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    ~FakeClock() override;

    qint64 elapsedMs() const override;
    QDateTime now() const override;
    void sleepMs(int ms) override;

    void advance(qint64 ms);
    void setNow(const QDateTime& now);
    QList<int> sleeps() const;
    void clearSleeps();

    // Installs this clock as the program's clock until destroyed.
    void install();

private:
    mutable QMutex m_mutex;
    qint64 m_elapsed = 0;
    QDateTime m_now;
    QList<int> m_sleeps;
    bool m_installed = false;
};
