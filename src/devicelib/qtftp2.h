#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QBuffer;
class QIODevice;

namespace ZqDeviceLib {

class QTFTP2WorkerThread;

// Client of the light-string controller's file protocol. Each call starts one
// worker thread for one operation and returns the operation's id at once; the
// end arrives later as commandFinished(id, error), after every status line of
// that operation. Several operations may run at the same time.
//
// One client serves one connection: connectToHost stores the host once, and
// the owner makes a new client for the next connection.
class QTFTP2 : public QObject
{
    Q_OBJECT
public:
    // Where the device listens and how long each wait for a reply lasts: a
    // connect waits connectTimeout, every other operation transferTimeout.
    struct Settings
    {
        quint16 port = 8085;
        unsigned int connectTimeout = 1000;
        unsigned int transferTimeout = 5000;
    };

    explicit QTFTP2(QObject* parent = nullptr);
    // Stops and awaits every worker still running, as abort() does.
    ~QTFTP2() override;

    void setSettings(const Settings& settings);
    Settings settings() const;

    // -1 when a host is already set; nothing is started then.
    int connectToHost(const QString& host, bool force);
    int disconnect();
    int get(QString fileName, QIODevice* target);
    int put(QIODevice* source, QString fileName);
    int deleteFile(QString fileName);
    int list(QBuffer* listing);

    // Stops every running operation and waits until each has ended (about one
    // wait). An operation stopped before its exchange began still reports its
    // end, as an error, through commandFinished.
    void abort();
    bool hasPendingCommands() const;

public slots:
    void handleCommandFinished(int commandID, bool error);

signals:
    void commandFinished(int commandID, bool error);
    void dataTransferProgress(qint64 done, qint64 total);
    void statusMessage(QString mess);

private:
    QTFTP2WorkerThread* makeWorker(unsigned int timeout);
    int start(QTFTP2WorkerThread* worker);
    void connectSignals(QTFTP2WorkerThread* worker);

    QList<QTFTP2WorkerThread*> m_threads;
    QString m_host;
    Settings m_settings;
};

} // namespace ZqDeviceLib
