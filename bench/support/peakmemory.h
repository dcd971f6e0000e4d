#pragma once

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

// The process's peak resident memory so far, in megabytes (1,000,000 bytes).
inline double peakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0 / 1e6;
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
