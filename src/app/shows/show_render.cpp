/*
 * Renders a show's frame into the lights and paints its effects on the timeline and the map. The
 * frame pass asks each row for the effect under the frame and hands it to that row's group, which
 * also receives the statistics kept for later reading. The playhead helpers either run that pass
 * directly or ask the map widget to schedule painting.
 */
#include "show.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "groups/group.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"

#include <QPainter>

// The rendering of one frame: both controllers' buffers cleared, every node
// black, the rows laid from the last to the first so upper rows land on top,
// then the nodes committed into their ports and the live frame written.
void Show::paintSimulation(QPainter* painter, qint64 frame, bool force)
{
    ShowGroupList* rows = showGroupList();
    if (!rows)
        return;
    Controller* active = ControllerModel::Instance()->activeController();
    if (active)
        active->clearPortBuffers();
    ControllerModel::Instance()->fakeController()->clearPortBuffers();
    FixtureLayer* fixtures = mapWidget() ? mapWidget()->fixtureLayer() : nullptr;
    if (fixtures)
        fixtures->allNodesToBlack();
    // Starts from zero so the figures describe this frame alone; a show without a row list
    // returned earlier and keeps the last ones.
    m_statistics = FrameStatistics();
    for (int n = rows->rows() - 1; n >= 0; --n) {
        Effect* effect = effectAtLocation(frame, n);
        ShowGroup* row = rows->showGroupAtRow(n);
        // The force flag overrides only canSimulate(); a row without an effect at this frame or
        // without a map group is still skipped.
        if (!effect || !row || !row->group() || !(row->canSimulate() || force))
            continue;
        row->group()->paintSimulation(painter, effect, frame, &m_statistics);
    }
    if (fixtures)
        fixtures->commitNodes(painter);
    if (active)
        active->writeLivePlayFrame();
}

const FrameStatistics& Show::frameStatistics() const { return m_statistics; }

void Show::paintSimulationAtPlayhead(QPainter* painter) { paintSimulation(painter, playheadLocation(), false); }

void Show::simulateShowAtPlayhead()
{
    if (mapWidget() && hasGroupedEffect())
        mapWidget()->requestPaintSimulation();
}

void Show::requestEffectPainting()
{
    if (!simulating() && mapWidget())
        mapWidget()->requestPaint();
}

void Show::paintTimeline(QPainter& painter, PainterInfo& info)
{
    ShowGroupList* rows = showGroupList();
    if (!rows)
        return;
    // Frame 0 sits 10 pixels from the left edge. At 2 pixels per frame with frame 3 first, 10 - 6
    // leaves a 4 pixel grey strip; from frame 5 on there is none.
    const int margin = int(10.0 - info.pixelsPerFrame * double(info.firstFrame));
    if (margin > 0) {
        painter.save();
        painter.setBrush(QBrush(Qt::lightGray));
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRect(0, 0, margin, info.viewportHeight));
        painter.restore();
    }
    QList<Effect*> moving;
    // The last row counts even if partly visible: 100 pixels at 30 per row from row 2 gives 2 + 3,
    // so rows 2 to 5 are visited.
    const int lastRow = info.firstRow + int(info.viewportHeight / info.pixelsPerRow);
    for (int n = info.firstRow; n <= lastRow; ++n) {
        ShowGroup* row = rows->showGroupAtRow(n);
        if (!row)
            continue;
        for (Effect* effect : row->listEffects()) {
            if (effect->deleted())
                continue;
            if (effect->dragging() || effect->rightResizing() || effect->leftResizing())
                moving.append(effect);
            else
                effect->paintTimeline(painter, info, simulating());
        }
    }
    // What is being moved is drawn over the rest.
    for (Effect* effect : moving)
        effect->paintTimeline(painter, info, simulating());
}

void Show::paintActiveEffects(QPainter& painter)
{
    if (!showGroupList())
        return;
    // The editable effect is held back and painted after the others, so they cannot cover it.
    Effect* editable = nullptr;
    for (Effect* effect : listActiveEffects()) {
        if (effect->editable()) {
            editable = effect;
            continue;
        }
        if (Group* group = effect->group())
            group->paintEffect(painter, effect, false);
    }
    if (editable && editable->group())
        editable->group()->paintEffect(painter, editable, true);
}
