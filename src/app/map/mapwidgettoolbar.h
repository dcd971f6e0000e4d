#pragma once

#include "layertype.h"

#include <QToolBar>

#include <memory>

class MapWidget;
class QLabel;

// The tool bar above the map: project file actions, the exclusive map tools
// with zoom to fit, the display toggles the preferences keep, the DMX page's
// node-group selection, and the mouse position and zoom at its right end.
// It only emits signals; the main window connects them to the map, its
// layers and its own handlers. On every change of the map's active layer it
// enables and shows exactly that layer's tools and goes back to Pointer.
class MapWidgetToolBar : public QToolBar
{
    Q_OBJECT
public:
    MapWidgetToolBar(QWidget* parent, const char* title, MapWidget* map);
    ~MapWidgetToolBar() override;

    // The action with that text, null when there is none.
    QAction* actionNamed(const QString& text) const;
    QLabel* positionLabel() const { return m_positionLabel; }
    QLabel* zoomLabel() const { return m_zoomLabel; }

signals:
    void newProject();
    void saveProject();
    void openProject();
    void pointerToggled(bool on);
    // Declared for receivers; no action of the bar emits these three.
    void editPointsToggled(bool on);
    void changeNodeOrderToggled(bool on);
    void excludeNodesToggled(bool on);
    void penModeToggled(bool on);
    void zoomInToggled(bool on);
    void zoomOutToggled(bool on);
    void zoomToFitTriggered();
    void dragLayerToggled(bool on);
    void cloneFixturesToggled(bool on);
    void nodeSelectionToggled(bool on);
    void snapToGridToggled(bool on);

public slots:
    void setPointerWidgetChecked(bool value);
    void on_activeLayerChanged(LayerType type);
    void on_ProfileBtnToggled(bool checked);
    void on_FixtureAddressBtnToggled(bool checked);
    void on_SnapToGridBtnToggled(bool checked);
    void updateProfileBtn();
    void updateFixtureAddressBtn();
    void updateSnapToGridBtn();
    void handlePositionChanged(int x, int y);
    void handleZoomChanged();

private:
    void updateZoom();

    struct Impl;
    std::unique_ptr<Impl> d;
    QLabel* m_positionLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    MapWidget* m_mapWidget = nullptr;
    QAction* m_snapSeparator = nullptr;
};
