/*
 * Handles keys in event() rather than keyPressEvent(), because QWidget would otherwise use Tab and
 * Backtab to move the focus. Keys handled here return true and do not reach QLineEdit; the others
 * go on to it as usual.
 */
#include "nodeaddresseditwidget.h"

#include <QKeyEvent>

NodeAddressEditWidget::NodeAddressEditWidget(QWidget* parent) : QLineEdit(parent) {}

bool NodeAddressEditWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            emit canceled();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The address goes out before the step, so a receiver gets it before it is told to
            // change node.
            emit gotAddress(text());
            emit nextNode();
            return true;
        case Qt::Key_Backtab:
            emit gotAddress(text());
            emit previousNode();
            return true;
        case Qt::Key_Up:
            // Text that is no number counts as 0, so Up gives 1 and Down stays at 0.
            setText(QString::number(text().toInt() + 1));
            selectAll();
            return true;
        case Qt::Key_Down:
            setText(QString::number(qMax(0, text().toInt() - 1)));
            selectAll();
            return true;
        default:
            break;
        }
        break;
    }
    case QEvent::ContextMenu:
        return true;
    case QEvent::FocusOut:
        emit gotAddress(text());
        emit canceled();
        return true;
    default:
        break;
    }
    return QLineEdit::event(event);
}
