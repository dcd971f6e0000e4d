#include "fixturelayer.h"

#include "mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"

FixtureLayer::FixtureLayer(QObject* parent) : QObject(parent) {}

void FixtureLayer::aboutToAddOrDeleteMultipleFixtures()
{
    emit aboutToAddOrDeleteMultipleFixturesSignal();
}

void FixtureLayer::addFixture(Fixture* fixture)
{
    Q_ASSERT(fixture);
    if (m_fixtures.contains(fixture->uid()))
        m_order.removeAll(m_fixtures.value(fixture->uid()));
    m_fixtures.insert(fixture->uid(), fixture);
    m_order.append(fixture);
    emit fixtureAdded(fixture);
    emit needsUpdate();
}

void FixtureLayer::removeFixture(Fixture* fixture)
{
    Q_ASSERT(fixture);
    m_fixtures.remove(fixture->uid());
    m_order.removeAll(fixture);
    emit fixtureRemoved(fixture);
    emit needsUpdate();
}

Node* FixtureLayer::uid2node(const QString& uid) const
{
    for (Fixture* f : m_order) {
        const int n = f->nodeCount();
        for (int i = 0; i < n; ++i) {
            Node* node = f->node(i);
            if (node->uid() == uid)
                return node;
        }
    }
    return nullptr;
}

const IPanAndScale* FixtureLayer::panAndScale() const
{
    return qobject_cast<MapWidget*>(parent());
}
