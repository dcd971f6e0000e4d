#pragma once

#include <QObject>

// The map layer that owns the fixtures.
class FixtureLayer : public QObject
{
    Q_OBJECT
public:
    explicit FixtureLayer(QObject* parent = nullptr);

    // Warns the views that follow the fixtures that a batch is about to be
    // added or removed, so they can hold their updates until it is done.
    void aboutToAddOrDeleteMultipleFixtures();

signals:
    void aboutToAddOrDeleteMultipleFixturesSignal();
};
