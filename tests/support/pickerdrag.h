#pragma once

#include "map/mapitemtreeview.h"
#include "shows/timelinewidget.h"

#include <QCoreApplication>
#include <QDrag>
#include <QMimeData>
#include <QModelIndex>
#include <QTest>

#include <memory>

// A drag of the element picker's entry as the user starts it: a press on the
// entry and a move with the button held. The platform here ends a drag at
// once, so what it carries is taken from the drag object before it goes; the
// drop is delivered by hand (DropData::dragAndDrop). The release that ends
// the drag comes last. Null when no drag started.
inline std::unique_ptr<QMimeData> dragFromPicker(MapItemTreeView* picker, const QModelIndex& entry)
{
    // The previous drag's object is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    picker->scrollTo(entry);
    const QPoint at = picker->visualRect(entry).center();
    QTest::mousePress(picker->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseMove(picker->viewport(), at + QPoint(8, 0));
    const QList<QDrag*> drags = picker->findChildren<QDrag*>();
    std::unique_ptr<QMimeData> data;
    if (drags.size() == 1 && drags.first()->mimeData()) {
        data = std::make_unique<QMimeData>();
        const QMimeData* carried = drags.first()->mimeData();
        for (const QString& format : carried->formats())
            data->setData(format, carried->data(format));
    }
    QTest::mouseRelease(picker->viewport(), Qt::LeftButton, {}, at + QPoint(8, 0));
    return data;
}

// A point of the timeline's first row, a third of the way along, in global
// coordinates: where a drag from the picker is let go on the row. Null when
// the row is not in sight.
inline QPoint onFirstRow(TimelineWidget* timeline)
{
    for (int y = 0; y < timeline->height(); ++y) {
        if (timeline->convertPointToRow(y) == 0 && timeline->convertPointToRow(y + 10) == 0)
            return timeline->mapToGlobal(QPoint(timeline->width() / 3, y + 5));
    }
    return {};
}
