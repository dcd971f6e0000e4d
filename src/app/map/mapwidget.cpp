/*
 * Shows the map as layers of which one at a time is active, and keeps the zoom they share. Qt
 * events go through route into the state machine, whose signals come back to the on_sm_ slots;
 * these hand the event to the active layer, zoom, pan or paint. setActiveLayer makes the switch
 * between layers, and two of the pages also take over the map's size through FixedSizeGuard. Map
 * units become widget pixels by the scale and origin in Impl, which printing swaps for a while.
 * The project file gets and returns the map layer by layer.
 */
#include "mapwidget.h"

#include "project/domtreebuilder.h"
#include "addresslayer.h"
#include "backgroundlayer.h"
#include "configlayer.h"
#include "config/configurationwidget.h"
#include "effectlayer.h"
#include "grouplayer.h"

#include "controllers/controllermodel.h"
#include "dmxmapper/dmxmapwidget.h"
#include "fixturelayer.h"
#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "groups/group.h"
#include "layer.h"
#include "mapwidgetsm.h"
#include "project/fixture.h"
#include "project/svgloader.h"
#include "project/xmltree.h"
#include "selection/effectpropertyeditwidget.h"
#include "shell/preferences.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/setactivelayercommand.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDomDocument>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPalette>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimerEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const char* const kMapWidgetElement = "MapWidget";
const char* const kActiveLayerAttribute = "activeLayer";

const double kZoomStep = 1.3;
const double kMaxScale = 3.0;
const int kContentMargin = 20;
const int kAutoScrollPeriodMs = 80;

// The tool cursors: the artwork rendered at 22 pixels, hot spot in the middle.
QCursor cursorFromSvg(const QString& path)
{
    QPixmap pixmap;
    if (QFile::exists(path)) {
        pixmap = SvgLoader::pixmap(path, 22);
    } else {
        // Without the artwork the tool still needs a cursor of its own.
        pixmap = QPixmap(1, 1);
        pixmap.fill(Qt::transparent);
    }
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

// Truncate to an integer, then move towards zero onto the grid.
double snapValue(double v, int grid)
{
    // The remainder takes the sign of n, so both sides of zero snap inwards: with a grid of 10,
    // 27.9 becomes 27 and then 20, and -27.9 becomes -20. A grid of 0 would divide by zero, which
    // is why callers pass gridSize().
    const long long n = static_cast<long long>(v);
    return static_cast<double>(n - n % grid);
}

bool sameCursor(const QCursor& a, const QCursor& b)
{
    if (a.shape() != b.shape())
        return false;
    if (a.shape() != Qt::BitmapCursor)
        return true;
    // Bitmap cursors all have the same shape, so the pixmap tells them apart. Copies of a QPixmap
    // keep its cache key, so a cursor copied onto the stack still matches the one it came from.
    return a.pixmap().cacheKey() == b.pixmap().cacheKey();
}

} // namespace

// While a page fills the map area the map takes that page's size, the
// scroll area shows white behind it and starts at the top left; all of it is
// put back when the page is left.
class FixedSizeGuard
{
public:
    // Saves each value before changing it, since the destructor has nothing else to restore from.
    // With fixedHeight the map is held at the given height and may only grow in width; otherwise
    // it may expand both ways from a minimum height of 595. A null area is allowed and skips the
    // scroll area's part.
    FixedSizeGuard(MapWidget& map, QScrollArea* area, QSize size, bool fixedHeight)
        : m_map(map), m_area(area), m_minimum(map.minimumSize()), m_maximum(map.maximumSize())
    {
        if (area) {
            m_palette = area->palette();
            QPalette white = m_palette;
            white.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white, Qt::SolidPattern));
            area->setPalette(white);
            m_h = area->horizontalScrollBar()->value();
            m_v = area->verticalScrollBar()->value();
            area->horizontalScrollBar()->setValue(0);
            area->verticalScrollBar()->setValue(0);
        }
        if (fixedHeight) {
            map.setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
            map.setMaximumHeight(size.height());
            map.setMinimumHeight(size.height());
        } else {
            map.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            map.setMinimumHeight(595);
            map.resize(size);
        }
        if (area) {
            m_resizable = area->widgetResizable();
            area->setWidgetResizable(true);
        }
    }
    ~FixedSizeGuard()
    {
        // A scroll area that is itself being destroyed (the window closing on
        // this page) is no longer one: nothing to put back there.
        QScrollArea* area = qobject_cast<QScrollArea*>(m_area.data());
        if (area) {
            area->setPalette(m_palette);
            area->setWidgetResizable(m_resizable);
        }
        // The limits go back first, because resize is clamped to them; the scroll positions follow
        // the resize, because a scroll bar clamps values to its current range.
        m_map.setMinimumSize(m_minimum);
        m_map.setMaximumSize(m_maximum);
        m_map.resize(m_map.sizeHint());
        if (area) {
            area->horizontalScrollBar()->setValue(m_h);
            area->verticalScrollBar()->setValue(m_v);
        }
        m_map.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

private:
    MapWidget& m_map;
    // Held as a plain QObject; the destructor casts it back and touches the scroll area only if
    // the cast succeeds.
    QPointer<QObject> m_area;
    QPalette m_palette;
    QSize m_minimum;
    QSize m_maximum;
    int m_h = 0;
    int m_v = 0;
    bool m_resizable = false;
};

// The state behind MapWidget. Layer pointers can be null: those of the address and configuration
// layers when the map was built without its pages, and each one in turn during destruction. New
// code should test them before use.
struct MapWidget::Impl
{
    MapWidgetSM* sm = nullptr;
    BackgroundLayer* backgroundLayer = nullptr;
    FixtureLayer* fixtureLayer = nullptr;
    EffectLayer* effectLayer = nullptr;
    GroupLayer* groupLayer = nullptr;
    AddressLayer* addressLayer = nullptr;
    ConfigLayer* configLayer = nullptr;
    EffectPropertyEditWidget* editWidget = nullptr;
    // Set while the address or configuration page is active; dropping it gives the map its normal
    // size back.
    std::unique_ptr<FixedSizeGuard> fixedSize;
    Layer* activeLayer = nullptr;
    LayerType activeLayerType = NoLayer;
    // Widget pixels per map unit; must not be zero, since the inverse conversions divide by it.
    double scale = 1.0;
    // Subtracted after scaling. Only paintPrintedPage moves it, and puts it back; on screen the
    // scroll bars do the panning and it stays zero.
    QPointF origin;
    QHBoxLayout* layout = nullptr;
    QCursor zoomInCursor;
    QCursor zoomOutCursor;
    QCursor dragLayerCursor;
    QList<QCursor> cursorStack;
    QScrollArea* scrollArea = nullptr;
    ZoomLevel savedZoom;
    // Where the hand holds the map, in widget coordinates as they are after the last scroll.
    QPoint lastDragPoint;
    // 0 means that no auto-scroll timer runs.
    int dragTimerId = 0;
    // In widget coordinates; set by updateDragPos and moved on by the ticks that scroll.
    QPoint autoScrollPos;
    QPoint lastVisibleTopLeft;
    // Auto-scroll memory across ticks: the last direction and how many ticks
    // in a row went that way.
    int lastScrollDirection = 0;
    int scrollCount = 0;
    // While the map is drawn for paper.
    bool printing = false;
};

// Without Pages::All the address and configuration layers stay null, and asking setActiveLayer for
// them changes nothing.
MapWidget::MapWidget(QWidget* parent, Pages pages) : QWidget(parent), d(std::make_unique<Impl>())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAcceptDrops(true);
    d->layout = new QHBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->layout->setSpacing(0);

    d->sm = new MapWidgetSM(this);
    d->sm->setObjectName(QStringLiteral("sm"));
    // Joins the state machine's signals to the on_sm_ slots by Qt's naming rule, which goes by
    // object name and signal name. The name must be set by then, and renaming it or a slot breaks
    // the link without a compile error.
    QMetaObject::connectSlotsByName(this);

    d->backgroundLayer = new BackgroundLayer(this, *this, *this);
    connect(d->backgroundLayer, &BackgroundLayer::needsUpdate, this, qOverload<>(&QWidget::update));
    d->fixtureLayer = new FixtureLayer(this, *this, *this);
    connect(d->fixtureLayer, &FixtureLayer::needsUpdate, this, qOverload<>(&QWidget::update));
    connect(d->fixtureLayer, &FixtureLayer::sizeChanged, this, &MapWidget::handleLayerSizeChanged);
    d->effectLayer = new EffectLayer(this, *this, *this);
    d->groupLayer = new GroupLayer(this, *this, *this);
    connect(d->groupLayer, &GroupLayer::needsUpdate, this, qOverload<>(&QWidget::update));
    connect(d->groupLayer, &GroupLayer::groupActivated, this, &MapWidget::groupActivated);
    if (pages == Pages::All)
        buildPages();

    // The effect being edited shows it over its group when asked.
    d->editWidget = new EffectPropertyEditWidget(this);
    d->editWidget->hide();

    connect(ControllerModel::Instance(), &ControllerModel::activeControllerChanged, this,
            &MapWidget::activeControllerChanged);

    d->zoomInCursor = cursorFromSvg(QStringLiteral(":/buttons/zoomIn.svg"));
    d->zoomOutCursor = cursorFromSvg(QStringLiteral(":/buttons/zoomOut.svg"));
    d->dragLayerCursor = cursorFromSvg(QStringLiteral(":/buttons/dragLayer.svg"));

    connect(Preferences::Instance(), &Preferences::prefsChanged, this, &MapWidget::handlePrefsChanged);
}

void MapWidget::buildPages()
{
    d->addressLayer = new AddressLayer(this, *this, *this);
    d->configLayer = new ConfigLayer(this, *this, *this);

    // The DMX address map follows the fixture layer and hands its edits back.
    FixtureLayer* fixtures = d->fixtureLayer;
    AddressLayer* address = d->addressLayer;
    connect(fixtures, &FixtureLayer::portListChanged, address, &AddressLayer::portListChanged);
    connect(fixtures, &FixtureLayer::fixtureAdded, address, &AddressLayer::fixtureAdded);
    connect(fixtures, &FixtureLayer::fixtureDeleted, address, &AddressLayer::fixtureDeleted);
    connect(fixtures, &FixtureLayer::addressChanged, address, &AddressLayer::addressChanged);
    connect(fixtures, &FixtureLayer::fixtureSelectionChanged, address, &AddressLayer::fixturesSelected);
    connect(fixtures, &FixtureLayer::aboutToAddOrDeleteMultipleFixturesSignal, address,
            &AddressLayer::aboutToAddOrDeleteMultipleFixtures);
    connect(fixtures, &FixtureLayer::clearingLayer, address, &AddressLayer::aboutToClearFixtureLayer);
    connect(address, &AddressLayer::fixtureDeletionRequest, fixtures, &FixtureLayer::handleRemoveFixtureRequest);
    connect(address, &AddressLayer::fixturesDragged, fixtures, &FixtureLayer::handleFixturesDragged);
    connect(address, &AddressLayer::addressLayerActivated, fixtures, &FixtureLayer::useFixtureLayerSelectionModel);
}

MapWidget::~MapWidget()
{
    if (d->dragTimerId)
        killTimer(d->dragTimerId);
    // Layers hold references to this widget; let them go while it is whole.
    // The DMX page goes first: it follows the fixtures the fixture layer deletes.
    d->activeLayer = nullptr;
    // The guard resizes the map to sizeHint, which asks the fixture and group layers for their
    // extents, so it goes while they still exist.
    d->fixedSize.reset();
    // The configuration page stays the map's child until the map goes.
    delete d->configLayer;
    // Each pointer is cleared as soon as its layer is gone, so that a call arriving during the
    // remaining deletions finds null instead of a dead layer.
    d->configLayer = nullptr;
    if (d->addressLayer)
        delete d->addressLayer->widget();
    delete d->addressLayer;
    d->addressLayer = nullptr;
    delete d->groupLayer;
    d->groupLayer = nullptr;
    delete d->effectLayer;
    d->effectLayer = nullptr;
    delete d->fixtureLayer;
    d->fixtureLayer = nullptr;
    delete d->backgroundLayer;
    d->backgroundLayer = nullptr;
}

FixtureLayer* MapWidget::fixtureLayer() const { return d->fixtureLayer; }
EffectLayer* MapWidget::effectLayer() const { return d->effectLayer; }
GroupLayer* MapWidget::groupLayer() const { return d->groupLayer; }
BackgroundLayer* MapWidget::backgroundLayer() const { return d->backgroundLayer; }
AddressLayer* MapWidget::addressLayer() const { return d->addressLayer; }
ConfigLayer* MapWidget::configLayer() const { return d->configLayer; }
MapWidgetSM* MapWidget::stateMachine() const { return d->sm; }
LayerType MapWidget::activeLayer() const { return d->activeLayerType; }
Layer* MapWidget::activeLayerObject() const { return d->activeLayer; }

// Null for NoLayer, for a number outside the enum and for a page this map was built without.
Layer* MapWidget::layerOfType(LayerType type) const
{
    switch (type) {
    case FixtureLayerType:
        return d->fixtureLayer;
    case AddressLayerType:
        return d->addressLayer;
    case EffectLayerType:
        return d->effectLayer;
    case GroupLayerType:
        return d->groupLayer;
    case BackgroundLayerType:
        return d->backgroundLayer;
    case ConfigurationLayerType:
        return d->configLayer;
    default:
        return nullptr;
    }
}

// The order matters: the old layer is switched off while it is still the active one, the size
// guard is swapped, the new layer is switched on, and listeners hear of it when everything is in
// place. A value outside the known layers leaves none active; a known layer that this map lacks
// leaves the current one as it was. Choosing the layer already active runs the whole sequence
// again.
void MapWidget::setActiveLayer(LayerType type)
{
    const bool known = type >= FixtureLayerType && type <= ConfigurationLayerType;
    Layer* next = layerOfType(type);
    // The layers live as long as the map: none is missing but while it is taken down.
    if (known && !next)
        return;

    if (d->activeLayer)
        d->activeLayer->setActive(false);

    d->activeLayerType = known ? type : NoLayer;
    d->activeLayer = next;
    if (d->activeLayerType == EffectLayerType && d->groupLayer)
        d->groupLayer->invalidateLayer();
    if (d->backgroundLayer) {
        d->backgroundLayer->setDrawGrid(d->activeLayerType == FixtureLayerType
                                        || d->activeLayerType == GroupLayerType
                                        || d->activeLayerType == BackgroundLayerType);
    }

    // The old guard must be gone before a new one is made. Assigning over it would build the new
    // guard first, which would save the old page's limits as the ones to restore, and then run the
    // old guard's restore over the new page's size.
    d->fixedSize.reset();
    if (d->activeLayerType == AddressLayerType) {
        const int pageHeight = d->addressLayer->widget()->height();
        d->fixedSize = std::make_unique<FixedSizeGuard>(*this, d->scrollArea,
                                                        QSize(width(), std::max(height(), pageHeight)), true);
    } else if (d->activeLayerType == ConfigurationLayerType) {
        d->fixedSize = std::make_unique<FixedSizeGuard>(*this, d->scrollArea, d->configLayer->widget()->sizeHint(),
                                                        false);
    }

    if (d->activeLayer)
        d->activeLayer->setActive(true);

    // Everything collected goes off first and the new layer's own actions come on afterwards; the
    // other way round they would be switched off again.
    for (QAction* action : fileMenuActions())
        action->setEnabled(false);
    if (d->activeLayer && d->activeLayer->shouldEnableActions()) {
        for (QAction* action : d->activeLayer->fileMenuActions())
            action->setEnabled(true);
    }

    emit activeLayerChanged(d->activeLayerType);
    update();
}

Command* MapWidget::createSetActiveLayerCommand(QObject* parent, LayerType type)
{
    return new SetActiveLayerCommand(parent, this, type);
}

QList<QAction*> MapWidget::fileMenuActions() const
{
    // The casts give the list one element type. The background layer is not asked, and a layer
    // this map lacks is skipped.
    QList<QAction*> actions;
    for (Layer* layer : {static_cast<Layer*>(d->fixtureLayer), static_cast<Layer*>(d->addressLayer),
                         static_cast<Layer*>(d->groupLayer), static_cast<Layer*>(d->effectLayer),
                         static_cast<Layer*>(d->configLayer)}) {
        if (layer)
            actions += layer->fileMenuActions();
    }
    return actions;
}

// The address layer is not cleared here; it follows the fixture layer through the signals joined
// in buildPages.
void MapWidget::clear()
{
    // The overlay edits an effect of the project that goes.
    if (d->editWidget)
        d->editWidget->releaseEffect();
    if (d->backgroundLayer)
        d->backgroundLayer->clear();
    if (d->fixtureLayer)
        d->fixtureLayer->clear();
    if (d->effectLayer)
        d->effectLayer->clear();
    if (d->groupLayer)
        d->groupLayer->clear();
    if (d->configLayer)
        d->configLayer->clear();
}

bool MapWidget::connectToActiveController()
{
    return d->configLayer && d->configLayer->connectToActiveController();
}

// Without a configuration layer there is nothing to wait for, so the callback runs at once, before
// this call returns.
void MapWidget::afterConnecting(QObject* context, const std::function<void()>& then)
{
    if (d->configLayer)
        d->configLayer->widget()->afterConnecting(context, then);
    else
        then();
}

void MapWidget::invalidateLayers()
{
    if (d->groupLayer)
        d->groupLayer->invalidateLayer();
    if (d->fixtureLayer)
        d->fixtureLayer->invalidateLayer();
}

void MapWidget::ensureBottomFixtureVisible()
{
    invalidateLayers();
    update();
}

// Gives the map the width asked for and the height the address page needs, while that page is
// active. The page's minimum height counts too: a page 300 high with a minimum of 900 gets 900.
void MapWidget::resizeAddressLayer(int width)
{
    if (d->activeLayerType != AddressLayerType)
        return;
    DmxMapWidget* page = d->addressLayer->widget();
    const int h = std::max(page->height(), page->minimumHeight());
    if (size() == QSize(width, h))
        return;
    if (!d->fixedSize) {
        d->fixedSize = std::make_unique<FixedSizeGuard>(*this, d->scrollArea, QSize(width, h), true);
        return;
    }
    // Hidden and shown again, the scroll area takes the new size at once.
    // Hiding it hands the keyboard focus on, and the scroll area scrolls to
    // wherever the focus went (the page's last rows): the map keeps its
    // place and gets the focus back.
    QWidget* shown = d->scrollArea ? d->scrollArea->widget() : nullptr;
    QWidget* focus = QApplication::focusWidget();
    // Focus is remembered only if it is on the map or inside it, since only then does hiding the
    // map take it away. The QPointer covers a widget that is deleted in between.
    const QPointer<QWidget> kept = shown && focus && (focus == shown || shown->isAncestorOf(focus)) ? focus : nullptr;
    QScrollBar* hBar = d->scrollArea ? d->scrollArea->horizontalScrollBar() : nullptr;
    QScrollBar* vBar = d->scrollArea ? d->scrollArea->verticalScrollBar() : nullptr;
    const QPoint scrolled = hBar && vBar ? QPoint(hBar->value(), vBar->value()) : QPoint();
    if (shown)
        shown->hide();
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setMinimumWidth(width);
    setMaximumHeight(h);
    setMinimumHeight(h);
    if (d->scrollArea)
        d->scrollArea->setWidgetResizable(true);
    resize(width, h);
    if (shown)
        shown->show();
    // Focus goes back first, as that may scroll; the saved positions then have the last word.
    if (kept)
        kept->setFocus(Qt::OtherFocusReason);
    if (hBar && vBar) {
        hBar->setValue(scrolled.x());
        vBar->setValue(scrolled.y());
    }
}

void MapWidget::setScrollArea(QScrollArea* area) { d->scrollArea = area; }
QScrollArea* MapWidget::scrollArea() const { return d->scrollArea; }

// --- cursor stack ---

void MapWidget::pushCursor(const QCursor& cursor)
{
    d->cursorStack.append(cursor);
    setCursor(cursor);
}

// Goes back to the cursor below, or to the widget's default once the stack is empty. An extra pop
// takes away a cursor that another tool pushed, so each push needs exactly one pop.
void MapWidget::popCursor()
{
    if (!d->cursorStack.isEmpty())
        d->cursorStack.removeLast();
    if (d->cursorStack.isEmpty())
        unsetCursor();
    else
        setCursor(d->cursorStack.last());
}

void MapWidget::resetCursor()
{
    d->cursorStack.clear();
    unsetCursor();
}

int MapWidget::cursorStackSize() const { return d->cursorStack.size(); }

bool MapWidget::currentCursorIsZoomIn() const
{
    return !d->cursorStack.isEmpty() && sameCursor(d->cursorStack.last(), d->zoomInCursor);
}

bool MapWidget::currentCursorIsZoomOut() const
{
    return !d->cursorStack.isEmpty() && sameCursor(d->cursorStack.last(), d->zoomOutCursor);
}

// --- IPanAndScale ---

double MapWidget::scale(double x) const { return d->scale * x; }
QPointF MapWidget::scale(const QPointF& p) const { return d->scale * p; }
QSizeF MapWidget::scale(const QSizeF& size) const { return d->scale * size; }

double MapWidget::scaleInverse(double x) const
{
    Q_ASSERT_X(d->scale != 0.0, "MapWidget::scaleInverse", "m_scale != 0.0");
    return x / d->scale;
}

QPointF MapWidget::scaleInverse(const QPointF& p) const
{
    Q_ASSERT_X(d->scale != 0.0, "MapWidget::scaleInverse", "m_scale != 0.0");
    return p / d->scale;
}

// Map units to widget pixels: with scale 2 and origin 10, x = 30 becomes 2 * 30 - 10 = 50, and
// toActualCoords gives (50 + 10) / 2 = 30 again. The other overloads must keep to the same
// formula, or drawn positions and mouse positions no longer agree.
QPointF MapWidget::toApparentCoords(const QPointF& p) const { return d->scale * p - d->origin; }

QRectF MapWidget::toApparentCoords(const QRectF& r) const
{
    return QRectF(d->scale * r.topLeft() - d->origin, d->scale * r.size());
}

double MapWidget::toApparentX(double x) const { return d->scale * x - d->origin.x(); }
double MapWidget::toApparentY(double y) const { return d->scale * y - d->origin.y(); }

QPointF MapWidget::toActualCoords(const QPointF& p) const
{
    Q_ASSERT_X(d->scale != 0.0, "MapWidget::toActualCoords", "m_scale != 0.0");
    return (p + d->origin) / d->scale;
}

QRectF MapWidget::toActualCoords(const QRectF& r) const
{
    Q_ASSERT_X(d->scale != 0.0, "MapWidget::toActualCoords", "m_scale != 0.0");
    return QRectF((r.topLeft() + d->origin) / d->scale, r.size() / d->scale);
}

QPoint MapWidget::mapToGlobal(const QPoint& p) const { return QWidget::mapToGlobal(p); }

int MapWidget::gridSize() const
{
    // The preferences may hold 0 (or less); a grid needs at least one unit.
    return std::max(1, Preferences::Instance()->gridSize());
}

QPointF MapWidget::snapToGrid(const QPointF& p) const
{
    if (!Preferences::Instance()->snapToGrid())
        return p;
    const int g = gridSize();
    return QPointF(snapValue(p.x(), g), snapValue(p.y(), g));
}

double MapWidget::snapToGridX(double x) const
{
    return Preferences::Instance()->snapToGrid() ? snapValue(x, gridSize()) : x;
}

double MapWidget::snapToGridY(double y) const
{
    return Preferences::Instance()->snapToGrid() ? snapValue(y, gridSize()) : y;
}

// The map itself, not its Qt parent. This hides QWidget::parentWidget, so code that needs the real
// parent has to call that one by its full name.
QWidget* MapWidget::parentWidget() const { return const_cast<MapWidget*>(this); }
EffectPropertyEditWidget* MapWidget::editWidget() const { return d->editWidget; }

// --- slots ---

void MapWidget::handlePrefsChanged()
{
    // Width and height in the preferences feed sizeHint, so a change there has to reach the
    // widget's size.
    resize(sizeHint());
    invalidateLayers();
    update();
}

void MapWidget::handleLayerSizeChanged(QPointF, QPointF) {}

void MapWidget::handleTimelineRowClicked(QString groupUid)
{
    if (d->activeLayerType == GroupLayerType && d->groupLayer)
        d->groupLayer->ensureGroupIsShown(groupUid);
}

// Asks the active layer anew whether its actions apply and tells it the answer; another layer is
// asked when it becomes active.
void MapWidget::activeControllerChanged()
{
    if (d->activeLayer)
        d->activeLayer->enableActions(d->activeLayer->shouldEnableActions());
}

// Rendering runs at scale 1, and handleFinishRendering puts the saved scale back. The two have to
// alternate: a second start would save the 1 over the user's zoom.
void MapWidget::handleStartRendering()
{
    d->savedZoom = zoomToRender();
}

void MapWidget::handleFinishRendering()
{
    d->scale = d->savedZoom.scale;
    invalidateAndRepaint();
    emit scaleChanged();
}

void MapWidget::requestPaint()
{
    if (d->activeLayer)
        d->activeLayer->setSimulating(false);
    update();
}

// The page switch comes before setSimulating, because the flag goes to whatever layer is active by
// then.
void MapWidget::requestPaintSimulation()
{
    // Without an effect layer the switch would only leave an empty undo step.
    if (d->activeLayerType != EffectLayerType && layerOfType(EffectLayerType)) {
        Command* command = createSetActiveLayerCommand(this, EffectLayerType);
        // A command that was refused is deleted here; after a successful execute this code no
        // longer touches it.
        if (!command->execute())
            delete command;
    }
    if (d->activeLayer)
        d->activeLayer->setSimulating(true);
    update();
}

void MapWidget::enterEffectEditingMode()
{
    if (d->activeLayerType == EffectLayerType || !layerOfType(EffectLayerType))
        return;
    Command* command = createSetActiveLayerCommand(this, EffectLayerType);
    if (!command->execute())
        delete command;
}

void MapWidget::livePreviewColor(ZqColor color)
{
    if (d->fixtureLayer)
        d->fixtureLayer->livePreviewColor(color);
}

// The four tool toggles change nothing themselves: they send an event to the state machine, which
// answers through the on_sm_ slots. Switching off sends the same ToolOff for each tool, and there
// is no Qt event to pass along.
void MapWidget::handlePointerToggled(bool on)
{
    route(on ? MapWidgetSM::PointerTool : MapWidgetSM::ToolOff, nullptr);
}

void MapWidget::handleZoomInToggled(bool on)
{
    route(on ? MapWidgetSM::ZoomInTool : MapWidgetSM::ToolOff, nullptr);
}

void MapWidget::handleZoomOutToggled(bool on)
{
    route(on ? MapWidgetSM::ZoomOutTool : MapWidgetSM::ToolOff, nullptr);
}

void MapWidget::handleDragLayerToggled(bool on)
{
    route(on ? MapWidgetSM::DragLayerTool : MapWidgetSM::ToolOff, nullptr);
}

// --- routing to the active layer ---

void MapWidget::on_sm_contextMenuEvent(QContextMenuEvent* event)
{
    if (d->activeLayer)
        d->activeLayer->contextMenuEvent(event);
}

// This and the slots like it drop the event when no layer is active, and ask for a repaint after a
// delivery, since the layer may have changed what it shows.
void MapWidget::on_sm_dragEnterEvent(QDragEnterEvent* event)
{
    if (!d->activeLayer)
        return;
    d->activeLayer->dragEnterEvent(event);
    update();
}

void MapWidget::on_sm_dragMoveEvent(QDragMoveEvent* event)
{
    if (!d->activeLayer)
        return;
    d->activeLayer->dragMoveEvent(event);
    update();
}

void MapWidget::on_sm_dragLeaveEvent(QDragLeaveEvent* event)
{
    if (!d->activeLayer)
        return;
    d->activeLayer->dragLeaveEvent(event);
    update();
}

void MapWidget::on_sm_dropEvent(QDropEvent* event)
{
    if (!d->activeLayer)
        return;
    d->activeLayer->dropEvent(event);
    update();
}

void MapWidget::on_sm_keyPressEvent(QKeyEvent* e)
{
    if (!d->activeLayer)
        return;
    d->activeLayer->handleKeyPress(e);
    update();
}

void MapWidget::on_sm_keyReleaseEvent(QKeyEvent* e)
{
    if (!d->activeLayer)
        return;
    d->activeLayer->handleKeyRelease(e);
    update();
}

void MapWidget::on_sm_mousePressEvent(QMouseEvent* e)
{
    if (!d->activeLayer)
        return;
    d->activeLayer->handleMousePress(e);
    update();
}

void MapWidget::on_sm_mouseMoveEvent(QMouseEvent* e)
{
    if (!d->activeLayer)
        return;
    Show* show = ShowModel::Instance()->activeShow();
    // While the active show simulates, mouse moves do not reach the layer; presses and releases
    // still do.
    if (show && show->simulating())
        return;
    d->activeLayer->handleMouseMove(e);
    update();
}

void MapWidget::on_sm_mouseReleaseEvent(QMouseEvent* e)
{
    if (!d->activeLayer)
        return;
    d->activeLayer->handleMouseRelease(e);
    update();
}

void MapWidget::on_sm_mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!d->activeLayer)
        return;
    d->activeLayer->handleMouseDoubleClick(e);
    update();
}

void MapWidget::on_sm_focusInEvent(QFocusEvent* e)
{
    if (!d->activeLayer)
        return;
    d->activeLayer->handleFocusIn(e);
    update();
}

void MapWidget::on_sm_focusOutEvent(QFocusEvent* e)
{
    if (!d->activeLayer)
        return;
    d->activeLayer->handleFocusOut(e);
    update();
}

// The payload belongs to the caller and lives only as long as the Qt handler, so whatever the
// state machine does with it has to happen before this returns. For painting that also holds
// because QPainter works on a widget only inside paintEvent. Tool changes come with a null
// payload.
void MapWidget::route(int type, QEvent* payload)
{
    MapWidgetSM::Event e;
    e.payload = payload;
    e.type = type;
    d->sm->event(e);
}

bool MapWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = d->activeLayer ? d->activeLayer->toolTipForPoint(help->pos()) : QString();
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        // Handled in both cases, so that QWidget does not go on to show a tool tip of its own.
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Tab, Backtab and the other special keys reach the layer instead of
        // moving the keyboard focus.
        if (ke->key() & Qt::Key_Tab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QWidget::event(event);
}

void MapWidget::paintEvent(QPaintEvent* event)
{
    route(MapWidgetSM::Paint, event);
    event->accept();
}

void MapWidget::contextMenuEvent(QContextMenuEvent* event) { route(MapWidgetSM::ContextMenu, event); }
void MapWidget::dragEnterEvent(QDragEnterEvent* event) { route(MapWidgetSM::DragEnter, event); }
void MapWidget::dragMoveEvent(QDragMoveEvent* event) { route(MapWidgetSM::DragMove, event); }
void MapWidget::dragLeaveEvent(QDragLeaveEvent* event) { route(MapWidgetSM::DragLeave, event); }
void MapWidget::dropEvent(QDropEvent* event) { route(MapWidgetSM::Drop, event); }

// Auto-repeat gets an event type of its own, so the state machine can tell a held key from a fresh
// press.
void MapWidget::keyPressEvent(QKeyEvent* event)
{
    route(event->isAutoRepeat() ? MapWidgetSM::KeyPressRepeat : MapWidgetSM::KeyPress, event);
    event->accept();
}

void MapWidget::keyReleaseEvent(QKeyEvent* event)
{
    route(event->isAutoRepeat() ? MapWidgetSM::KeyReleaseRepeat : MapWidgetSM::KeyRelease, event);
    event->accept();
}

void MapWidget::mousePressEvent(QMouseEvent* event)
{
    // Control-click on a Mac keyboard opens the context menu instead.
    if (event->modifiers() & Qt::MetaModifier)
        return;
    // Key events go to the widget with the focus, so a click on the map claims it before the press
    // is handled.
    setFocus(Qt::OtherFocusReason);
    route(MapWidgetSM::MousePress, event);
    event->accept();
}

void MapWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Reports the position in map units, cut to whole numbers: at scale 2 the pixel 101 is 50.5
    // and is sent as 50. It is sent even when the layer does not get the move.
    const QPointF actual = toActualCoords(event->position());
    emit mouseMoved(static_cast<int>(actual.x()), static_cast<int>(actual.y()));
    route(MapWidgetSM::MouseMove, event);
    event->accept();
}

void MapWidget::mouseReleaseEvent(QMouseEvent* event)
{
    route(MapWidgetSM::MouseRelease, event);
    event->accept();
}

void MapWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    route(MapWidgetSM::MouseDoubleClick, event);
    event->accept();
}

void MapWidget::focusInEvent(QFocusEvent* event)
{
    route(MapWidgetSM::FocusIn, event);
    event->accept();
}

void MapWidget::focusOutEvent(QFocusEvent* event)
{
    route(MapWidgetSM::FocusOut, event);
    event->accept();
}

// --- zoom, pan and auto-scroll ---

QRectF MapWidget::contentRect() const
{
    QRectF r = d->fixtureLayer ? d->fixtureLayer->boundaryRect() : QRectF();
    // united ignores a null rectangle, so a missing layer does not pull the box to the map's
    // corner.
    if (d->groupLayer)
        r = r.united(d->groupLayer->boundaryRect());
    return r;
}

// The map's size in pixels at the current scale: the preferred size, widened where the content
// plus its margin reaches further. With 800 preferred and content up to 900 the width is 920
// units, at scale 0.5 460 pixels. Content above or left of the corner does not count. The scale is
// read from the state, so a caller must set it before asking.
QSize MapWidget::sizeHint() const
{
    double w = Preferences::Instance()->mapWidth();
    double h = Preferences::Instance()->mapHeight();
    if (d->fixtureLayer && d->groupLayer) {
        const QRectF r = contentRect();
        if (r.right() + kContentMargin > w)
            w = r.right() + kContentMargin;
        if (r.bottom() + kContentMargin > h)
            h = r.bottom() + kContentMargin;
    }
    return QSize(static_cast<int>(std::floor(w * d->scale + 0.5)), static_cast<int>(std::floor(h * d->scale + 0.5)));
}

QSize MapWidget::minimumSizeHint() const
{
    return QSize(700, 400);
}

double MapWidget::currentScale() const { return d->scale; }
QPointF MapWidget::origin() const { return d->origin; }

// Sets the factor and reports it, but neither resizes nor repaints; zoomStep and zoomToFit do that
// themselves.
void MapWidget::setScale(double scale)
{
    Q_ASSERT_X(scale != 0.0, "MapWidget::setScale", "m_scale != 0.0");
    d->scale = scale;
    emit scaleChanged();
}

void MapWidget::invalidateAndRepaint()
{
    invalidateLayers();
    update();
}

void MapWidget::on_sm_startZoomIn()
{
    // A resizable scroll area would stretch the map to its viewport and undo the sizes that
    // zoomStep sets.
    if (d->scrollArea)
        d->scrollArea->setWidgetResizable(false);
    pushCursor(d->zoomInCursor);
}

void MapWidget::on_sm_startZoomOut()
{
    if (d->scrollArea)
        d->scrollArea->setWidgetResizable(false);
    pushCursor(d->zoomOutCursor);
}

void MapWidget::on_sm_stopZoom() { popCursor(); }

void MapWidget::on_sm_zoomIn(QPoint pt) { zoomStep(pt, true); }
void MapWidget::on_sm_zoomOut(QPoint pt) { zoomStep(pt, false); }

// Changes the scale by one step and keeps the map point under pt where it is on the screen; with
// noPoint the scroll bars are not moved here. Does nothing on the address page, whose height the
// guard fixes. Zooming in stops at kMaxScale: 2.5 goes to 3.0, not 3.25.
void MapWidget::zoomStep(QPoint pt, bool in)
{
    if (d->activeLayerType == AddressLayerType)
        return;
    const double oldScale = d->scale;
    const double newScale = in ? std::min(oldScale * kZoomStep, kMaxScale) : oldScale / kZoomStep;
    if (!in) {
        // sizeHint reads the scale from the state, so the new one is tried out and taken back. The
        // step is refused when the map would fall below the minimum size: a map of 800 by 600 at
        // scale 1 would become 615 by 462, narrower than 700.
        d->scale = newScale;
        const QSize hint = sizeHint();
        const QSize minimum = minimumSizeHint();
        d->scale = oldScale;
        if (hint.width() < minimum.width() || hint.height() < minimum.height())
            return;
    }

    if (pt == MapWidgetSM::noPoint()) {
        d->scale = newScale;
        resize(sizeHint());
    } else {
        // The map point under the mouse is found with the old scale and mapped back with the new
        // one; the difference is how far it would jump. At scale 1 the pixel 100 is unit 100,
        // which lands on 130 at 1.3, so the bars move by 30. The resize comes before that, since
        // the bars' range depends on the map's size.
        const QPointF a = toActualCoords(QPointF(pt));
        d->scale = newScale;
        const QPointF delta = toApparentCoords(a) - QPointF(pt);
        resize(sizeHint());
        if (d->scrollArea) {
            QScrollBar* h = d->scrollArea->horizontalScrollBar();
            QScrollBar* v = d->scrollArea->verticalScrollBar();
            h->setValue(static_cast<int>(h->value() + delta.x()));
            v->setValue(static_cast<int>(v->value() + delta.y()));
        }
    }
    invalidateAndRepaint();
    emit scaleChanged();
}

void MapWidget::wheelEvent(QWheelEvent* event)
{
    if (d->activeLayerType == AddressLayerType || d->activeLayerType == ConfigurationLayerType
        || !(event->modifiers() & Qt::AltModifier)) {
        // An ignored wheel event goes on to the parent, so without Alt the scroll area scrolls as
        // usual.
        event->ignore();
        return;
    }
    event->accept();
    // With Alt held some platforms report the turn on the horizontal axis.
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    zoomStep(event->position().toPoint(), delta > 0);
}

// Shrinks the view until the content and the background fit, but does not enlarge: the scale is 1
// when both directions have room. Returns the zoom from before, for zoomTo.
MapWidget::ZoomLevel MapWidget::zoomToFit()
{
    const ZoomLevel before{d->scale, d->origin};
    QRectF r = contentRect();
    if (d->backgroundLayer)
        r = r.united(d->backgroundLayer->boundaryRect());
    r = QRectF(r.left() - kContentMargin, r.top() - kContentMargin, r.width() + 3 * kContentMargin,
               r.height() + 2 * kContentMargin);

    const QSize view = d->scrollArea ? d->scrollArea->frameRect().size() : size();
    const double wv = view.width();
    const double hv = view.height();
    // The tighter direction decides: a box of 1600 by 800 in a view of 800 by 600 gives min(0.5,
    // 0.75) = 0.5.
    double s = 1.0;
    const bool wider = r.width() > wv;
    const bool taller = r.height() > hv;
    if (wider && taller)
        s = std::min(wv / r.width(), hv / r.height());
    else if (wider)
        s = wv / r.width();
    else if (taller)
        s = hv / r.height();
    d->scale = s;
    resize(sizeHint());

    // The centre of the scaled box; the margin taken off here comes back as half of the doubled
    // one. A box from 100 with a width of 1600 at scale 0.5 has its centre at 50 - 20 + (800 + 40)
    // / 2 = 450, and a view of 800 is scrolled to 450 - 400 = 50.
    const QPointF c = scale(r.topLeft()) + QPointF(-kContentMargin, -kContentMargin)
        + (QPointF(scale(r.size()).width(), scale(r.size()).height()) + QPointF(2 * kContentMargin, 2 * kContentMargin))
            * 0.5;
    if (d->scrollArea) {
        d->scrollArea->horizontalScrollBar()->setValue(static_cast<int>(c.x() - view.width() / 2));
        d->scrollArea->verticalScrollBar()->setValue(static_cast<int>(c.y() - view.height() / 2));
    }
    invalidateAndRepaint();
    emit scaleChanged();
    return before;
}

// At scale 1 a map unit is one pixel. The widget is not resized, and the caller has to keep the
// returned level to go back.
MapWidget::ZoomLevel MapWidget::zoomToRender()
{
    const ZoomLevel before{d->scale, d->origin};
    d->scale = 1.0;
    invalidateAndRepaint();
    emit scaleChanged();
    return before;
}

// Restores only the scale; the origin needs nothing, as zooming on screen does not move it.
void MapWidget::zoomTo(const ZoomLevel& level)
{
    d->scale = level.scale;
    invalidateAndRepaint();
    emit scaleChanged();
}

void MapWidget::on_sm_mayDragLayer() { pushCursor(d->dragLayerCursor); }
void MapWidget::on_sm_mayNotDragLayer() { popCursor(); }
void MapWidget::on_sm_startDragLayer(QPoint pt) { d->lastDragPoint = pt; }

void MapWidget::on_sm_dragLayer(QMouseEvent* e)
{
    Q_ASSERT_X(e, "MapWidget::on_sm_dragLayer", "e != NULL");
    if (!e || !d->scrollArea)
        return;
    const QPoint pos = e->position().toPoint();
    const QPoint delta = pos - d->lastDragPoint;
    if (delta.isNull())
        return;
    QScrollBar* h = d->scrollArea->horizontalScrollBar();
    QScrollBar* v = d->scrollArea->verticalScrollBar();
    const int hNew = std::min(std::max(0, h->value() - delta.x()), h->maximum());
    const int vNew = std::min(std::max(0, v->value() - delta.y()), v->maximum());
    const int dh = hNew - h->value();
    const int dv = vNew - v->value();
    // With no room left in either direction lastDragPoint stays, so the map moves again only when
    // the mouse has come back past it.
    if (dh == 0 && dv == 0)
        return;
    // Scrolling shifts the map under a mouse that stands still. If the mouse goes from 100 to 90
    // with the bar at 50, the bar goes to 60 and the same spot on the screen is again 100 in the
    // widget, so 90 + 10 is stored.
    h->setValue(hNew);
    v->setValue(vNew);
    // Keep the reference point in the widget's new coordinates.
    d->lastDragPoint = pos + QPoint(dh, dv);
    invalidateAndRepaint();
}

void MapWidget::on_sm_stopDragLayer(QPoint)
{
    invalidateAndRepaint();
}

// Starts the auto-scroll ticks. A timer left from an earlier start is killed first, since
// timerEvent and stopDrag know only the id stored last.
void MapWidget::startDrag()
{
    if (d->dragTimerId)
        killTimer(d->dragTimerId);
    d->dragTimerId = startTimer(kAutoScrollPeriodMs);
}

void MapWidget::stopDrag()
{
    if (d->dragTimerId)
        killTimer(d->dragTimerId);
    d->dragTimerId = 0;
}

void MapWidget::updateDragPos(QPoint pos) { d->autoScrollPos = pos; }
QPoint MapWidget::autoScrollPos() const { return d->autoScrollPos; }
int MapWidget::autoScrollTimerId() const { return d->dragTimerId; }

// One auto-scroll tick: finds the edge that the drag position is at, moves the position outwards,
// scrolls it into view and tells the active layer as if the mouse had moved. Timers with another
// id go to QWidget.
void MapWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != d->dragTimerId || d->dragTimerId == 0 || !d->scrollArea) {
        QWidget::timerEvent(event);
        return;
    }
    QScrollBar* h = d->scrollArea->horizontalScrollBar();
    QScrollBar* v = d->scrollArea->verticalScrollBar();
    const QRect visible = d->scrollArea->frameRect().translated(h->value(), v->value());
    QPoint p = d->autoScrollPos;

    int direction = 0;
    // One direction per tick, and horizontal comes first: in a corner the map goes sideways until
    // that bar is at its end, then up or down. Being within one single step of the edge counts as
    // being at it.
    if (p.x() >= visible.right() - h->singleStep() && h->value() < h->maximum())
        direction = 1;
    else if (p.x() <= visible.left() + h->singleStep() && h->value() > h->minimum())
        direction = 2;
    else if (p.y() >= visible.bottom() - v->singleStep() && v->value() < v->maximum())
        direction = 3;
    else if (p.y() <= visible.top() + v->singleStep() && v->value() > v->minimum())
        direction = 4;

    int factor = 1;
    // Integer division makes the step double after every ten ticks in one direction. With a single
    // step of 20 the first ten ticks, about 0.8 seconds, move 20 pixels each, the next ten 40,
    // then 80. Another direction, or none, starts over at 20.
    if (direction == d->lastScrollDirection) {
        factor = static_cast<int>(std::pow(2.0f, static_cast<float>(d->scrollCount / 10)));
    } else {
        d->lastScrollDirection = direction;
        d->scrollCount = 0;
    }

    switch (direction) {
    case 1:
        // Limited to what the bar has left: with 15 to go and a step of 40 the position moves by
        // 15.
        p.rx() += std::min(h->singleStep() * factor, h->maximum() - h->value());
        break;
    case 2:
        p.rx() -= std::min(h->singleStep() * factor, h->value() - h->minimum());
        break;
    case 3:
        p.ry() += std::min(v->singleStep() * factor, v->maximum() - v->value());
        break;
    case 4:
        p.ry() -= std::min(v->singleStep() * factor, v->value() - v->minimum());
        break;
    default:
        break;
    }
    if (direction != 0)
        ++d->scrollCount;
    d->autoScrollPos = p;
    event->accept();

    if (direction != 0) {
        d->scrollArea->ensureVisible(p.x(), p.y(), 0, 0);
        if (d->activeLayer) {
            // The mouse may be standing still while the map scrolls, so the layer gets a made-up
            // move with the left button held, at the new position. It goes to the layer directly,
            // past the state machine.
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(QWidget::mapToGlobal(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            d->activeLayer->handleMouseMove(&move);
        }
        update();
    }
}

// --- painting, printing and the project element ---

void MapWidget::on_sm_paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(painter.viewport(), Qt::white);

    // The visible part of the map, in the widget's pixels.
    QPoint topLeft;
    QSize visibleSize = size();
    if (d->scrollArea) {
        topLeft = QPoint(d->scrollArea->horizontalScrollBar()->value(), d->scrollArea->verticalScrollBar()->value())
            + d->scrollArea->frameRect().topLeft();
        visibleSize = d->scrollArea->size();
    }
    // The configuration page covers the map; the Patch page's channel grid
    // stands on white, with nothing of the map around it.
    if (d->activeLayerType == ConfigurationLayerType)
        return;
    if (d->activeLayerType == AddressLayerType) {
        if (d->activeLayer)
            d->activeLayer->paintLayer(painter);
        return;
    }
    // From here the order is bottom to top: background, the group layer if it is not active, the
    // active layer, then the fixture layer if it is not active. While the show simulates, the
    // inactive two are left out. Without an active show only the background is drawn.
    Show* show = ShowModel::Instance()->activeShow();
    const bool simulating = show && show->simulating();

    if (d->backgroundLayer) {
        d->backgroundLayer->paintLayer(painter, topLeft.x(), topLeft.y(), visibleSize.width(), visibleSize.height(),
                                       !simulating);
    }

    // The background draws relative to the visible part: once more after a scroll.
    if (topLeft != d->lastVisibleTopLeft)
        update();
    // Stored after the comparison, so that the extra repaint finds no difference and the
    // repainting ends.
    d->lastVisibleTopLeft = topLeft;

    if (!show)
        return;
    if (d->groupLayer && d->activeLayer != d->groupLayer && !simulating)
        d->groupLayer->paintLayer(painter);
    if (!d->activeLayer)
        return;
    d->activeLayer->paintLayer(painter);
    if (d->fixtureLayer && d->activeLayer != d->fixtureLayer && !simulating)
        d->fixtureLayer->paintLayer(painter);
}

void MapWidget::print(QPagedPaintDevice& device)
{
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    QPainter painter(&device);
    paintPrintedPage(painter, page.size());
}

// Draws with the layers' own painting code by swapping this widget's scale and origin for the time
// of the call. Both and the printing flag are put back at the end, so a return added in between
// would leave the screen with the paper's values.
void MapWidget::paintPrintedPage(QPainter& painter, const QSize& page)
{
    // The box of everything on the map, in map units; none for an empty map,
    // which prints from its corner. A turned fixture may reach above or left
    // of the map's corner: the page starts where it does.
    bool any = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    auto include = [&](const QRectF& r) {
        const int x = static_cast<int>(std::floor(r.x()));
        const int y = static_cast<int>(std::floor(r.y()));
        const int x2 = static_cast<int>(std::ceil(r.right()));
        const int y2 = static_cast<int>(std::ceil(r.bottom()));
        // The first rectangle sets the box instead of stretching it from 0, so content far from
        // the corner gets no blank paper before it.
        left = any ? std::min(left, x) : x;
        top = any ? std::min(top, y) : y;
        right = any ? std::max(right, x2) : x2;
        bottom = any ? std::max(bottom, y2) : y2;
        any = true;
    };
    for (Annotation* a : AnnotationModel::Instance()->annotationList())
        include(a->rect());
    if (d->fixtureLayer) {
        for (Fixture* f : d->fixtureLayer->fixtures())
            include(f->actualPolygon().boundingRect());
    }
    if (d->groupLayer) {
        for (Group* g : d->groupLayer->groups())
            include(QRectF(g->x(), g->y(), g->width(), g->height()));
    }

    // A margin round the box keeps the outlines' strokes and the labels
    // drawn beside them on the page.
    const int m = kContentMargin;
    // Starts at 1, so a small map is not enlarged; the tighter direction wins. A box from 0 to
    // 1560 takes 1600 with its margins, and on a page 800 wide gives 0.5.
    double s = 1.0;
    if (right > left)
        s = std::min(s, double(page.width()) / double(right - left + 2 * m));
    if (bottom > top)
        s = std::min(s, double(page.height()) / double(bottom - top + 2 * m));

    const double savedScale = d->scale;
    const QPointF savedOrigin = d->origin;
    d->scale = s;
    // Puts the box's corner one margin into the page. With the box at 0 and scale 0.5 the origin
    // is 0.5 * (0 - 20) = -10, so 0 is drawn at 0 + 10 = 10, the scaled margin.
    d->origin = QPointF(s * (left - m), s * (top - m));
    d->printing = true;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect viewport = painter.viewport();
    painter.fillRect(viewport, Qt::white);
    if (d->backgroundLayer) {
        d->backgroundLayer->paintLayer(painter, viewport.left(), viewport.top(), viewport.width(), viewport.height(),
                                       true);
    }
    // Every page as it looks while another is active: the paper shows the
    // map, not what is selected on it.
    if (d->groupLayer)
        d->groupLayer->on_sm_paintInactive(painter);
    if (d->fixtureLayer) {
        d->fixtureLayer->on_sm_paintInactive(painter);
        if (Preferences::Instance()->alwaysShowFixtureAddresses())
            d->fixtureLayer->on_sm_paintDmxAddresses(painter);
    }
    painter.restore();
    d->printing = false;
    d->scale = savedScale;
    d->origin = savedOrigin;
}

bool MapWidget::printing() const { return d->printing; }

QDomElement MapWidget::createElement(QDomDocument& doc, bool& ok)
{
    DomTreeBuilder tree(doc);
    writeElement(tree, ok);
    return tree.element();
}

// Writes one element with the fixtures, the groups and the background inside, in that order. A
// layer that fails does not stop the others: each failure is logged and turns ok false, and end()
// is still reached, so the sink's begin is matched.
void MapWidget::writeElement(DomElementSink& sink, bool& ok)
{
    ok = true;
    QDomDocument& doc = sink.document();
    QDomElement element = doc.createElement(QString::fromLatin1(kMapWidgetElement));
    element.setAttribute(QString::fromLatin1(kActiveLayerAttribute), int(d->activeLayerType));
    sink.begin(element);
    bool fixturesOk = true;
    d->fixtureLayer->writeElement(sink, fixturesOk);
    if (!fixturesOk) {
        qDebug() << "Failed to create fixtureLayer xml element";
        ok = false;
    }
    bool groupsOk = true;
    d->groupLayer->writeElement(sink, groupsOk);
    if (!groupsOk) {
        qDebug() << "Failed to create groupLayer xml element";
        ok = false;
    }
    bool backgroundOk = true;
    sink.add(d->backgroundLayer->createElement(doc, backgroundOk));
    if (!backgroundOk) {
        qDebug() << "Failed to create backgroundLayer xml element";
        ok = false;
    }
    sink.end();
}

QString MapWidget::documentElementName()
{
    return QString::fromLatin1(kMapWidgetElement);
}

// Reads the layers first and switches the page last, so the page becomes active with its content
// in place. The first layer that fails ends the load, and the active layer then stays as it was.
bool MapWidget::loadDocument(const XmlElement& fileRoot, QString& error)
{
    const QString name = documentElementName();
    QList<XmlElement> list = fileRoot.elementsByTagName(name);
    // The map element may be the root itself or lie inside it; the root is added by hand so that
    // both kinds of file come to a count of 1.
    if (fileRoot.tagName() == name)
        list.prepend(fileRoot);
    if (list.count() != 1) {
        error = tr("Found %1 MapWidget elements").arg(list.count());
        return false;
    }
    const XmlElement element = list.first();
    if (!d->fixtureLayer->loadElement(element, error))
        return false;
    if (!d->groupLayer->loadElement(element, error))
        return false;
    if (!d->backgroundLayer->loadElement(element, error))
        return false;

    bool isNumber = false;
    // A missing attribute reads as 1, the fixtures.
    const int stored =
        element.attribute(QString::fromLatin1(kActiveLayerAttribute), QStringLiteral("1")).toInt(&isNumber, 10);
    LayerType type = static_cast<LayerType>(stored);
    // Leaving no layer active would leave tool tips and controller changes
    // without a layer to ask: an unknown page opens the fixtures instead.
    if (!isNumber || stored < FixtureLayerType || stored > ConfigurationLayerType || !layerOfType(type)) {
        qWarning() << "MapWidget: unknown active layer" << element.attribute(QString::fromLatin1(kActiveLayerAttribute))
                   << "in the project; showing the fixtures";
        type = FixtureLayerType;
    }
    setActiveLayer(type);
    return true;
}
