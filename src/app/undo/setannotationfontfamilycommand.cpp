/*
 * Supplies the font family getter and setter to AnnotationValueCommand, which receives the target,
 * the new value and the label from the constructor.
 */
#include "setannotationfontfamilycommand.h"

SetAnnotationFontFamilyCommand::SetAnnotationFontFamilyCommand(QObject* parent, Annotation* annotation, const QString& value)
    : AnnotationValueCommand(parent, annotation, value, tr("Set Annotation Font"))
{
}

QString SetAnnotationFontFamilyCommand::read(const Annotation& annotation) const
{
    return annotation.fontFamily();
}

void SetAnnotationFontFamilyCommand::apply(Annotation& annotation, const QString& value)
{
    annotation.setFontFamily(value);
}
