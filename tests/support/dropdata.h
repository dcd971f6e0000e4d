#pragma once

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMap>
#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

// Drag data as another program or widget would send it, and the events that carry it.
namespace DropData {

using Formats = QMap<QString, QByteArray>;

// Each format with its bytes; with qtColour also Qt's own colour data.
inline std::unique_ptr<QMimeData> mimeData(const Formats& formats, bool qtColour = false)
{
    auto data = std::make_unique<QMimeData>();
    for (auto it = formats.cbegin(); it != formats.cend(); ++it)
        data->setData(it.key(), it.value());
    if (qtColour)
        data->setColorData(QColor(Qt::green));
    return data;
}

// Whether the widget accepted a drag entering it with the data.
inline bool sendDragEnter(QWidget* target, QMimeData* data, QPoint at = QPoint(5, 5))
{
    QDragEnterEvent event(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Whether the widget accepted the data dropped on it. Delivered straight to
// the widget: the application routes a drop to the target of the drag in
// progress, and a test has no drag in progress.
inline bool sendDrop(QWidget* target, QMimeData* data, QPoint at = QPoint(5, 5))
{
    QDropEvent event(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    static_cast<QObject*>(target)->event(&event);
    return event.isAccepted();
}

// The widget of the window under a point (global coordinates) that takes
// drops, as the window looks for it; null when there is none.
inline QWidget* dropTargetAt(QWidget* window, QPoint global)
{
    QWidget* target = window->childAt(window->mapFromGlobal(global));
    if (!target)
        target = window;
    while (target && !target->isWindow() && !target->acceptDrops())
        target = target->parentWidget();
    return target && target->acceptDrops() ? target : nullptr;
}

// A drag carried over the points of a path (global coordinates) and let go
// at the last, delivered as the window delivers a drag in progress: each
// widget under the path that takes drops gets an enter, then a move that
// starts accepted as the enter was, and a leave when the drag passes on.
// When the move at the last point ends accepted its widget gets the drop;
// otherwise the drag is cancelled with a leave. The events pass the
// application's filters, as a scroll area's viewport needs. True when the
// drop was taken.
inline bool dragAndDrop(QWidget* window, const QList<QPoint>& path, const QMimeData* data)
{
    QWidget* target = nullptr;
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
    for (const QPoint& global : path) {
        QWidget* under = dropTargetAt(window, global);
        if (under != target && target) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(target, &leave);
            accepted = false;
        }
        const QPoint at = under ? under->mapFromGlobal(global) : QPoint();
        if (under && under != target) {
            QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            enter.ignore();
            QApplication::sendEvent(under, &enter);
            accepted = enter.isAccepted();
            action = enter.dropAction();
        }
        target = under;
        if (!target)
            continue;
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        if (accepted) {
            move.setDropAction(action);
            move.accept();
        }
        QApplication::sendEvent(target, &move);
        accepted = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
        action = move.dropAction();
    }
    if (!target)
        return false;
    if (!accepted) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return false;
    }
    QDropEvent drop(QPointF(target->mapFromGlobal(path.last())), Qt::CopyAction, data, Qt::LeftButton,
                    Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace DropData
