#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>

class QBuffer;
class QIODevice;
class QUdpSocket;

namespace ZqDeviceLib {

// One operation of the light-string controller's file protocol, run on a
// thread of its own with a UDP socket of its own: read, write, delete,
// connect, disconnect or list. The protocol is TFTP's lock-step transfer
// (512-byte blocks, one acknowledgement each, a short block ends a file) with
// five requests of the device's own; the socket is connected to the device,
// so only datagrams from the device's address and port are ever read.
//
// A worker is given its operation by one setter, started once and never
// reused. The local device it reads or writes belongs to it until it has
// emitted commandFinished. Abort() may be called from any thread: the worker
// notices it before its next wait, so it ends within one time-out.
class QTFTP2WorkerThread : public QThread
{
    Q_OBJECT
public:
    enum Operation : int {
        NoOperation = 0,
        ReadOperation = 1,
        WriteOperation = 2,
        DeleteOperation = 3,
        ConnectOperation = 4,
        DisconnectOperation = 5,
        DirectoryOperation = 6
    };

    static constexpr quint16 DefaultPort = 8085;

    QTFTP2WorkerThread(QObject* parent, unsigned int timeout);
    ~QTFTP2WorkerThread() override;

    void ReadFile(const QString& host, QString fileName, QIODevice* target);
    void WriteFile(const QString& host, QString fileName, QIODevice* source);
    void RemoveFile(const QString& host, QString fileName);
    void connectToHost(const QString& host, bool force);
    void disconnectFromHost(const QString& host);
    void ListDir(const QString& host, QBuffer* listing);
    // The device's UDP port; 8085 unless set before start().
    void setPort(quint16 port);

    void Abort();
    int getCommandResult() const;
    // The id this operation is known by: unique among live workers, never -1.
    int commandId() const;
    // True once run() has emitted commandFinished (read after the thread ended).
    bool hasReportedEnd() const;

signals:
    void statusMessage(QString mess);
    void progressDlg(int status);
    void commandFinished(int threadPtr, bool result);
    void dataTransferProgress(qint64 done, qint64 total);

protected:
    void run() override;

private:
    void doRead();
    void doWrite();
    void doDelete();
    void doConnect();
    void doDisconnect();
    void doDir();
    // The read and the directory listing: blocks from 1 into m_device.
    void receiveBlocks(int requestOpcode, const QByteArray& name, const char* step);

    bool sendRequest(int opcode, const QByteArray& name);
    bool sendData(int blockNumber, const unsigned char* data, unsigned int length);
    bool sendAck(int blockNumber);
    bool sendPacket(const QByteArray& packet, const char* step);
    int receiveData(int* blockNumber, unsigned char* buffer, unsigned int bufferSize, unsigned int timeout);
    int receiveAck(int* blockNumber, unsigned int timeout);
    // 0 once a datagram is pending, -6 when stopped, -1 after two empty waits.
    int waitForDatagram(unsigned int timeout, const char* step);
    void discardDatagram();
    void status(const QString& text);
    void reportEnd(bool error);

    QIODevice* m_device = nullptr;
    int m_operation = NoOperation;
    std::atomic<int> m_result{0};
    QUdpSocket* m_socket = nullptr;
    QString m_host;
    QString m_fileName;
    unsigned int m_timeout;
    std::atomic<bool> m_abort{false};
    bool m_force = false;
    quint16 m_port = DefaultPort;
    const int m_id;
    std::atomic<bool> m_reportedEnd{false};
};

} // namespace ZqDeviceLib
