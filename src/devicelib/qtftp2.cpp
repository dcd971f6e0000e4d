#include "qtftp2.h"

#include "devicelib/qtftp2workerthread.h"

#include <QBuffer>

namespace ZqDeviceLib {

QTFTP2::QTFTP2(QObject* parent) : QObject(parent) {}

QTFTP2::~QTFTP2()
{
    // The workers are children; deleting one that still runs would abort the program.
    abort();
}

void QTFTP2::setSettings(const Settings& settings)
{
    m_settings = settings;
}

QTFTP2::Settings QTFTP2::settings() const
{
    return m_settings;
}

QTFTP2WorkerThread* QTFTP2::makeWorker(unsigned int timeout)
{
    auto* worker = new QTFTP2WorkerThread(this, timeout);
    worker->setPort(m_settings.port);
    connectSignals(worker);
    return worker;
}

int QTFTP2::start(QTFTP2WorkerThread* worker)
{
    worker->start();
    return worker->commandId();
}

void QTFTP2::connectSignals(QTFTP2WorkerThread* worker)
{
    // The worker emits from its own thread: these arrive queued, in order.
    connect(worker, &QTFTP2WorkerThread::commandFinished, this, &QTFTP2::handleCommandFinished);
    connect(worker, &QTFTP2WorkerThread::dataTransferProgress, this, &QTFTP2::dataTransferProgress);
    connect(worker, &QTFTP2WorkerThread::statusMessage, this, &QTFTP2::statusMessage);
    m_threads.append(worker);
}

int QTFTP2::connectToHost(const QString& host, bool force)
{
    if (!m_host.isEmpty())
        return -1;
    m_host = host;
    QTFTP2WorkerThread* worker = makeWorker(m_settings.connectTimeout);
    worker->connectToHost(m_host, force);
    return start(worker);
}

int QTFTP2::disconnect()
{
    QTFTP2WorkerThread* worker = makeWorker(m_settings.transferTimeout);
    worker->disconnectFromHost(m_host);
    return start(worker);
}

int QTFTP2::get(QString fileName, QIODevice* target)
{
    QTFTP2WorkerThread* worker = makeWorker(m_settings.transferTimeout);
    worker->ReadFile(m_host, fileName, target);
    return start(worker);
}

int QTFTP2::put(QIODevice* source, QString fileName)
{
    QTFTP2WorkerThread* worker = makeWorker(m_settings.transferTimeout);
    worker->WriteFile(m_host, fileName, source);
    return start(worker);
}

int QTFTP2::deleteFile(QString fileName)
{
    QTFTP2WorkerThread* worker = makeWorker(m_settings.transferTimeout);
    worker->RemoveFile(m_host, fileName);
    return start(worker);
}

int QTFTP2::list(QBuffer* listing)
{
    QTFTP2WorkerThread* worker = makeWorker(m_settings.transferTimeout);
    worker->ListDir(m_host, listing);
    return start(worker);
}

void QTFTP2::abort()
{
    const QList<QTFTP2WorkerThread*> workers = m_threads;
    m_threads.clear();
    // Every worker sees its stop flag before its next wait, so all of them
    // end within about one wait when told together.
    for (QTFTP2WorkerThread* worker : workers)
        worker->Abort();
    for (QTFTP2WorkerThread* worker : workers) {
        worker->wait();
        if (!worker->hasReportedEnd()) {
            // Stopped before its exchange: its owner still hears of its end.
            const int id = worker->commandId();
            QMetaObject::invokeMethod(this, [this, id] { emit commandFinished(id, true); }, Qt::QueuedConnection);
        }
        worker->deleteLater();
    }
}

bool QTFTP2::hasPendingCommands() const
{
    return !m_threads.isEmpty();
}

void QTFTP2::handleCommandFinished(int commandID, bool error)
{
    // An aborted worker is no longer listed; its end is passed on all the same.
    for (int i = 0; i < m_threads.size(); ++i) {
        if (m_threads.at(i)->commandId() == commandID) {
            QTFTP2WorkerThread* worker = m_threads.takeAt(i);
            worker->wait();
            worker->deleteLater();
            break;
        }
    }
    emit commandFinished(commandID, error);
}

} // namespace ZqDeviceLib
