#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>

class Controller;
class Fixture;
class PowerSupply;
class QDomDocument;

// One physical output of a controller, owning the supplies wired to it.
class ControllerPort : public QObject
{
    Q_OBJECT
public:
    ControllerPort(QObject* parent, Controller* controller);
    ~ControllerPort() override;

    QString uid() const { return m_uid; }
    QString portName() const { return m_portName; }
    // Refuses an empty or unchanged name with false.
    bool setPortName(const QString& name);

    QList<PowerSupply*> supplyList() const { return m_supplies; }
    // Takes the supply over; does not set the supply's controller port.
    void addSupply(PowerSupply* supply);
    Controller* controller() const { return m_controller; }
    void setController(Controller* controller) { m_controller = controller; }

    // The placement hint; passed on up to the controller.
    void setLastModifiedPowerSupply(PowerSupply* supply);
    PowerSupply* getLastModifiedPowerSupply() const { return m_lastModifiedSupply; }

    bool insertFixture(Fixture* fixture);
    bool removeFixture(Fixture* fixture);
    void clearPortBuffers();
    // Clears and destroys every supply.
    void clear();

    QDomElement createElement(QDomDocument& doc, bool& ok) const;
    static QDomElement firstElement(const QDomElement& parent);
    static bool objFromElement(QDomElement& element, QObject* parent, QString& error, ControllerPort*& out);
    bool loadElement(QDomElement& element, QString& error);

private:
    QString m_uid;
    QString m_portName;
    Controller* m_controller;
    PowerSupply* m_lastModifiedSupply = nullptr;
    QList<PowerSupply*> m_supplies;
};
