#pragma once

#include "showtestbed.h"

#include "shows/timelinelocation.h"
#include "shows/timelinerowwidget.h"
#include "shows/timelinewidget.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QWidget>

// A shown timeline on the test bed's show, as the Timelines panel lays it
// out: the row headers, the canvas 15 pixels lower beside them, the location
// with its bars and zoom, and a line edit that could take the focus. The
// show has a row for "Second", one for "First", then five without a group;
// the zoom shows 200 frames across the canvas.
struct TimelineRig
{
    explicit TimelineRig(QSize canvasSize = QSize(800, 300))
    {
        first = bed.group(QStringLiteral("First"));
        second = bed.group(QStringLiteral("Second"));
        location = new TimelineLocation(&vertical, &horizontal, &zoom, nullptr, nullptr, &window);
        rows = new TimelineRowWidget(location, &window);
        rows->setGeometry(0, 0, 150, canvasSize.height() + 15);
        canvas = new TimelineWidget(location, &window);
        canvas->setGeometry(150, 15, canvasSize.width(), canvasSize.height());
        other = new QLineEdit(&window);
        other->setGeometry(0, canvasSize.height() + 20, 100, 20);
        QObject::connect(canvas, &TimelineWidget::widgetResized, location, &TimelineLocation::handleWidgetResized);
        QObject::connect(canvas, &TimelineWidget::rowClicked, rows, &TimelineRowWidget::handleRowClicked);
        location->setMainWidget(canvas);
        window.resize(canvasSize.width() + 150, canvasSize.height() + 45);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("timeline window not exposed");
        ShowModel::Instance()->setShowActive(bed.show()->uid());
        location->setShow(bed.show());
        zoom.setValue(zoom.maximum());
    }

    Show* show() const { return bed.show(); }

    // The middle of a frame on a row, in canvas coordinates.
    QPoint at(qint64 frame, int row) const
    {
        const ActiveLocation l = location->activeLocation();
        return QPoint(int(10.0 + double(frame - l.firstFrame) * l.pixelsPerFrame + l.pixelsPerFrame / 2),
                      int(l.firstRowY + (row - l.firstRow) * l.pixelsPerRow + 12));
    }

    ShowTestBed bed;
    Group* first = nullptr;
    Group* second = nullptr;
    QScrollBar vertical{Qt::Vertical};
    QScrollBar horizontal{Qt::Horizontal};
    QSlider zoom;
    QWidget window;
    TimelineLocation* location = nullptr;
    TimelineRowWidget* rows = nullptr;
    TimelineWidget* canvas = nullptr;
    QLineEdit* other = nullptr;
};
