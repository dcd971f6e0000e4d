#include "fixturelayer.h"

FixtureLayer::FixtureLayer(QObject* parent) : QObject(parent) {}

void FixtureLayer::aboutToAddOrDeleteMultipleFixtures()
{
    emit aboutToAddOrDeleteMultipleFixturesSignal();
}
