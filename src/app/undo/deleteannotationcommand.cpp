/*
 * Removes an annotation from its model and clears the traces it leaves on the map: its selection,
 * its place as current annotation and its repaint connection. Undo reverses this and makes the
 * annotation current again. If the annotation object has been destroyed meanwhile, undo and redo
 * only stamp the shows.
 */
#include "deleteannotationcommand.h"

#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "map/backgroundlayer.h"
#include "map/mapwidget.h"

DeleteAnnotationCommand::DeleteAnnotationCommand(QObject* parent, MapWidget* map, AnnotationModel* model,
                                                 Annotation* annotation)
    : MakeAllShowsDirtyCommand(parent), m_map(map), m_annotation(annotation), m_model(model)
{
    setDescription(tr("Delete Annotation"));
}

bool DeleteAnnotationCommand::execute()
{
    Q_ASSERT(m_annotation);
    BackgroundLayer* layer = m_map->backgroundLayer();
    m_model->removeAnnotation(m_annotation);
    // The layer tracks the selection apart from the model, so removing the annotation from the
    // model is followed by clearing it here.
    layer->setAnnotationSelected(m_annotation, false);
    layer->prepare_SetCurrentAnnotation(QString());
    // A removed annotation must not go on asking the map to paint; undo() makes the connection
    // again.
    disconnect(m_annotation, &Annotation::needsRepaint, m_map, &MapWidget::requestPaint);
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void DeleteAnnotationCommand::undo()
{
    if (m_annotation) {
        m_model->addAnnotation(m_annotation);
        m_annotation->setActive(true);
        m_map->backgroundLayer()->setCurrentAnnotation(m_annotation->uid());
        // The unique flag keeps a second identical connection from being made, which would request
        // each paint twice.
        connect(m_annotation, &Annotation::needsRepaint, m_map, &MapWidget::requestPaint, Qt::UniqueConnection);
    }
    MakeAllShowsDirtyCommand::undo();
}

void DeleteAnnotationCommand::redo()
{
    if (m_annotation) {
        BackgroundLayer* layer = m_map->backgroundLayer();
        m_model->removeAnnotation(m_annotation);
        layer->setAnnotationSelected(m_annotation, false);
        // The redo shortcut holds modifier keys; the selection still clears.
        layer->forceClearSelection(true);
        layer->prepare_SetCurrentAnnotation(QString());
        // The forced clearing covers only the call above; left on, it would also affect later
        // selection changes.
        layer->forceClearSelection(false);
        disconnect(m_annotation, &Annotation::needsRepaint, m_map, &MapWidget::requestPaint);
    }
    MakeAllShowsDirtyCommand::redo();
}
