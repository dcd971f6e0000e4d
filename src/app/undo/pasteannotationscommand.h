#pragma once

#include "makeallshowsdirtycommand.h"

#include <QDomElement>
#include <QList>
#include <QStringList>

class Annotation;
class AnnotationModel;
class BackgroundLayer;

// Puts the annotations of a clipboard document on the map, each with a fresh
// uid, one after the other made current. Undone and then dropped from the
// redo side, it destroys them.
class PasteAnnotationsCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    // root is the clipboard document's root element; the annotations are made now.
    PasteAnnotationsCommand(QDomElement& root, QObject* parent, BackgroundLayer& layer, AnnotationModel& model);
    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override;
    QList<Annotation*> annotations() const { return m_annotations; }

private:
    void addAndSelect();

    QList<Annotation*> m_annotations;
    QStringList m_selectedBefore;
    BackgroundLayer& m_layer;
    AnnotationModel& m_model;
};
