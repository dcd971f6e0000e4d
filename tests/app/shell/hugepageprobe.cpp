// Starts as the program does, HugePageHeap::enable() first in main, and
// tells on standard output how it went: how often main began, the C
// library's tunables and the restart marker it was left with, and whether
// its heap took huge pages. For the restart tests of tst_hugepageheap.
#include "shell/hugepageheap.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QByteArray shown(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? '=' + qgetenv(name) : QByteArray("unset");
}

// Whether a mapping of the heap is marked for huge pages ("hg" among its flags).
bool heapOnHugePages()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return false;
    // A mapping's first line ("start-end perms ... [heap]"), then its fields ("Name: ...").
    bool inHeap = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (!line.left(line.indexOf(' ')).endsWith(':'))
            inHeap = line.endsWith("[heap]");
        else if (inHeap && line.startsWith("VmFlags:") && (line + ' ').contains(" hg "))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    Q_UNUSED(argc);
    const int runs = qEnvironmentVariableIntValue("PROBE_RUNS") + 1;
    qputenv("PROBE_RUNS", QByteArray::number(runs));
    // A restart without end is what the tests look for: stop it and say so.
    if (runs > 3) {
        std::printf("looping\n");
        return 3;
    }
    HugePageHeap::enable(argv);

    // Small blocks, so that they come from the heap and make it grow.
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i) {
        void* block = std::malloc(64 * 1024);
        if (block)
            std::memset(block, 1, 64 * 1024);
        blocks.push_back(block);
    }
    std::printf("runs %d\ntunables %s\nmarker %s\nheap %s\n", runs, shown("GLIBC_TUNABLES").constData(),
                shown(HugePageHeap::kRestartMarker).constData(), heapOnHugePages() ? "huge" : "small");
    for (void* block : blocks)
        std::free(block);
    return 0;
}
