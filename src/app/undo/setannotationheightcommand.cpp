/*
 * Plugs an annotation's height into the shared value command: read yields the current height and
 * apply writes a given one.
 */
#include "setannotationheightcommand.h"

SetAnnotationHeightCommand::SetAnnotationHeightCommand(QObject* parent, Annotation* annotation, double value)
    : AnnotationValueCommand(parent, annotation, value, tr("Set Annotation Height"))
{
}

double SetAnnotationHeightCommand::read(const Annotation& annotation) const
{
    return annotation.height();
}

void SetAnnotationHeightCommand::apply(Annotation& annotation, const double& value)
{
    annotation.setHeight(value);
}
