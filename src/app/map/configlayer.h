#pragma once

#include "layer.h"

#include <memory>

class ConfigurationWidget;

// The map window's controller page (layer 6): it draws nothing on the map,
// shows the configuration page in the map window while active, and gives the
// File menu the two controller-image entries.
class ConfigLayer : public Layer
{
    Q_OBJECT
public:
    ConfigLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale);
    ~ConfigLayer() override;

    ConfigurationWidget* widget() const;
    bool connectToActiveController();

    // Layer.
    void clear() override;
    void paintLayer(QPainter& painter) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void setActive(bool active) override;
    QList<QAction*> fileMenuActions() const override;
    void enableActions(bool enable) override;
    // The image entries serve players that keep triggers or alarms.
    bool shouldEnableActions() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
