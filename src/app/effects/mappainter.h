#pragma once

#include <QPainterPath>

#include <memory>

class QImage;
class QPainter;
class QPointF;

// What an effect paints its map picture with: the caller's painter, or one of
// its own on the effect's image, and the group outline moved by the offset
// when there is one.
class MapPainter
{
public:
    MapPainter(QImage& image, const QPainterPath& outline, const QPointF* offset, QPainter* painter);
    ~MapPainter();

    // False when there is neither a painter nor an image to paint on.
    bool isValid() const { return m_painter != nullptr; }
    QPainter& painter() const { return *m_painter; }
    const QPainterPath& path() const { return m_path; }

private:
    std::unique_ptr<QPainter> m_own;
    QPainter* m_painter = nullptr;
    QPainterPath m_path;
};
