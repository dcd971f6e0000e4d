/*
 * Hands out five dark colours in turn from one shared instance; the sixth call gives dark blue
 * again, as 5 % 5 is 0.
 */
#include "indexedcolors.h"

IndexedColors* IndexedColors::getInstance()
{
    static IndexedColors* instance = new IndexedColors;
    return instance;
}

IndexedColors::IndexedColors()
    : m_colors{QColor(Qt::darkBlue), QColor(Qt::darkCyan), QColor(Qt::darkGreen), QColor(Qt::darkMagenta),
               QColor(Qt::darkYellow)}
{
}

QColor IndexedColors::nextIndexedColor()
{
    const QColor color = m_colors.at(m_counter % m_colors.size());
    ++m_counter;
    return color;
}
