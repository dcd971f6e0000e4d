#pragma once

#include <QBrush>
#include <QObject>
#include <QPen>
#include <QPixmap>

class Path;

// A path of the library, by uid, with the pen and brush it is drawn in.
class PaintablePath : public QObject
{
    Q_OBJECT
public:
    PaintablePath(const QPen& pen, const QBrush& brush, bool scalePenWidth, const QString& pathUid);

    // Looked up on every call: null when the library does not hold the uid.
    Path* path() const;
    QString pathUid() const { return m_pathUid; }
    QPixmap render(double scale);

signals:
    void dirty();

private:
    QPen m_pen;
    QBrush m_brush;
    bool m_scalePenWidth;
    QString m_pathUid;
};
