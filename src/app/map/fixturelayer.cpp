#include "fixturelayer.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "dragposwithsnap.h"
#include "mapwidget.h"
#include "marquee.h"
#include "project/fixture.h"
#include "project/node.h"
#include "selection/fixtureselection.h"
#include "undo/deletefixturecommand.h"
#include "undo/fixturemacrocommand.h"
#include "undo/macrocommand.h"
#include "undo/undomanager.h"

#include <QDebug>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace {

const char* const kFixtureLayerElement = "FixtureLayer";
const int kActivationDelayMs = 200;
const int kDmxBufferSize = 512;

} // namespace

struct FixtureLayer::Impl
{
    struct ActivatedState
    {
        // Guarded: a fixture may be expunged while its change is pending.
        QPointer<Fixture> fixture;
        bool active = false;
    };

    QHash<QString, Fixture*> fixtures;
    QHash<QString, Fixture*> delFixtures;
    QHash<QString, Fixture*> marqueeFixtures;
    QList<ActivatedState> activatedStates;
    QTimer* activatedTimer = nullptr;
    DragPosWithSnap* dragPos = nullptr;
    Marquee* marquee = nullptr;
    FixtureSelection* selection = nullptr;
    double left = 0, right = 0, top = 0, bottom = 0;
    double lastWidth = 0, lastHeight = 0;
    Fixture* lastFixtureAdded = nullptr;
};

FixtureLayer::FixtureLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale)
    : Layer(parent, map, panAndScale), d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("FixtureLayer"));

    d->activatedTimer = new QTimer(this);
    d->activatedTimer->setSingleShot(true);
    connect(d->activatedTimer, &QTimer::timeout, this, &FixtureLayer::handleFixtureActivated_DPC);

    d->dragPos = new DragPosWithSnap(this, 0, 0, panAndScale);
    d->marquee = new Marquee(this, 0, 0);
    d->selection = new FixtureSelection(this, *this);

    QMetaObject::connectSlotsByName(this);
    connectSelection();
}

FixtureLayer::~FixtureLayer()
{
    // The marquee switched undo off; a layer that goes mid-gesture gives it back.
    if (d->marquee->dragging())
        UndoManager::Instance()->enable(true);
}

void FixtureLayer::connectSelection()
{
    connect(d->selection, &FixtureSelection::selectionChanged, this, &FixtureLayer::writeSelectionToController);
    connect(d->selection, &FixtureSelection::selectionChanged, this, &FixtureLayer::selectionChanged);
}

// --- Layer ---

void FixtureLayer::clear()
{
    emit clearingLayer();
    const QList<Fixture*> onMap = d->fixtures.values();
    d->fixtures.clear();
    for (Fixture* f : onMap) {
        disconnect(f, nullptr, this, nullptr);
        disconnect(f, nullptr, mapWidget(), nullptr);
        ControllerModel::Instance()->removeFixture(f);
        delete f;
    }
    qDeleteAll(d->delFixtures);
    d->delFixtures.clear();
    d->marqueeFixtures.clear();
    d->activatedStates.clear();

    delete d->selection;
    d->selection = new FixtureSelection(this, *this);
    connectSelection();
}

void FixtureLayer::paintLayer(QPainter& painter)
{
    Q_UNUSED(painter);
}

void FixtureLayer::setActive(bool active)
{
    if (active) {
        if (d->selection->count() > 0)
            writeSelectionToController();
        return;
    }
    // Leaving the layer ends a marquee that is still running; undo was off
    // for it and must never stay off.
    if (d->marquee->dragging()) {
        d->marquee->stop();
        mapWidget()->stopDrag();
    }
    UndoManager::Instance()->enable(true);
    mapWidget()->resetCursor();
}

void FixtureLayer::invalidateLayer() {}

bool FixtureLayer::acceptDragNDropMimeType(const QMimeData& data)
{
    return data.hasFormat(QStringLiteral("data/x-fixture-type"));
}

// --- the fixture table ---

const QHash<QString, Fixture*>& FixtureLayer::fixtures() const { return d->fixtures; }
const QHash<QString, Fixture*>& FixtureLayer::removedFixtures() const { return d->delFixtures; }

void FixtureLayer::addFixture(Fixture* fixture)
{
    Q_ASSERT(fixture);
    d->delFixtures.remove(fixture->uid());
    d->fixtures.insert(fixture->uid(), fixture);

    // Unique connections: a fixture that comes back through undo is not
    // connected twice.
    connect(fixture, &Fixture::needsRepaint, mapWidget(), &MapWidget::requestPaint, Qt::UniqueConnection);

    d->lastFixtureAdded = fixture;
    emit fixtureAdded(fixture);
    emit needsUpdate();
}

void FixtureLayer::removeFixture(Fixture* fixture)
{
    Q_ASSERT(fixture);
    disconnect(fixture, &Fixture::needsRepaint, mapWidget(), &MapWidget::requestPaint);

    d->selection->removeFixture(fixture);
    d->fixtures.remove(fixture->uid());
    d->delFixtures.insert(fixture->uid(), fixture);

    emit needsUpdate();
    emit fixtureDeleted(fixture);
}

void FixtureLayer::expungeFixture(const QString& uid)
{
    Fixture* f = d->delFixtures.take(uid);
    if (!f)
        return;
    d->marqueeFixtures.remove(uid);
    delete f;
}

Node* FixtureLayer::uid2node(const QString& uid) const
{
    for (Fixture* f : d->fixtures) {
        for (int i = 0; i < f->nodeCount(); ++i) {
            Node* n = f->node(i);
            if (n->uid() == uid)
                return n;
        }
    }
    return nullptr;
}

QRectF FixtureLayer::boundaryRect() const
{
    return QRectF();
}

Fixture* FixtureLayer::lastFixtureAdded() const { return d->lastFixtureAdded; }
QList<Fixture*> FixtureLayer::selectedFixtures() const { return d->selection->fixtures(); }
FixtureSelection* FixtureLayer::selection() const { return d->selection; }
QPointF FixtureLayer::deltaPos() const { return d->dragPos->deltaPos(); }
DragPosWithSnap* FixtureLayer::dragPos() const { return d->dragPos; }
Marquee* FixtureLayer::marquee() const { return d->marquee; }

bool FixtureLayer::active() const
{
    return mapWidget()->activeLayer() == FixtureLayerType;
}

QString FixtureLayer::activeAddressLayerPort() const
{
    return QString();
}

QString FixtureLayer::activeAddressLayerPortNumber() const
{
    return QString();
}

void FixtureLayer::aboutToAddOrDeleteMultipleFixtures()
{
    emit aboutToAddOrDeleteMultipleFixturesSignal();
}

void FixtureLayer::beginMarquee(double x, double y)
{
    d->marquee->start(x, y);
    d->marquee->setPos(x + 3, y + 3);
    d->marqueeFixtures.clear();
    UndoManager::Instance()->enable(false);
}

void FixtureLayer::endMarquee()
{
    if (d->marquee->dragging())
        d->marquee->stop();
    UndoManager::Instance()->enable(true);
}

// --- selection batching ---

void FixtureLayer::handleFixtureActivated(const QString& uid, bool active)
{
    Fixture* f = d->fixtures.value(uid);
    if (!f)
        return;
    d->activatedStates.append({f, active});
    d->activatedTimer->start(kActivationDelayMs);
}

void FixtureLayer::handleFixtureActivated_DPC()
{
    const QList<Impl::ActivatedState> pending = d->activatedStates;
    d->activatedStates.clear();
    for (const Impl::ActivatedState& s : pending) {
        if (!s.fixture)
            continue;
        if (s.active)
            d->selection->addFixture(s.fixture);
        else
            d->selection->removeFixture(s.fixture);
    }
    emit fixtureSelectionChanged(d->selection->fixtures());
    writeSelectionToController();
}

void FixtureLayer::useFixtureLayerSelectionModel() {}

// --- live output ---

void FixtureLayer::writeSelectionToController()
{
    if (!active())
        return;
    ControllerModel* model = ControllerModel::Instance();
    Controller* controller = model->activeController();
    if (!controller || !controller->livePlayEnabled())
        return;
    Controller* own = model->fakeController();
    const QList<ControllerPort*> ownPorts = own ? own->portList() : QList<ControllerPort*>();
    const int n = std::min(controller->portList().size(), ownPorts.size());
    if (n == 0)
        return;

    std::vector<std::vector<char>> storage(size_t(n), std::vector<char>(kDmxBufferSize, 0));
    if (d->selection->count() > 0) {
        QStringList names;
        for (ControllerPort* port : ownPorts) {
            const QList<PowerSupply*> supplies = port->supplyList();
            QString name;
            if (!supplies.isEmpty() && !supplies.first()->portList().isEmpty())
                name = supplies.first()->portList().first()->portName();
            names.append(name);
        }
        for (Fixture* f : d->selection->fixtures()) {
            PowerSupplyPort* port = model->powerSupplyPort(f->portUid());
            if (!port)
                continue; // not associated: matches no output
            const int k = names.indexOf(port->portName());
            if (k < 0 || k >= n)
                continue;
            for (int i = 0; i < f->nodeCount(); ++i) {
                const int address = f->node(i)->address();
                if (address >= 0 && address < kDmxBufferSize)
                    storage[size_t(k)][size_t(address)] = char(255);
            }
        }
    }
    QList<char*> frames;
    for (auto& buffer : storage)
        frames.append(buffer.data());
    controller->writeLivePlayFrame(frames);
}

// --- requests of the DMX map page ---

void FixtureLayer::handleRemoveFixtureRequest(QList<Fixture*> fixtureList)
{
    const QList<Fixture*> selected = d->selection->fixtures();
    auto* macro = new MacroCommand(this, true);
    for (Fixture* f : fixtureList) {
        // Removing takes a fixture out of the selection: no deselect needed.
        if (f && selected.contains(f))
            macro->addCommand(new DeleteFixtureCommand(this, *this, *f));
    }
    if (macro->commandCount() == 0 || !macro->execute())
        delete macro;
}
void FixtureLayer::handleFixturesDragged(QMap<Fixture*, int> fixtures) { Q_UNUSED(fixtures); }
void FixtureLayer::handleFixtureLocationChanged(Fixture* fixture, qreal x, qreal y)
{
    Q_UNUSED(fixture);
    Q_UNUSED(x);
    Q_UNUSED(y);
}

// --- project file ---

QDomElement FixtureLayer::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement element = doc.createElement(QString::fromLatin1(kFixtureLayerElement));
    // STAGE2-CREATE
    return element;
}

bool FixtureLayer::loadElement(QDomElement& parent, QString& error)
{
    QDomElement element = parent.firstChildElement(QString::fromLatin1(kFixtureLayerElement));
    if (element.isNull()) {
        error = tr("Found NULL FixtureLayer element");
        return false;
    }
    if (element.tagName() != QString::fromLatin1(kFixtureLayerElement)) {
        error = tr("Expected FixtureLayer element");
        return false;
    }
    // STAGE2-LOAD
    return true;
}

// --- commands ---

Command* FixtureLayer::createDeleteFixtureCommand(QObject* parent, Fixture* fixture)
{
    Q_ASSERT(fixture);
    return new DeleteFixtureCommand(parent, *this, *fixture);
}
