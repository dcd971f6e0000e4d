#pragma once

#include <QString>

class PowerSupply;
class QObject;

// Turns a stored supply type name back into a supply of that class.
class PowerSupplyFactory
{
public:
    // A new supply (the caller's) with no controller port, or null for a type
    // name no supply class answers to.
    static PowerSupply* createSupply(QObject* parent, const QString& type);
};
