/*
 * Builds the pasted fixtures in the constructor, then adds them to the layer and, where patching
 * applies, to the port tree on execute. Undo takes them out of both, and redo files each one under
 * the port uid noted by execute. Every pass over the fixtures runs inside a node batch, and the
 * group tracker is called only after that batch has closed.
 */
#include "pastefixturescommand.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "map/fixturelayer.h"
#include "project/fixture.h"
#include "project/xmltree.h"

#include <QDomElement>

PasteFixturesCommand::PasteFixturesCommand(QDomElement& element, QObject* parent, FixtureLayer& layer)
    : MakeAllShowsDirtyCommand(parent), m_layer(layer)
{
    m_fixtures = m_layer.pasteFixtures(Fixture::firstElement(element));
    if (m_fixtures.size() == 1)
        setDescription(tr("Paste Fixture"));
    else if (m_fixtures.size() > 1)
        setDescription(tr("Paste Fixtures"));
}

bool PasteFixturesCommand::choosePatching()
{
    if (m_layer.active())
        return true;
    Controller* own = ControllerModel::Instance()->fakeController();
    const QString number = m_layer.activeAddressLayerPortNumber();
    if (!own || number.isEmpty())
        return false;
    bool ok = false;
    // The port number is text counted from 1: "3" picks index 2, and with four ports "0", "5" and
    // non-numbers are refused.
    const int n = number.toInt(&ok, 10);
    const QList<ControllerPort*> ports = own->portList();
    if (!ok || n < 1 || n > ports.size())
        return false;
    ControllerPort* port = ports.at(n - 1);
    own->setLastModifiedControllerPort(port);
    // Supplies without ports are passed over; the first one with any has its first port marked,
    // and the search ends.
    for (PowerSupply* supply : port->supplyList()) {
        if (!supply->portList().isEmpty()) {
            supply->setLastModifiedPort(supply->portList().first());
            return true;
        }
    }
    return false;
}

bool PasteFixturesCommand::execute()
{
    // Asked once, before the first fixture is added, so all fixtures of a paste take the same
    // branch.
    const bool patch = choosePatching();
    // No nodes are passed, as the fixtures join the map only in the loop below.
    m_groups.begin({});
    QList<Node*> nodes;
    m_portUids.clear();
    {
        // Each port works out its addresses once, after the last fixture.
        const ControllerModel::NodeBatch batch;
        for (Fixture* f : m_fixtures) {
            m_layer.addFixture(f);
            if (patch)
                ControllerModel::Instance()->insertFixture(f);
            else
                f->setPortUid(QString());
            // One entry for each fixture, empty ones included, so index i in redo means the same
            // fixture.
            m_portUids.append(f->portUid());
            nodes += f->nodes();
        }
    }
    m_groups.end(nodes);
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void PasteFixturesCommand::undo()
{
    {
        const ControllerModel::NodeBatch batch;
        for (Fixture* f : m_fixtures) {
            m_layer.removeFixture(f);
            ControllerModel::Instance()->removeFixture(f);
        }
    }
    m_groups.undo();
    MakeAllShowsDirtyCommand::undo();
}

void PasteFixturesCommand::redo()
{
    {
        const ControllerModel::NodeBatch batch;
        for (int i = 0; i < m_fixtures.size(); ++i) {
            Fixture* f = m_fixtures.at(i);
            m_layer.addFixture(f);
            const QString uid = m_portUids.value(i);
            // If the port has gone since, the fixture still returns to the layer but is not filed
            // under that uid.
            if (!uid.isEmpty() && ControllerModel::Instance()->powerSupplyPort(uid))
                f->setPortUid(uid);
        }
    }
    m_groups.redo();
    MakeAllShowsDirtyCommand::redo();
}

void PasteFixturesCommand::cleanup()
{
    for (Fixture* f : m_fixtures)
        m_layer.expungeFixture(f->uid());
    m_fixtures.clear();
}
