#pragma once

#include <QString>

class XmlElement;

#include <limits>

// A coordinate or size read from a file (a project, the clipboard). Text that
// is no number reads as 0, as it always has. A number that is not finite
// ("nan", "inf", or too large to hold) would reach the painter and is
// refused: false, with error naming the element, the attribute and the text,
// and value untouched. So is a number beyond limit either way, for a value
// whose finite numbers are not all meaningful.
bool readFiniteAttribute(const XmlElement& e, const QString& name, const QString& fallback, double& value,
                         QString& error, double limit = std::numeric_limits<double>::max());
