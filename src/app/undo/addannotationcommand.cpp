/*
 * Adds an annotation through the model and makes it current on the map's background layer,
 * remembering which one was current before. While the annotation is in place, its repaint signal
 * drives the map; undo cuts that link and redo restores it. Annotations are held by guarded
 * pointers, so undo, redo and cleanup skip one that has been destroyed.
 */
#include "addannotationcommand.h"

#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "map/backgroundlayer.h"
#include "map/mapwidget.h"
#include "zqcommon/keyboardstate.h"

AddAnnotationCommand::AddAnnotationCommand(QObject* parent, MapWidget* map, AnnotationModel* model,
                                           Annotation* annotation)
    : MakeActiveShowDirtyCommand(parent), m_map(map), m_annotation(annotation), m_model(model)
{
}

bool AddAnnotationCommand::execute()
{
    Q_ASSERT(m_annotation);
    BackgroundLayer* layer = m_map->backgroundLayer();
    m_model->addAnnotation(m_annotation);
    // Must be read before the new annotation becomes current, or undo would have nothing earlier
    // to return to.
    m_previousCurrent = layer->currentAnnotation();
    // Stored now because redo may run with other keys held; it then clears the selection or
    // extends it as the first run's keys asked.
    m_keepSelection =
        ZqCommonUtils::KeyboardState::modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    layer->prepare_SetCurrentAnnotation(m_annotation->uid());
    connect(m_annotation, &Annotation::needsRepaint, m_map, &MapWidget::requestPaint, Qt::UniqueConnection);
    setDescription(tr("Create New Annotation"));
    addToUndoManager();
    // Counts as a change of the project; the show itself is not stamped.
    return true;
}

void AddAnnotationCommand::undo()
{
    if (!m_annotation)
        return;
    BackgroundLayer* layer = m_map->backgroundLayer();
    disconnect(m_annotation, &Annotation::needsRepaint, m_map, &MapWidget::requestPaint);
    layer->setAnnotationSelected(m_annotation, false);
    layer->removeAnnotation(m_annotation);
    if (m_previousCurrent)
        layer->prepare_SetCurrentAnnotation(m_previousCurrent->uid());
    else
        layer->clearAnnotationSelection();
}

void AddAnnotationCommand::redo()
{
    if (!m_annotation)
        return;
    BackgroundLayer* layer = m_map->backgroundLayer();
    if (!m_keepSelection)
        layer->clearAnnotationSelection();
    connect(m_annotation, &Annotation::needsRepaint, m_map, &MapWidget::requestPaint, Qt::UniqueConnection);
    m_model->addAnnotation(m_annotation);
    layer->setAnnotationSelected(m_annotation, true);
}

void AddAnnotationCommand::cleanup()
{
    if (m_annotation)
        m_model->expungeAnnotation(m_annotation);
}
