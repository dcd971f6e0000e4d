#pragma once

#include "project/xmltree.h"

#include <QAbstractListModel>
#include <QDomElement>
#include <QList>

class Annotation;
class Command;
class MacroCommand;
class MapWidget;

// Owns every annotation of the document, live ones in drawing order (later
// ones paint over earlier ones). Removed annotations wait in the deleted
// list for an undo to bring them back.
class AnnotationModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static AnnotationModel* Instance();
    ~AnnotationModel() override;

    QList<Annotation*> annotationList() const { return m_annotations; }
    QList<Annotation*> deletedAnnotations() const { return m_deleted; }
    // Live annotations only.
    Annotation* getAnnotation(const QString& uid) const;

    void addAnnotation(Annotation* annotation);
    Annotation* addNewAnnotation(MapWidget& map);
    void removeAnnotation(Annotation* annotation);
    // Destroys an annotation of the deleted list.
    void expungeAnnotation(Annotation* annotation);
    void clear();

    QDomElement createElement(QDomDocument& doc, bool& ok);
    // parent holds the "AnnotationModel" element; the annotations read are
    // added behind those the model already holds.
    bool loadElement(const XmlElement& parent, QString& error, MapWidget& map);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    QString index2uid(const QModelIndex& index) const;
    QModelIndex uid2index(const QString& uid) const;

    // A new annotation centred on (x, y); it joins the model when the command runs.
    Command* createAddNewAnnotationCommand(QObject* parent, MapWidget& map, double x, double y);
    MacroCommand* createDeleteAnnotationCommand(QObject* parent, MapWidget& map, const QString& uid);
    // A copy 50 units right and down of the named annotation.
    Command* createDuplicateAnnotationCommand(QObject* parent, MapWidget& map, const QString& uid);

signals:
    void annotationAdded(QString uid);
    void annotationRemoved(QString uid);
    void annotationExpunged(QString uid);
    void cleared();

public slots:
    void handle_annotation_propertyChanged();

private:
    explicit AnnotationModel(QObject* parent = nullptr);

    static AnnotationModel* s_instance;
    QList<Annotation*> m_annotations;
    QList<Annotation*> m_deleted;
};
