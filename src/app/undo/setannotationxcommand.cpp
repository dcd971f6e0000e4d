/*
 * Moves an annotation along x through the shared value command.
 */
#include "setannotationxcommand.h"

SetAnnotationXCommand::SetAnnotationXCommand(QObject* parent, Annotation* annotation, double value)
    : AnnotationValueCommand(parent, annotation, value, tr("Move Annotation"))
{
}

double SetAnnotationXCommand::read(const Annotation& annotation) const
{
    // After a drag from 10 to 50, read gives 10, so the old value is not the point reached.
    return annotation.dragged() ? annotation.gestureStartPos().x() : annotation.x();
}

void SetAnnotationXCommand::apply(Annotation& annotation, const double& value)
{
    annotation.setX(value);
}
