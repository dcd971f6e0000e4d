#pragma once

#include "command.h"
#include "map/layertype.h"

#include <QPointer>

class MapWidget;

// Makes another map layer the active one. A view change: not counted as a
// modification of the project.
class SetActiveLayerCommand : public Command
{
    Q_OBJECT
public:
    SetActiveLayerCommand(QObject* parent, MapWidget* map, LayerType layer);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<MapWidget> m_map;
    LayerType m_layer;
    LayerType m_previousLayer = NoLayer;
};
