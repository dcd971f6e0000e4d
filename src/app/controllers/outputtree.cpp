/*
 * Keeps the process-wide change counter; it starts at 1, so 0 can mark an index not yet built.
 */
#include "outputtree.h"

namespace {
quint64 s_version = 1;
} // namespace

quint64 OutputTree::version()
{
    return s_version;
}

void OutputTree::changed()
{
    ++s_version;
}
