#pragma once

#include "devicelib/filetransferobject.h"
#include "devicelib/qtftp2.h"

#include <QMap>

class QFileDevice;

namespace ZqDeviceLib {

// The file transfer object of the Ethernet light-string controller, on the
// UDP file protocol client. Every ended client operation becomes one
// fileTransferCommandFinished naming the command type and carrying the
// client's last status line as the text for the user. Free space and
// directories are not offered by the device and are refused at once.
//
// A file copied from the device is written to a temporary file beside the
// target and replaces it only when the whole read succeeded.
class TFTP2Object : public FileTransferObject
{
    Q_OBJECT
public:
    enum CommandType : quint32 {
        SpaceAvailableCommand = 0, // also the type of an end whose command was superseded
        FileListingCommand = 1,
        ChangeDirectoryCommand = 2,
        OpenConnectionCommand = 3,
        CloseConnectionCommand = 5,
        CreateDirectoryCommand = 6,
        FileToDeviceCommand = 7,
        ObjectToDeviceCommand = 8,
        FileFromDeviceCommand = 9,
        BufferToDeviceCommand = 10,
        FileFromDeviceToBufferCommand = 11,
        FileFromDeviceToObjectCommand = 12,
        DeleteFileCommand = 13,
        DeleteDirectoryCommand = 14
    };

    TFTP2Object(const QString& address, unsigned int uid, QObject* parent = nullptr);
    ~TFTP2Object() override;

    // Port and wait times of the clients this object makes from now on.
    void setClientSettings(const QTFTP2::Settings& settings);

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
    void handleStatusMessage(QString message);
    void handleFTCommandFinished(int id, bool error);

private:
    int refuse(CommandType type, const QString& info);
    int refuseUnsupported(CommandType type);
    int record(CommandType type, int id);
    // Closes the local file of a command; a file read from the device is kept
    // only when the command ended without error. False when keeping it failed.
    bool releaseFile(int id, bool error);

    bool m_connected = false;
    QTFTP2* m_qtftp = nullptr;
    QMap<int, int> m_commandTypes;
    QMap<int, QFileDevice*> m_files;
    QMap<int, QBuffer*> m_buffers;
    QString m_statusMessage;
    QTFTP2::Settings m_clientSettings;
};

} // namespace ZqDeviceLib
