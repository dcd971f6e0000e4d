#pragma once

#include "command.h"

#include <QPointer>

class Annotation;
class BackgroundLayer;

// Selects or deselects one annotation on the background layer. A change of
// selection, not of the document.
class SetAnnotationActiveCommand : public Command
{
    Q_OBJECT
public:
    // previous: the selection state that undo restores.
    SetAnnotationActiveCommand(BackgroundLayer* layer, Annotation* annotation, bool active, bool previous);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Annotation> m_annotation;
    BackgroundLayer* m_layer;
    bool m_active;
    bool m_previous;
};
