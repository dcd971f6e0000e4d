/*
 * Keeps one project-wide list of device controllers beside a separate fake controller, whose ports
 * receive the project's fixtures and are what gets saved. Lookups of a supply port by uid go
 * through a cached index, rebuilt when OutputTree::version() differs from the version it was built
 * for, so code here calls OutputTree::changed() whenever it replaces the fake controller or alters
 * the list. At most one listed controller is active, and live play is switched through it. Signals
 * of controllers built by createController() are passed on, so listeners need only connect to the
 * model.
 */
#include "controllermodel.h"

#include "controller.h"
#include "controllerport.h"
#include "fenrowcontroller.h"
#include "outputtree.h"
#include "player3/os3controller.h"
#include "powersupply.h"
#include "powersupplyport.h"
#include "project/fixture.h"
#include "project/node.h"
#include "undo/setcontrolleractivecommand.h"
#include "usbplayer/briselcontroller.h"

#include <QDebug>
#include <QDomDocument>
#include <QPainter>

#include <utility>

namespace {
// These names are part of the saved project: loadDocument() looks the element up by the same
// constant that createElement() writes, so changing it makes existing projects fail to load.
const QString CONTROLLER_MODEL_ROOT = QStringLiteral("ControllerModel");
const QString CONTROLLER_MODEL_ACTIVE_CONTROLLER_ATTRIBUTE = QStringLiteral("activeController");
} // namespace

ControllerModel* ControllerModel::instance = nullptr;

ControllerModel* ControllerModel::Instance()
{
    if (!instance)
        instance = new ControllerModel;
    return instance;
}

// The pointer is nulled only after the delete, so a call to Instance() during destruction still
// returns the dying model instead of building a second one. A call after cleanup() starts a fresh
// model.
void ControllerModel::cleanup()
{
    delete instance;
    instance = nullptr;
}

ControllerModel::ControllerModel() : QObject(nullptr)
{
    createFakeController();
}

ControllerModel::~ControllerModel()
{
    clear(true);
}

// Builds a controller of the given type, or returns null for Ostrel2 and unknown types. A Project
// controller becomes the fake controller and stays out of m_controllers, so controller() and
// setActiveController() cannot find it; the others are appended to the list.
Controller* ControllerModel::createController(ControllerType type)
{
    Controller* created = nullptr;
    switch (type) {
    case ControllerType::Ostrel2:
        qDebug() << "Ignoring Ostrel2 Controller";
        break;
    case ControllerType::Project:
        created = new Controller(this, ControllerType::Project);
        m_fakeController = created;
        OutputTree::changed();
        connect(created, &Controller::loadedPorts, this, &ControllerModel::fakeControllerChanged);
        emit fakeControllerChanged(false);
        break;
    case ControllerType::Fenrow:
        created = new FenrowController(this, ControllerType::Fenrow);
        break;
    case ControllerType::Os3:
        created = new Os3Controller(this, ControllerType::Os3);
        break;
    case ControllerType::Brisel:
        created = new BriselController(this, ControllerType::Brisel);
        break;
    default:
        qDebug() << "Unknown controller type:" << int(type);
        break;
    }

    if (created) {
        if (created->type() != ControllerType::Project) {
            m_controllers.append(created);
            OutputTree::changed();
        }
        connect(created, &Controller::startRendering, this, &ControllerModel::startRendering);
        connect(created, &Controller::finishRendering, this, &ControllerModel::finishRendering);
        connect(created, &Controller::startDownloading, this, &ControllerModel::startDownloading);
        connect(created, &Controller::finishDownloading, this, &ControllerModel::finishDownloading);
        connect(created, &Controller::disconnected, this, &ControllerModel::handleControllerDisconnected);
    }
    // Sent even when nothing was created, so a listener must not take it as proof of a new entry.
    emit controllerListChanged();
    return created;
}

// Replaces the fake controller with a default one: two output ports, each with one supply that has
// one supply port. The fixtures of a new project therefore have ports to go to before any device
// is known.
void ControllerModel::createFakeController()
{
    deleteFakeController();
    auto* controller = new Controller(this, ControllerType::Project);
    m_fakeController = controller;
    OutputTree::changed();
    connect(controller, &Controller::loadedPorts, this, &ControllerModel::fakeControllerChanged);

    const QString portNames[2] = {tr("Output Port 1"), tr("Output Port 2")};
    const QString supplyNames[2] = {tr("Supply on Output 1"), tr("Supply on Output 2")};
    const QString supplyPortNames[2] = {tr("Supply Port 1"), tr("Supply Port 2")};
    for (int i = 0; i < 2; ++i) {
        auto* port = new ControllerPort(controller, controller);
        controller->appendPort(port);
        port->setPortName(portNames[i]);
        auto* supply = new PowerSupply(port, port);
        supply->setSupplyName(supplyNames[i]);
        port->addSupply(supply);
        auto* supplyPort = new PowerSupplyPort(supply, supply, true);
        supplyPort->setPortName(supplyPortNames[i]);
        supply->appendPort(supplyPort);
    }
    emit fakeControllerChanged(false);
}

void ControllerModel::setFakeController(Controller* controller)
{
    m_fakeController = controller;
    OutputTree::changed();
    emit controllerListChanged();
    emit fakeControllerChanged(false);
}

void ControllerModel::deleteFakeController()
{
    // The member is cleared and the tree marked as changed before the delete, so code reached from
    // the destructor finds no fake controller rather than a half-destroyed one.
    Controller* doomed = m_fakeController;
    m_fakeController = nullptr;
    OutputTree::changed();
    delete doomed;
}

void ControllerModel::addPortToFakeController()
{
    if (m_fakeController)
        m_fakeController->createNewControllerPort();
}

Controller* ControllerModel::controller(const QString& uid) const
{
    for (Controller* listed : m_controllers) {
        if (listed->uid() == uid)
            return listed;
    }
    return nullptr;
}

namespace {
// Indexes the controller's supply ports; a uid met before keeps its first port.
void indexSupplyPorts(const Controller* controller, QHash<QString, QPointer<PowerSupplyPort>>& index)
{
    for (ControllerPort* port : controller->portList()) {
        for (PowerSupply* supply : port->supplyList()) {
            for (PowerSupplyPort* supplyPort : supply->portList()) {
                if (!index.contains(supplyPort->uid()))
                    index.insert(supplyPort->uid(), supplyPort);
            }
        }
    }
}
} // namespace

// Returns null for an unknown uid and also for a port deleted since the index was built, because
// the index holds QPointers. Other methods call it with an empty uid just for the refresh and
// ignore the result.
PowerSupplyPort* ControllerModel::powerSupplyPort(const QString& uid) const
{
    if (m_portIndexVersion != OutputTree::version()) {
        m_portIndex.clear();
        // The fake controller goes in first. As the first port met keeps a uid, its port wins over
        // a listed controller's port with the same uid.
        if (m_fakeController)
            indexSupplyPorts(m_fakeController, m_portIndex);
        for (Controller* listed : m_controllers)
            indexSupplyPorts(listed, m_portIndex);
        m_portIndexVersion = OutputTree::version();
    }
    return m_portIndex.value(uid).data();
}

// The order is that of a hash, so callers must not rely on it. Ports sharing a uid appear once, as
// the one that was indexed first.
QList<PowerSupplyPort*> ControllerModel::supplyPorts() const
{
    powerSupplyPort(QString()); // brings the index up to date
    QList<PowerSupplyPort*> ports;
    ports.reserve(m_portIndex.size());
    for (const QPointer<PowerSupplyPort>& port : std::as_const(m_portIndex)) {
        if (port)
            ports.append(port);
    }
    return ports;
}

bool ControllerModel::insertFixture(Fixture* fixture)
{
    if (!fixture || !m_fakeController)
        return false;
    return m_fakeController->insertFixture(fixture);
}

bool ControllerModel::removeFixture(Fixture* fixture)
{
    if (!fixture || !m_fakeController)
        return false;
    // Straight to the port the fixture names when it is one of the fake
    // controller's: asking every port in turn, for every fixture of a rig of
    // thousands of ports, made closing it take seconds.
    if (PowerSupplyPort* named = powerSupplyPort(fixture->portUid())) {
        const PowerSupply* supply = named->getPowerSupply();
        const ControllerPort* output = supply ? supply->controllerPort() : nullptr;
        if (output && output->controller() == m_fakeController && named->removeFixture(fixture))
            return true;
    }
    // Reached when the named port is unknown, belongs to a listed controller or did not hold the
    // fixture; the slower search through the fake controller then decides the result.
    return m_fakeController->removeFixture(fixture);
}

// Batches nest by counting: with two begins and two ends the depth runs 1, 2, 1, 0, and the ports
// are told only at the first begin and the last end. Each begin needs its own end, or the ports
// stay in batch mode.
void ControllerModel::beginNodeBatch()
{
    if (m_nodeBatchDepth++ > 0)
        return;
    powerSupplyPort(QString()); // brings the index up to date
    for (const QPointer<PowerSupplyPort>& port : std::as_const(m_portIndex)) {
        if (port) {
            port->beginNodeBatch();
            // The ports are remembered because the index may be rebuilt during the batch; the end
            // must reach exactly those that were told of the beginning.
            m_batchPorts.append(port);
        }
    }
}

void ControllerModel::endNodeBatch()
{
    // An end without a begin is ignored, which keeps the depth from going below zero.
    if (m_nodeBatchDepth == 0 || --m_nodeBatchDepth > 0)
        return;
    // The list is emptied before the ports are called, so a batch begun from within one of those
    // calls collects its ports in a fresh list.
    const QList<QPointer<PowerSupplyPort>> ports = std::exchange(m_batchPorts, {});
    for (const QPointer<PowerSupplyPort>& port : ports) {
        if (port)
            port->endNodeBatch();
    }
}

// True means that the node's port was found and given the node; whatever the port then does with
// it is not reported.
bool ControllerModel::insertAddressedNode(Node* node)
{
    if (!node)
        return false;
    PowerSupplyPort* port = powerSupplyPort(node->portUid());
    if (!port)
        return false;
    port->insertAddressedNode(node);
    return true;
}

// Only listed controllers can become active, never the fake one. An empty uid just clears the
// choice and emits nothing, while an unknown uid clears it and reports live play as off.
void ControllerModel::setActiveController(const QString& uid)
{
    m_activeController = nullptr;
    if (uid.isEmpty())
        return;
    const QList<Controller*> listed = m_controllers;
    for (Controller* candidate : listed) {
        if (candidate->uid() == uid) {
            m_activeController = candidate;
            break;
        }
    }
    if (!m_activeController) {
        // For example the undo of an earlier choice after the list was
        // refreshed: no controller is active, so live play is off.
        qWarning() << "ControllerModel::setActiveController: no listed controller has the uid" << uid
                   << "- no controller is active";
        emit livePlayEnabled(false);
        return;
    }
    emit activeControllerChanged(uid);
    emit livePlayEnabled(m_activeController->livePlayEnabled());
}

QString ControllerModel::activeControllerUid() const
{
    return m_activeController ? m_activeController->uid() : QString();
}

Command* ControllerModel::createSetActiveControllerCommand(QObject* parent, const QString& uid)
{
    return new SetControllerActiveCommand(parent, uid);
}

bool ControllerModel::isLivePlayEnabled() const
{
    return m_activeController && m_activeController->livePlayEnabled();
}

// Does nothing unless the active controller is connected.
void ControllerModel::toggleLivePlay()
{
    if (!m_activeController || !m_activeController->isConnected())
        return;
    const bool enable = !m_activeController->livePlayEnabled();
    m_activeController->setLivePlayEnabled(enable);
    emit livePlayEnabled(enable);
}

void ControllerModel::handleControllerDisconnected()
{
    // sender() is set only while a signal is being delivered, so this must run as a slot.
    // Disconnection of a controller that is not active leaves live play alone.
    if (!m_activeController || sender() != m_activeController)
        return;
    m_activeController->setLivePlayEnabled(false);
    emit livePlayEnabled(false);
}

// The model becomes the controller's parent and thus its owner. A controller already listed is
// ignored, which keeps entries unique.
void ControllerModel::appendController(Controller* controller)
{
    if (!controller || m_controllers.contains(controller))
        return;
    controller->setParent(this);
    m_controllers.append(controller);
    OutputTree::changed();
    emit controllerListChanged();
}

void ControllerModel::clearRealControllers()
{
    // A copy is walked because the loop removes entries from m_controllers. Controllers that are
    // not connectable stay listed.
    const QList<Controller*> listed = m_controllers;
    for (Controller* controller : listed) {
        if (!controller->connectable())
            continue;
        controller->clear(true, false);
        m_controllers.removeOne(controller);
        OutputTree::changed();
    }
    emit controllerListChanged();
}

void ControllerModel::disconnectAllForExit()
{
    const QList<Controller*> listed = m_controllers;
    for (Controller* controller : listed)
        controller->disconnectForExit();
}

// With false, the listed controllers are cleared but stay in the list, and the fake controller is
// untouched. With true, they are deleted, no controller is active any more and the fake controller
// is replaced by a default one.
void ControllerModel::clear(bool deleteControllers)
{
    for (Controller* controller : m_controllers)
        controller->clear(deleteControllers, true);
    if (!deleteControllers)
        return;
    // The list is emptied before the controllers are deleted, so a lookup made during their
    // destruction cannot return one of them.
    const QList<Controller*> doomed = m_controllers;
    m_controllers.clear();
    OutputTree::changed();
    qDeleteAll(doomed);
    setActiveController(QString());
    emit controllerListChanged();
    createFakeController();
}

// Saves the fake controller alone; of the listed ones only the active uid is written, empty when
// there is none. If the controller fails to write itself, ok becomes false but the element is
// still returned with what was produced.
QDomElement ControllerModel::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement element = doc.createElement(CONTROLLER_MODEL_ROOT);
    element.setAttribute(CONTROLLER_MODEL_ACTIVE_CONTROLLER_ATTRIBUTE, activeControllerUid());
    if (m_fakeController) {
        bool controllerOk = true;
        element.appendChild(m_fakeController->createElement(doc, controllerOk));
        if (!controllerOk) {
            qDebug() << "Failed to create show xml element for controller:" << m_fakeController->controllerName();
            ok = false;
        }
    }
    return element;
}

bool ControllerModel::loadDocument(QDomDocument& doc, QString& error)
{
    const QDomNodeList models = doc.elementsByTagName(CONTROLLER_MODEL_ROOT);
    // Exactly one element is accepted: a document with none or with two is refused, and the count
    // goes into the error text.
    if (models.count() != 1) {
        error = tr("Found %1 ControllerModel elements").arg(models.count());
        return false;
    }
    const QDomNode node = models.at(0);
    if (node.isNull()) {
        error = tr("Found NULL ControllerModel node");
        return false;
    }
    const QDomElement model = node.toElement();
    if (model.isNull()) {
        error = tr("Found NULL ControllerModel element");
        return false;
    }
    QDomElement controllerElement = Controller::firstElement(model);
    // A model element without children counts as loaded. Otherwise the first child alone is read,
    // matching the single controller that createElement() writes.
    if (controllerElement.isNull() || Controller::controllerFromElement(controllerElement, this, error)) {
        emit controllerListChanged();
        return true;
    }
    return false;
}

void ControllerModel::doneLoadingProject()
{
    for (Controller* controller : m_controllers)
        controller->setLastModifiedControllerPort(nullptr);
}

void ControllerModel::paintConflicts(QPainter& painter) const
{
    if (!m_fakeController)
        return;
    // The save is paired with the restore below, so pens or transforms set by the nodes do not
    // leak into the caller's painting. The early return comes before it and leaves the pair
    // balanced.
    painter.save();
    for (ControllerPort* port : m_fakeController->portList()) {
        for (PowerSupply* supply : port->supplyList()) {
            for (PowerSupplyPort* supplyPort : supply->portList()) {
                for (Node* node : supplyPort->conflictingNodes()) {
                    if (node)
                        node->paintConflictingAddress(painter);
                }
            }
        }
    }
    painter.restore();
}
