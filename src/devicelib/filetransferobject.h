#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QBuffer;
class QIODevice;

namespace ZqDeviceLib {

// One directory entry with its details, for devices whose listings carry them.
struct UrlInfo
{
    QString name;
    qint64 size = 0;
    bool isDir = false;
    QDateTime lastModified;
};

// The file operations of one supply that stores files. Every operation
// returns a command id (-1 when nothing was started) and ends in one
// fileTransferCommandFinished; a refusal ends at once, with the id 0xFFFFFFFF.
class FileTransferObject : public QObject
{
    Q_OBJECT
public:
    FileTransferObject(const QString& address, unsigned int uid, QObject* parent = nullptr);
    ~FileTransferObject() override;

    QString address() const;
    void setAddress(const QString& address);
    quint32 uid() const;
    void setUID(quint32 uid);

    virtual int openFTConnection(bool force) = 0;
    virtual int closeFTConnection() = 0;
    virtual int copyFileToDevice(const QString& localPath, const QString& remoteName) = 0;
    virtual int copyObjectToDevice(QIODevice& source, const QString& remoteName) = 0;
    virtual int copyFileFromDevice(const QString& remoteName, const QString& localPath) = 0;
    virtual int copyFileFromDeviceToObject(const QString& remoteName, QIODevice& target) = 0;
    virtual int copyBufferToDevice(QBuffer& buffer, const QString& remoteName) = 0;
    virtual int copyFileFromDeviceToBuffer(const QString& remoteName, QBuffer& buffer) = 0;
    virtual int getFileSpaceAvailableOnDevice() = 0;
    virtual int getFileListing() = 0;
    virtual int changeCurrentDirectory(const QString& directory) = 0;
    virtual int deleteFile(const QString& remoteName) = 0;
    virtual int deleteDirectory(const QString& directory) = 0;
    virtual int createDirectory(const QString& directory) = 0;
    virtual bool connectedForFileTransfer() = 0;

public slots:
    virtual void abort() = 0;

signals:
    void connected(quint32 uid);
    void disconnected(quint32 uid);
    void fileTransferCommandFinished(quint32 uid, quint32 commandID, quint32 commandType, bool error, QVariant info);
    void fileListInfo(quint32 uid, ZqDeviceLib::UrlInfo i);
    void fileListInfo(quint32 uid, QStringList dirList);
    void dataTransferProgress(qint64 done, qint64 total);

private:
    QString m_address;
    quint32 m_uid;
};

} // namespace ZqDeviceLib

Q_DECLARE_METATYPE(ZqDeviceLib::UrlInfo)
