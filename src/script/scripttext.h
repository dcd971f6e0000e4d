#pragma once

#include <QString>
#include <QStringList>

// What the console shows of a text a script made: a value, an error, a
// backtrace or a write to the output pane. A long one is shown by its start
// and the count of what was left out, taken without reading the rest, so
// that showing it costs the same whatever its length: a text document lays
// out one unbroken line in time that grows faster than the line.
namespace ScriptText {

// The most characters of one text shown.
constexpr qsizetype kMostShown = 5000;
// The lists within lists shown of a value.
constexpr int kDeepestShown = 100;
// The frames shown at each end of a long backtrace.
constexpr int kEndFrames = 5;

// The text itself when it has at most most characters, else its first
// characters (never half of a surrogate pair) and how many were left out.
QString shortened(const QString& text, qsizetype most = kMostShown);
// A text that ends where the value went on: its start, and a note that the
// rest is not shown (its length is not known: the rest was never made).
QString cutShort(const QString& text);
// The same for a list shown down to lists within lists deepest deep.
QString cutDeep(const QString& text, int deepest);
// The innermost and the outermost kEndFrames frames, each shortened, with
// a line between them that counts the frames left out.
QStringList shortenedTrace(const QStringList& frames);

} // namespace ScriptText
