/*
 * Draws a library path into a transparent pixmap just large enough for the outline and its pen,
 * and passes on the path's dirty signal.
 */
#include "paintablepath.h"

#include "path.h"
#include "pathlibrary.h"

#include <QImage>
#include <QPainter>

PaintablePath::PaintablePath(const QPen& pen, const QBrush& brush, bool scalePenWidth, const QString& pathUid)
    : QObject(nullptr), m_pen(pen), m_brush(brush), m_scalePenWidth(scalePenWidth), m_pathUid(pathUid)
{
    if (Path* p = path())
        connect(p, &Path::dirty, this, &PaintablePath::dirty);
}

Path* PaintablePath::path() const
{
    return PathLibrary::Instance()->getPath(m_pathUid);
}

QPixmap PaintablePath::render(double scale)
{
    Path* p = path();
    Q_ASSERT_X(p, "PaintablePath::render", "path not in the library");
    QPen pen = m_pen;
    // The outline comes already scaled from the path, so the pen needs scaling of its own: width 2
    // at scale 1.5 draws 3 wide.
    if (m_scalePenWidth)
        pen.setWidthF(pen.widthF() * scale);
    const QPainterPath painterPath = *p->painterPath(scale);
    const QRectF r = painterPath.boundingRect();
    const double w = pen.widthF();
    QImage image(int(r.width() + 2 * w), int(r.height() + 2 * w), QImage::Format_ARGB32_Premultiplied);
    // An outline and pen without any extent give a null image, which cannot be painted on.
    if (image.isNull())
        return QPixmap();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(pen);
    painter.setBrush(m_brush);
    painter.drawPath(painterPath);
    painter.end();
    return QPixmap::fromImage(image);
}
