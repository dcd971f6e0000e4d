#pragma once

#include <QString>

#include <algorithm>

namespace KeptString {

// Copies from into to's own block when it is unshared and large enough, so
// the string stays where it was made. For objects that live as long as the
// program and are handed strings while a large project is in memory (a
// fresh uid at File > New, a uid read from a file): a new block made then
// lands among the project's data and, once the project goes, pins a page of
// its freed heap.
inline void assign(QString& to, const QString& from)
{
    if (to.isDetached() && to.capacity() >= from.size()) {
        to.resize(from.size());
        std::copy(from.cbegin(), from.cend(), to.begin());
    } else {
        to = from;
    }
}

} // namespace KeptString
