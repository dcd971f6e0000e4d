/*
 * Turns a mouse press into a signal and accepts the event.
 */
#include "myframe.h"

#include <QMouseEvent>

void MyFrame::mousePressEvent(QMouseEvent* e)
{
    emit clicked(e);
    e->accept();
}
