#pragma once

#include "effects/effect.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"

#include <QList>
#include <QPainterPath>

// An effect that answers with fixed colours and records what the group asked.
class RecordingEffect : public Effect
{
public:
    RecordingEffect(QObject* parent, IPanAndScale& ps, bool optimized, bool colorList, bool scalePoints = true)
        : Effect(parent, &ps), m_optimized(optimized), m_colorList(colorList), m_scalePoints(scalePoints)
    {
        setStartFrame(0);
        setDuration(100);
    }

    bool supportsOptimizedRendering() override { return m_optimized; }
    bool usesPaintFromColorList() override { return m_colorList; }
    bool scalePointsWhenRendering() override { return m_scalePoints; }
    bool supportsColorAtPointList() override { return true; }

    ZqColor answer = ZqColor(Qt::red);
    QList<int> ordinals;
    QList<QPointF> points;
    QList<QPointF> listPoints;
    // The colours under the points as the last list call saw them.
    QList<ZqColor> listUnder;
    // Answers one colour for every point rather than a list.
    bool uniform = false;
    int uniformCalls = 0;
    int listCalls = 0;
    int imageCalls = 0;

protected:
    ZqColor colorAtPoint_impl(qint64, int ordinal, const QPointF& point, const ZqColor&) override
    {
        ordinals << ordinal;
        points << point;
        return answer;
    }
    std::optional<ZqColor> uniformColor_impl(qint64) override
    {
        if (!uniform)
            return std::nullopt;
        ++uniformCalls;
        return answer;
    }
    QVector<ZqColor> colorAtPointList_impl(qint64, const QVector<QPointF>& pts, const QVector<ZqColor>& under) override
    {
        ++listCalls;
        listPoints = QList<QPointF>(pts.begin(), pts.end());
        listUnder = QList<ZqColor>(under.begin(), under.end());
        return QVector<ZqColor>(pts.size(), answer);
    }
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override
    {
        ++imageCalls;
        Effect::paintMapImage_impl(frame, outline, region, offset, painter);
    }

private:
    bool m_optimized;
    bool m_colorList;
    bool m_scalePoints;
};

// A show with one row that binds an effect to a group, as a timeline does.
struct EffectRow
{
    EffectRow(Group* group, Effect* effect)
    {
        row = show.showGroupList()->appendRow(group);
        row->addEffect(effect);
    }
    Show show;
    ShowGroup* row = nullptr;
};
