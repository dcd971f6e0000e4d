#include "annotationselection.h"

#include "clipboarddocument.h"
#include "selectionmanager.h"

#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "map/backgroundlayer.h"
#include "undo/macrocommand.h"
#include "undo/pasteannotationscommand.h"

#include <QMimeData>

static const QString COPIED_ANNOTATIONS_MIME = QStringLiteral("data/x-copied-annotations-type");
static const QString COPIED_ANNOTATIONS_ROOT = QStringLiteral("CopiedAnnotations");

AnnotationSelection::AnnotationSelection(BackgroundLayer& layer) : PropertyModel(&layer), m_layer(layer) {}

AnnotationSelection::~AnnotationSelection() = default;

QStringList AnnotationSelection::listAnnotationUids() const
{
    QStringList uids;
    for (Annotation* a : m_annotations)
        uids.append(a->uid());
    return uids;
}

void AnnotationSelection::addAnnotation(Annotation* annotation)
{
    Q_ASSERT_X(annotation, "AnnotationSelection", "NULL != a");
    m_annotations.append(annotation);
    connect(annotation, &Annotation::locationChanged, this, &AnnotationSelection::handleAnnotationLocationChanged);
    connect(annotation, &Annotation::dimensionsChanged, this,
            &AnnotationSelection::handleAnnotationDimensionsChanged);
    connect(annotation, &Annotation::textChanged, this, &AnnotationSelection::handleAnnotationTextChanged);
    announceAllCellsChanged();
}

void AnnotationSelection::removeAnnotation(Annotation* annotation)
{
    if (annotation)
        disconnect(annotation, nullptr, this, nullptr);
    m_annotations.removeOne(annotation);
    announceAllCellsChanged();
}

void AnnotationSelection::clear()
{
    const QList<Annotation*> annotations = m_annotations;
    for (Annotation* a : annotations)
        removeAnnotation(a);
}

// ---------------------------------------------------------------- the property rows follow the annotations

void AnnotationSelection::handleDragPosChanged(qreal, qreal) { announceAllCellsChanged(); }
void AnnotationSelection::handleAnnotationLocationChanged(Annotation*, qreal, qreal) { announceAllCellsChanged(); }
void AnnotationSelection::handleAnnotationDimensionsChanged(Annotation*, qreal, qreal) { announceAllCellsChanged(); }
void AnnotationSelection::handleAnnotationTextChanged(QString, QString) { announceAllCellsChanged(); }

// ---------------------------------------------------------------- clipboard

void AnnotationSelection::handleCut()
{
    handleCopy();
    handleDelete();
}

void AnnotationSelection::handleCopy()
{
    m_pasteCount = 0;
    if (m_annotations.isEmpty())
        return;
    ClipboardDocument::copyToClipboard(m_annotations, COPIED_ANNOTATIONS_ROOT, COPIED_ANNOTATIONS_MIME);
}

void AnnotationSelection::handlePaste()
{
    QDomDocument doc;
    if (!ClipboardDocument::read(SelectionManager::Instance()->getClipboardData(), COPIED_ANNOTATIONS_MIME,
                                 COPIED_ANNOTATIONS_ROOT, QStringLiteral("annotations"), doc))
        return;
    QDomElement root = doc.documentElement();
    auto* macro = new MacroCommand(this, true);
    auto* paste = new PasteAnnotationsCommand(root, this, m_layer, *AnnotationModel::Instance());
    const QList<Annotation*> pasted = paste->annotations();
    macro->addCommand(paste);
    for (Annotation* a : pasted)
        macro->addCommand(a->createSetAnnotationActiveCommand(&m_layer, true, true));
    macro->setDescription(m_duplicate ? QStringLiteral("Duplicate annotation") : paste->description());
    if (!macro->execute()) {
        delete macro;
        return;
    }
    for (Annotation* a : pasted)
        m_layer.setCurrentAnnotation(a->uid());
    ++m_pasteCount;
}

void AnnotationSelection::handleDelete()
{
    m_layer.handleDeleteSelectedAnnotations();
}

void AnnotationSelection::handleSelectAll()
{
    m_layer.handleSelectAllAnnotations();
}

bool AnnotationSelection::hasItems()
{
    return !m_layer.annotations().isEmpty();
}

bool AnnotationSelection::hasItemsSelected()
{
    return !m_annotations.isEmpty();
}

bool AnnotationSelection::hasActiveItems()
{
    for (Annotation* a : m_layer.annotations()) {
        if (a->active())
            return true;
    }
    return false;
}

bool AnnotationSelection::pasteSupports(const QMimeData* data)
{
    return data && data->hasFormat(COPIED_ANNOTATIONS_MIME);
}
