#pragma once

#include "selection/effectstaticpropertyitem.h"
#include "undo/setbrxpropertycommand.h"

// A row of the configuration table bound to a Qt property by name: the
// configuration's own, or, while it plays an effect, its effect's.
template<class T, class V = QVariant>
class BRXStaticPropertyItem : public EffectStaticPropertyItem<T, V, SetBRXPropertyCommand>
{
public:
    using EffectStaticPropertyItem<T, V, SetBRXPropertyCommand>::EffectStaticPropertyItem;
};
