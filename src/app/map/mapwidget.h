#pragma once

#include "ipanandscale.h"
#include "layertype.h"
#include "project/xmltree.h"
#include "zqcolor/zqcolor.h"

#include <QCursor>
#include <QDomElement>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>

class AddressLayer;
class BackgroundLayer;
class Command;
class DomElementSink;
class ConfigLayer;
class Layer;
class MapWidgetSM;
class QAction;
class QDomDocument;
class QPagedPaintDevice;
class QScrollArea;

// The map canvas. It owns the map's layers and its input state machine,
// keeps the zoom scale, converts between map units and pixels for everything
// that draws on the map, decides which layer is active and routes every input
// event through the state machine to that layer. It is exactly as large as
// the scaled map and sits in a scroll area, which does the panning.
class MapWidget : public QWidget, public IPanAndScale
{
    Q_OBJECT
public:
    struct ZoomLevel
    {
        double scale = 1.0;
        QPointF origin;
    };

    // The pages a map builds beside its drawing layers. The window's map has
    // the Patch and configuration pages; a map that only holds fixtures,
    // groups and shows to play them needs neither: the configuration page
    // starts device discovery and its threads, the Patch page a scene of its
    // own, together a few megabytes before the first fixture.
    enum class Pages { All, DrawingOnly };

    explicit MapWidget(QWidget* parent = nullptr, Pages pages = Pages::All);
    ~MapWidget() override;

    // Layers.
    FixtureLayer* fixtureLayer() const override;
    EffectLayer* effectLayer() const override;
    GroupLayer* groupLayer() const override;
    BackgroundLayer* backgroundLayer() const;
    AddressLayer* addressLayer() const;
    ConfigLayer* configLayer() const;
    MapWidgetSM* stateMachine() const;

    LayerType activeLayer() const;
    Layer* activeLayerObject() const;
    // Deactivates the active layer and activates the one of that type. A type
    // outside 1 to 6 leaves no layer active.
    void setActiveLayer(LayerType type);
    // Unexecuted: running it switches the layer as one undo step.
    Command* createSetActiveLayerCommand(QObject* parent, LayerType type);
    QList<QAction*> fileMenuActions() const;
    // The project was cleared.
    void clear();
    void invalidateLayers();
    void ensureBottomFixtureVisible();
    // The DMX address map page fills the map area: the map takes the page's
    // width and height while that page is active.
    void resizeAddressLayer(int width);

    // The scroll area that shows the map; not owned.
    void setScrollArea(QScrollArea* area);
    QScrollArea* scrollArea() const;

    // Cursor stack: the last pushed cursor is shown.
    void pushCursor(const QCursor& cursor);
    void popCursor();
    void resetCursor();
    int cursorStackSize() const;
    bool currentCursorIsZoomIn() const;
    bool currentCursorIsZoomOut() const;

    // Zoom.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    double currentScale() const;
    QPointF origin() const;
    // Sets the zoom and tells the listeners; nothing else.
    void setScale(double scale);
    // Fits the content into the scroll area; returns the zoom before.
    ZoomLevel zoomToFit();
    // Scale 1.0 for rendering shows; returns the zoom before.
    ZoomLevel zoomToRender();
    void zoomTo(const ZoomLevel& level);
    // The fixtures' and groups' extent, in map units (zoom to fit adds the annotations).
    QRectF contentRect() const;

    // Auto-scroll around a layer's drag.
    void startDrag();
    void stopDrag();
    void updateDragPos(QPoint pos);
    QPoint autoScrollPos() const;
    int autoScrollTimerId() const;

    // Project file.
    QDomElement createElement(QDomDocument& doc, bool& ok);
    // The same element, handed to the sink a fixture (and layer) at a time.
    void writeElement(DomElementSink& sink, bool& ok);
    // The map's element found below the file's root (or the root itself).
    bool loadDocument(const XmlElement& fileRoot, QString& error);
    // The name of the map's element in a project file.
    static QString documentElementName();

    // Prints the map on one page of the device (a printer or a PDF writer).
    void print(QPagedPaintDevice& device);
    // What print() draws, on a page of that size in the painter's device
    // pixels: everything on the map scaled to fit, with a margin, in the
    // look of an inactive page (no selection handles).
    void paintPrintedPage(QPainter& painter, const QSize& page);
    // Whether the map is being drawn for paper just now.
    bool printing() const;

    // IPanAndScale.
    double scale(double x) const override;
    QPointF scale(const QPointF& p) const override;
    QSizeF scale(const QSizeF& size) const override;
    double scaleInverse(double x) const override;
    QPointF scaleInverse(const QPointF& p) const override;
    QPointF toApparentCoords(const QPointF& p) const override;
    QRectF toApparentCoords(const QRectF& r) const override;
    double toApparentX(double x) const override;
    double toApparentY(double y) const override;
    QPointF toActualCoords(const QPointF& p) const override;
    QRectF toActualCoords(const QRectF& r) const override;
    QPoint mapToGlobal(const QPoint& p) const override;
    int gridSize() const override;
    QPointF snapToGrid(const QPointF& p) const override;
    double snapToGridX(double x) const override;
    double snapToGridY(double y) const override;
    QWidget* parentWidget() const override;
    EffectPropertyEditWidget* editWidget() const override;

    // Runs then once a connect the page has under way ended (at once when
    // none is): for a caller whose connect request joined one.
    void afterConnecting(QObject* context, const std::function<void()>& then);

public slots:
    // Connects the active controller through the configuration page (before
    // live play, for one); true when it is connected.
    bool connectToActiveController();
    void handlePrefsChanged();
    void handleLayerSizeChanged(QPointF topLeft, QPointF bottomRight);
    // A timeline row was clicked: on the group page its group becomes current.
    void handleTimelineRowClicked(QString groupUid);
    void activeControllerChanged();
    void handleStartRendering();
    void handleFinishRendering();
    void requestPaint();
    void requestPaintSimulation();
    void enterEffectEditingMode();
    void livePreviewColor(ZqColor color);

    void handlePointerToggled(bool on);
    void handleZoomInToggled(bool on);
    void handleZoomOutToggled(bool on);
    void handleDragLayerToggled(bool on);

    // Reached from the state machine by name.
    void on_sm_contextMenuEvent(QContextMenuEvent* event);
    void on_sm_dragEnterEvent(QDragEnterEvent* event);
    void on_sm_dragMoveEvent(QDragMoveEvent* event);
    void on_sm_dragLeaveEvent(QDragLeaveEvent* event);
    void on_sm_dropEvent(QDropEvent* event);
    void on_sm_keyPressEvent(QKeyEvent* e);
    void on_sm_keyReleaseEvent(QKeyEvent* e);
    void on_sm_mousePressEvent(QMouseEvent* e);
    void on_sm_mouseMoveEvent(QMouseEvent* e);
    void on_sm_mouseReleaseEvent(QMouseEvent* e);
    void on_sm_mouseDoubleClickEvent(QMouseEvent* e);
    void on_sm_focusInEvent(QFocusEvent* e);
    void on_sm_focusOutEvent(QFocusEvent* e);
    void on_sm_paintEvent(QPaintEvent* event);
    void on_sm_startZoomIn();
    void on_sm_startZoomOut();
    void on_sm_stopZoom();
    void on_sm_zoomIn(QPoint pt);
    void on_sm_zoomOut(QPoint pt);
    void on_sm_mayDragLayer();
    void on_sm_mayNotDragLayer();
    void on_sm_startDragLayer(QPoint pt);
    void on_sm_dragLayer(QMouseEvent* e);
    void on_sm_stopDragLayer(QPoint pt);

signals:
    void activeLayerChanged(LayerType layer);
    void groupActivated(QString uid);
    void scaleChanged();
    void mouseMoved(int x, int y);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void buildPages();
    void route(int type, QEvent* payload);
    void zoomStep(QPoint pt, bool in);
    void invalidateAndRepaint();
    Layer* layerOfType(LayerType type) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};
