/*
 * Keeps annotations in a live list and a deleted list, and shows the live one to Qt views as rows.
 * Adding puts an annotation in the live list, removing shifts it to the deleted list, adding it
 * again brings it back, and expunging destroys it from there. Saving writes the live list only.
 * The command factories at the end change neither list themselves. Signals and drag data carry
 * uids, not pointers.
 */
#include "annotationmodel.h"

#include "annotation.h"
#include "project/xmltree.h"
#include "selection/selectionmanager.h"
#include "uidlistmimedata.h"
#include "undo/addannotationcommand.h"
#include "undo/deleteannotationcommand.h"
#include "undo/macrocommand.h"

#include <QDataStream>
#include <QDebug>
#include <QDomDocument>
#include <QIODevice>
#include <QMimeData>

static const QString ANNOTATION_MODEL_ROOT = QStringLiteral("AnnotationModel");
static const QString ANNOTATION_TYPE_MIME = QStringLiteral("data/x-annotation-type");

AnnotationModel* AnnotationModel::s_instance = nullptr;

AnnotationModel* AnnotationModel::Instance()
{
    // Made on the first call and given no QObject parent, so no other object's destruction takes
    // it along.
    if (!s_instance)
        s_instance = new AnnotationModel;
    return s_instance;
}

AnnotationModel::AnnotationModel(QObject* parent) : QAbstractListModel(parent) {}

AnnotationModel::~AnnotationModel() = default;

Annotation* AnnotationModel::getAnnotation(const QString& uid) const
{
    for (Annotation* a : m_annotations) {
        if (a->uid() == uid)
            return a;
    }
    return nullptr;
}

void AnnotationModel::addAnnotation(Annotation* annotation)
{
    // An annotation brought back by an undo is still in the deleted list. Left there it would be
    // in both lists, and clear(), which deletes the two joined together, would delete it twice.
    m_deleted.removeAll(annotation);
    beginResetModel();
    m_annotations.append(annotation);
    endResetModel();
    // Removal does not disconnect the annotation, so one that is added again already has this
    // connection. The unique flag keeps a text change from calling the slot twice.
    connect(annotation, &Annotation::textChanged, this, &AnnotationModel::handle_annotation_propertyChanged,
            Qt::UniqueConnection);
    emit annotationAdded(annotation->uid());
}

Annotation* AnnotationModel::addNewAnnotation(MapWidget& map)
{
    auto* annotation = new Annotation(this, map);
    addAnnotation(annotation);
    return annotation;
}

void AnnotationModel::removeAnnotation(Annotation* annotation)
{
    beginResetModel();
    m_annotations.removeAll(annotation);
    // The object stays alive here with its uid, so the signal below can still name it and
    // addAnnotation() can restore it.
    m_deleted.append(annotation);
    endResetModel();
    emit annotationRemoved(annotation->uid());
    SelectionManager::Instance()->updateSelectionState();
}

void AnnotationModel::expungeAnnotation(Annotation* annotation)
{
    Q_ASSERT_X(m_deleted.contains(annotation), "AnnotationModel::expungeAnnotation",
               "annotation not in the deleted list");
    m_deleted.removeAll(annotation);
    // The uid must be read before the delete. By now the annotation is in neither list, so a
    // listener that looks it up finds nothing.
    emit annotationExpunged(annotation->uid());
    delete annotation;
}

void AnnotationModel::clear()
{
    // Sent while both lists are still full, so a listener can let go of annotations before they
    // are destroyed.
    emit cleared();
    beginResetModel();
    // The lists are emptied before the objects are deleted, so whatever reaches the model during
    // the deletions finds no dangling pointers in them.
    const QList<Annotation*> all = m_annotations + m_deleted;
    m_annotations.clear();
    m_deleted.clear();
    qDeleteAll(all);
    endResetModel();
}

QDomElement AnnotationModel::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement root = doc.createElement(ANNOTATION_MODEL_ROOT);
    for (Annotation* a : std::as_const(m_annotations)) {
        // A fresh flag for each annotation: one failure turns ok false for good, while the
        // remaining annotations are still written.
        bool written = true;
        root.appendChild(a->createElement(doc, written));
        if (!written) {
            ok = false;
            qDebug() << "Annotation failed to create xml element";
        }
    }
    return root;
}

bool AnnotationModel::loadElement(const XmlElement& parent, QString& error, MapWidget& map)
{
    XmlElement e = parent.firstChildElement(ANNOTATION_MODEL_ROOT);
    if (e.isNull()) {
        error = tr("Found NULL AnnotationModel element");
        return false;
    }
    if (e.tagName() != ANNOTATION_MODEL_ROOT) {
        error = tr("Expected AnnotationModel element");
        return false;
    }
    XmlElement a = Annotation::firstElement(e);
    // Each pass reads one annotation. Success with out still null means there was none left and
    // ends the load. A failure returns false, but the annotations added by earlier passes stay in
    // the model.
    forever {
        Annotation* out = nullptr;
        if (!Annotation::annotationFromElement(a, this, error, map, out)) {
            delete out; // half read, added nowhere
            return false;
        }
        if (!out)
            return true;
        addAnnotation(out);
    }
}

// ---------------------------------------------------------------- list model

int AnnotationModel::rowCount(const QModelIndex&) const
{
    return m_annotations.size();
}

QVariant AnnotationModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_annotations.size())
        return QVariant();
    return m_annotations.at(index.row())->data(role);
}

QVariant AnnotationModel::headerData(int, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return tr("Annotations");
    return QVariant();
}

Qt::ItemFlags AnnotationModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

bool AnnotationModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    // No view edits this list; an edit only reports whether the row resolves.
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    return !index2uid(index).isEmpty();
}

QStringList AnnotationModel::mimeTypes() const
{
    return QStringList{ANNOTATION_TYPE_MIME};
}

QMimeData* AnnotationModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList uids;
    for (const QModelIndex& i : indexes) {
        if (i.isValid())
            uids << index2uid(i);
    }
    return createUidListMimeData(ANNOTATION_TYPE_MIME, uids);
}

QString AnnotationModel::index2uid(const QModelIndex& index) const
{
    if (!index.isValid())
        return QString();
    Q_ASSERT_X(index.row() >= 0 && index.row() < m_annotations.size(), "AnnotationModel::index2uid",
               "row out of range");
    return m_annotations.at(index.row())->uid();
}

QModelIndex AnnotationModel::uid2index(const QString& uid) const
{
    for (int row = 0; row < m_annotations.size(); ++row) {
        if (m_annotations.at(row)->uid() == uid)
            return index(row, 0);
    }
    return QModelIndex();
}

void AnnotationModel::handle_annotation_propertyChanged()
{
    // The slot does not ask which annotation changed, so it announces every row. An empty list has
    // no last row to name, hence the early return.
    if (m_annotations.isEmpty())
        return;
    emit dataChanged(index(0, 0), index(m_annotations.size() - 1, 0));
}

// ---------------------------------------------------------------- commands

Command* AnnotationModel::createAddNewAnnotationCommand(QObject* parent, MapWidget& map, double x, double y)
{
    // The model is the QObject parent from the start, yet the annotation is in neither list, so
    // clear() and saving pass it over until it is added.
    auto* annotation = new Annotation(this, map);
    // Half the size is taken off to turn the centre into the top left corner: with a width of 250,
    // x = 400 gives 275.
    annotation->setX(x - 0.5 * annotation->width());
    annotation->setY(y - 0.5 * annotation->height());
    return new AddAnnotationCommand(parent, &map, this, annotation);
}

MacroCommand* AnnotationModel::createDeleteAnnotationCommand(QObject* parent, MapWidget& map, const QString& uid)
{
    Annotation* annotation = getAnnotation(uid);
    Q_ASSERT_X(annotation, "AnnotationModel::createDeleteAnnotationCommand", "no live annotation with that uid");
    // The single delete command is wrapped in a macro, which carries the description.
    auto* macro = new MacroCommand(this, true);
    macro->setDescription(tr("Delete Annotation"));
    macro->addCommand(new DeleteAnnotationCommand(parent, &map, this, annotation));
    return macro;
}

Command* AnnotationModel::createDuplicateAnnotationCommand(QObject* parent, MapWidget& map, const QString& uid)
{
    Annotation* source = getAnnotation(uid);
    Q_ASSERT_X(source, "AnnotationModel::createDuplicateAnnotationCommand", "no live annotation with that uid");
    auto* copy = new Annotation(this, map);
    *copy = *source;
    // The shift has to follow the assignment, which brings in the source's position: 100 becomes
    // 150.
    copy->setX(copy->x() + 50);
    copy->setY(copy->y() + 50);
    return new AddAnnotationCommand(parent, &map, this, copy);
}
