#pragma once

#include <QVariant>

// How a property row turns a stored value into what the table shows, what an
// editor starts from, and back from an edit into the value to store.
class ITranslater
{
public:
    virtual ~ITranslater() = default;
    virtual QVariant toDisplay(const QVariant& value) = 0;
    virtual QVariant toEdit(const QVariant& value) = 0;
    virtual QVariant fromEdit(const QVariant& value) = 0;
};
