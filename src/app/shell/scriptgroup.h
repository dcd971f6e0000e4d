#pragma once

#include <QColor>
#include <QVariant>
#include <QObject>
#include <QPointer>
#include <QString>

class Group;
class ScriptObjects;

// A group as scripts see it: the script API's group members, each edit
// checked as the property table checks it and made through the undoable
// commands of the table and the map. The group's identity, its editing
// states and their switches stay the program's own; of the numbering's
// switches, a script sets only whether numbers given by hand are kept.
class ScriptGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
public:
    ScriptGroup(Group* group, ScriptObjects& objects);
    Group* group() const;

    Q_INVOKABLE QString uid() const;
    Q_INVOKABLE QString name() const;
    Q_INVOKABLE void setName(const QString& name);
    Q_INVOKABLE double x() const;
    Q_INVOKABLE void setX(double x);
    Q_INVOKABLE double y() const;
    Q_INVOKABLE void setY(double y);
    Q_INVOKABLE double width() const;
    Q_INVOKABLE void setWidth(double width);
    Q_INVOKABLE double height() const;
    Q_INVOKABLE void setHeight(double height);
    Q_INVOKABLE bool active() const;
    Q_INVOKABLE void setActive(bool active);
    Q_INVOKABLE double xApparent() const;
    Q_INVOKABLE double yApparent() const;
    Q_INVOKABLE double widthApparent() const;
    Q_INVOKABLE double heightApparent() const;

    // Node order.
    Q_INVOKABLE int curNodeNum() const;
    Q_INVOKABLE QVariantList nodeOrder() const;
    Q_INVOKABLE int orderOfNode(QObject* node) const;
    Q_INVOKABLE void setNodeOrder(int curIndex, int newIndex, bool sorted);
    Q_INVOKABLE int getMode() const;
    // One of the six numbering modes (0 to 5), as the layout chooser sets it.
    Q_INVOKABLE void setMode(int mode);
    Q_INVOKABLE bool isSorted() const;
    Q_INVOKABLE bool ctrlMode() const;
    // Whether numbers given by hand are kept for the same nodes (numbering
    // by hand with Ctrl held switches it on).
    Q_INVOKABLE void setReuseExistingOrder(bool reuse);
    Q_INVOKABLE int orderNumberOfActiveNodes() const;
    Q_INVOKABLE int numberOfPossibleNodes() const;
    Q_INVOKABLE int numberOfNodes() const;
    Q_INVOKABLE void changeNodeOrder(QObject* entry);
    Q_INVOKABLE QVariantList orderedNodesAtPoint(qreal x, qreal y) const;
    Q_INVOKABLE bool setNodeOrderAtExactPoint(qreal x, qreal y, bool reusePreviousOrder,
                                              bool preventMultipleReorderingOfSameNode);

signals:
    void needsRepaint();
    void locationChanged(QObject* group, qreal x, qreal y);
    void nameChanged(QString uid, QString name);
    void clickPointerButton(bool checked);
    void activated(QString uid, bool active);
    void dimensionsChanged(QObject* group, qreal width, qreal height);
    void colorChanged(QObject* group, QColor color);

private:
    // Whether the group is in the project now; every member of the
    // stand-in, reading ones too, refuses one that is not.
    bool present() const;
    // present(), or the script hears that the object no longer exists.
    bool usable() const;
    bool checked(bool accepted, const QString& property, const QString& why) const;
    QObject* self() const;

    QPointer<Group> m_group;
    ScriptObjects& m_objects;
};
