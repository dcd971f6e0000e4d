/*
 * Drives a map widget with synthetic input, partly through QTest and partly with events built by
 * hand; those are sent synchronously, so the map has handled them when the call returns.
 */
#include "mapevents.h"

#include "map/mapwidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>

namespace MapEvents {

QScrollArea* show(MapWidget* map)
{
    auto* area = new QScrollArea;
    area->setWidget(map);
    area->setWidgetResizable(false);
    map->setScrollArea(area);
    // The area does not resize its widget, so the map is given its size here.
    map->resize(map->sizeHint());
    area->resize(900, 700);
    area->show();
    return area;
}

void press(QWidget* map, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QTest::mousePress(map, button, modifiers, p);
}

void moveTo(QWidget* map, QPoint p, Qt::MouseButtons buttons)
{
    // No button changes during a move, hence NoButton; the held ones travel in buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(map->mapToGlobal(p)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(map, &move);
}

void release(QWidget* map, QPoint p, Qt::MouseButton button)
{
    QTest::mouseRelease(map, button, Qt::NoModifier, p);
}

void key(QWidget* map, int code, bool press)
{
    QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(map, &e);
}

} // namespace MapEvents
