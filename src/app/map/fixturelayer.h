#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class Fixture;
class IPanAndScale;
class Node;

// The map layer that owns the fixtures.
class FixtureLayer : public QObject
{
    Q_OBJECT
public:
    explicit FixtureLayer(QObject* parent = nullptr);

    // Warns the views that follow the fixtures that a batch is about to be
    // added or removed, so they can hold their updates until it is done.
    void aboutToAddOrDeleteMultipleFixtures();

    // The fixtures on the map by uid. Walks over them use fixtureList(),
    // which keeps the order in which they were added, so every walk of one
    // map sees the fixtures in the same order.
    const QHash<QString, Fixture*>& fixtures() const { return m_fixtures; }
    QList<Fixture*> fixtureList() const { return m_order; }
    void addFixture(Fixture* fixture);
    void removeFixture(Fixture* fixture);
    Node* uid2node(const QString& uid) const;
    // The map the layer belongs to, when it has one.
    const IPanAndScale* panAndScale() const;

signals:
    void aboutToAddOrDeleteMultipleFixturesSignal();
    void fixtureAdded(Fixture* fixture);
    void fixtureRemoved(Fixture* fixture);
    void needsUpdate();

private:
    QHash<QString, Fixture*> m_fixtures;
    QList<Fixture*> m_order;
};
