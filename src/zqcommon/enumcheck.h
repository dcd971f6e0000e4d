#pragma once

#include <QString>

#include <initializer_list>
#include <type_traits>

namespace ZqCommonUtils {

// Enumerations read from outside (project files, the clipboard, devices):
// a number no enumerator has is never stored as the enumeration. It takes the
// type's default instead, with one warning naming where it was read, and the
// rest of what is being read goes on.

// The warning, for callers that check in their own way.
void warnUnknownEnumValue(const QString& where, const QString& value, qint64 fallback);

// Where a value was read: a text, or a function making it, for readers of
// many records whose description costs more than the check.
inline const QString& whereText(const QString& where)
{
    return where;
}
template <typename Where, std::enable_if_t<std::is_invocable_r_v<QString, const Where&>, int> = 0>
QString whereText(const Where& where)
{
    return where();
}

// value when it lies in first..last, else fallback.
template <typename Enum, typename Where = QString>
Enum checkedEnum(qint64 value, Enum first, Enum last, Enum fallback, const Where& where)
{
    if (value >= qint64(first) && value <= qint64(last))
        return static_cast<Enum>(value);
    warnUnknownEnumValue(whereText(where), QString::number(value), qint64(fallback));
    return fallback;
}

// The same for an enumeration with gaps: its values listed.
template <typename Enum, typename Where = QString>
Enum checkedEnum(qint64 value, std::initializer_list<Enum> known, Enum fallback, const Where& where)
{
    for (const Enum candidate : known) {
        if (value == qint64(candidate))
            return candidate;
    }
    warnUnknownEnumValue(whereText(where), QString::number(value), qint64(fallback));
    return fallback;
}

// From a decimal text (an attribute); a text that is no number is unknown.
template <typename Enum, typename Where = QString>
Enum checkedEnum(const QString& text, Enum first, Enum last, Enum fallback, const Where& where)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (ok)
        return checkedEnum(value, first, last, fallback, where);
    warnUnknownEnumValue(whereText(where), text, qint64(fallback));
    return fallback;
}

} // namespace ZqCommonUtils
