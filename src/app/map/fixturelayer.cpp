#include "fixturelayer.h"

#include "dragposwithsnap.h"

FixtureLayer::FixtureLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale)
    : QObject(parent), m_map(map), m_panAndScale(panAndScale),
      m_dragPos(new DragPosWithSnap(this, 0.0, 0.0, panAndScale))
{
    setObjectName(QStringLiteral("FixtureLayer"));
}

QPointF FixtureLayer::deltaPos() const
{
    return m_dragPos->deltaPos();
}

void FixtureLayer::aboutToAddOrDeleteMultipleFixtures()
{
    emit aboutToAddOrDeleteMultipleFixturesSignal();
}
