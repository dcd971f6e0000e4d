/*
 * Holds the steps for editing an effect's colours: a hit test on its group, an undoable property
 * write, and showing a colour popup, which is sized first, then shown, raised and focused.
 */
#include "effects/effectcolorediting.h"

#include "groups/group.h"
#include "map/ipanandscale.h"
#include "undo/seteffectpropertycommand.h"

bool pointInsideGroup(const Effect& effect, const QPointF& point)
{
    Group* g = effect.group();
    if (!g)
        return false;
    // Just the size of the outline's bounds is used; the corner comes from the group's apparent
    // position.
    const QRectF box = g->getPainterPath().boundingRect();
    return QRectF(g->xApparent(), g->yApparent(), box.width(), box.height()).contains(point);
}

void commitColorProperty(Effect* effect, const QString& property, const QString& color)
{
    auto* command = new SetEffectPropertyCommand(effect, color, property, effect);
    // A command whose execute() returns false is freed here; after a success this function leaves
    // it alone.
    if (!command->execute())
        delete command;
}

void showColorEditor(PaletteEditor* editor)
{
    PaletteEditor::restoreSize(editor);
    editor->loadColors();
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
}

void showBackgroundPicker(const Effect& effect, PaletteEditor* editor, const QPointF& at)
{
    if (IPanAndScale* map = effect.panAndScale())
        editor->move(map->mapToGlobal(at.toPoint()));
    PaletteEditor::restoreSize(editor);
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    editor->setText(editor->text());
}
