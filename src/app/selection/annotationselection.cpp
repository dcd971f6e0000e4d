/*
 * Keeps the list of selected annotations and serves it both as rows of a property model and as the
 * source of clipboard operations. Each row reads through an Annotation getter, and the editable
 * ones carry a factory that turns a new value into a command for one annotation, or into null
 * where nothing would change. Adding, removing and the annotations' own change signals all end in
 * announceAllCellsChanged, while the rows themselves are rebuilt only at construction and when
 * preferences change. Copy and paste go through ClipboardDocument; delete and select all are
 * handed to the layer.
 */
#include "annotationselection.h"

#include "annotationselectionitemdelegate.h"
#include "clipboarddocument.h"
#include "selectionmanager.h"
#include "widgetfactory.h"

#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "map/backgroundlayer.h"
#include "shell/preferences.h"
#include "undo/macrocommand.h"
#include "undo/pasteannotationscommand.h"

#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <type_traits>

// The format alone decides whether a paste is offered; the root name is checked later, once the
// data has been parsed.
static const QString COPIED_ANNOTATIONS_MIME = QStringLiteral("data/x-copied-annotations-type");
static const QString COPIED_ANNOTATIONS_ROOT = QStringLiteral("CopiedAnnotations");

AnnotationSelection::AnnotationSelection(BackgroundLayer& layer)
    : PropertyModel(&layer),
      m_layer(layer),
      m_positionFactory(new ScreenPosWidgetFactory),
      m_integerFactory(new PositiveIntegerWidgetFactory),
      m_fontFactory(new FontWidgetFactory),
      m_delegate(new AnnotationSelectionItemDelegate(this))
{
    // The Uid row depends on a preference, so a preference change builds the rows anew. The first
    // build needs the widget factories, which the initializer list has already created.
    connect(Preferences::Instance(), &Preferences::prefsChanged, this, &AnnotationSelection::rebuildPropertyList);
    rebuildPropertyList();
}

// Defaulted here because the header only forward declares the widget factories, and unique_ptr
// needs their complete types to delete them.
AnnotationSelection::~AnnotationSelection() = default;

QAbstractItemDelegate* AnnotationSelection::itemDelegate() const
{
    return m_delegate;
}

namespace {

// A row's command factory that leaves out the annotations the value would
// not change (the same value, or one the annotation refuses or limits back
// to what it has), so an edit that changes none records no step.
template <typename V, typename Effective, typename Make>
std::function<Command*(Annotation&, QObject*, const V&)> changing(V (Annotation::*read)() const,
                                                                  Effective effective, Make make)
{
    // Captures by value, since the rows keep the returned function long after this call has ended.
    return [read, effective, make](Annotation& a, QObject* parent, const V& value) -> Command* {
        if constexpr (std::is_floating_point_v<V>) {
            // "nan" and "inf" read as numbers: no annotation can hold them.
            if (!std::isfinite(value))
                return nullptr;
        }
        // Compares with the value the annotation would end up with, not with the one entered: a
        // width below kMinWidth on an annotation already at kMinWidth yields no command.
        if (effective(a, value) == (a.*read)())
            return nullptr;
        // Hands on the value as entered; effective serves the comparison only, so its limits are
        // not applied here.
        return (a.*make)(parent, value);
    };
}

// For properties without limits, where the entered value is itself the one to compare.
template <typename V>
V same(const Annotation&, const V& value)
{
    return value;
}

} // namespace

void AnnotationSelection::rebuildPropertyList()
{
    // The old rows go away with the old root, so the replacement has to stay between
    // beginResetModel and endResetModel for views to give up their indexes.
    beginResetModel();
    m_root.reset(new PropertyItem<Annotation>(QStringLiteral("Root"), nullptr, m_annotations, QString(), QVariant(),
                                              QVariant()));
    PropertyItem<Annotation>* root = m_root.get();
    using Real = StaticPropertyItem<Annotation, double>;
    using Whole = StaticPropertyItem<Annotation, int>;
    using Text = StaticPropertyItem<Annotation, QString>;
    // Returns the row so that an editor factory can be set on it in the same statement.
    auto add = [root](PropertyItem<Annotation>* row) {
        root->appendChild(row);
        return row;
    };
    const QString none;
    // This row gets a getter but no command factory, unlike those below.
    if (Preferences::Instance()->showDebugProperties())
        add(new Text(tr("Uid"), root, m_annotations, none, QVariant(), QVariant(), &Annotation::uid));
    // Rows hold plain pointers to the widget factories. m_root is declared after them in the class
    // and is therefore destroyed first.
    add(new Real(tr("X"), root, m_annotations, none, QVariant(), QVariant(), &Annotation::x,
                 changing<double>(&Annotation::x, same<double>, &Annotation::createSetAnnotationXCommand)))
        ->setEditorAndTranslater(m_positionFactory.get());
    add(new Real(tr("Y"), root, m_annotations, none, QVariant(), QVariant(), &Annotation::y,
                 changing<double>(&Annotation::y, same<double>, &Annotation::createSetAnnotationYCommand)))
        ->setEditorAndTranslater(m_positionFactory.get());
    add(new Text(tr("Text"), root, m_annotations, none, QVariant(), QVariant(), &Annotation::text,
                 changing<QString>(&Annotation::text, same<QString>, &Annotation::createSetAnnotationTextCommand)));
    // An empty family counts as the current one, so clearing the field makes no command.
    add(new Text(tr("Font"), root, m_annotations, none, QVariant(), QVariant(), &Annotation::fontFamily,
                 changing<QString>(
                     &Annotation::fontFamily,
                     [](const Annotation& a, const QString& family) { return family.isEmpty() ? a.fontFamily() : family; },
                     &Annotation::createSetAnnotationFontFamilyCommand)))
        ->setEditorAndTranslater(m_fontFactory.get());
    // A size outside kMinTextSize to kMaxTextSize counts as the current size and is dropped, not
    // limited to the nearest bound as width and height are.
    add(new Whole(tr("Text Size"), root, m_annotations, none, QVariant(), QVariant(), &Annotation::textSize,
                  changing<int>(
                      &Annotation::textSize,
                      [](const Annotation& a, int size) {
                          return size < Annotation::kMinTextSize || size > Annotation::kMaxTextSize ? a.textSize()
                                                                                                     : size;
                      },
                      &Annotation::createSetAnnotationTextSizeCommand)))
        ->setEditorFactory(m_integerFactory.get());
    // The upper limit is applied first, then the lower one. Entering more than kMaxSize for an
    // annotation already at kMaxSize thus changes nothing and makes no command.
    add(new Real(tr("Width"), root, m_annotations, none, QVariant(), QVariant(), &Annotation::width,
                 changing<double>(
                     &Annotation::width,
                     [](const Annotation&, double w) {
                         return std::max(std::min(w, Annotation::kMaxSize), Annotation::kMinWidth);
                     },
                     &Annotation::createSetAnnotationWidthCommand)));
    add(new Real(tr("Height"), root, m_annotations, none, QVariant(), QVariant(), &Annotation::height,
                 changing<double>(
                     &Annotation::height,
                     [](const Annotation&, double h) {
                         return std::max(std::min(h, Annotation::kMaxSize), Annotation::kMinHeight);
                     },
                     &Annotation::createSetAnnotationHeightCommand)));
    endResetModel();
}

QStringList AnnotationSelection::listAnnotationUids() const
{
    QStringList uids;
    for (Annotation* a : m_annotations)
        uids.append(a->uid());
    return uids;
}

// The annotation must be neither null nor already selected: a second add would list it twice and
// connect its signals twice.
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

// Drops every connection from the annotation to this model, so that its later changes no longer
// refresh the table. A null or unlisted annotation leaves the list as it is.
void AnnotationSelection::removeAnnotation(Annotation* annotation)
{
    if (annotation)
        disconnect(annotation, nullptr, this, nullptr);
    m_annotations.removeOne(annotation);
    announceAllCellsChanged();
}

void AnnotationSelection::clear()
{
    // Walks a copy, because removeAnnotation takes entries out of m_annotations during the loop.
    const QList<Annotation*> annotations = m_annotations;
    for (Annotation* a : annotations)
        removeAnnotation(a);
}

// ---------------------------------------------------------------- the property rows follow the annotations

void AnnotationSelection::handleDragPosChanged(qreal, qreal) { announceAllCellsChanged(); }
// Which annotation changed does not matter: each row is built over the whole selection, so all
// cells are announced.
void AnnotationSelection::handleAnnotationLocationChanged(Annotation*, qreal, qreal) { announceAllCellsChanged(); }
void AnnotationSelection::handleAnnotationDimensionsChanged(Annotation*, qreal, qreal) { announceAllCellsChanged(); }
void AnnotationSelection::handleAnnotationTextChanged(QString, QString) { announceAllCellsChanged(); }

// ---------------------------------------------------------------- clipboard

void AnnotationSelection::handleCut()
{
    // Copying comes first, while the annotations are still there to be written out.
    handleCopy();
    handleDelete();
}

void AnnotationSelection::handleCopy()
{
    // Reset before the check for an empty selection, so a copy with nothing selected leaves the
    // clipboard alone but still restarts the count.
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
    // Pasting and activating share one macro, so they are executed together. The paste command
    // goes in first, since the activations act on the annotations it brings in.
    auto* macro = new MacroCommand(this, true);
    auto* paste = new PasteAnnotationsCommand(root, this, m_layer, *AnnotationModel::Instance());
    const QList<Annotation*> pasted = paste->annotations();
    macro->addCommand(paste);
    for (Annotation* a : pasted)
        macro->addCommand(a->createSetAnnotationActiveCommand(&m_layer, true, true));
    macro->setDescription(m_duplicate ? QStringLiteral("Duplicate annotation") : paste->description());
    // A macro that fails is still owned here and is deleted; the current annotation and the paste
    // count then stay unchanged.
    if (!macro->execute()) {
        delete macro;
        return;
    }
    for (Annotation* a : pasted)
        m_layer.setCurrentAnnotation(a->uid());
    // Raised only after the macro has run, so during a paste pasteCount still gives the number of
    // earlier ones: 0 for the first after a copy, 1 for the second.
    ++m_pasteCount;
}

void AnnotationSelection::handleDelete()
{
    // The list here is not touched directly; the layer carries out the deletion.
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
    // Looks at all annotations of the layer, selected or not, and stops at the first active one.
    for (Annotation* a : m_layer.annotations()) {
        if (a->active())
            return true;
    }
    return false;
}

// Checks the format only, and answers false for null; the content is examined when the paste reads
// it.
bool AnnotationSelection::pasteSupports(const QMimeData* data)
{
    return data && data->hasFormat(COPIED_ANNOTATIONS_MIME);
}
