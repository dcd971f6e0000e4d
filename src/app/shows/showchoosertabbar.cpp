/*
 * Feeds the base class an artificial left press and release before a right press, so the tab has
 * changed by the time the real event is handled.
 */
#include "shows/showchoosertabbar.h"

#include <QMouseEvent>

ShowChooserTabBar::ShowChooserTabBar(QWidget* parent) : QTabBar(parent) {}

void ShowChooserTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::RightButton) {
        // A left click at the same place selects the tab first.
        QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                          event->globalPosition(), Qt::LeftButton, Qt::LeftButton, event->modifiers());
        QTabBar::mousePressEvent(&press);
        QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->scenePosition(),
                            event->globalPosition(), Qt::LeftButton, Qt::NoButton, event->modifiers());
        QTabBar::mouseReleaseEvent(&release);
    }
    QTabBar::mousePressEvent(event);
}

void ShowChooserTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // QWidget's default handler calls mousePressEvent(), so the second press passes through the
    // override above before the signal goes out.
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}
