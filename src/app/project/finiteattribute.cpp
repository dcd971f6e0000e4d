/*
 * Reads a number from an attribute and writes value only after both tests pass, so a refused one
 * leaves the caller's default.
 */
#include "finiteattribute.h"

#include "xmltree.h"

#include <QCoreApplication>

#include <cmath>

bool readFiniteAttribute(const XmlElement& e, const QString& name, const QString& fallback, double& value,
                         QString& error, double limit)
{
    const QString text = e.attribute(name, fallback);
    // Text that is too large gives an infinity even where it is no number.
    const double read = text.toDouble();
    // "1e400" becomes infinity and is refused here; "abc" reads as 0 and passes.
    if (!std::isfinite(read)) {
        error = QCoreApplication::translate("Project", "%1 %2 \"%3\" is not a finite number")
                    .arg(e.tagName(), name, text);
        return false;
    }
    // The limit itself is still accepted, with either sign.
    if (std::abs(read) > limit) {
        error = QCoreApplication::translate("Project", "%1 %2 \"%3\" is too large").arg(e.tagName(), name, text);
        return false;
    }
    value = read;
    return true;
}
