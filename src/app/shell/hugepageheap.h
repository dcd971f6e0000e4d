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
namespace HugePageHeap {

// The C library's tunables with the heap's huge pages on, or empty when
// they need no change: the user's own setting of it, either way, stays.
QByteArray tunables(const QByteArray& current);

// Whether the kernel hands huge pages to a program that asks for them, from
// its setting ("always [madvise] never").
bool kernelOffers(const QByteArray& setting);

// Restarts the program with its arguments and the heap's huge pages on.
// Returns when there is nothing to change, or the restart failed and the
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
