#pragma once

#include <QColor>
#include <QBrush>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QPen>
#include <QRectF>
#include <QString>

#include <memory>

// A paint device that draws nothing and keeps what was asked of it: the
// texts with the font and pen they were drawn with, the rectangles with
// their pen, and the images with where they went. For tests that check how
// something paints rather than which pixels came out.
class RecordingPaintDevice : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QFont font;
        QColor color;
        QPointF baseline; // where the text's baseline starts
    };
    struct Rect
    {
        QRectF rect;
        QPen pen;
        QBrush brush;
    };
    struct Line
    {
        QLineF line;
        QColor color;
    };
    struct Image
    {
        QRectF target;
        QSize size;
    };

    explicit RecordingPaintDevice(const QSize& size = QSize(1000, 1000));
    ~RecordingPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    QList<Text> texts;
    QList<Rect> rects;
    QList<Image> images;
    QList<Line> lines;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};
