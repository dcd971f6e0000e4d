#pragma once

#include <QPoint>
#include <Qt>

class MapWidget;
class QScrollArea;
class QWidget;

// A map on screen and the mouse and key events a user gives it.
namespace MapEvents {

// Shows the map in a scroll area of 900 x 700 (which owns it), sized for the
// map at scale 1; wait for the area to be exposed before using it.
QScrollArea* show(MapWidget* map);
void press(QWidget* map, QPoint p, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A move with the given buttons (the left one by default) held.
void moveTo(QWidget* map, QPoint p, Qt::MouseButtons buttons = Qt::LeftButton);
void release(QWidget* map, QPoint p, Qt::MouseButton button = Qt::LeftButton);
void key(QWidget* map, int code, bool press);

} // namespace MapEvents
