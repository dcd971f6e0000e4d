#pragma once

#include <QVariant>

namespace ZqColorPickerLib {

// How a property row turns a stored value into what the table shows, what an
// editor starts from, and back from an edit into the value to store. The
// picker's own, so that the library does not depend on the application.
class ITranslaterLib
{
public:
    virtual ~ITranslaterLib() = default;
    virtual QVariant toDisplay(const QVariant& value) = 0;
    virtual QVariant toEdit(const QVariant& value) = 0;
    virtual QVariant fromEdit(const QVariant& value) = 0;
};

} // namespace ZqColorPickerLib
