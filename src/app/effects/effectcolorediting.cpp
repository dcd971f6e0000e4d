#include "effects/effectcolorediting.h"

#include "effects/effect.h"
#include "groups/group.h"
#include "undo/seteffectpropertycommand.h"

bool pointInsideGroup(const Effect& effect, const QPointF& point)
{
    Group* g = effect.group();
    if (!g)
        return false;
    const QRectF box = g->getPainterPath().boundingRect();
    return QRectF(g->xApparent(), g->yApparent(), box.width(), box.height()).contains(point);
}

void commitColorProperty(Effect* effect, const QString& property, const QString& color)
{
    auto* command = new SetEffectPropertyCommand(effect, color, property, effect);
    if (!command->execute())
        delete command;
}
