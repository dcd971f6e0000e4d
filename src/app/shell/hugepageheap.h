#pragma once

#include <QByteArray>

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

} // namespace HugePageHeap
