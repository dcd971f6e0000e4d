#pragma once

#include <QString>
#include <QStringList>

// Makes a proposed name unique against names already taken, within a length
// limit, by adding or counting up a number at its end.
class UniqueNameGenerator
{
public:
    static UniqueNameGenerator* Instance();
    QString getName(const QString& name, const QStringList& names, int maxLength) const;

private:
    UniqueNameGenerator() = default;
};
