#pragma once

class Point;
class QObject;

// Makes the point class a stored type number names.
class PointFactory
{
public:
    enum Type { PlainPoint = 0, Bezier = 1 };
    // 1 gives a bezier point, every other value a plain point.
    static Point* createPoint(QObject* parent, int type);
    // The same, moved to (x, y); a bezier point keeps its handles at (0, 0).
    static Point* createPoint(QObject* parent, int type, double x, double y);
};
