#pragma once

#include "iclipboardselection.h"
#include "propertyitem.h"
#include "propertymodel.h"

#include <QList>
#include <QStringList>
#include <memory>

class Annotation;
class AnnotationSelectionItemDelegate;
class BackgroundLayer;
class FontWidgetFactory;
class PositiveIntegerWidgetFactory;
class QAbstractItemDelegate;
class ScreenPosWidgetFactory;

// The annotations selected on the background layer, in the order they were
// selected: the layer's clipboard target (copy, paste, duplicate, cut,
// delete, select all) and the model the property table shows while
// annotations are selected: X, Y, Text, Font, Text Size, Width and Height
// (and their Uid with the debug preference on). An edit changes every
// selected annotation in one undo step; one that changes none records nothing.
class AnnotationSelection : public PropertyModel, public IClipboardSelection
{
    Q_OBJECT
public:
    explicit AnnotationSelection(BackgroundLayer& layer);
    ~AnnotationSelection() override;

    void addAnnotation(Annotation* annotation);
    void removeAnnotation(Annotation* annotation);
    void clear();
    int count() const { return m_annotations.size(); }
    QList<Annotation*> listAnnotations() const { return m_annotations; }
    QStringList listAnnotationUids() const;
    bool contains(Annotation* annotation) const { return m_annotations.contains(annotation); }
    // The delegate the property table uses with this model.
    QAbstractItemDelegate* itemDelegate() const;

    // Set while a duplicate runs: the paste is named "Duplicate annotation".
    void setDuplicateAnnotation(bool duplicate) { m_duplicate = duplicate; }
    // Successful pastes since the last copy; pasted annotations move that
    // many grid steps further.
    int pasteCount() const { return m_pasteCount; }

    void handleCut() override;
    void handleCopy() override;
    void handlePaste() override;
    void handleDelete() override;
    void handleSelectAll() override;
    bool hasItems() override;
    bool hasItemsSelected() override;
    bool hasActiveItems() override;
    bool pasteSupports(const QMimeData* data) override;

public slots:
    void rebuildPropertyList();
    void handleDragPosChanged(qreal x, qreal y);
    void handleAnnotationLocationChanged(Annotation* annotation, qreal x, qreal y);
    void handleAnnotationDimensionsChanged(Annotation* annotation, qreal width, qreal height);
    void handleAnnotationTextChanged(QString uid, QString text);

protected:
    PropertyItemBase* rootItem() const override { return m_root.get(); }

private:
    BackgroundLayer& m_layer;
    QList<Annotation*> m_annotations;
    std::unique_ptr<ScreenPosWidgetFactory> m_positionFactory;
    std::unique_ptr<PositiveIntegerWidgetFactory> m_integerFactory;
    std::unique_ptr<FontWidgetFactory> m_fontFactory;
    AnnotationSelectionItemDelegate* m_delegate;
    std::unique_ptr<PropertyItem<Annotation>> m_root;
    int m_pasteCount = 0;
    bool m_duplicate = false;
};
