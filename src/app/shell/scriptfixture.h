#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

class Command;
class Fixture;
class ScriptObjects;

// A fixture as scripts see it: the script API's fixture members, each edit
// checked as the property table checks it and made through the table's
// undoable commands.
class ScriptFixture : public QObject
{
    Q_OBJECT
public:
    ScriptFixture(Fixture* fixture, ScriptObjects& objects);
    Fixture* fixture() const;

    Q_INVOKABLE QString uid() const;
    Q_INVOKABLE int type() const;
    Q_INVOKABLE QString name() const;
    Q_INVOKABLE void setName(const QString& name);
    Q_INVOKABLE int curveType() const;
    Q_INVOKABLE void setCurveType(int curveType);
    Q_INVOKABLE int onBoardCurveType() const;
    Q_INVOKABLE void setOnBoardCurveType(int curveType);
    Q_INVOKABLE int ioMode() const;
    // The mode id, one of those the fixture's colour profile offers.
    Q_INVOKABLE bool setIOModeID(int mode);
    Q_INVOKABLE int currentIOModeIDIndex() const;
    Q_INVOKABLE int ioModeForIndex(int index) const;
    Q_INVOKABLE int huelockEnabled() const;
    // A Huelock state the fixture's IO mode offers.
    Q_INVOKABLE void setHueLockEnabled(int enabled);
    Q_INVOKABLE int currentHueLockEnabledIndex() const;
    Q_INVOKABLE int bitsPerChannel() const;
    Q_INVOKABLE int bitsPerChannelIndex() const;
    Q_INVOKABLE double rotation() const;
    Q_INVOKABLE void setRotation(double degrees);
    Q_INVOKABLE double x() const;
    Q_INVOKABLE void setX(double x);
    Q_INVOKABLE double y() const;
    Q_INVOKABLE void setY(double y);
    Q_INVOKABLE void setLocation(double x, double y);
    Q_INVOKABLE QPointF center() const;
    Q_INVOKABLE double width() const;
    Q_INVOKABLE void setWidth(double width);
    Q_INVOKABLE double height() const;
    Q_INVOKABLE void setHeight(double height);
    Q_INVOKABLE QString portUid() const;
    Q_INVOKABLE QString portName() const;
    Q_INVOKABLE bool active() const;
    Q_INVOKABLE void setActive(bool active);
    // Null for an index out of range.
    Q_INVOKABLE QObject* node(int index) const;

signals:
    void activated(QString uid, bool active);
    void needsRepaint();
    void locationChanged(QObject* fixture, qreal x, qreal y);
    void dimensionsChanged(QObject* fixture, qreal width, qreal height);
    void nameChanged(QString uid, QString name);
    void colorChanged(QObject* fixture, QColor color);
    void portChanged(QObject* fixture, QString portUid);
    void addressChanged(QObject* fixture, int index, int address);
    void nodeTypeAboutToChange(QObject* fixture, int nodeType);
    void nodeTypeChanged(QObject* fixture, int nodeType);
    void curveTypeChanged(QObject* fixture, int curveType);
    void onBoardCurveTypeChanged(QObject* fixture, int curveType);
    void ioModeChanged(QObject* fixture, int mode);
    void rotationChanged(QObject* fixture, qreal rotation);
    void huelockProfileIDChanged(QObject* fixture, int profile);
    void huelockEnabledChanged(QObject* fixture, int enabled);

private:
    // Whether the value passes the check of the property table's row for
    // it; a script hears the refusal otherwise.
    bool checked(bool accepted, const QString& property, const QString& why) const;
    // Whether the fixture is in the project now; every member of the
    // stand-in, reading ones too, refuses one that is not.
    bool present() const;
    // present(), or the script hears that the object no longer exists.
    bool usable() const;
    bool positionChecked(double value, Qt::Orientation orientation, const QString& property) const;
    void moveTo(double x, double y);
    void setSize(double width, double height);
    // A change of the fixture's place, angle or size, as one step that the
    // groups it leaves or comes under follow.
    void runMove(Command* command);
    QObject* self() const;

    QPointer<Fixture> m_fixture;
    ScriptObjects& m_objects;
};
