#pragma once

#include "makeactiveshowdirtycommand.h"

#include <QPointer>

class Annotation;
class AnnotationModel;
class MapWidget;

// Puts a new annotation on the map, selected and current. Undone and then
// dropped from the redo side, it destroys the annotation.
class AddAnnotationCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    AddAnnotationCommand(QObject* parent, MapWidget* map, AnnotationModel* model, Annotation* annotation);
    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override;
    Annotation* annotation() const { return m_annotation; }

private:
    MapWidget* m_map;
    QPointer<Annotation> m_previousCurrent;
    QPointer<Annotation> m_annotation;
    AnnotationModel* m_model;
    bool m_keepSelection = false;
};
