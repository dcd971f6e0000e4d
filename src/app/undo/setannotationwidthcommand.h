/*
 * Declares the width variant of the annotation value command, which adds only a read and an apply
 * for a double.
 */
#pragma once

#include "annotationvaluecommand.h"

// Sets an annotation's width (at least 30).
class SetAnnotationWidthCommand : public AnnotationValueCommand<double>
{
    Q_OBJECT
public:
    SetAnnotationWidthCommand(QObject* parent, Annotation* annotation, double value);

protected:
    double read(const Annotation& annotation) const override;
    void apply(Annotation& annotation, const double& value) override;
};
