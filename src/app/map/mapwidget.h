#pragma once

#include "layertype.h"

#include <QWidget>

class Command;

// The map canvas. It knows which layer is active; switching layers through
// createSetActiveLayerCommand() is a step of the undo history.
class MapWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MapWidget(QWidget* parent = nullptr);

    LayerType activeLayer() const { return m_activeLayer; }
    // Direct switch, no undo step.
    void setActiveLayer(LayerType layer);
    Command* createSetActiveLayerCommand(QObject* parent, LayerType layer);

signals:
    void activeLayerChanged(LayerType layer);

private:
    LayerType m_activeLayer = NoLayer;
};
