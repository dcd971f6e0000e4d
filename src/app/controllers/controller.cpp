/*
 * Keeps the tree of output ports, supplies and supply ports, moves it to and from XML, and gives
 * device operations a default answer for subclasses to replace. Reading starts in
 * controllerFromElement(), which makes a Project controller, registers it with the controller
 * model and lets loadElement() fill it. Code here that adds a port to m_ports or takes one out
 * calls OutputTree::changed() right after. loadedPorts then tells listeners of a load or a new
 * port, while deletePort(), appendPort() and clear() emit nothing, so their callers must refresh
 * what shows the tree.
 */
#include "controller.h"

#include "controllermodel.h"
#include "controllerport.h"
#include "outputtree.h"
#include "powersupply.h"
#include "powersupplyport.h"
#include "projectslots.h"
#include "shell/preferences.h"
#include "undo/displaywarningcommand.h"
#include "undo/macrocommand.h"
#include "undo/uidgenerator.h"
#include "zqcommon/domtext.h"
#include "zqcommon/keepawake.h"

#include <QDebug>
#include <QDomDocument>
#include <QListView>
#include <QTableView>

namespace {
const QString CONTROLLER_ROOT_ELEMENT = QStringLiteral("Controller");
const QString CONTROLLER_UID_ATTRIBUTE = QStringLiteral("uid");
const QString CONTROLLER_TYPE_ATTRIBUTE = QStringLiteral("type");
const QString CONTROLLER_NAME_ATTRIBUTE = QStringLiteral("name");
// The order the file has always listed them in.
[[maybe_unused]] const bool kControllerAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    CONTROLLER_ROOT_ELEMENT, {CONTROLLER_UID_ATTRIBUTE, CONTROLLER_TYPE_ATTRIBUTE, CONTROLLER_NAME_ATTRIBUTE});
constexpr int KeepAwakeIntervalMs = 50000;
} // namespace

Controller::Controller(QObject* parent, ControllerType type)
    : QObject(parent),
      m_keepAwake(std::make_unique<ZqCommonUtils::KeepAwakePacer>(KeepAwakeIntervalMs)),
      m_type(type),
      m_uid(UidGenerator::Instance()->createUid())
{
    connect(Preferences::Instance(), &Preferences::prefsChanged, this, &Controller::handlePrefsChanged);
    // Inside the constructor this runs the base version even for a device controller, because
    // virtual calls do not reach a derived class yet. Later prefsChanged signals do reach the
    // override, so a subclass that needs the preferences from the start must read them in its own
    // constructor.
    handlePrefsChanged();
}

void Controller::keepSystemAwake()
{
    m_keepAwake->poke();
}

Controller::~Controller()
{
    // Only the base version can run here, as the derived part is already gone. A device controller
    // has to clear its own lists in its own destructor.
    Controller::clear(true, true);
}

QDomElement Controller::createElement(QDomDocument& doc, bool& ok)
{
    // Starts as true and is handed on to the steps below, which report a failure through it. The
    // element is returned either way, so the caller must look at ok before using it.
    ok = true;
    QDomElement element = doc.createElement(CONTROLLER_ROOT_ELEMENT);
    element.setAttribute(CONTROLLER_UID_ATTRIBUTE, m_uid);
    element.setAttribute(CONTROLLER_TYPE_ATTRIBUTE, QString::number(int(m_type)));
    element.setAttribute(CONTROLLER_NAME_ATTRIBUTE, m_controllerName);
    OutputTree::appendChildElements(doc, element, m_ports, "Failed to create ControllerPort xml element:", ok);
    // The project's slots are written inside this element, next to the ports, and loadElement()
    // looks for them in the same place.
    if (m_type == ControllerType::Project)
        ProjectSlots::appendElements(doc, element, ok);
    return element;
}

bool Controller::loadElement(QDomElement& element, QString& error)
{
    // A wrong tag is refused before anything is cleared, so the present tree survives. No reason
    // is put in error.
    if (element.tagName() != CONTROLLER_ROOT_ELEMENT)
        return false;
    // From here on the old tree is gone. If a port then fails to load, the ports read so far stay
    // in m_ports and loadedPorts is not emitted. The qualified call keeps an override's own
    // clearing out of it.
    Controller::clear(true, false);
    m_uid = element.attribute(CONTROLLER_UID_ATTRIBUTE);
    OutputTree::loadName(element, CONTROLLER_NAME_ATTRIBUTE, m_controllerName);

    QDomElement child = ControllerPort::firstElement(element);
    const bool hadPorts = !child.isNull();
    // The loop has no step of its own: it relies on objFromElement() to move child to the next
    // port, or to null after the last one.
    while (!child.isNull()) {
        ControllerPort* port = nullptr;
        if (!ControllerPort::objFromElement(child, this, error, port))
            return false;
        port->setController(this);
        m_ports.append(port);
        OutputTree::changed();
    }
    // An element without ports still loads, as an empty tree, but then no signal is sent and the
    // project slots are not read.
    if (hadPorts) {
        emit loadedPorts(false);
        // A model that refuses its element keeps what its loader left; the
        // controller itself still loads.
        if (m_type == ControllerType::Project)
            ProjectSlots::loadElements(element, error);
    }
    return true;
}

int Controller::openConnection()
{
    return 0;
}

QString Controller::connectionFailure() const
{
    return QString();
}

void Controller::reportFailure(const QString& text)
{
    // The flag is up only while the signal is being delivered. A directly connected slot can ask
    // reportingFailure(), but a queued one runs later and finds it false.
    m_reportingFailure = true;
    emit status(text);
    m_reportingFailure = false;
}

bool Controller::closeConnection()
{
    return false;
}

void Controller::disconnectForExit()
{
    // Both calls are virtual, so a device controller that overrides just these two already
    // disconnects properly on exit.
    if (isConnected())
        closeConnection();
}

bool Controller::isConnected()
{
    return false;
}

bool Controller::livePlayEnabled()
{
    return m_livePlayEnabled;
}

bool Controller::setLivePlayEnabled(bool enabled)
{
    const bool previous = m_livePlayEnabled;
    m_livePlayEnabled = enabled;
    return previous;
}

bool Controller::writeLivePlayFrame()
{
    return false;
}

bool Controller::writeLivePlayFrame(QList<char*>&)
{
    return false;
}

bool Controller::clearPortBuffers()
{
    for (ControllerPort* port : m_ports)
        port->clearPortBuffers();
    return true;
}

bool Controller::writeAllTriggers()
{
    return false;
}

bool Controller::writeTriggers(const QList<QModelIndex>&)
{
    return false;
}

bool Controller::deleteControllerTriggers(const QList<QModelIndex>&)
{
    return false;
}

bool Controller::importTriggerFile(const QString&)
{
    return false;
}

bool Controller::exportTriggerFile(const QString&)
{
    return false;
}

bool Controller::copyAllTriggersFromController()
{
    return false;
}

bool Controller::copyTriggersFromController(const QList<QModelIndex>&)
{
    return false;
}

bool Controller::importAlarmFile(const QString&)
{
    return false;
}

bool Controller::exportAlarmFile(const QString&)
{
    return false;
}

bool Controller::loadImage(const QString&)
{
    return true;
}

bool Controller::readDateTime(QDateTime&, bool&)
{
    return false;
}

bool Controller::writeDateTime(QDateTime&, bool)
{
    return false;
}

bool Controller::readLocation(double&, double&, short&)
{
    return false;
}

bool Controller::writeLocation(double, double, short)
{
    return false;
}

QStringList Controller::getShowFilenames() const
{
    return {};
}

bool Controller::copyFileToController(const QString&)
{
    return false;
}

bool Controller::copyFileFromController(const QString&, const QString&)
{
    return false;
}

bool Controller::copyProjectFromController(const QString&, const QString&)
{
    return false;
}

bool Controller::removeFile(const QString&)
{
    return true;
}

void Controller::getValidShowName(const QString& name, const QList<QString>& existing, QString& result) const
{
    // A free name is returned unchanged. With "Show" taken, n = 1 keeps three characters and gives
    // "Sho1"; if that is taken too, "Sho2" follows, and n = 10 gives "Sh10". The name "A" becomes
    // "1" at n = 1, but "A10" at n = 10, so short names can grow. The comparison is
    // case-sensitive, and the loop ends because the list is finite while new candidates keep
    // coming.
    result = name;
    const int length = name.length();
    for (int n = 1; existing.contains(result); ++n) {
        const QString number = QString::number(n);
        // The number replaces the end of the name; a name shorter than the
        // number is kept whole in front of it.
        const int kept = length - number.length();
        result = (kept < 0 ? name : name.left(kept)) + number;
    }
}

void Controller::stripInvalidShowNameCharacters(QString& name) const
{
    // Character by character: a pattern matches nothing in a text that is
    // not valid UTF-16 (a surrogate without its pair), and so removed nothing.
    name.removeIf([](QChar c) {
        // Accented letters, spaces and both halves of a surrogate pair fall outside these ranges:
        // "Été 2024!" becomes "t2024". A name without ASCII letters or digits ends up empty, which
        // callers must be ready for.
        const char16_t u = c.unicode();
        return !((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'));
    });
}

QString Controller::showName2FileName(const QString& name)
{
    return name;
}

void Controller::setProjectShows(const QList<Show*>&) {}

void Controller::promptUserForSaveToDiskParams(const QStringList&, QString&, bool&) {}

bool Controller::canceledRendering()
{
    return m_canceledRendering;
}

bool Controller::canceledTransfer()
{
    return m_canceledTransfer;
}

QString Controller::promptUserForWriteToDiskPath() const
{
    return QString();
}

QString Controller::promptUserForLoadFromDiskPath() const
{
    return QString();
}

QStringList Controller::writeShowsToDisk(const QList<Show*>&, const QString&, bool& canceled)
{
    // Set explicitly, so that the empty list is not taken for the user having canceled.
    canceled = false;
    return {};
}

bool Controller::writeDiskImage(const QList<Show*>&, const QString&)
{
    return false;
}

bool Controller::writeAllAlarms()
{
    return false;
}

bool Controller::writeAlarms(const QList<QModelIndex>&)
{
    return false;
}

bool Controller::deleteControllerAlarms(const QList<QModelIndex>&)
{
    return false;
}

bool Controller::copyAllAlarmsFromController()
{
    return false;
}

bool Controller::copyAlarmsFromController(const QList<QModelIndex>&)
{
    return false;
}

bool Controller::writeDSTInfo(const QString&)
{
    return false;
}

bool Controller::supportsTriggers()
{
    return false;
}

bool Controller::supportsAlarms()
{
    return false;
}

bool Controller::supportsDateTimeChanges()
{
    return false;
}

bool Controller::supportsConfigurations()
{
    return false;
}

bool Controller::supportsMultipleShows()
{
    return true;
}

bool Controller::writeConfiguration(ControllerConfiguration*)
{
    return false;
}

bool Controller::copyConfigurationFromController()
{
    return false;
}

QStringList Controller::getAllColors() const
{
    return {};
}

bool Controller::fileExists(const QString&)
{
    return false;
}

QIODevice* Controller::openRenderFile(const QString&)
{
    return nullptr;
}

bool Controller::showNeedsRendering(Show&, QIODevice&) const
{
    // With nothing to compare the file against, the show counts as out of date.
    return true;
}

bool Controller::transferFileToController(Controller::DeviceInfo&)
{
    // Succeeds without doing anything, like the three rendering steps further down, so a sequence
    // of these steps is not stopped by a controller that has no work for one of them.
    return true;
}

void Controller::clear(bool ports, bool)
{
    if (!ports)
        return;
    // Dropped before the ports are destroyed, since insertFixture() passes this pointer on and
    // must not hand over a dead port.
    m_lastModifiedPort = nullptr;
    OutputTree::clearAndDestroy(m_ports);
}

void Controller::clearProjectTriggersAndAlarms() {}

void Controller::assignControllerTriggersModelToView(QListView* view)
{
    // Setting null detaches a model that another controller may have put in the view. The other
    // assign methods here do the same; the view does not own its model, so nothing is deleted.
    if (view)
        view->setModel(nullptr);
}

void Controller::assignProjectTriggersModelToView(QListView* view)
{
    if (view)
        view->setModel(nullptr);
}

void Controller::assignControllerFilesModelToView(QListView* view)
{
    if (view)
        view->setModel(nullptr);
}

void Controller::assignProjectFilesModelToView(QListView* view)
{
    if (view)
        view->setModel(nullptr);
}

void Controller::assignControllerAlarmsModelToView(QListView* view)
{
    if (view)
        view->setModel(nullptr);
}

void Controller::assignProjectAlarmsModelToView(QListView* view)
{
    if (view)
        view->setModel(nullptr);
}

void Controller::assignControllerConfigurationModelToView(QTableView* view)
{
    if (view)
        view->setModel(nullptr);
}

void Controller::assignProjectConfigurationModelToView(QTableView* view)
{
    if (view)
        view->setModel(nullptr);
}

Command* Controller::createDeleteTriggerCommand(QObject* parent, const QModelIndex&)
{
    // A command that shows a warning stands in for the deletion, so the caller gets an object it
    // can run and not null.
    return new DisplayWarningCommand(parent, tr("createDeleteTriggerCommand()\n is currently unimplemented"));
}

Command* Controller::createDeleteAlarmCommand(QObject* parent, const QModelIndex&)
{
    return new DisplayWarningCommand(parent, tr("createDeleteAlarmCommand()\n is currently unimplemented"));
}

ControllerPort* Controller::createNewControllerPort()
{
    // The number comes from the count of ports, not from the names in use. With two ports present,
    // the new ones are "Output Port 3", "Supply on Output 3" and "Supply Port 3".
    const QString n = QString::number(m_ports.size() + 1);
    auto* port = new ControllerPort(this, this);
    m_ports.append(port);
    OutputTree::changed();
    port->setPortName(QStringLiteral("Output Port ") + n);
    auto* supply = new PowerSupply(port, port);
    supply->setSupplyName(QStringLiteral("Supply on Output ") + n);
    port->addSupply(supply);
    auto* supplyPort = new PowerSupplyPort(supply, supply, false);
    supplyPort->setPortName(QStringLiteral("Supply Port ") + n);
    supply->appendPort(supplyPort);
    // Sent last, when the port has its supply and supply port, so listeners never meet a
    // half-built output. True tells them the existing ports are unchanged.
    emit loadedPorts(true);
    return port;
}

void Controller::deletePort(int index)
{
    // Output 1 stays: the hint falls back to the port before the deleted one.
    if (index < 1 || index >= m_ports.size()) {
        qDebug() << "Controller::deletePort: no output port" << index << "to delete";
        return;
    }
    // Out of the list first, so nobody walking m_ports meets a port that is being emptied.
    // deleteLater() puts off the destruction until the event loop runs, which lets code still
    // holding the pointer finish.
    ControllerPort* port = m_ports.takeAt(index);
    OutputTree::changed();
    port->clear();
    port->deleteLater();
    // Valid because index is at least 1. Deleting index 2 of four ports leaves the hint on index
    // 1, and the former index 3 moves down to 2.
    m_lastModifiedPort = m_ports.at(index - 1);
}

bool Controller::prepareToRenderShow(Show&, long long, Controller::DeviceInfo&)
{
    return true;
}

bool Controller::renderShowNewFrameReady(long long, long long, Controller::DeviceInfo&)
{
    return true;
}

bool Controller::finishRenderingShow(long long, Controller::DeviceInfo&, bool)
{
    return true;
}

bool Controller::setControllerName(const QString& name)
{
    return OutputTree::replaceName(m_controllerName, name);
}

void Controller::appendPort(ControllerPort* port)
{
    // The port's own link to its controller is not set here; loadElement(), for one, calls
    // setController() itself before adding a port.
    m_ports.append(port);
    OutputTree::changed();
}

bool Controller::insertFixture(Fixture* fixture)
{
    // The last modified port is only a hint and may be null, so the whole list goes along with it.
    return OutputTree::offerFixture(m_lastModifiedPort, m_ports, fixture);
}

bool Controller::removeFixture(Fixture* fixture)
{
    return OutputTree::takeFixtureOff(m_ports, fixture);
}

QStringList Controller::supplyPortNameList() const
{
    QStringList names;
    for (int output = 0; output < m_ports.size(); ++output) {
        // Outputs without a supply port are left out, so a position in the result is not an output
        // number: if the second of three outputs has none, entry 1 belongs to output index 2.
        if (PowerSupplyPort* port = firstSupplyPort(output))
            names.append(port->portName());
    }
    return names;
}

PowerSupplyPort* Controller::firstSupplyPort(int output) const
{
    // value() gives null for an index outside the list, negative ones included, and for an empty
    // list, so neither a bad output number nor an incomplete tree needs a check by the caller.
    ControllerPort* port = m_ports.value(output);
    PowerSupply* supply = port ? port->supplyList().value(0) : nullptr;
    return supply ? supply->portList().value(0) : nullptr;
}

MacroCommand* Controller::createMoveFixturesFromControllerCommand(QObject* parent, Controller* other)
{
    auto* macro = new MacroCommand(parent, true);
    macro->setDescription(tr("Remove Fixtures from Power Supply Port"));
    // A null controller gives an empty macro rather than null, so the caller can treat the result
    // alike in both cases.
    if (!other)
        return macro;
    for (ControllerPort* port : other->portList()) {
        for (PowerSupply* supply : port->supplyList()) {
            for (PowerSupplyPort* supplyPort : supply->portList()) {
                // The fixtures are collected now, not when the macro runs: one added to the other
                // controller in between is not removed by it.
                for (Fixture* fixture : supplyPort->listFixtures())
                    macro->addCommand(supplyPort->createRemoveFixtureCommand(parent, fixture));
            }
        }
    }
    return macro;
}

QDomElement Controller::firstElement(const QDomElement& parent)
{
    return parent.firstChildElement(CONTROLLER_ROOT_ELEMENT);
}

bool Controller::controllerFromElement(QDomElement& element, QObject*, QString& error)
{
    // Null marks the end of the siblings and counts as success, so a caller can repeat the call
    // until element is null.
    if (element.isNull())
        return true;
    if (element.tagName() != CONTROLLER_ROOT_ELEMENT)
        return false;
    // The saved type serves only to decide on skipping. A missing or non-numeric attribute counts
    // as 0, and whatever else the file states, the controller built below is of type Project.
    const QString type = element.attribute(CONTROLLER_TYPE_ATTRIBUTE, QStringLiteral("0"));
    // Second-generation players are no longer supported: their elements are skipped.
    if (type.toInt() != int(ControllerType::Ostrel2)) {
        ControllerModel* model = ControllerModel::Instance();
        // The previous project controller goes before the new one is made, so of several elements
        // read in turn the last one stays. The new controller is registered before it loads, so
        // after a failed load the model still holds it, with whatever was read.
        model->deleteFakeController();
        Controller* controller = model->createController(ControllerType::Project);
        model->setFakeController(controller);
        if (!controller->loadElement(element, error))
            return false;
    }
    // Reached for skipped elements too, so reading goes on past them. After a failure element
    // still points at the one that was refused.
    element = element.nextSiblingElement(CONTROLLER_ROOT_ELEMENT);
    return true;
}

void Controller::handlePrefsChanged() {}
