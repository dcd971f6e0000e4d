#include "powersupplyport.h"

#include "indexedcolors.h"
#include "outputtree.h"
#include "powersupply.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/nodeframe.h"
#include "project/nodeprofile.h"
#include "project/svglibrary.h"
#include "undo/removefixturefromportcommand.h"
#include "undo/uidgenerator.h"
#include "zqcommon/domtext.h"

#include <QDebug>
#include <QDomDocument>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {
const QString POWER_SUPPLY_PORT_ROOT_ELEMENT = QStringLiteral("PowerSupplyPort");
const QString POWER_SUPPLY_PORT_UID_ATTRIBUTE = QStringLiteral("uid");
const QString POWER_SUPPLY_PORT_TYPE_ATTRIBUTE = QStringLiteral("type");
const QString POWER_SUPPLY_PORT_NAME_ATTRIBUTE = QStringLiteral("name");
const QString POWER_SUPPLY_PORT_BUFSIZE_ATTRIBUTE = QStringLiteral("bufsize");
const QString POWER_SUPPLY_PORT_COLOR_ATTRIBUTE = QStringLiteral("color");
// The order the file has always listed them in.
[[maybe_unused]] const bool kPowerSupplyPortAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    POWER_SUPPLY_PORT_ROOT_ELEMENT,
    {POWER_SUPPLY_PORT_UID_ATTRIBUTE, POWER_SUPPLY_PORT_TYPE_ATTRIBUTE, POWER_SUPPLY_PORT_NAME_ATTRIBUTE,
     POWER_SUPPLY_PORT_BUFSIZE_ATTRIBUTE, POWER_SUPPLY_PORT_COLOR_ATTRIBUTE});

// Nothing is ever smaller than this, unless the maximum is.
constexpr quint32 kMinimumBufferSize = 24;
} // namespace

struct PowerSupplyPort::Impl
{
    QString uid;
    QString portName;
    PowerSupply* supply = nullptr;
    quint32 maxBufferSize = PowerSupplyPort::kUniverseSize;
    QString color = QStringLiteral("#0000ff");
    QList<bool> addressBitmap;
    // How many addresses of the bitmap are taken: a port without room for a
    // fixture's run says so without searching.
    int usedAddresses = 0;
    // Fixtures are not ours; a fixture destroyed while listed reads as null.
    QList<QPointer<Fixture>> fixtures;
    // Nodes die with their fixture; a stale entry reads as null until the next recalculation.
    QList<QPointer<Node>> conflictingNodes;
    int searchStart = -1;
    int nodeBatches = 0;
    bool recalculationPending = false;
};

PowerSupplyPort::PowerSupplyPort(QObject* parent, PowerSupply* supply, bool withColor)
    : QObject(parent), d(new Impl)
{
    d->uid = UidGenerator::Instance()->createUid();
    d->portName = tr("Power Supply Port");
    d->supply = supply;
    reallocateBuffer(std::min(d->maxBufferSize, kMinimumBufferSize));
    updateAddressBitmap();
    if (withColor) {
        SvgLibrary::Instance()->registerMode(drawingMode(d->uid, true), QColor(Qt::red),
                                             QColor(Qt::black));
        registerColor(IndexedColors::getInstance()->nextIndexedColor().name());
    }
}

PowerSupplyPort::~PowerSupplyPort() = default;

QString PowerSupplyPort::uid() const
{
    return d->uid;
}

QString PowerSupplyPort::drawingMode(const QString& portUid, bool selected)
{
    return portUid + (selected ? QLatin1String("selected") : QLatin1String("unselected"));
}

QStringList PowerSupplyPort::drawingModes() const
{
    return {drawingMode(d->uid, true), drawingMode(d->uid, false)};
}

QString PowerSupplyPort::portName() const
{
    return d->portName;
}

bool PowerSupplyPort::setPortName(const QString& name)
{
    return OutputTree::replaceName(d->portName, name);
}

PowerSupply* PowerSupplyPort::getPowerSupply() const
{
    return d->supply;
}

void PowerSupplyPort::setPowerSupply(PowerSupply* supply)
{
    d->supply = supply;
}

QString PowerSupplyPort::color() const
{
    return d->color;
}

quint32 PowerSupplyPort::maxBufferSize() const
{
    return d->maxBufferSize;
}

QList<bool> PowerSupplyPort::addressBitmap() const
{
    return d->addressBitmap;
}

int PowerSupplyPort::searchStart() const
{
    return d->searchStart;
}

void PowerSupplyPort::clearBuffer()
{
    if (m_bufferSize > 0)
        std::memset(m_buffer.get(), 0, m_bufferSize);
}

void PowerSupplyPort::clear()
{
    m_buffer.reset();
    m_bufferSize = 0;
}

void PowerSupplyPort::logOutOfRange(int address, int count) const
{
    qDebug() << "PowerSupplyPort::setBufferValue() index[" << address << "] plus size [" << count
             << "] is out of range. Max is:" << m_bufferSize;
}

void PowerSupplyPort::setBufferValue(int address, unsigned char value)
{
    if (address >= 0 && quint32(address) < m_bufferSize) {
        m_buffer[address] = value;
        return;
    }
    qDebug() << "PowerSupplyPort::setBufferValue() index[" << address << "] is out of range. Max is:"
             << m_bufferSize;
}

void PowerSupplyPort::reallocateBuffer(quint32 size)
{
    m_buffer.reset(size > 0 ? new unsigned char[size]() : nullptr);
    m_bufferSize = size;
}

quint32 PowerSupplyPort::highestNodeEnd() const
{
    quint32 highest = 0;
    for (const QPointer<Fixture>& fixture : d->fixtures) {
        if (!fixture)
            continue;
        for (int i = 0; i < fixture->nodeCount(); ++i) {
            // Unsigned on purpose: a node before address 0 counts as beyond every size.
            const quint32 end = quint32(qint64(fixture->nodeAddress(i)) + fixture->nodeBytes(i));
            highest = std::max(highest, end);
        }
    }
    return highest;
}

void PowerSupplyPort::setBufferSize(quint32 size, bool clearAlways)
{
    const quint32 newSize = std::min(std::max(size, kMinimumBufferSize), d->maxBufferSize);
    if (newSize != m_bufferSize)
        reallocateBuffer(newSize);
    else if (clearAlways)
        clearBuffer();
}

void PowerSupplyPort::setMaxBufferSize(quint32 size)
{
    const quint32 newMax = std::max(size, kMinimumBufferSize);
    if (newMax == d->maxBufferSize)
        return;
    d->maxBufferSize = newMax;
    // A buffer longer than a lowered maximum stays as it is.
    if (newMax > m_bufferSize)
        reallocateBuffer(newMax);
}

void PowerSupplyPort::recalculateBufferSize(bool shrink)
{
    const quint32 highest = highestNodeEnd();
    if (shrink) {
        const quint32 newSize = std::min(std::max(highest, kMinimumBufferSize), d->maxBufferSize);
        if (newSize != m_bufferSize)
            reallocateBuffer(newSize);
        return;
    }
    const quint32 newSize =
        std::min(std::max({m_bufferSize, highest, kMinimumBufferSize}), d->maxBufferSize);
    if (newSize != m_bufferSize)
        reallocateBuffer(newSize);
    else if (highest != m_bufferSize)
        clearBuffer();
}

void PowerSupplyPort::updateAddressBitmap()
{
    d->addressBitmap = QList<bool>(qsizetype(d->maxBufferSize), false);
    for (const QPointer<Fixture>& fixture : d->fixtures) {
        if (fixture)
            fixture->updateAddressBitmap(d->addressBitmap);
    }
    d->usedAddresses = int(d->addressBitmap.count(true));
}

QList<Node*> PowerSupplyPort::listNodes() const
{
    QList<Node*> nodes;
    for (const QPointer<Fixture>& fixture : d->fixtures) {
        if (!fixture)
            continue;
        for (int i = 0; i < fixture->nodeCount(); ++i)
            nodes.append(fixture->node(i));
    }
    return nodes;
}

namespace {
// Whether the bytes of the nodes at a (m bytes) and b (n bytes) overlap.
bool overlapping(int a, int m, int b, int n)
{
    return b < std::max(a, a + m) && a < b + n;
}
} // namespace

// Conflicting nodes in the order a pass over every pair (A before B in list
// order, A then B appended) would first meet them, found by sweeping the
// nodes in address order: linear in the nodes and the overlaps, so patching
// a fixture of a few hundred nodes stays quick.
void PowerSupplyPort::recalculateConflictingNodes()
{
    d->conflictingNodes.clear();
    const QList<Node*> nodes = listNodes();
    const int count = int(nodes.size());
    struct Span
    {
        int start, bytes, index;
    };
    std::vector<Span> spans;
    spans.reserve(size_t(count));
    bool empty = false;
    for (int i = 0; i < count; ++i) {
        const int bytes = nodes.at(i)->profile()->nodeBytes();
        empty = empty || bytes <= 0;
        spans.push_back({nodes.at(i)->address(), bytes, i});
    }
    // For every node: the first earlier node it overlaps (or count), and
    // whether a later one overlaps it.
    std::vector<int> firstEarlier(size_t(count), count);
    std::vector<char> anyLater(size_t(count), 0);
    auto pair = [&](int i, int j) {
        const int lo = std::min(i, j), hi = std::max(i, j);
        firstEarlier[size_t(hi)] = std::min(firstEarlier[size_t(hi)], lo);
        anyLater[size_t(lo)] = 1;
    };
    if (empty) {
        // A node without bytes overlaps only what strictly surrounds it: test every pair.
        for (int i = 0; i < count; ++i) {
            for (int j = i + 1; j < count; ++j) {
                if (overlapping(spans[size_t(i)].start, spans[size_t(i)].bytes, spans[size_t(j)].start,
                                spans[size_t(j)].bytes))
                    pair(i, j);
            }
        }
    } else {
        std::vector<Span> sorted = spans;
        std::sort(sorted.begin(), sorted.end(), [](const Span& x, const Span& y) { return x.start < y.start; });
        std::vector<Span> open;
        for (const Span& s : sorted) {
            open.erase(std::remove_if(open.begin(), open.end(),
                                      [&](const Span& o) { return o.start + o.bytes <= s.start; }),
                       open.end());
            for (const Span& o : open)
                pair(o.index, s.index);
            open.push_back(s);
        }
    }
    // A node met first as the later one of a pair comes right after that
    // pair's earlier node; one met first as the earlier node comes at its
    // own place, before any of its later partners.
    std::vector<std::pair<std::pair<int, int>, int>> order;
    for (int i = 0; i < count; ++i) {
        if (firstEarlier[size_t(i)] < count)
            order.push_back({{firstEarlier[size_t(i)], i}, i});
        else if (anyLater[size_t(i)])
            order.push_back({{i, -1}, i});
    }
    std::sort(order.begin(), order.end());
    for (const auto& entry : order)
        d->conflictingNodes.append(nodes.at(entry.second));
}

void PowerSupplyPort::recalculateAll()
{
    recalculateBufferSize(false);
    updateAddressBitmap();
    recalculateConflictingNodes();
}

void PowerSupplyPort::handleNodesMoved()
{
    recalculateAll();
}

QList<Node*> PowerSupplyPort::conflictingNodes() const
{
    QList<Node*> nodes;
    for (const QPointer<Node>& node : d->conflictingNodes) {
        if (node)
            nodes.append(node);
    }
    return nodes;
}

QList<Fixture*> PowerSupplyPort::listFixtures() const
{
    QList<Fixture*> fixtures;
    for (const QPointer<Fixture>& fixture : d->fixtures) {
        if (fixture)
            fixtures.append(fixture);
    }
    return fixtures;
}

int PowerSupplyPort::baseAddressForNewFixture(const Fixture& fixture) const
{
    const QList<bool>& used = d->addressBitmap;
    const int n = used.size();
    // A full port is passed over at once: patching offers a fixture to every port in turn.
    if (n == 0 || d->usedAddresses >= n)
        return -1;
    // Every node takes at least one address: most ports a patch passes over
    // are refused here, before the fixture's bytes are counted node by node.
    if (n - d->usedAddresses < fixture.nodeCount())
        return -1;
    const int count = fixture.totalNodeBytes();
    // A fixture without bytes has no run to find, nor one with more bytes than are free.
    if (count <= 0 || n - d->usedAddresses < count)
        return -1;

    int start = d->searchStart;
    if (start >= n)
        start = n - 1;

    // Walk down over free addresses to the nearest used one, so a gap right
    // below the last placement is found again.
    int begin = 0;
    if (start > 0) {
        for (int address = start;; --address) {
            if (used.at(address)) {
                begin = address;
                break;
            }
            if (address == 1) {
                begin = 0;
                break;
            }
        }
    }

    // The bitmap covers the whole address space; never read beyond it.
    const qint64 limit = std::min<qint64>(d->maxBufferSize, n);
    for (qint64 base = begin; base + count <= limit; ++base) {
        if (used.at(base))
            continue;
        bool free = true;
        for (qint64 i = base; i < base + count; ++i) {
            if (used.at(i)) {
                free = false;
                break;
            }
        }
        if (free)
            return int(base);
    }
    return -1;
}

bool PowerSupplyPort::insertFixture(Fixture* fixture)
{
    if (!fixture)
        return false;
    for (const QPointer<Fixture>& listed : d->fixtures) {
        if (listed == fixture)
            return true;
    }
    const int base = baseAddressForNewFixture(*fixture);
    if (base < 0)
        return false;
    fixture->setAllNodeAddresses(base);
    d->searchStart = base;
    // Each node finds this port through the controller model and files
    // itself in, which also lists the fixture and passes the hints upwards.
    fixture->setPortUid(d->uid);
    if (!d->fixtures.contains(fixture))
        d->fixtures.append(fixture);
    recalculateAll();
    return true;
}

bool PowerSupplyPort::insertAddressedNode(Node* node)
{
    if (!node || node->address() < 0)
        return false;
    if (quint64(node->address()) + quint64(node->profile()->nodeBytes()) > d->maxBufferSize)
        return false;
    // A fixture's nodes arrive one after another: the last entry is the usual match.
    Fixture* fixture = node->fixture();
    if (d->fixtures.isEmpty() || d->fixtures.last() != fixture) {
        if (!d->fixtures.contains(fixture))
            d->fixtures.append(fixture);
    }
    d->searchStart = node->address();
    if (d->nodeBatches > 0)
        d->recalculationPending = true;
    else
        recalculateAll();
    if (d->supply)
        d->supply->setLastModifiedPort(this);
    return true;
}

void PowerSupplyPort::beginNodeBatch()
{
    ++d->nodeBatches;
}

void PowerSupplyPort::endNodeBatch()
{
    if (d->nodeBatches == 0 || --d->nodeBatches > 0 || !d->recalculationPending)
        return;
    d->recalculationPending = false;
    recalculateAll();
}

bool PowerSupplyPort::removeFixture(Fixture* fixture)
{
    if (!fixture)
        return false;
    for (int i = 0; i < d->fixtures.size(); ++i) {
        Fixture* listed = d->fixtures.at(i);
        if (!listed || listed->uid() != fixture->uid())
            continue;
        d->fixtures.removeAt(i);
        fixture->setPortUid(QString());
        // Start the next search at the freed run, so it is found again.
        int lowest = -1;
        for (int n = 0; n < fixture->nodeCount(); ++n) {
            const int address = fixture->nodeAddress(n);
            if (address >= 0 && (lowest < 0 || address < lowest))
                lowest = address;
        }
        d->searchStart = lowest;
        recalculateAll();
        return true;
    }
    return false;
}

bool PowerSupplyPort::tryChangeNodeAddress(Node* node, int address) const
{
    Q_ASSERT_X(node && node->portUid() == d->uid, "PowerSupplyPort::tryChangeNodeAddress",
               "n->portUid() == uid()");
    return quint32(qint64(address) + node->profile()->nodeBytes()) <= d->maxBufferSize;
}

void PowerSupplyPort::changeNodeAddress(Node* node, int address)
{
    if (!node || address < 0)
        return;
    if (quint64(address) + quint64(node->profile()->nodeBytes()) > d->maxBufferSize)
        return;
    node->setAddress(address);
    d->searchStart = address;
    // A node left off the port for an address it could not take joins it
    // once it has one that fits.
    NodeOutput& out = node->frame()->output();
    if (out.port != this) {
        out.port = this;
        if (!d->fixtures.contains(node->fixture()))
            d->fixtures.append(node->fixture());
    }
    recalculateAll();
}

bool PowerSupplyPort::tryFittingFixture(const Fixture& fixture) const
{
    for (int i = 0; i < fixture.nodeCount(); ++i) {
        if (quint32(qint64(fixture.nodeAddress(i)) + fixture.nodeBytes(i)) > d->maxBufferSize)
            return false;
    }
    return true;
}

Command* PowerSupplyPort::createRemoveFixtureCommand(QObject* parent, Fixture* fixture)
{
    Q_ASSERT(fixture);
    return new RemoveFixtureFromPortCommand(parent, *this, *fixture);
}

void PowerSupplyPort::registerColor(const QString& color)
{
    d->color = color;
    SvgLibrary::Instance()->registerMode(drawingMode(d->uid, false), QColor(d->color),
                                         QColor(Qt::black));
}

QDomElement PowerSupplyPort::createElement(QDomDocument& doc, bool& ok) const
{
    ok = true;
    QDomElement element = doc.createElement(POWER_SUPPLY_PORT_ROOT_ELEMENT);
    element.setAttribute(POWER_SUPPLY_PORT_UID_ATTRIBUTE, d->uid);
    element.setAttribute(POWER_SUPPLY_PORT_TYPE_ATTRIBUTE, POWER_SUPPLY_PORT_ROOT_ELEMENT);
    element.setAttribute(POWER_SUPPLY_PORT_NAME_ATTRIBUTE, d->portName);
    element.setAttribute(POWER_SUPPLY_PORT_BUFSIZE_ATTRIBUTE, QString::number(d->maxBufferSize));
    element.setAttribute(POWER_SUPPLY_PORT_COLOR_ATTRIBUTE, d->color);
    return element;
}

QDomElement PowerSupplyPort::firstElement(const QDomElement& parent)
{
    return parent.firstChildElement(POWER_SUPPLY_PORT_ROOT_ELEMENT);
}

bool PowerSupplyPort::objFromElement(QDomElement& element, QObject* parent, QString& error, PowerSupplyPort*& out)
{
    return OutputTree::readListElement(element, error, out,
                                       [parent] { return new PowerSupplyPort(parent, nullptr, false); });
}

bool PowerSupplyPort::loadElement(QDomElement& element, QString& error)
{
    if (element.tagName() != POWER_SUPPLY_PORT_ROOT_ELEMENT)
        return false;

    // The size comes from a file and sizes the bitmap and the buffer: check it
    // before anything about the port changes.
    quint32 maxSize = 0;
    if (element.hasAttribute(POWER_SUPPLY_PORT_BUFSIZE_ATTRIBUTE)) {
        const QString text = element.attribute(POWER_SUPPLY_PORT_BUFSIZE_ATTRIBUTE);
        bool isNumber = false;
        const qlonglong value = text.toLongLong(&isNumber);
        if (isNumber && (value < 0 || value > qlonglong(kUniverseSize))) {
            error = tr("PowerSupplyPort -- bufsize %1 is outside 0 to %2").arg(text).arg(kUniverseSize);
            return false;
        }
        if (isNumber)
            maxSize = quint32(value);
        else
            qDebug() << "PowerSupplyPort -- bufsize" << text << "is not a number, reading it as 0";
    }

    d->uid = element.attribute(POWER_SUPPLY_PORT_UID_ATTRIBUTE);
    OutputTree::changed();
    // A stored name stands as it is; only a missing one takes the default text.
    OutputTree::loadName(element, POWER_SUPPLY_PORT_NAME_ATTRIBUTE, d->portName);
    d->maxBufferSize = maxSize;

    // Every loaded port draws from the colour cycle, stored colour or not.
    const QString drawn = IndexedColors::getInstance()->nextIndexedColor().name();
    const QString colorText = element.attribute(POWER_SUPPLY_PORT_COLOR_ATTRIBUTE, drawn);
    SvgLibrary::Instance()->registerMode(drawingMode(d->uid, true), QColor(Qt::red),
                                         QColor(Qt::black));
    const QColor stored(colorText);
    registerColor(stored.isValid() ? stored.name() : drawn);

    clearBuffer();
    const quint32 size = std::min(d->maxBufferSize, kMinimumBufferSize);
    if (size != m_bufferSize)
        reallocateBuffer(size);
    updateAddressBitmap();
    recalculateConflictingNodes();
    return true;
}
