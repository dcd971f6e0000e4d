#pragma once

#include "support/maprig.h"
#include "support/recordingeffect.h"

#include "groups/group.h"
#include "groups/path.h"
#include "groups/pathlibrary.h"
#include "groups/vector2.h"

#include <QList>

#include <memory>

// Single-node fixtures laid out in reading order, columns to a row, 12 map
// units apart, inside one group whose node order follows them; an effect put
// on it sits on a show row bound to that group.
struct NodeLine
{
    explicit NodeLine(int count, int columns = 1000)
    {
        for (int i = 0; i < count; ++i)
            nodes << rig.place(QString::number(i), 10.0 + 12.0 * (i % columns), 10.0 + 12.0 * (i / columns));
        const int cols = qMin(count, columns);
        const int rows = (count + columns - 1) / columns;
        group = new Group(&rig.map, rig.map);
        Path* path = PathLibrary::Instance()->createNewPath();
        path->addPoint(0, 0);
        path->addPoint(12.0 * cols, 0);
        path->addPoint(12.0 * cols, 12.0 * rows);
        path->addPoint(0, 12.0 * rows);
        group->addPath(path);
        group->setX(5);
        group->setY(5);
    }

    // The effect spans the frames given; the line owns it.
    template <typename E>
    E* put(E* effect, qint64 start, qint64 duration)
    {
        effect->setStartFrame(start);
        effect->setDuration(duration);
        // The old row goes before the effect it lists.
        row.reset();
        owned.reset(effect);
        row.reset(new EffectRow(group, effect));
        return effect;
    }

    // Renders one frame of the effect onto the nodes, as a show does.
    void render(qint64 frame) { group->paintSimulation(nullptr, owned.get(), frame); }

    // The node colours of one frame, every node starting from black as a
    // show's frame does.
    QList<ZqColor> renderFromBlack(qint64 frame)
    {
        for (Node* node : std::as_const(nodes)) {
            ZqColor black(Qt::black);
            node->setCurrentColor(black);
        }
        render(frame);
        return currentColors();
    }

    QList<ZqColor> currentColors() const
    {
        QList<ZqColor> out;
        for (Node* node : nodes)
            out << node->currentColor();
        return out;
    }

    MapRig rig;
    Group* group = nullptr;
    QList<Node*> nodes;
    std::unique_ptr<Effect> owned;
    std::unique_ptr<EffectRow> row;
};
