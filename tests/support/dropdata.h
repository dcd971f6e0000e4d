#pragma once

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMap>
#include <QMimeData>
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

} // namespace DropData
