#pragma once

#include <QPointF>
#include <QString>

class Effect;

// Steps the colour effects share when their colours are edited on the map.

// Whether a map point lies in the box of the effect's group; false without a group.
bool pointInsideGroup(const Effect& effect, const QPointF& point);

// Records an accepted picker colour as one undoable property change.
void commitColorProperty(Effect* effect, const QString& property, const QString& color);
