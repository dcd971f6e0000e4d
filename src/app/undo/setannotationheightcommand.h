/*
 * Declares the height variant of the annotation value command, which adds only a read and an apply
 * for a double.
 */
#pragma once

#include "annotationvaluecommand.h"

// Sets an annotation's height (at least 20).
class SetAnnotationHeightCommand : public AnnotationValueCommand<double>
{
    Q_OBJECT
public:
    SetAnnotationHeightCommand(QObject* parent, Annotation* annotation, double value);

protected:
    double read(const Annotation& annotation) const override;
    void apply(Annotation& annotation, const double& value) override;
};
