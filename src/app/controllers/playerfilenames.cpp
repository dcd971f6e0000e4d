/*
 * Turns show names and local file names into names a player's card takes, and recognises the
 * players' own tables. showFileName and validFileName split at the dots first, then strip, then
 * cut, so that removed characters do not use up the length limit. Both strip through
 * stripInvalidFilenameCharacters, which ends with the control character filter.
 */
#include "playerfilenames.h"

namespace {
// Characters the players' cards do not take, in the order they are removed.
const QStringList& invalidChars()
{
    static const QStringList chars = {QStringLiteral(" "), QStringLiteral("?"), QStringLiteral("*"),
                                      QStringLiteral("="), QStringLiteral("+")};
    return chars;
}
} // namespace

namespace PlayerFileNames {

const QString SHOW_FILE_EXTENSION = QStringLiteral(".SHO");

void stripInvalidFilenameCharacters(QString& name)
{
    for (const QString& invalid : invalidChars())
        name.remove(invalid, Qt::CaseSensitive);
    name = withoutControlCharacters(name);
}

bool isControlCharacter(QChar c)
{
    const char16_t code = c.unicode();
    // Space (0x20) is not caught here but by the list above; 0xa0 is the first code past the C1
    // range and stays.
    return code < 0x20 || (code >= 0x7f && code < 0xa0);
}

QString withoutControlCharacters(const QString& name)
{
    QString kept = name;
    kept.removeIf(isControlCharacter);
    return kept;
}

QString showFileName(const QString& showName)
{
    // Upper case first and the cut last, so removed spaces let more letters in.
    QString base = showName.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive).first().toUpper();
    stripInvalidFilenameCharacters(base);
    // "my big show.v2" becomes "MY BIG SHOW", then "MYBIGSHOW", then "MYBIGSHO.SHO"; cutting
    // before stripping would leave only "MYBIGS".
    return base.left(ShowNameLimit) + SHOW_FILE_EXTENSION.toUpper();
}

bool isSystemFile(const QString& name)
{
    static const QStringList tables = {QStringLiteral("TRIGGER.OS3"), QStringLiteral("ALARM.OS3"),
                                       QStringLiteral("ALARMEX.OS3"), QStringLiteral("DSTEX.OS3")};
    return tables.contains(name.toUpper());
}

QString validFileName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    QString base = parts.first();
    // Parts between the first and last dot are dropped: "my song.final.jpeg" gives "mysong.jpe".
    QString extension = parts.size() >= 2 ? parts.last() : QString();
    stripInvalidFilenameCharacters(base);
    stripInvalidFilenameCharacters(extension);
    if (!extension.isEmpty())
        return base.left(8) + QLatin1Char('.') + extension.left(3);
    return base.isEmpty() ? QStringLiteral("~bad") : base.left(8);
}

} // namespace PlayerFileNames
