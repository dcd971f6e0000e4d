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
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <queue>
#include <set>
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
    // The same fixtures by address, so that asking whether one is listed does
    // not walk a crowded port: an entry counts while its pointer lives.
    QHash<const Fixture*, QPointer<Fixture>> listed;
    // The fixture being taken off, while its port uid is cleared.
    const Fixture* leaving = nullptr;
    // Nodes die with their fixture; a stale entry reads as null until the next recalculation.
    QList<QPointer<Node>> conflictingNodes;
    int searchStart = -1;
    int nodeBatches = 0;
    bool recalculationPending = false;
    // Inside a batch the bitmap follows the nodes filed in; an edit it cannot
    // follow (a removal, a move) leaves it to be rebuilt before the next search.
    bool bitmapStale = false;

    bool lists(const Fixture* fixture) const
    {
        const auto it = listed.constFind(fixture);
        return it != listed.cend() && it.value() == fixture;
    }
    void list(Fixture* fixture)
    {
        fixtures.append(fixture);
        listed.insert(fixture, fixture);
    }
    void rebuildBitmap()
    {
        addressBitmap = QList<bool>(qsizetype(maxBufferSize), false);
        for (const QPointer<Fixture>& fixture : std::as_const(fixtures)) {
            if (fixture)
                fixture->updateAddressBitmap(addressBitmap);
        }
        usedAddresses = int(addressBitmap.count(true));
        bitmapStale = false;
    }
    void markNode(const Node& node)
    {
        const int bytes = node.profile()->nodeBytes();
        for (int i = 0; i < bytes; ++i) {
            const qint64 address = qint64(node.address()) + i;
            if (address < 0 || address >= addressBitmap.size() || addressBitmap.at(address))
                continue;
            addressBitmap[address] = true;
            ++usedAddresses;
        }
    }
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
    if (d->bitmapStale)
        d->rebuildBitmap();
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
    d->rebuildBitmap();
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
// order, A then B appended) would first meet them. Each node needs only the
// least and the greatest list position among the nodes it overlaps, found
// in address order without visiting a pair: a port whose nodes all sit on
// one address (a list copied down a spreadsheet) costs n log n, not n².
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
    if (empty) {
        // A node without bytes overlaps only what strictly surrounds it: test every pair.
        for (int i = 0; i < count; ++i) {
            for (int j = i + 1; j < count; ++j) {
                if (overlapping(spans[size_t(i)].start, spans[size_t(i)].bytes, spans[size_t(j)].start,
                                spans[size_t(j)].bytes)) {
                    firstEarlier[size_t(j)] = std::min(firstEarlier[size_t(j)], i);
                    anyLater[size_t(i)] = 1;
                }
            }
        }
    } else {
        std::vector<Span> sorted = spans;
        std::sort(sorted.begin(), sorted.end(), [](const Span& x, const Span& y) { return x.start < y.start; });
        std::vector<int> least(size_t(count), count);
        std::vector<int> greatest(size_t(count), -1);
        // The nodes before a node in address order that overlap it are those
        // still open where it starts.
        std::multiset<int> open;
        std::priority_queue<std::pair<qint64, int>, std::vector<std::pair<qint64, int>>, std::greater<>> closing;
        for (const Span& s : sorted) {
            while (!closing.empty() && closing.top().first <= s.start) {
                open.erase(open.find(closing.top().second));
                closing.pop();
            }
            if (!open.empty()) {
                least[size_t(s.index)] = *open.begin();
                greatest[size_t(s.index)] = *open.rbegin();
            }
            open.insert(s.index);
            closing.push({qint64(s.start) + s.bytes, s.index});
        }
        // Those after it that overlap it are the run that starts before it
        // ends: the least and greatest position of a run from a sparse table.
        std::vector<std::vector<int>> low{std::vector<int>(size_t(count))};
        std::vector<std::vector<int>> high{std::vector<int>(size_t(count))};
        for (int p = 0; p < count; ++p)
            low[0][size_t(p)] = high[0][size_t(p)] = sorted[size_t(p)].index;
        for (int k = 1; (1 << k) <= count; ++k) {
            const int half = 1 << (k - 1);
            low.emplace_back(size_t(count - (1 << k) + 1));
            high.emplace_back(size_t(count - (1 << k) + 1));
            for (int p = 0; p + (1 << k) <= count; ++p) {
                low[size_t(k)][size_t(p)] =
                    std::min(low[size_t(k - 1)][size_t(p)], low[size_t(k - 1)][size_t(p + half)]);
                high[size_t(k)][size_t(p)] =
                    std::max(high[size_t(k - 1)][size_t(p)], high[size_t(k - 1)][size_t(p + half)]);
            }
        }
        for (int p = 0; p < count; ++p) {
            const Span& s = sorted[size_t(p)];
            const qint64 end = qint64(s.start) + s.bytes;
            const int last = int(std::lower_bound(sorted.begin() + p + 1, sorted.end(), end,
                                                  [](const Span& x, qint64 e) { return x.start < e; })
                                 - sorted.begin());
            if (last <= p + 1)
                continue;
            int k = 0;
            while ((2 << k) <= last - p - 1)
                ++k;
            const size_t from = size_t(p + 1), to = size_t(last - (1 << k));
            least[size_t(s.index)] = std::min({least[size_t(s.index)], low[size_t(k)][from], low[size_t(k)][to]});
            greatest[size_t(s.index)] =
                std::max({greatest[size_t(s.index)], high[size_t(k)][from], high[size_t(k)][to]});
        }
        for (int i = 0; i < count; ++i) {
            if (least[size_t(i)] < i)
                firstEarlier[size_t(i)] = least[size_t(i)];
            anyLater[size_t(i)] = greatest[size_t(i)] > i ? 1 : 0;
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
    changed(false);
}

void PowerSupplyPort::changed(bool bitmapFollows)
{
    if (d->nodeBatches == 0) {
        recalculateAll();
        return;
    }
    d->recalculationPending = true;
    d->bitmapStale = d->bitmapStale || !bitmapFollows;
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
    if (d->bitmapStale)
        d->rebuildBitmap();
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
    if (d->lists(fixture))
        return true;
    const int base = baseAddressForNewFixture(*fixture);
    if (base < 0)
        return false;
    fixture->setAllNodeAddresses(base);
    d->searchStart = base;
    // Each node finds this port through the controller model and files
    // itself in, which also lists the fixture, works the port out once after
    // the last node and passes the hints upwards.
    fixture->setPortUid(d->uid);
    if (!d->lists(fixture)) {
        d->list(fixture);
        changed(false);
    }
    return true;
}

bool PowerSupplyPort::insertAddressedNode(Node* node)
{
    if (!node || node->address() < 0)
        return false;
    if (quint64(node->address()) + quint64(node->profile()->nodeBytes()) > d->maxBufferSize)
        return false;
    Fixture* fixture = node->fixture();
    if (!d->lists(fixture))
        d->list(fixture);
    d->searchStart = node->address();
    if (d->nodeBatches > 0 && !d->bitmapStale)
        d->markNode(*node);
    changed(true);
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
    // Clearing the fixture's port uid below asks this port again.
    if (!fixture || fixture == d->leaving)
        return false;
    qsizetype at = -1;
    if (d->lists(fixture)) {
        // Undo takes the newest first: look from the end.
        for (qsizetype i = d->fixtures.size() - 1; i >= 0 && at < 0; --i) {
            if (d->fixtures.at(i) == fixture)
                at = i;
        }
    } else {
        for (qsizetype i = 0; i < d->fixtures.size() && at < 0; ++i) {
            const Fixture* listed = d->fixtures.at(i);
            if (listed && listed->uid() == fixture->uid())
                at = i;
        }
    }
    if (at < 0)
        return false;
    const Fixture* listed = d->fixtures.at(at);
    d->listed.remove(listed);
    d->fixtures.removeAt(at);
    d->leaving = fixture;
    fixture->setPortUid(QString());
    d->leaving = nullptr;
    // Start the next search at the freed run, so it is found again.
    int lowest = -1;
    for (int n = 0; n < fixture->nodeCount(); ++n) {
        const int address = fixture->nodeAddress(n);
        if (address >= 0 && (lowest < 0 || address < lowest))
            lowest = address;
    }
    d->searchStart = lowest;
    changed(false);
    return true;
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
        if (!d->lists(node->fixture()))
            d->list(node->fixture());
    }
    changed(false);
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
