#pragma once

#include <QObject>
#include <QPainterPath>
#include <QString>

class IPanAndScale;

// A shape on the map whose covered nodes a timeline row's effects colour.
// Positions and sizes are map units; the "apparent" forms are map pixels at
// the map's current zoom and pan.
class Group : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
public:
    Group(QObject* parent, IPanAndScale& map);

    QString uid() const { return m_uid; }
    void setUid(const QString& uid) { m_uid = uid; }
    QString name() const { return m_name; }
    void setName(const QString& name);

    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    void setX(double x) { m_x = x; }
    void setY(double y) { m_y = y; }
    void setWidth(double width) { m_width = width; }
    void setHeight(double height) { m_height = height; }

    double xApparent() const;
    double yApparent() const;
    double widthApparent() const;
    double heightApparent() const;

    // The outline in map pixels, relative to the apparent position.
    QPainterPath getPainterPath() const;

    int getMode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    bool reuseExistingOrder() const { return m_reuseExistingOrder; }
    void setReuseExistingOrder(bool reuse) { m_reuseExistingOrder = reuse; }
    // Nodes numbered by rows (mode 4) or columns (mode 5) of the automatic order.
    bool rowColumnMode() const;

signals:
    void nameChanged(const QString& uid, const QString& name);

private:
    IPanAndScale& m_map;
    QString m_uid;
    QString m_name;
    double m_x = 100.0;
    double m_y = 100.0;
    double m_width = 0.0;
    double m_height = 0.0;
    int m_mode = 0;
    bool m_reuseExistingOrder = false;
};
