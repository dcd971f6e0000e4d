#pragma once

#include "setqobjectpropertycommand.h"

#include <QPointer>

class BackgroundLayer;

// Chooses or clears the background image. The layer's writer puts an image
// at its natural size at (0, 0); undo puts the old image back where and as
// large as it stood, as the designer had sized it.
class BackgroundImageCommand : public SetQObjectPropertyCommand
{
    Q_OBJECT
public:
    // path: the new image, empty to clear it.
    BackgroundImageCommand(BackgroundLayer* layer, const QString& path);

    bool execute() override;
    void undo() override;

private:
    QPointer<BackgroundLayer> m_layer;
    int m_width = -1;
    int m_height = -1;
    int m_naturalWidth = -1;
    int m_naturalHeight = -1;
    double m_x = 0.0;
    double m_y = 0.0;
};
