/*
 * Makes and keeps one file transfer object per uid, for supplies whose product type stores files,
 * and passes on the objects' connection signals.
 */
#include "filetransferobjectfactory.h"

#include "devicelib/producttypeutilities.h"
#include "devicelib/tftp2object.h"

namespace ZqDeviceLib {

namespace {
// The light-string controller, the only supply that stores files.
const char* const FileStoringProduct = "Kestova ZRT";
}

FileTransferObjectFactory::FileTransferObjectFactory(QObject* parent) : QObject(parent) {}

FileTransferObjectFactory::~FileTransferObjectFactory()
{
    // The guarded pointers turn null when an object was deleted elsewhere, so nothing is deleted
    // twice.
    for (const QPointer<FileTransferObject>& object : std::as_const(m_objects))
        delete object.data();
    m_objects.clear();
}

bool FileTransferObjectFactory::storesFiles(unsigned long long serialNumber)
{
    return ProductTypeUtilities::productNameFromType(ProductTypeUtilities::productType32BitsFromSN(serialNumber))
        == QLatin1String(FileStoringProduct);
}

FileTransferObject* FileTransferObjectFactory::createFileTransferObject(const QString& address, unsigned int uid,
                                                                         unsigned long long serialNumber)
{
    // Address and serial number count only on the first call for a uid; later calls return the
    // stored entry, which may be null.
    const auto known = m_objects.constFind(uid);
    if (known != m_objects.constEnd())
        return known->data();

    FileTransferObject* object = nullptr;
    if (storesFiles(serialNumber)) {
        object = new TFTP2Object(address, uid, this);
        connect(object, &FileTransferObject::connected, this, [this](quint32 id) { emit connected(id); });
        connect(object, &FileTransferObject::disconnected, this, [this](quint32 id) { emit disconnect(id); });
    }
    // Null is stored as well, so a supply without files is looked up by product only once.
    m_objects.insert(uid, object);
    return object;
}

} // namespace ZqDeviceLib
