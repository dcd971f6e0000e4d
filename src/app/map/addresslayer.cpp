/*
 * Puts a DMX address page into the map widget's layout and links it to the fixture layer by
 * signals running both ways. The constructor creates the page hidden and makes the connections;
 * setActive() shows or hides it later. Questions about the current port and supply go straight to
 * the page. Drag events that arrive at the map are rebuilt in the coordinates of the page's view
 * and offered to it, and its answer is copied back to the original event.
 */
#include "addresslayer.h"

#include "dmxmapper/dmxmapview.h"
#include "dmxmapper/dmxmapwidget.h"
#include "mapwidget.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLayout>

#include <type_traits>

struct AddressLayer::Impl
{
    // A plain pointer: destroying Impl does not delete the page.
    DmxMapWidget* page = nullptr;
};

AddressLayer::AddressLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale)
    : Layer(parent, map, panAndScale), d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("AddressLayer"));

    DmxMapWidget* page = new DmxMapWidget(&map, &map);
    d->page = page;
    page->setObjectName(QStringLiteral("DmxMapWidget"));
    page->setContentsMargins(5, 5, 5, 5);
    page->hide();
    // With any other kind of layout the cast gives null and the page is not placed in it.
    if (auto* layout = qobject_cast<QHBoxLayout*>(map.layout()))
        layout->addWidget(page, 0);

    connect(this, &AddressLayer::portListChanged, page, &DmxMapWidget::setPortList);
    connect(this, &AddressLayer::fixtureAdded, page, &DmxMapWidget::createFixtureAndAddToScene);
    connect(this, &AddressLayer::fixtureDeleted, page, &DmxMapWidget::deleteFixture);
    connect(page, &DmxMapWidget::fixtureDeletionRequest, this, &AddressLayer::fixtureDeletionRequest);
    connect(this, &AddressLayer::addressChanged, page, &DmxMapWidget::handleAddressChanged);
    connect(page, &DmxMapWidget::fixturesDragged, this, &AddressLayer::fixturesDragged);
    connect(this, &AddressLayer::aboutToAddOrDeleteMultipleFixtures, page,
            &DmxMapWidget::aboutToAddOrDeleteMultipleFixtures);
    connect(this, &AddressLayer::fixturesSelected, page,
            qOverload<QList<Fixture*>>(&DmxMapWidget::handleFixtureSelectionChanged));
    connect(this, &AddressLayer::aboutToClearFixtureLayer, page, &DmxMapWidget::removeAllFixtures);
    connect(this, &AddressLayer::addressLayerActivated, page, &DmxMapWidget::activate);
    connect(page, &DmxMapWidget::projectFileDropped, this, &AddressLayer::projectFileDropped);
}

AddressLayer::~AddressLayer() = default;

DmxMapWidget* AddressLayer::widget() const { return d->page; }
QString AddressLayer::getCurrentPortName() const { return d->page->getCurrentPortName(); }
QString AddressLayer::getCurrentPortNumber() const { return d->page->getCurrentPortNumber(); }
QString AddressLayer::getCurrentSupplyName() const { return d->page->getCurrentSupplyName(); }

// The sense is inverted: node selection on means whole fixture selection off.
void AddressLayer::nodeSelectionToggled(bool enabled) { d->page->wholeFixtureSelection(!enabled); }

void AddressLayer::clear() {}

// Draws nothing with the painter; the map's paint pass is used to have the page adjust its size.
void AddressLayer::paintLayer(QPainter&) { d->page->resize(); }

void AddressLayer::setActive(bool active)
{
    // The page shows its own selection; the property table is left as it is.
    d->page->setPageActive(active);
    d->page->setVisible(active);
    // Emitted after the page has been made visible, so its activate() slot runs on a page already
    // switched on.
    if (active)
        emit addressLayerActivated();
}

// Drags and drops that reach the map rather than the page land on the grid
// where they are: the page's view takes them in its own coordinates.
namespace {

template <class DragEvent>
void forwardDrag(DmxMapWidget* page, MapWidget* map, DragEvent* event)
{
    QWidget* viewport = page->view()->viewport();
    // If the viewport starts at (200, 30) within the map, a drag at (250, 80) reaches the view as
    // (50, 50).
    const QPoint at = viewport->mapFrom(map, event->position().toPoint());
    DragEvent copy(at, event->possibleActions(), event->mimeData(), event->buttons(), event->modifiers());
    // The copy starts out refused, so if it is accepted afterwards, the view has accepted it.
    copy.ignore();
    if constexpr (std::is_same_v<DragEvent, QDragEnterEvent>)
        page->view()->dragEnterEvent(&copy);
    else
        page->view()->dragMoveEvent(&copy);
    // Both the action and the acceptance go back, because the drag's sender sees only the original
    // event.
    event->setDropAction(copy.dropAction());
    event->setAccepted(copy.isAccepted());
}

} // namespace

void AddressLayer::dragEnterEvent(QDragEnterEvent* event) { forwardDrag(d->page, mapWidget(), event); }

void AddressLayer::dragMoveEvent(QDragMoveEvent* event) { forwardDrag(d->page, mapWidget(), event); }

void AddressLayer::dragLeaveEvent(QDragLeaveEvent* event)
{
    // A leave event carries no position, so a fresh one will do; the original is accepted whatever
    // the view answers.
    QDragLeaveEvent copy;
    d->page->view()->dragLeaveEvent(&copy);
    event->accept();
}

void AddressLayer::dropEvent(QDropEvent* event)
{
    QWidget* viewport = d->page->view()->viewport();
    // Mapped without rounding, unlike in forwardDrag(), so the view gets the exact drop position.
    const QPointF at = viewport->mapFrom(mapWidget(), event->position());
    QDropEvent copy(at, event->possibleActions(), event->mimeData(), event->buttons(), event->modifiers());
    copy.ignore();
    d->page->view()->dropEvent(&copy);
    event->setDropAction(copy.dropAction());
    event->setAccepted(copy.isAccepted());
}
