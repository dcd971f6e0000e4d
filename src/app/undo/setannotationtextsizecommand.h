#pragma once

#include "annotationvaluecommand.h"

// Sets an annotation's text size; sizes outside 3 to 71 leave it unchanged.
class SetAnnotationTextSizeCommand : public AnnotationValueCommand<int>
{
    Q_OBJECT
public:
    SetAnnotationTextSizeCommand(QObject* parent, Annotation* annotation, int value);

protected:
    int read(const Annotation& annotation) const override;
    void apply(Annotation& annotation, const int& value) override;
};
