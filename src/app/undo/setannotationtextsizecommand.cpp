/*
 * Connects the shared annotation value command to the text size, handing the value to the
 * annotation's setter without a range check here.
 */
#include "setannotationtextsizecommand.h"

SetAnnotationTextSizeCommand::SetAnnotationTextSizeCommand(QObject* parent, Annotation* annotation, int value)
    : AnnotationValueCommand(parent, annotation, value, tr("Set Annotation Text Size"))
{
}

int SetAnnotationTextSizeCommand::read(const Annotation& annotation) const
{
    return annotation.textSize();
}

void SetAnnotationTextSizeCommand::apply(Annotation& annotation, const int& value)
{
    annotation.setTextSize(value);
}
