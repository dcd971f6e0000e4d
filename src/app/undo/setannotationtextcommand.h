#pragma once

#include "annotationvaluecommand.h"

// Sets an annotation's text. A text that is empty or only blanks is refused.
class SetAnnotationTextCommand : public AnnotationValueCommand<QString>
{
    Q_OBJECT
public:
    SetAnnotationTextCommand(QObject* parent, Annotation* annotation, const QString& value);

protected:
    QString read(const Annotation& annotation) const override;
    void apply(Annotation& annotation, const QString& value) override;
    bool accepts(const QString& value) const override;
};
