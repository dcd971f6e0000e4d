#pragma once

#include <QColor>
#include <QList>

// The small cycle of display colours handed to new supply ports, so that the
// fixtures of different ports are told apart on the map. It runs on across
// projects for the life of the process.
class IndexedColors
{
public:
    static IndexedColors* getInstance();
    QColor nextIndexedColor();

private:
    IndexedColors();

    QList<QColor> m_colors;
    int m_counter = 0;
};
