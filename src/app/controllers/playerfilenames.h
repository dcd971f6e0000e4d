#pragma once

#include <QString>
#include <QStringList>

// The naming rules every stand-alone player shares: its files live in the
// root of a FAT card that takes only 8.3 names.
namespace PlayerFileNames {

// ".SHO"
extern const QString SHOW_FILE_EXTENSION;
// Longest name a show may have, and so a show file's base.
constexpr int ShowNameLimit = 8;

// Removes every space, "?", "*", "=" and "+", and every control character;
// other punctuation and non-ASCII letters stay.
void stripInvalidFilenameCharacters(QString& name);
// The characters no name on a player holds, neither a file's on its card
// nor a show's in its trigger table: the C0 controls, delete and the C1
// controls.
bool isControlCharacter(QChar c);
QString withoutControlCharacters(const QString& name);
// The file a show is rendered to: the name's part before its first ".", in
// upper case, without invalid characters, cut to 8, then ".SHO".
QString showFileName(const QString& showName);
// The players' own tables: TRIGGER.OS3, ALARM.OS3, ALARMEX.OS3 and
// DSTEX.OS3, in any case. File lists never show them.
bool isSystemFile(const QString& name);
// A local file's name on the player: base cut to 8, last extension cut to 3,
// invalid characters removed, the case kept; "~bad" when nothing is left.
QString validFileName(const QString& name);

} // namespace PlayerFileNames
