/*
 * Plugs an annotation's text into the shared value command and adds a check on the value.
 */
#include "setannotationtextcommand.h"

SetAnnotationTextCommand::SetAnnotationTextCommand(QObject* parent, Annotation* annotation, const QString& value)
    : AnnotationValueCommand(parent, annotation, value, tr("Retext Annotation"))
{
}

QString SetAnnotationTextCommand::read(const Annotation& annotation) const
{
    return annotation.text();
}

void SetAnnotationTextCommand::apply(Annotation& annotation, const QString& value)
{
    annotation.setText(value);
}

bool SetAnnotationTextCommand::accepts(const QString& value) const
{
    // Trimming serves the test only; apply passes its text on with outer blanks intact.
    return !value.trimmed().isEmpty();
}
