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

AnnotationSelection::AnnotationSelection(BackgroundLayer& layer) : QAbstractItemModel(&layer), m_layer(layer) {}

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
    refresh();
}

void AnnotationSelection::removeAnnotation(Annotation* annotation)
{
    if (annotation)
        disconnect(annotation, nullptr, this, nullptr);
    m_annotations.removeOne(annotation);
    refresh();
}

void AnnotationSelection::clear()
{
    const QList<Annotation*> annotations = m_annotations;
    for (Annotation* a : annotations)
        removeAnnotation(a);
}

// ---------------------------------------------------------------- item model

QModelIndex AnnotationSelection::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex AnnotationSelection::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int AnnotationSelection::rowCount(const QModelIndex&) const
{
    // The property rows arrive with the property table's row templates.
    return 0;
}

int AnnotationSelection::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant AnnotationSelection::data(const QModelIndex&, int) const
{
    return QVariant();
}

bool AnnotationSelection::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

QVariant AnnotationSelection::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Property");
    if (section == 1)
        return tr("Value");
    return QVariant();
}

Qt::ItemFlags AnnotationSelection::flags(const QModelIndex&) const
{
    return Qt::NoItemFlags;
}

void AnnotationSelection::refresh()
{
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
}

void AnnotationSelection::handleDragPosChanged(qreal, qreal) { refresh(); }
void AnnotationSelection::handleAnnotationLocationChanged(Annotation*, qreal, qreal) { refresh(); }
void AnnotationSelection::handleAnnotationDimensionsChanged(Annotation*, qreal, qreal) { refresh(); }
void AnnotationSelection::handleAnnotationTextChanged(QString, QString) { refresh(); }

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
    QDomDocument doc = ClipboardDocument::create(COPIED_ANNOTATIONS_ROOT);
    QDomElement root = doc.documentElement();
    for (Annotation* a : std::as_const(m_annotations)) {
        bool ok = false;
        const QDomElement e = a->createElement(doc, ok);
        if (ok)
            root.appendChild(e);
    }
    SelectionManager::Instance()->setClipboardData(
        ClipboardDocument::toMimeData(doc, COPIED_ANNOTATIONS_MIME));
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
