#include "addfixturecommand.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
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

void AddFixtureCommand::hintPort()
{
    Controller* own = ControllerModel::Instance()->fakeController();
    if (!own)
        return;
    if (m_settings.supplyPortPosition > 0) {
        int place = 0;
        for (ControllerPort* port : own->portList()) {
            for (PowerSupply* supply : port->supplyList()) {
                for (PowerSupplyPort* supplyPort : supply->portList()) {
                    if (++place != m_settings.supplyPortPosition)
                        continue;
                    own->setLastModifiedControllerPort(port);
                    port->setLastModifiedPowerSupply(supply);
                    supply->setLastModifiedPort(supplyPort);
                    return;
                }
            }
        }
    }
    if (m_settings.portText.isEmpty())
        return;
    bool ok = false;
    const int n = m_settings.portText.toInt(&ok, 10);
    const QList<ControllerPort*> ports = own->portList();
    if (!ok || n < 1 || n > ports.size())
        return;
    ControllerPort* port = ports.at(n - 1);
    own->setLastModifiedControllerPort(port);
    for (PowerSupply* supply : port->supplyList()) {
        if (supply->supplyName().startsWith(tr("Supply on Output"))) {
            if (!supply->portList().isEmpty())
                supply->setLastModifiedPort(supply->portList().first());
            break;
        }
    }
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

    hintPort();
    ControllerModel* model = ControllerModel::Instance();
    model->insertFixture(m_fixture);
    if (Controller* own = model->fakeController()) {
        m_hintPort = own->getLastModifiedControllerPort();
        m_hintSupply = m_hintPort ? m_hintPort->getLastModifiedPowerSupply() : nullptr;
        m_hintSupplyPort = m_hintSupply ? m_hintSupply->getLastModifiedPort() : nullptr;
    }

    if (m_settings.nodeType != -1)
        m_fixture->setNodeType(m_settings.nodeType);
    if (!m_settings.nodeTypes.isEmpty())
        m_fixture->setNodeType(m_settings.nodeTypes.first());

    const bool readdress = !m_settings.nodeAddresses.isEmpty()
        || (m_settings.nodeTypes.isEmpty() && m_settings.address != -1);
    if (!m_settings.nodeAddresses.isEmpty()) {
        // A list shorter than the node count leaves the remaining nodes where the port put them.
        const int count = std::min(m_fixture->nodeCount(), int(m_settings.nodeAddresses.size()));
        for (int i = 0; i < count; ++i)
            m_fixture->setNodeAddress(i, m_settings.nodeAddresses.at(i) - 1);
    } else if (m_settings.nodeTypes.isEmpty() && m_settings.address != -1) {
        m_fixture->setAllNodeAddresses(m_settings.address - 1);
    }
    if (readdress) {
        if (PowerSupplyPort* port = model->powerSupplyPort(m_fixture->portUid()))
            port->handleNodesMoved();
    }

    if (m_settings.curveType != -1)
        m_fixture->setCurveType(m_settings.curveType);
    if (m_settings.supplyText.isEmpty() && !m_settings.portText.isEmpty())
        m_fixture->setPortUid(QString());
    if (m_settings.huelockProfile != -1)
        m_fixture->setHuelockProfileID(static_cast<ColorUtils::HuelockProfileID>(m_settings.huelockProfile));
    if (m_settings.ioMode != 16)
        m_fixture->setIOModeID(m_settings.ioMode);
    if (m_settings.onBoardCurveType != -1)
        m_fixture->setOnBoardCurveType(m_settings.onBoardCurveType);
    if (m_settings.huelockEnabled != -1)
        m_fixture->setHueLockEnabled(m_settings.huelockEnabled);

    m_groups.begin({});
    m_layer.addFixture(m_fixture);
    m_groups.end(m_fixture->nodes());
    setDescription(tr("Add Fixture"));
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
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
    ControllerModel::Instance()->insertFixture(m_fixture);
    m_groups.redo();
    MakeActiveShowDirtyCommand::redo();
}

void AddFixtureCommand::cleanup()
{
    if (m_fixture)
        m_layer.expungeFixture(m_fixture->uid());
    m_fixture = nullptr;
}
