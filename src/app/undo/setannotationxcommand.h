#pragma once

#include "annotationvaluecommand.h"

// Moves an annotation along x. While a finished drag commits, the old value is where the drag began.
class SetAnnotationXCommand : public AnnotationValueCommand<double>
{
    Q_OBJECT
public:
    SetAnnotationXCommand(QObject* parent, Annotation* annotation, double value);

protected:
    double read(const Annotation& annotation) const override;
    void apply(Annotation& annotation, const double& value) override;
};
