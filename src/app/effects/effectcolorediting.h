#pragma once

#include "colorlib/paletteeditor.h"
#include "effects/effect.h"

#include <QPointF>
#include <QString>

// Steps the colour effects share when their colours are edited on the map.

// Whether a map point lies in the box of the effect's group; false without a group.
bool pointInsideGroup(const Effect& effect, const QPointF& point);

// Records an accepted picker colour as one undoable property change.
void commitColorProperty(Effect* effect, const QString& property, const QString& color);

// Sizes, shows and focuses a colour popup its effect has just set up.
void showColorEditor(PaletteEditor* editor);

// Opens the shared single-colour popup where the map was pressed, on a
// background colour: live picks and a cancel go to onSetBgColor, OK to
// onBgColorChanged.
void showBackgroundPicker(const Effect& effect, PaletteEditor* editor, const QPointF& at);
template <class E>
void openBackgroundPicker(E* effect, const QString& color, const QPointF& at)
{
    PaletteEditor* editor = Effect::singlePicker();
    editor->reset();
    editor->setStartColor(color);
    QObject::connect(editor, &PaletteEditor::accepted, effect, &E::onBgColorChanged);
    QObject::connect(editor, &PaletteEditor::colorChanged, effect, &E::onSetBgColor);
    QObject::connect(editor, &PaletteEditor::canceled, effect, &E::onSetBgColor);
    showBackgroundPicker(*effect, editor, at);
}
