#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

namespace ZqDeviceLib {

class FileTransferObject;

// Makes and keeps the file transfer objects, one per supply uid. The answer
// for a uid is made once and kept, a null one included, whatever address or
// serial number later requests bring. The objects are the factory's children
// and die with it.
class FileTransferObjectFactory : public QObject
{
    Q_OBJECT
public:
    explicit FileTransferObjectFactory(QObject* parent = nullptr);
    ~FileTransferObjectFactory() override;

    // Null for a supply whose product stores no files.
    // Whether the supply with this serial number stores files.
    static bool storesFiles(unsigned long long serialNumber);
    FileTransferObject* createFileTransferObject(const QString& address, unsigned int uid,
                                                 unsigned long long serialNumber);

signals:
    void connected(quint64 uid);
    void disconnect(quint64 uid);

private:
    QMap<quint32, QPointer<FileTransferObject>> m_objects;
};

} // namespace ZqDeviceLib
