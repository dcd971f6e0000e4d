#include "fixtureselection.h"

#include "map/fixturelayer.h"
#include "project/fixture.h"

FixtureSelection::FixtureSelection(QObject* parent, FixtureLayer& layer) : QObject(parent), m_layer(layer)
{
    connect(this, &FixtureSelection::portListChanged, &m_layer, &FixtureLayer::portListChanged);
}

void FixtureSelection::addFixture(Fixture* fixture)
{
    Q_ASSERT_X(fixture, "FixtureSelection::addFixture", "NULL != f");
    if (!fixture || m_fixtures.contains(fixture))
        return;
    m_fixtures.append(fixture);
    emit selectionChanged();
}

void FixtureSelection::removeFixture(Fixture* fixture)
{
    if (!m_fixtures.removeOne(fixture))
        return;
    emit selectionChanged();
}
