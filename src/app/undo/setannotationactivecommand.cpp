/*
 * Changes one annotation's selection through its layer, with the state for undo handed in by the
 * caller rather than read here.
 */
#include "setannotationactivecommand.h"

#include "groups/annotation.h"
#include "map/backgroundlayer.h"

SetAnnotationActiveCommand::SetAnnotationActiveCommand(BackgroundLayer* layer, Annotation* annotation, bool active,
                                                       bool previous)
    : Command(layer, true), m_annotation(annotation), m_layer(layer), m_active(active), m_previous(previous)
{
}

bool SetAnnotationActiveCommand::execute()
{
    Q_ASSERT(m_layer && m_annotation);
    m_layer->setAnnotationSelected(m_annotation, m_active);
    setDescription(m_active ? tr("Select Annotation") : tr("Deselect Annotation"));
    addToUndoManager();
    return true;
}

void SetAnnotationActiveCommand::undo()
{
    // Only the annotation can turn null here; the layer is a plain pointer and was passed to the
    // base as the parent.
    if (m_annotation)
        m_layer->setAnnotationSelected(m_annotation, m_previous);
}

void SetAnnotationActiveCommand::redo()
{
    if (m_annotation)
        m_layer->setAnnotationSelected(m_annotation, m_active);
}
