#include "fixturelayer.h"

#include "addresslayer.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/outputportnames.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "dragposwithsnap.h"
#include "mapwidget.h"
#include "marquee.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/nodeframe.h"
#include "project/nodeprofilefactory.h"
#include "project/node.h"
#include "selection/fixtureselection.h"
#include "undo/addfixturecommand.h"
#include "undo/deletefixturecommand.h"
#include "undo/pastefixturescommand.h"
#include "undo/fixturemacrocommand.h"
#include "undo/macrocommand.h"
#include "undo/undomanager.h"

#include <QDebug>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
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
    // Set while a batch is applied: its live frame is written once, at the end.
    bool applyingBatch = false;

    // Every node's frame record, in the order the records lie in memory, so
    // the walks read them one after another. Nodes that share addresses
    // write in this order too; the table's order, used before, was no
    // steadier a choice.
    std::vector<NodeFrame*> frames;
    bool framesDirty = true;

    // The nodes on the map by uid, kept as fixtures and nodes come and go,
    // so that a group naming tens of thousands of nodes finds each at once.
    // A uid is one node's, unless a file repeats it.
    QMultiHash<QString, Node*> nodesByUid;
    // Each fixture's place in the table's order, for repeated uids: they
    // answer the node a walk over the table would meet first.
    QHash<const Fixture*, int> tableOrder;
    bool tableOrderDirty = true;

    void indexNodes(const Fixture& f)
    {
        for (Node* node : f.nodes())
            nodesByUid.insert(node->uid(), node);
    }
    void unindexNodes(const Fixture& f)
    {
        for (Node* node : f.nodes())
            nodesByUid.remove(node->uid(), node);
    }
    // The fixture under its uid in the table, replacing (and unindexing) a
    // different one that had the same uid.
    void enter(Fixture* f)
    {
        Fixture*& slot = fixtures[f->uid()];
        if (slot == f)
            return;
        if (slot)
            unindexNodes(*slot);
        slot = f;
        indexNodes(*f);
        tableOrderDirty = true;
    }
    // Whatever fixture the table holds under the uid leaves it.
    void leave(const QString& uid)
    {
        if (Fixture* f = fixtures.take(uid)) {
            unindexNodes(*f);
            tableOrderDirty = true;
        }
    }
    Node* firstInTableOrder(const QList<Node*>& candidates)
    {
        if (tableOrderDirty) {
            tableOrder.clear();
            int rank = 0;
            for (auto it = fixtures.cbegin(); it != fixtures.cend(); ++it)
                tableOrder.insert(it.value(), rank++);
            tableOrderDirty = false;
        }
        Node* best = nullptr;
        QPair<int, qsizetype> bestPlace;
        for (Node* node : candidates) {
            const QPair<int, qsizetype> place(tableOrder.value(node->fixture()),
                                              node->fixture()->nodeIndex(node));
            if (!best || place < bestPlace) {
                best = node;
                bestPlace = place;
            }
        }
        return best;
    }
    quint64 layoutVersion = 1;
    int draggingFixtures = 0;

    const std::vector<NodeFrame*>& frameList()
    {
        if (framesDirty) {
            frames.clear();
            for (Fixture* f : std::as_const(fixtures)) {
                for (Node* node : f->nodes())
                    frames.push_back(node->frame());
            }
            std::sort(frames.begin(), frames.end(), std::less<NodeFrame*>());
            framesDirty = false;
        }
        return frames;
    }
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
    // The fixtures go while the layer they point back to is still whole.
    d->activatedTimer->stop();
    d->activatedStates.clear();
    d->marqueeFixtures.clear();
    delete d->selection;
    d->selection = nullptr;
    QList<Fixture*> owned = d->fixtures.values() + d->delFixtures.values();
    d->fixtures.clear();
    d->delFixtures.clear();
    for (Fixture* f : owned)
        disconnect(f, nullptr, this, nullptr);
    qDeleteAll(owned);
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
    d->nodesByUid.clear();
    d->tableOrderDirty = true;
    for (Fixture* f : onMap) {
        disconnect(f, nullptr, nullptr, nullptr);
        ControllerModel::Instance()->removeFixture(f);
        delete f;
    }
    qDeleteAll(d->delFixtures);
    d->delFixtures.clear();
    d->marqueeFixtures.clear();
    d->activatedStates.clear();
    nodesChanged();

    delete d->selection;
    d->selection = new FixtureSelection(this, *this);
    connectSelection();
}

void FixtureLayer::paintLayer(QPainter& painter)
{
    painter.save();
    const bool isActive = active();
    for (Fixture* f : std::as_const(d->fixtures))
        f->paint(painter, isActive);
    d->marquee->paint(painter);
    painter.restore();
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

void FixtureLayer::invalidateLayer()
{
    for (Fixture* f : std::as_const(d->fixtures))
        f->setDirty();
    geometryChanged();
}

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
    d->enter(fixture);
    nodesChanged();

    // Unique connections: a fixture that comes back through undo is not
    // connected twice.
    connect(fixture, &Fixture::activated, this, &FixtureLayer::handleFixtureActivated, Qt::UniqueConnection);
    connect(fixture, &Fixture::needsRepaint, mapWidget(), &MapWidget::requestPaint, Qt::UniqueConnection);
    connect(fixture, &Fixture::locationChanged, this, &FixtureLayer::handleFixtureLocationChanged,
            Qt::UniqueConnection);
    connect(fixture, &Fixture::addressChanged, this, &FixtureLayer::addressChanged, Qt::UniqueConnection);

    d->lastFixtureAdded = fixture;
    emit fixtureAdded(fixture);
    emit needsUpdate();
}

void FixtureLayer::removeFixture(Fixture* fixture)
{
    Q_ASSERT(fixture);
    disconnect(fixture, &Fixture::activated, this, &FixtureLayer::handleFixtureActivated);
    disconnect(fixture, &Fixture::needsRepaint, mapWidget(), &MapWidget::requestPaint);
    disconnect(fixture, &Fixture::locationChanged, this, &FixtureLayer::handleFixtureLocationChanged);
    disconnect(fixture, &Fixture::addressChanged, this, &FixtureLayer::addressChanged);

    d->selection->removeFixture(fixture);
    d->leave(fixture->uid());
    d->delFixtures.insert(fixture->uid(), fixture);
    nodesChanged();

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
    auto [first, last] = std::as_const(d->nodesByUid).equal_range(uid);
    if (first == last)
        return nullptr;
    Node* node = *first;
    if (++first == last)
        return node;
    QList<Node*> candidates{node};
    for (; first != last; ++first)
        candidates.append(*first);
    return d->firstInTableOrder(candidates);
}

void FixtureLayer::nodeAdded(Fixture* fixture, Node* node)
{
    if (fixture && node && d->fixtures.value(fixture->uid()) == fixture)
        d->nodesByUid.insert(node->uid(), node);
    nodesChanged();
}

namespace {

// Width and height a fixture covers on the map: its own, or its turned outline's.
QSizeF coveredSize(const Fixture& f)
{
    if (f.rotation() == 0.0)
        return QSizeF(f.width(), f.height());
    return f.polygon().boundingRect().size();
}

} // namespace

QRectF FixtureLayer::boundaryRect() const
{
    if (d->fixtures.isEmpty())
        return QRectF(0, 0, 0, 0);
    bool first = true;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (Fixture* f : std::as_const(d->fixtures)) {
        const double x = f->x();
        const double y = f->y();
        const QSizeF size = coveredSize(*f);
        if (first) {
            left = x;
            top = y;
            right = x + size.width();
            bottom = y + size.height();
            first = false;
            continue;
        }
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + size.width());
        bottom = std::max(bottom, y + size.height());
    }
    return QRectF(left, top, right - left, bottom - top);
}

void FixtureLayer::getNextAvailPosition(double& x, double& y)
{
    double bottom = 0;
    for (Fixture* f : std::as_const(d->fixtures))
        bottom = std::max(bottom, f->y() + f->height());
    const int g = panAndScale()->gridSize();
    const QPointF p = panAndScale()->snapToGrid(QPointF(g, bottom + g));
    x = p.x();
    y = p.y();
}

QList<Fixture*> FixtureLayer::pasteFixtures(const QDomElement& first)
{
    QList<Fixture*> pasted;
    QDomElement e = first;
    while (!e.isNull()) {
        Fixture* f = nullptr;
        QString error;
        if (!Fixture::uniqueFixtureFromElement(e, this, *this, error, f)) {
            // A clipboard element that does not read is skipped; the reader
            // leaves the element where it was, so step past it here.
            qDebug() << "FixtureLayer::pasteFixtures skipped a fixture:" << error;
            delete f;
            e = e.nextSiblingElement(e.tagName());
            continue;
        }
        if (f)
            pasted.append(f);
    }
    if (pasted.isEmpty())
        return pasted;

    double minX = pasted.first()->x();
    double minY = pasted.first()->y();
    for (Fixture* f : std::as_const(pasted)) {
        minX = std::min(minX, f->x());
        minY = std::min(minY, f->y());
    }
    double x0 = 0, y0 = 0;
    getNextAvailPosition(x0, y0);
    for (Fixture* f : std::as_const(pasted))
        f->setLocation(f->x() - minX + x0, f->y() - minY + y0);
    return pasted;
}

bool FixtureLayer::fixtureAddressLessThan(Fixture*& a, Fixture*& b)
{
    auto lowest = [](Fixture* f) {
        if (f->nodeCount() == 0)
            return 0;
        int low = f->nodeAddress(0);
        for (int i = 1; i < f->nodeCount(); ++i)
            low = std::min(low, f->nodeAddress(i));
        return low;
    };
    return lowest(a) < lowest(b);
}

bool FixtureLayer::fixtureCenterXLessThan(Fixture*& a, Fixture*& b)
{
    return a->x() + a->width() * 0.5 < b->x() + b->width() * 0.5;
}

bool FixtureLayer::fixtureCenterYLessThan(Fixture*& a, Fixture*& b)
{
    return a->y() + a->height() * 0.5 < b->y() + b->height() * 0.5;
}

Fixture* FixtureLayer::lastFixtureAdded() const { return d->lastFixtureAdded; }
QList<Fixture*> FixtureLayer::selectedFixtures() const { return d->selection->fixtures(); }
FixtureSelection* FixtureLayer::selection() const { return d->selection; }
QPointF FixtureLayer::deltaPos() const { return d->dragPos->deltaPos(); }
DragPosWithSnap* FixtureLayer::dragTracker() const { return d->dragPos; }
Marquee* FixtureLayer::marquee() const { return d->marquee; }

bool FixtureLayer::active() const
{
    return mapWidget()->activeLayer() == FixtureLayerType;
}

QString FixtureLayer::activeAddressLayerPort() const
{
    const AddressLayer* address = mapWidget()->addressLayer();
    return address ? address->getCurrentPortName() : QString();
}

QString FixtureLayer::activeAddressLayerPortNumber() const
{
    const AddressLayer* address = mapWidget()->addressLayer();
    return address ? address->getCurrentPortNumber() : QString();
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
    d->applyingBatch = true;
    for (const Impl::ActivatedState& s : pending) {
        if (!s.fixture)
            continue;
        if (s.active)
            d->selection->addFixture(s.fixture);
        else
            d->selection->removeFixture(s.fixture);
    }
    d->applyingBatch = false;
    emit fixtureSelectionChanged(d->selection->fixtures());
    writeSelectionToController();
}


// --- live output ---

void FixtureLayer::writeSelectionToController()
{
    if (!active() || d->applyingBatch)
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
        const QStringList names = outputPortNames(own);
        for (Fixture* f : d->selection->fixtures()) {
            const int k = names.indexOf(f->portName()); // "Not Associated" matches no output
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
void FixtureLayer::handleFixturesDragged(QMap<Fixture*, int> fixtures)
{
    if (fixtures.isEmpty())
        return;
    auto* outer = new MacroCommand(this, true);
    outer->setDescription(tr("Set Fixture DMX Addresses"));
    for (auto it = fixtures.constBegin(); it != fixtures.constEnd(); ++it) {
        Fixture* f = it.key();
        const int offset = it.value();
        auto* inner = new MacroCommand(this, true);
        const int t = f->nodeType();
        // The last start at which a node of this type still fits into a universe.
        const int last = kDmxBufferSize
            - NodeProfileFactory::channelsForProfile(t) * NodeProfileFactory::bytesPerChannelForProfile(t);
        for (int i = 0; i < f->editableNodeCount(); ++i) {
            const int a = std::min(f->editableNode(i)->address() + offset, last);
            const int oneBased = a <= 0 ? 1 : a + 1;
            if (Command* c = f->createSetNodeAddressCommand(this, i, oneBased))
                inner->addCommand(c);
        }
        inner->setDescription(tr("Set Fixture DMX Addresses"));
        outer->addCommand(inner);
    }
    if (!outer->execute())
        delete outer;
}
void FixtureLayer::handleFixtureLocationChanged(Fixture* fixture, qreal x, qreal y)
{
    Q_ASSERT(fixture);
    d->left = std::min(d->left, double(x));
    d->top = std::min(d->top, double(y));
    const QSizeF size = coveredSize(*fixture);
    d->right = std::max(d->right, x + size.width());
    d->bottom = std::max(d->bottom, y + size.height());
    const double w = d->right - d->left;
    const double h = d->bottom - d->top;
    if (w != d->lastWidth || h != d->lastHeight) {
        d->lastWidth = w;
        d->lastHeight = h;
        emit sizeChanged(QPointF(d->left, d->top), QPointF(d->right, d->bottom));
    }
}

// --- project file ---

QDomElement FixtureLayer::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement element = doc.createElement(QString::fromLatin1(kFixtureLayerElement));
    for (Fixture* f : std::as_const(d->fixtures)) {
        bool fixtureOk = true;
        const QDomElement child = f->createElement(doc, fixtureOk);
        if (!fixtureOk) {
            qDebug() << "Fixture failed to create xml element";
            ok = false;
        }
        element.appendChild(child);
    }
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
    QDomElement e = Fixture::firstElement(element);
    if (e.isNull())
        return true;
    emit aboutToAddOrDeleteMultipleFixturesSignal();
    // The ports take the map's nodes first and work them out once at the end.
    struct PortBatch
    {
        PortBatch() { ControllerModel::Instance()->beginNodeBatch(); }
        ~PortBatch() { ControllerModel::Instance()->endNodeBatch(); }
    } batch;
    for (;;) {
        Fixture* f = nullptr;
        if (!Fixture::fixtureFromElement(e, this, *this, error, f)) {
            delete f; // half read; the fixtures read so far stay on the map
            return false;
        }
        if (!f)
            return true;
        addFixture(f);
        if (f->active()) {
            d->activatedStates.append({f, true});
            handleFixtureActivated_DPC();
        }
    }
}

// --- commands ---

Command* FixtureLayer::createDeleteFixtureCommand(QObject* parent, Fixture* fixture)
{
    Q_ASSERT(fixture);
    return new DeleteFixtureCommand(parent, *this, *fixture);
}

Command* FixtureLayer::createAddFixtureCommand(QObject* parent, int type, double width, double height, double x,
                                              double y, int nodeType, int curveType, double rotation, int profile,
                                              int ioMode, int onBoardCurveType, int huelockEnabled)
{
    return new AddFixtureCommand(parent, *this, type, width, height, x, y, nodeType, curveType, rotation, profile,
                                 ioMode, onBoardCurveType, huelockEnabled);
}

Command* FixtureLayer::createAddFixtureCommand(QObject* parent, int type, double x, double y, int nodeType,
                                              int curveType)
{
    return new AddFixtureCommand(parent, *this, type, x, y, nodeType, curveType, 0);
}

Command* FixtureLayer::createAddFixtureCommand(QObject* parent, int type, int nodeType, int curveType)
{
    double x = 0, y = 0;
    getNextAvailPosition(x, y);
    return new AddFixtureCommand(parent, *this, type, x, y, nodeType, curveType, 0);
}

Command* FixtureLayer::createAddFixtureCommand(QObject* parent, int type, int address, const QString& name,
                                              int nodeType, int curveType)
{
    return createAddFixtureCommand(parent, type, address, name, nodeType, QString(), QString(), curveType);
}

Command* FixtureLayer::createAddFixtureCommand(QObject* parent, int type, int address, const QString& name,
                                              int nodeType, const QString& supplyName, const QString& portNumber,
                                              int curveType)
{
    AddFixtureCommand::Settings settings;
    settings.type = type;
    getNextAvailPosition(settings.x, settings.y);
    settings.supplyText = supplyName;
    settings.portText = portNumber;
    settings.name = name;
    settings.address = address;
    settings.nodeType = nodeType;
    settings.curveType = curveType;
    return new AddFixtureCommand(parent, *this, settings);
}

bool FixtureLayer::takesFixtureOnDmxPage(Fixture* fixture) const
{
    if (mapWidget()->activeLayer() != AddressLayerType)
        return true;
    return fixture->portName() == activeAddressLayerPort();
}

Command* FixtureLayer::createDeleteSelectedFixturesCommand(QObject*)
{
    if (d->marquee->dragging())
        return nullptr;
    auto* macro = new FixtureMacroCommand(this, this, true);
    for (Fixture* f : d->selection->fixtures()) {
        if (!takesFixtureOnDmxPage(f))
            continue;
        macro->addCommand(f->createSetFixtureActiveCommand(this, false));
        macro->addCommand(new DeleteFixtureCommand(this, *this, *f));
    }
    macro->setDescription(tr("Delete Fixtures"));
    return macro;
}

Command* FixtureLayer::createSelectAllFixturesCommand(QObject* parent)
{
    if (d->marquee->dragging())
        return nullptr;
    auto* macro = new MacroCommand(parent, true);
    for (Fixture* f : std::as_const(d->fixtures)) {
        if (!f->active() && takesFixtureOnDmxPage(f))
            macro->addCommand(f->createSetFixtureActiveCommand(this, true));
    }
    macro->setDescription(tr("Select All Fixtures"));
    return macro;
}

Command* FixtureLayer::createDeselectAllFixturesCommand(QObject* parent)
{
    if (d->marquee->dragging())
        return nullptr;
    auto* macro = new MacroCommand(parent, true);
    for (Fixture* f : d->selection->fixtures()) {
        if (takesFixtureOnDmxPage(f))
            macro->addCommand(f->createSetFixtureActiveCommand(this, false));
    }
    macro->setDescription(tr("Deselect All Fixtures"));
    return macro;
}

MacroCommand* FixtureLayer::createSelectFixturesCommand(QObject*, const QList<Fixture*>& list)
{
    auto* macro = new MacroCommand(this, true);
    for (Fixture* f : list)
        macro->addCommand(f->createSetFixtureActiveCommand(this, true));
    macro->setDescription(tr("Select all Fixtures"));
    return macro;
}

PasteFixturesCommand* FixtureLayer::createPasteFixturesCommand(QDomElement& copiedFixtures, QObject* parent)
{
    if (d->marquee->dragging())
        return nullptr;
    return new PasteFixturesCommand(copiedFixtures, parent, *this);
}

// --- frames ---

void FixtureLayer::allNodesToBlack()
{
    for (NodeFrame* frame : d->frameList())
        frame->reset();
}

void FixtureLayer::commitNodes(QPainter* painter)
{
    if (!painter) {
        // Rendering without the map: one pass over the records, bytes straight into the ports.
        for (NodeFrame* frame : d->frameList())
            frame->commit();
        return;
    }
    painter->save();
    painter->setPen(QColor(Qt::lightGray));
    for (Fixture* f : std::as_const(d->fixtures)) {
        for (Node* node : f->nodes())
            node->commit(painter);
    }
    painter->restore();
}

void FixtureLayer::nodesChanged()
{
    d->framesDirty = true;
    geometryChanged();
}

void FixtureLayer::geometryChanged()
{
    ++d->layoutVersion;
}

void FixtureLayer::fixtureDraggingChanged(bool dragging)
{
    d->draggingFixtures = qMax(0, d->draggingFixtures + (dragging ? 1 : -1));
    geometryChanged();
}

quint64 FixtureLayer::layoutVersion()
{
    if (d->draggingFixtures > 0)
        geometryChanged();
    return d->layoutVersion;
}

void FixtureLayer::livePreviewColor(const ZqColor& color)
{
    Controller* controller = ControllerModel::Instance()->activeController();
    if (!controller)
        return;
    for (Fixture* f : std::as_const(d->fixtures)) {
        for (int i = 0; i < f->nodeCount(); ++i) {
            Node* n = f->node(i);
            n->reset();
            n->paint(nullptr, color);
            n->commit(nullptr);
        }
    }
    controller->writeLivePlayFrame();
}
