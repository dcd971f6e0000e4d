/*
 * Builds the shown forms of long texts and backtraces, with a translated note where something is
 * left out.
 */
#include "scripttext.h"

#include <QCoreApplication>

namespace ScriptText {

QString shortened(const QString& text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    qsizetype kept = most;
    // A pair split by the cut goes out whole and is counted: of 6000 characters with a high
    // surrogate at index 4999, 4999 stay and 1001 are reported.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return QCoreApplication::translate("ScriptText", "%1… (%2 more characters)")
        .arg(QStringView(text).left(kept), QString::number(text.size() - kept));
}

QString cutShort(const QString& text)
{
    return QCoreApplication::translate("ScriptText", "%1… (the rest is not shown)").arg(text);
}

QString cutDeep(const QString& text, int deepest)
{
    return QCoreApplication::translate("ScriptText", "%1… (lists within lists more than %2 deep are not shown)")
        .arg(text)
        .arg(deepest);
}

QStringList shortenedTrace(const QStringList& frames)
{
    QStringList shown;
    // Cutting 11 frames would save no line, so they stay whole; 12 become 5, a note of 2 more, and
    // 5.
    const bool cut = frames.size() > 2 * kEndFrames + 1;
    const qsizetype innermost = cut ? kEndFrames : frames.size();
    for (qsizetype i = 0; i < innermost; ++i)
        shown << shortened(frames.at(i));
    if (!cut)
        return shown;
    shown << QCoreApplication::translate("ScriptText", "… (%1 more frames)").arg(frames.size() - 2 * kEndFrames);
    for (qsizetype i = frames.size() - kEndFrames; i < frames.size(); ++i)
        shown << shortened(frames.at(i));
    return shown;
}

} // namespace ScriptText
