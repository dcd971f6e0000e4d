/*
 * Moves an annotation along y through the shared value command.
 */
#include "setannotationycommand.h"

SetAnnotationYCommand::SetAnnotationYCommand(QObject* parent, Annotation* annotation, double value)
    : AnnotationValueCommand(parent, annotation, value, tr("Move Annotation"))
{
}

double SetAnnotationYCommand::read(const Annotation& annotation) const
{
    // During a drag y() may already have changed, so the gesture's start counts: from 20 to 80,
    // read gives 20.
    return annotation.dragged() ? annotation.gestureStartPos().y() : annotation.y();
}

void SetAnnotationYCommand::apply(Annotation& annotation, const double& value)
{
    annotation.setY(value);
}
