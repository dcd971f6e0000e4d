/*
 * Polls from a background thread that runs from the constructor's end until the destructor joins
 * it. Paths are sorted into the two lists before the thread starts, so watch() reads them without
 * a lock; after that only the stop flag and the open counter are shared, and both are atomic.
 */
#include "filereadwatch.h"

#include <QFile>

#include <chrono>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileReadWatch::FileReadWatch(const QStringList& paths)
{
    for (const QString& path : paths) {
        const std::string native = QFile::encodeName(path).toStdString();
        struct stat info = {};
        // A path that stat cannot resolve goes to the devices as well, where it is only compared
        // as text.
        if (::stat(native.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
            m_fifos.push_back(native);
        else
            m_devices.push_back(native);
    }
    m_thread = std::thread([this] { watch(); });
}

FileReadWatch::~FileReadWatch()
{
    m_standDown = true;
    m_thread.join();
}

void FileReadWatch::watch()
{
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    while (!m_standDown) {
        // A writer opens without waiting only while a reader has it open.
        for (const std::string& fifo : m_fifos) {
            // With no reader, O_NONBLOCK makes this open fail at once instead of blocking the
            // watch.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                ++m_opens;
                ::close(writer);
            }
        }
        if (!m_devices.empty()) {
            if (DIR* open = ::opendir("/proc/self/fd")) {
                while (const dirent* entry = ::readdir(open)) {
                    const int fd = std::atoi(entry->d_name);
                    char target[4096];
                    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
                    const ssize_t size = ::readlink(link.c_str(), target, sizeof target - 1);
                    // The entries "." and ".." are not links, so readlink gives -1 and they are
                    // skipped here.
                    if (fd == devNull || size <= 0)
                        continue;
                    target[size] = '\0';
                    for (const std::string& device : m_devices) {
                        if (device == target) {
                            // The descriptor keeps its number, so the reader's next read on it
                            // meets end of file.
                            ++m_opens;
                            ::dup2(devNull, fd);
                        }
                    }
                }
                ::closedir(open);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(devNull);
}
