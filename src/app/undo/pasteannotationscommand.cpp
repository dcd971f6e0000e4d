/*
 * Builds the pasted annotations in the constructor, adds them to the model on execute and redo,
 * and takes them out on undo. The same objects go in and out each time, so their uids stay valid
 * across the steps, until cleanup expunges them.
 */
#include "pasteannotationscommand.h"

#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "map/backgroundlayer.h"
#include "project/xmltree.h"

PasteAnnotationsCommand::PasteAnnotationsCommand(QDomElement& root, QObject* parent, BackgroundLayer& layer,
                                                 AnnotationModel& model)
    : MakeAllShowsDirtyCommand(parent), m_layer(layer), m_model(model)
{
    m_annotations = m_layer.pasteAnnotations(Annotation::firstElement(root));
    if (m_annotations.size() == 1)
        setDescription(tr("Paste Annotation"));
    else if (m_annotations.size() > 1)
        setDescription(tr("Paste Annotations"));
}

void PasteAnnotationsCommand::addAndSelect()
{
    for (Annotation* a : std::as_const(m_annotations)) {
        m_model.addAnnotation(a);
        m_layer.forceClearSelection(true);
        m_layer.prepare_SetCurrentAnnotation(a->uid());
    }
    m_layer.forceClearSelection(false);
}

bool PasteAnnotationsCommand::execute()
{
    // Read before addAndSelect changes the selection; undo selects these uids again.
    m_selectedBefore.clear();
    for (Annotation* a : m_layer.selectedAnnotations())
        m_selectedBefore.append(a->uid());
    addAndSelect();
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void PasteAnnotationsCommand::undo()
{
    for (Annotation* a : std::as_const(m_annotations)) {
        // Deselected first, while the model still holds the annotation.
        m_layer.setAnnotationSelected(a, false);
        m_model.removeAnnotation(a);
    }
    // Runs after the removal, so the earlier selection is what remains.
    for (const QString& uid : std::as_const(m_selectedBefore))
        m_layer.setCurrentAnnotation(uid);
    MakeAllShowsDirtyCommand::undo();
}

void PasteAnnotationsCommand::redo()
{
    addAndSelect();
    MakeAllShowsDirtyCommand::redo();
}

void PasteAnnotationsCommand::cleanup()
{
    for (Annotation* a : std::as_const(m_annotations))
        m_model.expungeAnnotation(a);
    // Emptied so that annotations() hands out no expunged pointers and a second cleanup finds
    // nothing.
    m_annotations.clear();
}
