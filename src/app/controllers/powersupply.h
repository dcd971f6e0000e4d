#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>

class ControllerPort;
class Fixture;
class PowerSupplyPort;
class QDomDocument;

// A power/data supply wired to one controller output, owning its supply
// ports. Subclasses differ only by their type name, default name and the
// port they come with; the type name is what the project file stores.
class PowerSupply : public QObject
{
    Q_OBJECT
public:
    PowerSupply(QObject* parent, ControllerPort* port);
    ~PowerSupply() override;

    virtual QString type() const;

    QString uid() const { return m_uid; }
    QString supplyName() const { return m_supplyName; }
    // Refuses an empty or unchanged name with false.
    bool setSupplyName(const QString& name);

    QList<PowerSupplyPort*> portList() const { return m_ports; }
    // Takes the port over; does not set the port's supply.
    void appendPort(PowerSupplyPort* port);
    ControllerPort* controllerPort() const { return m_controllerPort; }
    void setControllerPort(ControllerPort* port) { m_controllerPort = port; }

    // The placement hint; passed on up to the controller port and controller.
    void setLastModifiedPort(PowerSupplyPort* port);
    PowerSupplyPort* getLastModifiedPort() const { return m_lastModifiedPort; }

    bool insertFixture(Fixture* fixture);
    bool removeFixture(Fixture* fixture);
    void clearPortBuffers();
    // Releases the ports' buffers and destroys the ports.
    void clear();

    QDomElement createElement(QDomDocument& doc, bool& ok) const;
    static QDomElement firstElement(const QDomElement& parent);
    static bool objFromElement(QDomElement& element, QObject* parent, QString& error, PowerSupply*& out);
    bool loadElement(QDomElement& element, QString& error);

private:
    QList<PowerSupplyPort*> m_ports;
    QString m_uid;
    QString m_supplyName;
    ControllerPort* m_controllerPort;
    PowerSupplyPort* m_lastModifiedPort = nullptr;
};
