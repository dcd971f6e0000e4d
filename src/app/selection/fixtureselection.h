#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class Fixture;
class FixtureLayer;

// The fixtures selected on the map, in the order they were selected. The
// fixture layer feeds it in batches from the fixtures' own selected flags.
class FixtureSelection : public QObject
{
    Q_OBJECT
public:
    FixtureSelection(QObject* parent, FixtureLayer& layer);

    // Each emits selectionChanged() when the set changed.
    void addFixture(Fixture* fixture);
    void removeFixture(Fixture* fixture);
    QList<Fixture*> fixtures() const { return m_fixtures; }
    int count() const { return m_fixtures.size(); }
    bool contains(Fixture* fixture) const { return m_fixtures.contains(fixture); }

signals:
    void selectionChanged();
    void portListChanged(const QStringList& portList, bool onlyAppendedNewPorts);

private:
    FixtureLayer& m_layer;
    QList<Fixture*> m_fixtures;
};
