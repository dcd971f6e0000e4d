#include "setactivelayercommand.h"

#include "map/mapwidget.h"

SetActiveLayerCommand::SetActiveLayerCommand(QObject* parent, MapWidget* map, LayerType layer)
    : Command(parent, true), m_map(map), m_layer(layer)
{
}

bool SetActiveLayerCommand::execute()
{
    if (!m_map) {
        setLastError(tr("The map is gone"));
        return false;
    }
    // Read now, not at construction: a command built early still undoes to
    // the layer that was active just before it ran.
    m_previousLayer = m_map->activeLayer();
    m_map->setActiveLayer(m_layer);
    setDescription(tr("Set Active Layer"));
    addToUndoManager();
    return true;
}

void SetActiveLayerCommand::undo()
{
    if (m_map)
        m_map->setActiveLayer(m_previousLayer);
}

void SetActiveLayerCommand::redo()
{
    if (m_map)
        m_map->setActiveLayer(m_layer);
}
