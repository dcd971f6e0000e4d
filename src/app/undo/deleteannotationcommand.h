#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Annotation;
class AnnotationModel;
class MapWidget;

// Takes an annotation off the map; the model keeps it for undo.
class DeleteAnnotationCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    DeleteAnnotationCommand(QObject* parent, MapWidget* map, AnnotationModel* model, Annotation* annotation);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    MapWidget* m_map;
    QPointer<Annotation> m_annotation;
    AnnotationModel* m_model;
};
