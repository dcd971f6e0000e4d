#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

namespace ZqDeviceLib {

class FileTransferObject;
class FileTransferObjectFactory;

// The device library as the application sees it: one process-wide object
// through which controllers reach the supplies the library knows. So far it
// knows the network supplies registered with it, their file transfer objects
// and their live DMX buffers; the fixtures, modules and driver threads join
// it later.
class DeviceLib2 : public QObject
{
    Q_OBJECT
public:
    // How many DMX channels one port carries.
    static constexpr int UniverseSize = 512;

    // A live frame handed on for sending.
    struct SentFrame
    {
        quint32 uid = 0;
        int port = 0;
        QVector<unsigned char> buffer;
        bool flag = false;
        quint32 value = 0;
    };

    static DeviceLib2* instance();
    ~DeviceLib2() override;

    // Makes a network supply known: its address, serial number (which names
    // the product) and number of DMX ports. Registering a uid again replaces
    // the address and ports; a file transfer object already made is kept.
    void addNetworkSupply(quint32 uid, const QString& address, unsigned long long serialNumber, int portCount);
    void removeSupply(quint32 uid);

    // The supply's file transfer object, made on the first request from its
    // address and serial number and kept; null for an unknown uid or a
    // product that stores no files. One set with setFileTransferObject wins.
    FileTransferObject* getFileTransferObject(unsigned int uid);
    // Where another transfer object stands in for a supply's (not owned;
    // null removes it).
    void setFileTransferObject(unsigned int uid, FileTransferObject* object);

    // Copies up to 512 bytes into the live buffer of port portIndex (of every
    // port with allPorts) and, with send, hands the frame on for sending.
    // False, doing nothing, for an unknown supply or a port it lacks.
    bool setPortDMXBuffer(unsigned int uid, bool allPorts, unsigned char portIndex,
                          const QVector<unsigned char>& buffer, bool flag, bool send, unsigned int value);
    QVector<unsigned char> portDMXBuffer(unsigned int uid, int portIndex) const;

    // Every frame handed on for sending, oldest first.
    QList<SentFrame> sentFrames() const { return m_sentFrames; }
    void clearSentFrames() { m_sentFrames.clear(); }

signals:
    void portDMXBufferSent(quint32 uid, int port);

private:
    DeviceLib2();

    struct Supply
    {
        QString address;
        unsigned long long serialNumber = 0;
        QVector<QVector<unsigned char>> ports;
    };

    QMap<quint32, Supply> m_supplies;
    QMap<quint32, QPointer<FileTransferObject>> m_injected;
    FileTransferObjectFactory* m_transferFactory;
    QList<SentFrame> m_sentFrames;
};

} // namespace ZqDeviceLib
