#pragma once

#include <QTextFrame>
#include <QTextTable>

// How many tables the frame holds, those in their cells included.
inline int tableCount(const QTextFrame* frame)
{
    int count = 0;
    const QList<QTextFrame*> children = frame->childFrames();
    for (const QTextFrame* child : children)
        count += tableCount(child) + (qobject_cast<const QTextTable*>(child) ? 1 : 0);
    return count;
}
