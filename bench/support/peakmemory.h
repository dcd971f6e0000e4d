#pragma once

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

// The process's peak resident memory so far, in megabytes (1,000,000 bytes).
inline double peakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0 / 1e6;
}

// Starts a new peak: the peak that stepPeakMemoryMB() reports is then the
// highest resident memory from now on, not the highest ever (Linux: the
// process's high-water mark is reset to what it holds now). False where the
// system cannot reset it; stepPeakMemoryMB() then gives the process's peak.
inline bool resetPeakMemory()
{
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool reset = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && reset;
}

// The highest resident memory since the last resetPeakMemory(), in megabytes
// (1,000,000 bytes).
inline double stepPeakMemoryMB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return peakMemoryMB();
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            std::sscanf(line + 6, "%ld", &kilobytes);
            break;
        }
    }
    std::fclose(status);
    return kilobytes < 0 ? peakMemoryMB() : double(kilobytes) * 1024.0 / 1e6;
}

// The process's resident memory now, in megabytes (1,000,000 bytes); 0 where
// the system does not tell.
inline double residentMemoryMB()
{
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

// The minor page faults the process has taken so far: each first touch of a
// page the kernel had to provide.
inline long minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}
