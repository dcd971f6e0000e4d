#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

class QJSEngine;

// Built-ins of the engine that would otherwise crash the program or never
// see a stop, each replaced by a stand-in (scriptbuiltins.js) that hands
// the engine's own the same work and gives what it gives:
// - fill and copyWithin work through a whole range given by the script in
//   one go: the stand-ins hand them the range in slices, so Stop and the
//   memory bound end them between two;
// - text conversion of lists, proxies and the iterators' next recurse
//   without looking at the stack's end: the stand-ins go through script
//   code at each level, where the engine sees it, and refuse a list nested
//   more than kDeepestList deep;
// - regular expressions whose pattern the engine's compiler or matcher
//   cannot take (ScriptPatterns) are refused before it sees them.
// A small object of this class lives with each engine (its child, on its
// thread): it answers the stand-ins' pattern checks and keeps what the
// console shows of a value.
class ScriptBuiltins : public QObject
{
    Q_OBJECT
public:
    // The most places one call of the engine's own fill or copyWithin works through.
    static constexpr int kSliceLength = 65536;
    // Lists within lists turned into text deeper than this are refused.
    static constexpr int kDeepestList = 500;

    // Puts the stand-ins in place of the engine's own, on the engine's thread,
    // before any script of the user's runs in it.
    static void install(QJSEngine* engine);

    // The name of the stand-ins' script code in backtraces; frames there are
    // the program's, never the user's.
    static QString fileName();

    // What the console shows of an object of the engine's (its thread only):
    // the text it converts to, but of a list no more than most characters
    // and lists within lists ScriptText::kDeepestShown deep, taken place by
    // place, so the time it takes grows with what is shown, never with the
    // list. A list cut short ends with a note that says so.
    static QString display(QJSEngine* engine, const QJSValue& value, int most);

    // The stand-ins' check of a pattern (ScriptPatterns::patternProblem()).
    Q_INVOKABLE QString patternProblem(const QString& pattern) const;

private:
    explicit ScriptBuiltins(QJSEngine* engine);

    QJSValue m_display;
};
