/*
 * Plugs an annotation's width into the shared value command: read yields the current width and
 * apply writes a given one.
 */
#include "setannotationwidthcommand.h"

SetAnnotationWidthCommand::SetAnnotationWidthCommand(QObject* parent, Annotation* annotation, double value)
    : AnnotationValueCommand(parent, annotation, value, tr("Set Annotation Width"))
{
}

double SetAnnotationWidthCommand::read(const Annotation& annotation) const
{
    return annotation.width();
}

void SetAnnotationWidthCommand::apply(Annotation& annotation, const double& value)
{
    annotation.setWidth(value);
}
