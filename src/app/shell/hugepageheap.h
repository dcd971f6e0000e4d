#pragma once

#include <QByteArray>
#include <QtGlobal>

// A large project is hundreds of megabytes of small allocations, and the
// first touch of every 4 KiB page of the heap costs the kernel a fault (on a
// virtual machine a slow one): opening 72,000 nodes spent more time in those
// faults than in reading the file. The C library can back its heap with
// transparent huge pages, one fault per 2 MiB, but reads that choice only
// from its environment as a program starts; so the program restarts itself
// once, at the top of main(), with it set.
//
// The restart is made only where it can take and run the same program:
// never for a program the C library runs securely (file capabilities,
// set-user-id), which erases the setting; never when /proc/self/exe is not
// the program (started through the dynamic loader, or under an instrument
// such as valgrind); and once at most, told by a marker in the environment.
// The restarted program puts the environment back as it was, so the
// programs it starts (browser, PDF viewer) inherit nothing of it.
namespace HugePageHeap {

// The environment variable that marks a restarted program. Its value keeps
// the C library's tunables as they were before: "=" and their text, or "-"
// when they were not set.
extern const char* const kRestartMarker;

// The C library's tunables with the heap's huge pages on, or empty when
// they need no change: the user's own setting of it, either way, stays.
QByteArray tunables(const QByteArray& current);

// Whether the kernel hands huge pages to a program that asks for them, from
// its setting ("always [madvise] never").
bool kernelOffers(const QByteArray& setting);

// Whether /proc/self/exe is the program that runs: the file mapped where
// the program starts (its entry point) is the same file.
bool runsAsItself();

// Restarts the program with its arguments and the heap's huge pages on.
// Returns when there is nothing to change, when a restart could not take
// (see above), in the restarted program, or when the restart failed and the
// program goes on as it is.
void enable(char* argv[]);

// New gives a closed project's memory back to the system page by page. Where
// a few objects of the new project sit in a 2 MiB region of the heap, the
// region stays mapped in 4 KiB pages, and the next open that fills it faults
// each page alone: after New, reopening the large project took half as long
// again as opening it in a fresh window. Regions that hold nothing take a
// huge page on their first touch anyway; the partly held ones are gathered
// into huge pages before an open, as the kernel's own background gathering
// (khugepaged) does in its time.

// Whether a region is worth gathering, from its page-map entries (one a
// 4 KiB page, see proc(5)): it holds pages, in memory or swapped out, yet not
// all of them, and has no more empty pages than the kernel's gathering
// allows (its khugepaged/max_ptes_none).
bool worthGathering(const quint64* entries, int count, int maxEmpty);

// Gathers the partly held huge-page regions within [start, end) of this
// process's memory; returns how many became huge pages.
int gatherRange(quintptr start, quintptr end);

// Gathers the heap's partly held regions; returns how many became huge pages.
int gatherHeap();

} // namespace HugePageHeap
