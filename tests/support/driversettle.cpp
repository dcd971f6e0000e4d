/*
 * Repeats posted events and a blocking empty call to the driver, which must live on another
 * thread.
 */
#include "driversettle.h"

#include <QCoreApplication>
#include <QObject>

void settleDriver(QObject* driver, const std::function<int()>& received)
{
    for (int before = -1; before != received();) {
        before = received();
        QCoreApplication::sendPostedEvents();
        QMetaObject::invokeMethod(driver, [] {}, Qt::BlockingQueuedConnection);
    }
}
