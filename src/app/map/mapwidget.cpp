#include "mapwidget.h"

#include "undo/setactivelayercommand.h"

MapWidget::MapWidget(QWidget* parent) : QWidget(parent) {}

void MapWidget::setActiveLayer(LayerType layer)
{
    if (layer == m_activeLayer)
        return;
    m_activeLayer = layer;
    emit activeLayerChanged(layer);
}

Command* MapWidget::createSetActiveLayerCommand(QObject* parent, LayerType layer)
{
    return new SetActiveLayerCommand(parent, this, layer);
}
