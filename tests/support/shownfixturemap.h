#pragma once

#include <QObject>
#include <QPoint>

class FixtureLayer;
class MapWidget;
class QScrollArea;

// The base of tests that drive a shown map's fixture page with the mouse and
// keys: showMap() from init() (inside QVERIFY), closeMap() from cleanup().
class ShownFixtureMap : public QObject
{
    Q_OBJECT
protected:
    // Shows a new map in its scroll area on the fixture page at scale 1;
    // false when it did not come up that way.
    bool showMap();
    // Closes the map and forgets the undo steps and the held keys.
    void closeMap();

    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void moveTo(QPoint p);
    void release(QPoint p);
    void key(int code, bool press = true);
    // The description of the last undo step, empty when there is none.
    static QString lastStep();

    QScrollArea* m_area = nullptr;
    MapWidget* m_map = nullptr;
    FixtureLayer* m_layer = nullptr;
};
