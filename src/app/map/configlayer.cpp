/*
 * Hosts the configuration page in the map window and passes drag and drop, visibility and the two
 * image actions on to it. The constructor creates the page and the actions, and the other methods
 * use them without checking, so they must exist for as long as the layer is used.
 */
#include "configlayer.h"

#include "mapwidget.h"

#include "config/configurationwidget.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "selection/propertytable.h"

#include <QAction>
#include <QHBoxLayout>

// Plain pointers to objects that Qt's parent ownership deletes; the layer itself frees none of
// them.
struct ConfigLayer::Impl
{
    ConfigurationWidget* page = nullptr;
    QAction* saveImage = nullptr;
    QAction* loadImage = nullptr;
};

ConfigLayer::ConfigLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale)
    : Layer(parent, map, panAndScale), d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("ConfigLayer"));

    // The page and the actions belong to the map window, as the layer's own
    // going leaves them.
    d->page = new ConfigurationWidget(nullptr);
    d->page->setObjectName(QStringLiteral("configurationWidget"));
    d->page->setContentsMargins(5, 5, 5, 5);
    // A child that was hidden explicitly stays hidden when its window is shown, so the page waits
    // for setActive.
    d->page->hide();
    // The cast gives null if the map window has no layout or one of another kind. The page then
    // becomes a plain child that no layout positions.
    if (auto* layout = qobject_cast<QHBoxLayout*>(map.layout()))
        layout->addWidget(d->page, 0);
    else
        d->page->setParent(&map);

    d->saveImage = new QAction(tr("Save Controller &Image..."), &map);
    d->saveImage->setObjectName(QStringLiteral("saveControllerImageAction"));
    d->saveImage->setToolTip(tr("Save Controller &Image"));
    d->saveImage->setStatusTip(tr("Save a controller disk image to a directory on the local system"));
    d->loadImage = new QAction(tr("&Load Controller Image..."), &map);
    d->loadImage->setObjectName(QStringLiteral("loadControllerImageAction"));
    d->loadImage->setToolTip(tr("Load Controller &Image"));
    d->loadImage->setStatusTip(tr("Load a controller disk image from a directory on the local system"));
    connect(d->saveImage, &QAction::triggered, d->page, &ConfigurationWidget::handleSaveControllerImage);
    connect(d->loadImage, &QAction::triggered, d->page, &ConfigurationWidget::handleLoadControllerImage);
    // This only looks among the layer's own children. The actions are children of the map window,
    // which is why they are connected explicitly above.
    QMetaObject::connectSlotsByName(this);
}

ConfigLayer::~ConfigLayer() = default;

ConfigurationWidget* ConfigLayer::widget() const { return d->page; }

bool ConfigLayer::connectToActiveController() { return d->page->connectToActiveController(); }

// The page keeps its controller and connection for the next project.
void ConfigLayer::clear() {}

void ConfigLayer::paintLayer(QPainter&) {}

// The page alone decides whether to accept a drag; nothing is filtered here.
void ConfigLayer::dragEnterEvent(QDragEnterEvent* event) { d->page->dragEnterEvent(event); }
void ConfigLayer::dragMoveEvent(QDragMoveEvent* event) { d->page->dragMoveEvent(event); }
void ConfigLayer::dragLeaveEvent(QDragLeaveEvent* event) { d->page->dragLeaveEvent(event); }
void ConfigLayer::dropEvent(QDropEvent* event) { d->page->dropEvent(event); }

void ConfigLayer::setActive(bool active)
{
    d->page->setVisible(active);
    // Leaving the layer does not touch the property table, only entering it does.
    if (active)
        PropertyTable::Instance()->showDefaultModel();
}

// The same two action objects are returned each time, so enableActions also affects a menu that
// already holds them.
QList<QAction*> ConfigLayer::fileMenuActions() const { return {d->saveImage, d->loadImage}; }

void ConfigLayer::enableActions(bool enable)
{
    d->saveImage->setEnabled(enable);
    d->loadImage->setEnabled(enable);
}

bool ConfigLayer::shouldEnableActions()
{
    // Without an active controller there is no player to image.
    Controller* active = ControllerModel::Instance()->activeController();
    // Either capability is enough to enable both entries.
    return active && (active->supportsAlarms() || active->supportsTriggers());
}
