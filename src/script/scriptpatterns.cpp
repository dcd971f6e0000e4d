#include "scriptpatterns.h"

#include <QCoreApplication>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

QString patternTr(const char* text)
{
    return QCoreApplication::translate("ScriptPatterns", text);
}

// The start of a pattern, enough to find it by in the script.
QString preview(QStringView pattern)
{
    constexpr qsizetype kShown = 40;
    if (pattern.size() <= kShown)
        return pattern.toString();
    qsizetype kept = kShown;
    if (pattern.at(kept - 1).isHighSurrogate())
        --kept;
    return pattern.left(kept).toString() + QStringLiteral("…");
}

// The least count of a quantifier "{n}", "{n,}" or "{n,m}" that starts at
// at; -1 where the brace starts none (it is then a brace as such).
double leastCount(QStringView pattern, qsizetype at)
{
    qsizetype i = at + 1;
    const qsizetype digits = i;
    while (i < pattern.size() && pattern.at(i).isDigit())
        ++i;
    if (i == digits)
        return -1;
    const double least = pattern.mid(digits, i - digits).toDouble();
    if (i < pattern.size() && pattern.at(i) == QLatin1Char(',')) {
        ++i;
        while (i < pattern.size() && pattern.at(i).isDigit())
            ++i;
    }
    return i < pattern.size() && pattern.at(i) == QLatin1Char('}') ? least : -1;
}

// The heaviest nest of repeated groups found within a group so far: the
// product of their counts, and how many of them nest.
struct Repeats
{
    double times = 1;
    int nested = 0;
};

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029);
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('\\')
        || (c.unicode() >= 0x80 && !c.isSpace() && !isLineEnd(c));
}

// The words after which a slash starts a regular expression, not a division.
bool startsAnExpression(QStringView word)
{
    static const char* const words[] = {"return", "typeof", "instanceof", "in",   "of",   "new",  "delete",
                                        "void",   "throw",  "case",       "do",   "else", "yield", "await"};
    return std::any_of(std::begin(words), std::end(words), [word](const char* known) { return word == QLatin1String(known); });
}

} // namespace

namespace ScriptPatterns {

QString patternProblem(QStringView pattern)
{
    QVarLengthArray<Repeats, 16> open;
    Repeats outermost;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            // A class up to its first unescaped "]": brackets and parentheses in it are characters.
            for (++i; i < pattern.size() && pattern.at(i) != QLatin1Char(']'); ++i) {
                if (pattern.at(i) == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == QLatin1Char('(')) {
            if (open.size() == kDeepestGroups)
                return patternTr("The regular expression /%1/ nests groups more than %2 deep.")
                    .arg(preview(pattern))
                    .arg(kDeepestGroups);
            open.append(Repeats());
        } else if (c == QLatin1Char(')') && !open.isEmpty()) {
            Repeats group = open.last();
            open.removeLast();
            const double count = i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('{') ? leastCount(pattern, i + 1) : -1;
            if (count >= 2) {
                group.times *= count;
                ++group.nested;
                if (group.nested >= 2 && !(group.times <= kMostNestedRepeats))
                    return patternTr("The regular expression /%1/ repeats groups within repeated groups more than %2 "
                                     "times over.")
                        .arg(preview(pattern))
                        .arg(kMostNestedRepeats);
            }
            Repeats& around = open.isEmpty() ? outermost : open.last();
            if (group.times > around.times)
                around = group;
        }
    }
    return QString();
}

ProgramProblem programProblem(QStringView program, int firstLine)
{
    // What came last decides what a slash starts.
    enum class Last { Nothing, Operator, Operand };
    Last last = Last::Nothing;
    int line = firstLine;
    const qsizetype size = program.size();
    // For each template literal open around the text: the braces open in its "${...}".
    QVarLengthArray<int, 8> templates;
    qsizetype i = 0;

    const auto at = [&](qsizetype index) { return index < size ? program.at(index) : QChar(); };
    // Steps over one character, counting the lines ("\r\n" ends one).
    const auto step = [&] {
        const QChar c = program.at(i++);
        if (isLineEnd(c) && !(c == QLatin1Char('\r') && at(i) == QLatin1Char('\n')))
            ++line;
    };
    // The text of a template literal, up to its end or its next "${".
    const auto templateText = [&] {
        while (i < size) {
            const QChar c = program.at(i);
            if (c == QLatin1Char('\\')) {
                step();
                if (i < size)
                    step();
            } else if (c == QLatin1Char('`')) {
                ++i;
                last = Last::Operand;
                return;
            } else if (c == QLatin1Char('$') && at(i + 1) == QLatin1Char('{')) {
                i += 2;
                templates.append(0);
                last = Last::Operator;
                return;
            } else {
                step();
            }
        }
    };

    while (i < size) {
        const QChar c = program.at(i);
        const QChar next = at(i + 1);
        if (c.isSpace() || isLineEnd(c)) {
            step();
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < size && !isLineEnd(program.at(i)))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i += 2;
            while (i < size && !(program.at(i) == QLatin1Char('*') && at(i + 1) == QLatin1Char('/')))
                step();
            i = std::min(size, i + 2);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            while (i < size && program.at(i) != c && !isLineEnd(program.at(i))) {
                if (program.at(i) == QLatin1Char('\\'))
                    step();
                if (i < size)
                    step();
            }
            i = std::min(size, i + 1);
            last = Last::Operand;
        } else if (c == QLatin1Char('`')) {
            ++i;
            templateText();
        } else if (c == QLatin1Char('}') && !templates.isEmpty() && templates.last() == 0) {
            templates.removeLast();
            ++i;
            templateText();
        } else if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
            if (!templates.isEmpty())
                templates.last() += c == QLatin1Char('{') ? 1 : -1;
            // After a block a slash starts an expression; after an object, rarely written so, a division.
            last = Last::Operator;
            ++i;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            last = Last::Operand;
            ++i;
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            while (i < size && (isWordCharacter(program.at(i)) || program.at(i) == QLatin1Char('.')
                                || ((program.at(i) == QLatin1Char('+') || program.at(i) == QLatin1Char('-'))
                                    && (program.at(i - 1) == QLatin1Char('e') || program.at(i - 1) == QLatin1Char('E')))))
                ++i;
            last = Last::Operand;
        } else if (isWordCharacter(c)) {
            const qsizetype start = i;
            while (i < size && isWordCharacter(program.at(i)))
                i += program.at(i) == QLatin1Char('\\') ? 2 : 1;
            i = std::min(i, size);
            last = startsAnExpression(program.mid(start, i - start)) ? Last::Operator : Last::Operand;
        } else if (c == QLatin1Char('/') && last != Last::Operand) {
            // A regular expression literal ends at the first slash outside a class, on its own line.
            qsizetype end = i + 1;
            bool inClass = false;
            while (end < size && !isLineEnd(program.at(end)) && (inClass || program.at(end) != QLatin1Char('/'))) {
                if (program.at(end) == QLatin1Char('\\'))
                    ++end;
                else if (program.at(end) == QLatin1Char('['))
                    inClass = true;
                else if (program.at(end) == QLatin1Char(']'))
                    inClass = false;
                ++end;
            }
            if (end < size && program.at(end) == QLatin1Char('/')) {
                const QString problem = patternProblem(program.mid(i + 1, end - i - 1));
                if (!problem.isEmpty())
                    return {problem, line};
                for (i = end + 1; i < size && isWordCharacter(program.at(i));)
                    ++i;
                last = Last::Operand;
            } else {
                ++i;
                last = Last::Operator;
            }
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && next == c) {
            // After "a++" a slash divides.
            i += 2;
            last = Last::Operand;
        } else {
            last = Last::Operator;
            ++i;
        }
    }
    return {};
}

} // namespace ScriptPatterns
