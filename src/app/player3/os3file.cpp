/*
 * Presents one file on the player as a QIODevice, turning open, read, write, seek and close into
 * calls through the shared link. The object keeps its own position, which moves on only after a
 * successful transfer. Reads and writes use it to put the player back in place before a retry. A
 * refused call leaves its code and an error string behind for the caller. Reading and writing need
 * a successful open(), since they work on the handle obtained there.
 */
#include "os3file.h"

#include "player3/os3link.h"

#include <QCoreApplication>
#include <QDebug>

using ZqDeviceLib::COs3USBInterface;

namespace {
// Attempts for one block in all, not repeats after the first.
constexpr int Tries = 3;
// The player's open modes.
constexpr quint8 ReadMode = 1;
constexpr quint8 WriteMode = 2;
constexpr quint8 CreateMode = 4;
// The largest count a read request carries.
constexpr qint64 MaxReadCount = 0xFFFF;
} // namespace

Os3File::Os3File(std::shared_ptr<Os3Link> link, const QString& name, int directory)
    : m_link(std::move(link)),
      m_name(name),
      m_directory(directory)
{
}

// Closing has to happen here. Once this destructor has run, the base class can no longer reach
// this class's close(), and the player's handle would stay open.
Os3File::~Os3File()
{
    if (isOpen())
        close();
}

void Os3File::setPlayerError(int code)
{
    m_playerError = code;
    setErrorString(QCoreApplication::translate("QIODevice", "Ostrel3 Error (%1)").arg(code));
}

bool Os3File::open(OpenMode mode)
{
    // The player takes 8.3 names of ASCII letters and digits; anything else
    // becomes a character it refuses.
    const QByteArray name = m_name.toLatin1();
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    if (!writing && !mode.testFlag(QIODevice::ReadOnly))
        return false;

    auto failed = [this, writing](int code) {
        setPlayerError(code);
        qDebug() << "Os3File: Can't open file" << m_name << "in dirfd=" << m_directory
                 << (writing ? "for writing!" : "for reading!");
        return false;
    };

    int handle = -1;
    if (writing) {
        // Writing takes three calls: create the file, close that handle, then open the name again
        // in write mode. A failed close is recorded but does not stop the second open. Any mode
        // that includes writing comes this way, ReadWrite too.
        int code = m_link->call([&](COs3USBInterface& player) {
            return player.open(CreateMode, m_directory, name.constData(), &handle);
        });
        if (code != COs3USBInterface::Success)
            return failed(code);
        m_handle = handle;
        code = m_link->call([&](COs3USBInterface& player) { return player.close(handle); });
        if (code != COs3USBInterface::Success) {
            setPlayerError(code);
            qDebug() << "Os3File:: Can't close file" << m_name << "with fd=" << handle << "!";
        }
        code = m_link->call([&](COs3USBInterface& player) {
            return player.open(WriteMode, m_directory, name.constData(), &handle);
        });
        if (code != COs3USBInterface::Success)
            return failed(code);
    } else {
        const int code = m_link->call([&](COs3USBInterface& player) {
            return player.open(ReadMode, m_directory, name.constData(), &handle);
        });
        if (code != COs3USBInterface::Success)
            return failed(code);
    }
    m_handle = handle;
    // The base class is opened last, so isOpen() is true only when the player has given a handle,
    // and close() relies on that.
    return QIODevice::open(mode);
}

void Os3File::close()
{
    if (!isOpen())
        return;
    const int handle = m_handle;
    const int code = m_link->call([handle](COs3USBInterface& player) { return player.close(handle); });
    if (code != COs3USBInterface::Success) {
        setPlayerError(code);
        qDebug() << "Os3File:: Can't close file" << m_name << "with fd=" << m_handle << "!";
    }
    QIODevice::close();
}

qint64 Os3File::pos() const
{
    return m_position;
}

bool Os3File::seek(qint64 pos)
{
    m_position = pos;
    const int handle = m_handle;
    const int code = m_link->call([handle, pos](COs3USBInterface& player) { return player.seek(handle, quint32(pos)); });
    if (code == COs3USBInterface::Success)
        return QIODevice::seek(pos);
    setPlayerError(code);
    qDebug() << "Os3File: Can't seek to (" << pos << ")!";
    return false;
}

qint64 Os3File::size() const
{
    // A negative listed size means none was set, and the base class answers instead.
    return m_listedSize >= 0 ? m_listedSize : QIODevice::size();
}

qint64 Os3File::readData(char* data, qint64 maxSize)
{
    // A request for 100000 bytes asks the player for 65535. The caller gets the smaller count back
    // and has to read again for the rest.
    const unsigned count = unsigned(qBound<qint64>(0, maxSize, MaxReadCount));
    auto* into = reinterpret_cast<unsigned char*>(data);
    unsigned got = 0;
    int code = COs3USBInterface::Success;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        got = 0;
        code = m_link->call([&](COs3USBInterface& player) { return player.read(m_handle, count, into, &got); });
        if (code == COs3USBInterface::Success) {
            m_position += got;
            return got;
        }
        // Put the player back where this file stands before trying again.
        if (!seek(m_position))
            break;
    }
    setPlayerError(code);
    qDebug() << "Os3File: Can't read" << maxSize << "bytes!";
    return got;
}

qint64 Os3File::writeData(const char* data, qint64 size)
{
    // A count the request cannot carry must fail, not wrap into a small one.
    const unsigned count = size > qint64(0xFFFFFFFFu) ? 0xFFFFFFFFu : unsigned(qMax<qint64>(size, 0));
    const auto* from = reinterpret_cast<const unsigned char*>(data);
    int code = COs3USBInterface::Success;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        code = m_link->call([&](COs3USBInterface& player) { return player.write(m_handle, count, from); });
        if (code == COs3USBInterface::Success) {
            m_position += size;
            return size;
        }
        // Going back to the start of the block makes the next attempt write over whatever part had
        // already arrived, not after it.
        if (!seek(m_position))
            break;
    }
    setPlayerError(code);
    qDebug() << "Os3File: Can't write" << size << "bytes!";
    // Zero stands for the whole block, even if part of it arrived; m_position still points at its
    // start.
    return 0;
}
