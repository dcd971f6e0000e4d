#pragma once

#include <QString>

// Hands out the uids that name every stored object: a new random version-4
// UUID in braced lower-case text, the form every file and lookup shares.
class UidGenerator
{
public:
    static UidGenerator* Instance();
    QString createUid() const;

private:
    UidGenerator() = default;
};
