#pragma once

#include "project/xmltree.h"

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QPainterPath>

class Hotspot;
class Point;

// The outline geometry of a group: shapes, each a closed ring of points,
// named by a uid in the path library. Points and hotspots are counted "flat":
// the first shape's, then the second's, and so on.
class Path : public QObject
{
    Q_OBJECT
public:
    Path();
    ~Path() override;

    QString uid() const { return m_uid; }
    // A fresh uid, for a path read under one another path already has.
    void renewUid();
    int numShapes() const { return m_shapes.size(); }
    QList<Point*> shape(int index) const { return m_shapes.at(index); }

    void startNewShape();
    // Appends to the last shape; the path must have one.
    void addPoint(Point* point);
    void addPoint(double x, double y);
    void addPoint(double x, double y, double clx, double cly, double crx, double cry);
    // Takes the point out of the first shape holding it; the point is not deleted.
    bool removePoint(Point* point);
    // Deletes every point and leaves no shape at all.
    void clear();

    int numPoints() const;
    Point* pointAt(unsigned index) const;
    int numHotspots() const;
    Hotspot* hotspotAt(unsigned index) const;

    // Rebuilt on every call; valid until the next call.
    QPainterPath* painterPath(double scale);

    // Copies the points as new objects; the uid stays this path's own.
    Path& operator=(const Path& other);

    QDomElement createElement(QDomDocument& doc, bool& ok);
    virtual bool loadElement(const XmlElement& element, QString& error, bool keepUid);

    static XmlElement firstElement(const XmlElement& parent);
    static bool pathFromElement(XmlElement& element, QObject* parent, QString& error, Path*& path);
    static bool uniquePathFromElement(XmlElement& element, QObject* parent, QString& error, Path*& path);

signals:
    void dirty();

private slots:
    void handlePointDirty();
    // A point owned by its group can go with the group; the path, which lives
    // on in the library, must not keep it.
    void handlePointDestroyed(QObject* object);

private:
    static bool readPath(XmlElement& element, QString& error, Path*& path, bool keepUid);
    void calculatePath(double scale);

    QString m_uid;
    QList<QList<Point*>> m_shapes;
    QPainterPath m_painterPath;
};
