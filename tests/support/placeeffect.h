#pragma once

#include "shows/show.h"
#include "shows/showgroup.h"
#include "testeffect.h"

// Puts an effect of any class on the scene's row, owned by the scene's show.
template <typename E>
E* placeEffect(EffectScene& scene, E* effect, qint64 start, qint64 duration)
{
    effect->setParent(scene.show);
    effect->setShowUid(scene.show->uid());
    effect->setStartFrame(start);
    effect->setDuration(duration);
    scene.row->addEffect(effect);
    return effect;
}
