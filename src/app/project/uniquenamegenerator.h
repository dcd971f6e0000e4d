#pragma once

#include <QString>
#include <QStringList>

// Makes a proposed name unique against the names already taken, under a
// length limit, by adding or counting up a number at its end.
class UniqueNameGenerator
{
public:
    static UniqueNameGenerator* Instance();

    // Taken names are compared without regard to case. Limits below 2 are not
    // supported.
    QString getName(const QString& name, const QStringList& taken, int limit) const;

private:
    UniqueNameGenerator() = default;
};
