#pragma once

#include "ilayer.h"

class Effect;
class Group;
class QMouseEvent;
class QPoint;

// What the effect layer shows its input state machine.
class IEffectLayer : public ILayer
{
public:
    // The first editable effect of the active show that takes the press; null when none.
    virtual Effect* ptClicked(QMouseEvent* e) = 0;
    // The first group in list order under the point (map-view pixels); null when none.
    virtual Group* overGroup(const QPoint& pt) = 0;
};
