#pragma once

#include <QString>
#include <QStringView>

// The engine's regular expressions fail badly on some patterns a script can
// give: groups nested some tens of thousands deep run its compiler off the
// stack, a few thousand deep take it minutes, and repeated groups within
// repeated groups ("(?:(?:a?){2}){2}…" some twenty deep) make its matcher
// take memory until the program crashes. None of it looks at Stop. Such
// patterns are refused before the engine sees them, with a RangeError, as
// lists nested too deeply are; what any ordinary pattern needs stays far
// below the bounds.
namespace ScriptPatterns {

// Groups, of any kind, nested deeper than this: a hundred levels compile in
// milliseconds, a thousand take seconds.
constexpr int kDeepestGroups = 100;
// The most times over that groups repeated a fixed number of times ("{2}",
// "{3,5}": at least twice) may repeat within one another. A single repeated
// group is not bounded here; nested ones cost the matcher memory and time
// that grows with the product of their counts, and deeper nests cost more.
constexpr double kMostNestedRepeats = 1000;

// Why the engine must not compile the pattern (the text between the slashes
// of a literal, or the first argument of RegExp), in words for the user;
// empty when it may.
QString patternProblem(QStringView pattern);

// The first regular expression literal in program that patternProblem()
// refuses: its message, and its line (counted from firstLine). A program
// that is no valid script is scanned as far as it can be; a division read as
// a literal is checked too, which costs nothing but the check.
struct ProgramProblem
{
    QString message;
    int line = 0;
    bool found() const { return !message.isEmpty(); }
};
ProgramProblem programProblem(QStringView program, int firstLine = 1);

} // namespace ScriptPatterns
