#pragma once

#include <QStringList>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Watches, on a thread of its own, whether this process opens any of some
// files whose reads never end: a FIFO (its open waits for a writer) or a
// device such as /dev/zero (it never runs dry). Each open it sees it counts
// and ends at once, so that a program that reads one fails its test instead
// of hanging or filling the memory: a FIFO gets a writer that closes at
// once, a device's descriptor is swapped for /dev/null's.
class FileReadWatch
{
public:
    explicit FileReadWatch(const QStringList& paths);
    ~FileReadWatch();
    FileReadWatch(const FileReadWatch&) = delete;
    FileReadWatch& operator=(const FileReadWatch&) = delete;

    // How many opens of the files it has seen.
    int opens() const { return m_opens; }

private:
    void watch();

    std::vector<std::string> m_fifos;
    std::vector<std::string> m_devices;
    std::atomic<bool> m_standDown{false};
    std::atomic<int> m_opens{0};
    std::thread m_thread;
};
