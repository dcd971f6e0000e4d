#pragma once

#include "controllertype.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Command;
class Controller;
class Fixture;
class Node;
class PowerSupplyPort;
class QDomDocument;

// Owner of every controller. It keeps apart the project's own controller
// (whose port tree receives every painted frame and which alone is saved in
// the project file), the listed device controllers, and the active one among
// them, which connects, plays live and receives rendered shows. The project's
// own controller is replaced on every new or loaded project: ask
// fakeController() each time rather than keeping the pointer.
class QPainter;

class ControllerModel : public QObject
{
    Q_OBJECT
public:
    static ControllerModel* Instance();
    static void cleanup();
    ~ControllerModel() override;

    // A new controller of that kind, or null (with a debug line) for a kind
    // that is refused or not available.
    Controller* createController(ControllerType type);
    Controller* fakeController() const { return m_fakeController; }
    // Installs the controller as the project's own one; the previous one is
    // neither deleted nor disconnected.
    void setFakeController(Controller* controller);
    void deleteFakeController();
    void addPortToFakeController();

    QList<Controller*> listControllers() const { return m_controllers; }
    // Lists a controller made elsewhere (a discovered device, a simulated one
    // in tests); the model becomes its parent.
    void appendController(Controller* controller);
    // A listed controller by uid; the project's own one is not searched.
    Controller* controller(const QString& uid) const;
    // The supply port with that uid: the project's own controller first, then
    // the listed ones.
    PowerSupplyPort* powerSupplyPort(const QString& uid) const;
    // Every supply port of the project's own and the listed controllers.
    QList<PowerSupplyPort*> supplyPorts() const;

    bool insertFixture(Fixture* fixture);
    bool removeFixture(Fixture* fixture);
    bool insertAddressedNode(Node* node);
    // Between these, every supply port files the nodes it accepts and works
    // out its buffer, addresses and overlaps once, at the end: a whole map
    // loads in time linear in its nodes. Nested pairs count.
    void beginNodeBatch();
    void endNodeBatch();
    // A node batch for as long as it lives.
    class NodeBatch
    {
    public:
        NodeBatch() { ControllerModel::Instance()->beginNodeBatch(); }
        ~NodeBatch() { ControllerModel::Instance()->endNodeBatch(); }
        NodeBatch(const NodeBatch&) = delete;
        NodeBatch& operator=(const NodeBatch&) = delete;
    };

    void setActiveController(const QString& uid);
    Controller* activeController() const { return m_activeController; }
    QString activeControllerUid() const;
    Command* createSetActiveControllerCommand(QObject* parent, const QString& uid);
    bool isLivePlayEnabled() const;

    // Marks on the map every node whose channels overlap another node's, for
    // every supply port of the project's own controller.
    void paintConflicts(QPainter& painter) const;

    // Drops the discovered (connectable) controllers from the list; they stay
    // our children until the model goes.
    void clearRealControllers();
    void clear(bool deleteControllers);
    // Every connected controller lets its device go, as the program quits
    // (see Controller::disconnectForExit).
    void disconnectAllForExit();

    QDomElement createElement(QDomDocument& doc, bool& ok);
    bool loadDocument(QDomDocument& doc, QString& error);
    void doneLoadingProject();

public slots:
    void toggleLivePlay();
    // Replaces the project's own controller by a new one with two outputs.
    void createFakeController();
    void handleControllerDisconnected();

signals:
    void controllerListChanged();
    void activeControllerChanged(const QString& uid);
    void fakeControllerChanged(bool onlyAppendedNewPorts);
    void livePlayEnabled(bool b);
    void startRendering();
    void finishRendering();
    void startDownloading();
    void finishDownloading();

private:
    ControllerModel();

    static ControllerModel* instance;

    QList<Controller*> m_controllers;
    Controller* m_activeController = nullptr;
    Controller* m_fakeController = nullptr;
    // Supply ports by uid, the project's own controller's first, kept until
    // an output tree changes shape: every node patched looks its port up.
    mutable QHash<QString, QPointer<PowerSupplyPort>> m_portIndex;
    mutable quint64 m_portIndexVersion = 0;
    int m_nodeBatchDepth = 0;
    QList<QPointer<PowerSupplyPort>> m_batchPorts;
};
