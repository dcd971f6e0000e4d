#pragma once

#include "annotationvaluecommand.h"

// Sets an annotation's font family; an empty name leaves it unchanged.
class SetAnnotationFontFamilyCommand : public AnnotationValueCommand<QString>
{
    Q_OBJECT
public:
    SetAnnotationFontFamilyCommand(QObject* parent, Annotation* annotation, const QString& value);

protected:
    QString read(const Annotation& annotation) const override;
    void apply(Annotation& annotation, const QString& value) override;
};
