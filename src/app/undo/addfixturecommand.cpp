#include "addfixturecommand.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/nodeprofilefactory.h"
#include "zqcommon/domtext.h"

AddFixtureCommand::AddFixtureCommand(QObject* parent, FixtureLayer& layer, int type, double x, double y,
                                     int nodeType, int curveType, double rotation)
    : MakeActiveShowDirtyCommand(parent), m_layer(layer)
{
    m_settings.type = type;
    m_settings.x = x;
    m_settings.y = y;
    m_settings.nodeType = nodeType;
    m_settings.curveType = curveType;
    m_settings.rotation = rotation;
}

AddFixtureCommand::AddFixtureCommand(QObject* parent, FixtureLayer& layer, int type, double width, double height,
                                     double x, double y, int nodeType, int curveType, double rotation, int profile,
                                     int ioMode, int onBoardCurveType, int huelockEnabled)
    : AddFixtureCommand(parent, layer, type, x, y, nodeType, curveType, rotation)
{
    m_settings.width = width;
    m_settings.height = height;
    m_settings.huelockProfile = profile;
    m_settings.ioMode = ioMode;
    m_settings.onBoardCurveType = onBoardCurveType;
    m_settings.huelockEnabled = huelockEnabled;
}

AddFixtureCommand::AddFixtureCommand(QObject* parent, FixtureLayer& layer, const Settings& settings)
    : MakeActiveShowDirtyCommand(parent), m_layer(layer), m_settings(settings)
{
}

PowerSupplyPort* AddFixtureCommand::namedPort(Patch& patch) const
{
    const Controller* own = ControllerModel::Instance()->fakeController();
    // A port without a supply is how the list says "not associated".
    if (m_settings.supplyText.isEmpty() && !m_settings.portText.isEmpty()) {
        patch = Patch::NotNamed;
        return nullptr;
    }
    patch = Patch::Missing;
    if (m_settings.supplyPortPosition > 0) {
        int place = 0;
        for (const ControllerPort* output : own ? own->portList() : QList<ControllerPort*>()) {
            for (const PowerSupply* supply : output->supplyList()) {
                if (m_settings.supplyPortPosition > place + supply->portList().size()) {
                    place += int(supply->portList().size());
                    continue;
                }
                patch = Patch::Named;
                return supply->portList().at(m_settings.supplyPortPosition - place - 1);
            }
        }
        return nullptr;
    }
    if (!m_settings.portText.isEmpty()) {
        bool ok = false;
        const int n = m_settings.portText.toInt(&ok, 10);
        if (!own || !ok || n < 1 || n > own->portList().size())
            return nullptr;
        // The output's own supply first, as the outputs are made with one.
        PowerSupplyPort* found = nullptr;
        for (const PowerSupply* supply : own->portList().at(n - 1)->supplyList()) {
            if (supply->portList().isEmpty())
                continue;
            if (supply->supplyName().startsWith(tr("Supply on Output"))) {
                found = supply->portList().first();
                break;
            }
            if (!found)
                found = supply->portList().first();
        }
        if (found)
            patch = Patch::Named;
        return found;
    }
    if (!m_settings.supplyText.isEmpty()) {
        for (const ControllerPort* output : own ? own->portList() : QList<ControllerPort*>()) {
            for (const PowerSupply* supply : output->supplyList()) {
                if (supply->supplyName() == m_settings.supplyText && !supply->portList().isEmpty()) {
                    patch = Patch::Named;
                    return supply->portList().first();
                }
            }
        }
        return nullptr;
    }
    patch = Patch::Chosen;
    return nullptr;
}

bool AddFixtureCommand::execute()
{
    if (m_settings.type == -1)
        m_settings.type = 0;
    m_fixture = FixtureFactory::CreateFixture(&m_layer, m_layer, m_settings.type, m_settings.nodeType);
    if (!m_fixture) {
        setLastError(tr("Unknown fixture model %1").arg(m_settings.type));
        return false;
    }
    // A name (from an imported list) of nothing a project can hold keeps the
    // model's name, as an empty one does.
    const QString name = ZqCommonUtils::DomText::writable(m_settings.name);
    if (!name.isEmpty())
        m_fixture->setName(name);
    if (m_settings.width != 0)
        m_fixture->setWidth(m_settings.width);
    if (m_settings.height != 0)
        m_fixture->setHeight(m_settings.height);
    m_fixture->setLocation(m_settings.x, m_settings.y);
    m_fixture->setRotation(m_settings.rotation);

    PowerSupplyPort* named = namedPort(m_patch);

    // The node type and IO mode first, while the new fixture is on no port.
    // Its new nodes start at random addresses, which mean nothing yet: laid
    // out from the first address, they take any type and mode a universe
    // holds, and a port then lays the fixture out, or the given addresses
    // place it, at the widths it keeps.
    m_fixture->setAllNodeAddresses(0);
    if (m_settings.nodeType != -1)
        m_fixture->setNodeType(m_settings.nodeType);
    const int listedType = m_settings.nodeTypes.isEmpty() ? -1 : m_settings.nodeTypes.first();
    if (listedType != -1 && !m_fixture->setNodeType(listedType))
        return refuse(tr("%1 nodes of the node type %2 take more than the %3 addresses of a universe")
                          .arg(m_fixture->nodeCount())
                          .arg(NodeProfileFactory::nameForType(listedType))
                          .arg(PowerSupplyPort::kUniverseSize));
    if (m_settings.curveType != -1)
        m_fixture->setCurveType(m_settings.curveType);
    if (m_settings.huelockProfile != -1)
        m_fixture->setHuelockProfileID(static_cast<ColorUtils::HuelockProfileID>(m_settings.huelockProfile));
    if (m_settings.ioMode != 16 || listedType != -1) {
        // The type and mode as a project file's fixture takes them, never by
        // the mode the model's nodes happened to fit in where they were first
        // drawn: RGB In/Out keeps the node type (an RGB signal on the first
        // three channels of wider nodes); every other mode has nodes of its
        // own layout, at the type's bit depth. A listed type its mode does not
        // have is not made another.
        int mode = m_settings.ioMode;
        if (mode == 16) {
            const int profile = m_fixture->huelockProfileIDInt();
            mode = ColorUtils::defaultIOModeIDForHuelockProfileID(
                static_cast<ColorUtils::HuelockProfileID>(profile == -1 ? 0 : profile));
        }
        int type = m_fixture->nodeType();
        if (mode != ColorUtils::IO_RGB) {
            type = NodeProfileFactory::profileForIOModeIDAndByteCount(
                mode, NodeProfileFactory::bytesPerChannelForProfile(type));
            if (listedType != -1 && type != listedType)
                return refuse(tr("the IO mode %1 takes nodes of the node type %2 or %3, not %4")
                                  .arg(NodeProfileFactory::nameForIOModeID(mode),
                                       NodeProfileFactory::nameForType(
                                           NodeProfileFactory::profileForIOModeIDAndByteCount(mode, 1)),
                                       NodeProfileFactory::nameForType(
                                           NodeProfileFactory::profileForIOModeIDAndByteCount(mode, 2)),
                                       NodeProfileFactory::nameForType(listedType)));
        }
        if (!m_fixture->setNodeTypeAndIOMode(type, mode))
            return refuse(tr("%1 nodes in the IO mode %2 take more than the %3 addresses of a universe")
                              .arg(m_fixture->nodeCount())
                              .arg(NodeProfileFactory::nameForIOModeID(mode))
                              .arg(PowerSupplyPort::kUniverseSize));
    }

    // A fixture given its addresses goes on its port with them; one without
    // takes the port's next free run.
    const bool addressed = !m_settings.nodeAddresses.isEmpty()
        || (m_settings.nodeTypes.isEmpty() && m_settings.address != -1);
    auto applyAddresses = [this] {
        if (m_settings.nodeAddresses.isEmpty()) {
            m_fixture->setAllNodeAddresses(m_settings.address - 1);
            return;
        }
        // A list shorter than the node count leaves the remaining nodes where they are.
        const int count = std::min(m_fixture->nodeCount(), int(m_settings.nodeAddresses.size()));
        for (int i = 0; i < count; ++i)
            m_fixture->setNodeAddress(i, m_settings.nodeAddresses.at(i) - 1);
    };
    ControllerModel* model = ControllerModel::Instance();
    if (m_patch == Patch::Chosen) {
        model->insertFixture(m_fixture);
        if (addressed) {
            applyAddresses();
            if (PowerSupplyPort* port = model->powerSupplyPort(m_fixture->portUid()))
                port->handleNodesMoved();
        }
    } else if (addressed) {
        // Each node at the address listed for it: on the port named it must
        // hold all its channels there; a fixture left unpatched keeps what
        // it is given.
        applyAddresses();
        if (m_patch == Patch::Named) {
            for (int i = 0; i < m_fixture->nodeCount() && !m_settings.nodeAddresses.isEmpty(); ++i) {
                const int at = m_fixture->nodeAddress(i);
                if (at < 0 || qint64(at) + m_fixture->nodeBytes(i) > qint64(named->maxBufferSize()))
                    return refuse(tr("node %1 at address %2 takes %3 addresses, past the last address of its "
                                     "output, %4")
                                      .arg(i + 1)
                                      .arg(at + 1)
                                      .arg(m_fixture->nodeBytes(i))
                                      .arg(named->maxBufferSize()));
            }
            m_fixture->setPortUid(named->uid());
        }
    } else if (m_patch == Patch::Named && !named->insertFixture(m_fixture)) {
        m_patch = Patch::NoRoom;
    }
    // An unpatched fixture given no addresses starts at the first.
    if (!addressed && m_fixture->portUid().isEmpty())
        m_fixture->setAllNodeAddresses(0);
    if (Controller* own = model->fakeController()) {
        m_hintPort = own->getLastModifiedControllerPort();
        m_hintSupply = m_hintPort ? m_hintPort->getLastModifiedPowerSupply() : nullptr;
        m_hintSupplyPort = m_hintSupply ? m_hintSupply->getLastModifiedPort() : nullptr;
    }

    if (m_settings.onBoardCurveType != -1)
        m_fixture->setOnBoardCurveType(m_settings.onBoardCurveType);
    if (m_settings.huelockEnabled != -1)
        m_fixture->setHueLockEnabled(m_settings.huelockEnabled);
    m_portUid = m_fixture->portUid();

    m_groups.begin({});
    m_layer.addFixture(m_fixture);
    m_groups.end(m_fixture->nodes());
    setDescription(tr("Add Fixture"));
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

bool AddFixtureCommand::refuse(const QString& why)
{
    // Refused before it went on any port or the layer: nothing else holds it.
    delete m_fixture;
    m_fixture = nullptr;
    setLastError(why);
    return false;
}

void AddFixtureCommand::undo()
{
    if (!m_fixture)
        return;
    m_layer.removeFixture(m_fixture);
    ControllerModel* model = ControllerModel::Instance();
    model->removeFixture(m_fixture);
    // Put the placement hints back, so a redo finds the same free run.
    Controller* own = model->fakeController();
    if (own && m_hintPort && m_hintSupply && m_hintSupplyPort) {
        own->setLastModifiedControllerPort(m_hintPort);
        m_hintPort->setLastModifiedPowerSupply(m_hintSupply);
        m_hintSupply->setLastModifiedPort(m_hintSupplyPort);
    }
    m_groups.undo();
    MakeActiveShowDirtyCommand::undo();
}

void AddFixtureCommand::redo()
{
    if (!m_fixture)
        return;
    m_layer.addFixture(m_fixture);
    if (!m_portUid.isEmpty() && ControllerModel::Instance()->powerSupplyPort(m_portUid))
        m_fixture->setPortUid(m_portUid);
    m_groups.redo();
    MakeActiveShowDirtyCommand::redo();
}

void AddFixtureCommand::cleanup()
{
    if (m_fixture)
        m_layer.expungeFixture(m_fixture->uid());
    m_fixture = nullptr;
}
