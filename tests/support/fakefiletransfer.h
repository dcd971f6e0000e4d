#pragma once

#include "devicelib/filetransferobject.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <functional>

class QBuffer;

// A file transfer object whose device is a map of file names to bytes. Each
// command runs on a worker thread and ends through a queued signal, as the
// real one's do. A script makes connects fail with the device's error codes,
// holds or silences the end of commands of a kind (for time-outs and aborts),
// fails them, or cuts reads short.
class FakeFileTransfer : public ZqDeviceLib::FileTransferObject
{
    Q_OBJECT
public:
    // The command types, as the real transfer object numbers them.
    enum Type : quint32 {
        Listing = 1,
        Connect = 3,
        Disconnect = 5,
        FileToDevice = 7,
        ObjectToDevice = 8,
        FileFromDevice = 9,
        BufferToDevice = 10,
        FileFromDeviceToBuffer = 11,
        FileFromDeviceToObject = 12,
        DeleteFile = 13
    };

    struct Command
    {
        int id = -1;
        quint32 type = 0;
        QString name; // the device file, when there is one
    };

    explicit FakeFileTransfer(quint32 uid, QObject* parent = nullptr);
    ~FakeFileTransfer() override;

    // The device's files.
    void setFile(const QString& name, const QByteArray& bytes);
    QByteArray file(const QString& name) const;
    bool hasFile(const QString& name) const;
    QStringList fileNames() const;
    // Entries sent in place of the listing made from the files.
    void setListing(const QStringList& entries);

    // The next connect ends with the device's error code (16, 17, 18).
    void failNextConnect(int code);
    // Commands of the type end with an error (text as the real one's status).
    void failCommands(quint32 type, const QString& text = QStringLiteral("TFTP: receiveData got error code 1"));
    // Commands of the type wait until released (or aborted).
    void holdCommands(quint32 type);
    // Commands of the type never end.
    void silenceCommands(quint32 type);
    // Ends every held command, with or without error.
    void releaseHeld(bool error = false);
    int heldCount() const { return m_held.size(); }
    // Reads of the file deliver only its first bytes, without error.
    void cutReads(const QString& name, int bytes);
    // Whether abort() ends held commands (with an error); true by default.
    void setAbortEndsCommands(bool ends) { m_abortEndsCommands = ends; }

    QList<Command> commands() const { return m_commands; }
    int countOf(quint32 type) const;
    int abortCount() const { return m_aborts; }

    int openFTConnection(bool force) override;
    int closeFTConnection() override;
    int copyFileToDevice(const QString& localPath, const QString& remoteName) override;
    int copyObjectToDevice(QIODevice& source, const QString& remoteName) override;
    int copyFileFromDevice(const QString& remoteName, const QString& localPath) override;
    int copyFileFromDeviceToObject(const QString& remoteName, QIODevice& target) override;
    int copyBufferToDevice(QBuffer& buffer, const QString& remoteName) override;
    int copyFileFromDeviceToBuffer(const QString& remoteName, QBuffer& buffer) override;
    int getFileSpaceAvailableOnDevice() override;
    int getFileListing() override;
    int changeCurrentDirectory(const QString& directory) override;
    int deleteFile(const QString& remoteName) override;
    int deleteDirectory(const QString& directory) override;
    int createDirectory(const QString& directory) override;
    bool connectedForFileTransfer() override;

public slots:
    void abort() override;

signals:
    // Queued after a command started, so a test acts while it is waited for.
    void commandStarted(int id, quint32 type, const QString& name);

private:
    // What the worker works out; the end is then delivered on our thread.
    struct Outcome
    {
        bool error = false;
        QString info;
        QByteArray bytes; // read from the device
        QStringList listing;
    };

    int start(quint32 type, const QString& name, const std::function<Outcome()>& work,
              const std::function<void(const Outcome&)>& deliver = {});
    void end(const Command& command, const Outcome& outcome, const std::function<void(const Outcome&)>& deliver);
    int refuse(quint32 type);
    QByteArray readBytes(const QString& name) const;
    // A read of the device file: its bytes (cut, when scripted), or not found.
    Outcome readOutcome(const QString& name) const;

    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_files;
    QStringList m_listing;
    bool m_listingSet = false;
    QMap<QString, int> m_cuts;

    QThread m_thread;
    QObject* m_worker;
    int m_nextId = 1;
    bool m_connected = false;
    int m_connectError = 0;
    QMap<quint32, QString> m_failures;
    QSet<quint32> m_holdTypes;
    QSet<quint32> m_silentTypes;
    bool m_abortEndsCommands = true;
    int m_aborts = 0;
    // Started and not yet ended; an abort catches them wherever they are.
    QSet<int> m_running;
    QSet<int> m_aborted;
    QList<Command> m_commands;

    struct Held
    {
        Command command;
        Outcome outcome;
        std::function<void(const Outcome&)> deliver;
    };
    QList<Held> m_held;
};
