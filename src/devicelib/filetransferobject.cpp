/*
 * Keeps the address and uid of one supply for its file operations, which subclasses such as
 * TFTP2Object implement. The setters only store the value and signal nothing.
 */
#include "filetransferobject.h"

namespace ZqDeviceLib {

FileTransferObject::FileTransferObject(const QString& address, unsigned int uid, QObject* parent)
    : QObject(parent), m_address(address), m_uid(uid)
{
}

FileTransferObject::~FileTransferObject() = default;

QString FileTransferObject::address() const
{
    return m_address;
}

void FileTransferObject::setAddress(const QString& address)
{
    m_address = address;
}

quint32 FileTransferObject::uid() const
{
    return m_uid;
}

void FileTransferObject::setUID(quint32 uid)
{
    m_uid = uid;
}

} // namespace ZqDeviceLib
