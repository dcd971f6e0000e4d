/*
 * Implements one fixture on the map: its properties, geometry, nodes, DMX addresses, port, file
 * form and edit commands. Its state sits in Impl. Setters store a value, pass it on to the nodes
 * where it concerns them and emit signals, and loading a file runs through those same setters in a
 * fixed order. Positions and sizes are kept in map units; the methods ending in T convert them to
 * the screen through the layer's pan and scale. Nodes that follow another node's address are kept
 * in the full node list but not among the editable ones.
 */
#include "fixture.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "finiteattribute.h"
#include "fixturefactory.h"
#include "map/fixturelayer.h"
#include "map/ipanandscale.h"
#include "node.h"
#include "nodeprofile.h"
#include "nodeprofilefactory.h"
#include "project/xmltree.h"
#include "script/scriptinterpreter.h"
#include "shell/preferences.h"
#include "svglibrary.h"
#include "undo/setfixtureactivecommand.h"
#include "undo/setfixturebpccommand.h"
#include "undo/setfixturecolorcommand.h"
#include "undo/setfixturecurvetypecommand.h"
#include "undo/setfixtureheightcommand.h"
#include "undo/setfixturehuelockenabledcommand.h"
#include "undo/setfixtureiomodeidcommand.h"
#include "undo/setfixturelocationcommand.h"
#include "undo/setfixturenamecommand.h"
#include "undo/setfixturenodetypecommand.h"
#include "undo/setfixtureonboardcurvetypecommand.h"
#include "undo/setfixtureportassociationcommand.h"
#include "undo/setfixtureportuidcommand.h"
#include "undo/setfixturerotationcommand.h"
#include "undo/setfixturewidthcommand.h"
#include "undo/setfixturexcommand.h"
#include "undo/setfixtureycommand.h"
#include "undo/sethuelockprofileidcommand.h"
#include "undo/uidgenerator.h"
#include "zqcolor/iomode.h"
#include "zqcolor/iomodefactory.h"
#include "zqcommon/domtext.h"
#include "zqcommon/enumcheck.h"

#include <QDebug>
#include <QDomDocument>
#include <QImage>
#include <QJSEngine>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <cmath>
#include <limits>

namespace {
// These strings must stay above kFixtureAttributesDeclared: objects at this level are initialised
// from top to bottom, and the order list copies them while it is being initialised.
const QString FIXTURE_ROOT_ELEMENT = QStringLiteral("Fixture");
const QString FIXTURE_UID_ATTRIBUTE = QStringLiteral("uid");
const QString FIXTURE_VECTOR_UID_ATTRIBUTE = QStringLiteral("vectorUid");
const QString FIXTURE_TYPE_ATTRIBUTE = QStringLiteral("type");
const QString FIXTURE_NAME_ATTRIBUTE = QStringLiteral("name");
const QString FIXTURE_X_ATTRIBUTE = QStringLiteral("x");
const QString FIXTURE_Y_ATTRIBUTE = QStringLiteral("y");
const QString FIXTURE_NODE_TYPE_ATTRIBUTE = QStringLiteral("nodeType");
const QString FIXTURE_CURVE_TYPE_ATTRIBUTE = QStringLiteral("curveType");
const QString FIXTURE_COLOR_ATTRIBUTE = QStringLiteral("color");
const QString FIXTURE_WIDTH_ATTRIBUTE = QStringLiteral("width");
const QString FIXTURE_HEIGHT_ATTRIBUTE = QStringLiteral("height");
const QString FIXTURE_PORT_UID_ATTRIBUTE = QStringLiteral("portUid");
const QString FIXTURE_ACTIVE_ATTRIBUTE = QStringLiteral("active");
const QString FIXTURE_IO_MODE_ATTRIBUTE = QStringLiteral("ioMode");
const QString FIXTURE_HUELOCK_ENABLED_ATTRIBUTE = QStringLiteral("huelockEnabled");
const QString FIXTURE_ONBOARD_CURVE_TYPE_ATTRIBUTE = QStringLiteral("onBoardCurveType");
const QString FIXTURE_ROTATION_ATTRIBUTE = QStringLiteral("rotation");
const QString FIXTURE_HUELOCK_PROFILE_ID_ATTRIBUTE = QStringLiteral("huelockProfileID");
const QString FIXTURE_DEPENDENT_NODES_ELEMENT = QStringLiteral("dependentNodes");
const QString FIXTURE_OFFSET_ATTRIBUTE = QStringLiteral("offset");
const QString EMPTY_ATTRIBUTE = QStringLiteral("empty attribute");
// The order the file has always listed them in.
[[maybe_unused]] const bool kFixtureAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    FIXTURE_ROOT_ELEMENT,
    {FIXTURE_UID_ATTRIBUTE, FIXTURE_VECTOR_UID_ATTRIBUTE, FIXTURE_TYPE_ATTRIBUTE, FIXTURE_NAME_ATTRIBUTE,
     FIXTURE_X_ATTRIBUTE, FIXTURE_Y_ATTRIBUTE, FIXTURE_NODE_TYPE_ATTRIBUTE, FIXTURE_CURVE_TYPE_ATTRIBUTE,
     FIXTURE_COLOR_ATTRIBUTE, FIXTURE_WIDTH_ATTRIBUTE, FIXTURE_HEIGHT_ATTRIBUTE, FIXTURE_PORT_UID_ATTRIBUTE,
     FIXTURE_ACTIVE_ATTRIBUTE, FIXTURE_IO_MODE_ATTRIBUTE, FIXTURE_HUELOCK_ENABLED_ATTRIBUTE,
     FIXTURE_ONBOARD_CURVE_TYPE_ATTRIBUTE, FIXTURE_ROTATION_ATTRIBUTE, FIXTURE_HUELOCK_PROFILE_ID_ATTRIBUTE});

// Degrees to radians, as the drawings have always been turned.
constexpr double kDegrees = 0.0174532925;
constexpr int kUniverse = 512;

QString realText(double v)
{
    // Sixteen significant digits without trailing zeros: 30.0 is written as "30" and 0.1 as "0.1".
    return QString::number(v, 'g', 16);
}

// The corner p turned about c: atan loses the half-plane, the branch restores it.
QPointF turn(const QPointF& p, const QPointF& c, double radians)
{
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    const double dist = std::sqrt(dx * dx + dy * dy);
    // A point straight above or below c divides by zero to an infinity, whose atan is a quarter
    // turn either way, so the result still holds. A point equal to c gives 0/0 and so NaN, which
    // callers have to avoid.
    const double phi = std::atan(dy / dx) + radians;
    if (c.x() <= p.x())
        return QPointF(c.x() + dist * std::cos(phi), c.y() + dist * std::sin(phi));
    return QPointF(c.x() - dist * std::cos(phi), c.y() - dist * std::sin(phi));
}
} // namespace

// A positive angle turns clockwise on a screen whose y grows downwards: (20, 10) about (10, 10) by
// 90 gives (10, 20). The fixture's own drawing turns the other way and negates its angle.
QPointF rotatePoint(QPointF p, QPointF c, double angle)
{
    // Most fixtures are not turned: every frame asks every node's position,
    // and the trigonometry would only give p back with rounding (or NaN at c).
    if (angle == 0.0)
        return p;
    return turn(p, c, angle * kDegrees);
}

struct Fixture::Impl
{
    Impl(FixtureLayer& l) : layer(l) {}

    FixtureLayer& layer;
    QString uid;
    // -1 stands for no model of the catalogue.
    int type = -1;
    int nodeType = 0;
    int curveType = 0;
    int onBoardCurveType = 1;
    QString vectorUid;
    // The artwork's natural size. pixmapFor divides by both numbers, so neither may be zero; the
    // constructor asserts this and loadElement refuses such artwork.
    double vectorWidth = 0.0;
    double vectorHeight = 0.0;
    QString name;
    // The stored position, without drag and without clamping; x() and y() work out what the rest
    // of the program sees.
    double x = 10.0;
    double y = 10.0;
    QColor color = QColor(0, 0, 255);
    // Must stay above zero: setWidth and setHeight assert it and divide by the old size. These
    // starting values let the constructor's first calls pass.
    double width = 30.0;
    double height = 30.0;
    QString portUid;
    bool dragging = false;
    bool active = false;
    // All nodes, dependent ones included. The fixture deletes them, and their order is the order
    // in which setAllNodeAddresses hands out addresses.
    QList<Node*> nodes;
    // The nodes that are edited and saved on their own; a dependent node is reached through its
    // master instead.
    QList<Node*> editableNodes;
    // For a master node, the nodes that follow its address, each with its distance counted in
    // nodes.
    QMap<Node*, QList<Fixture::DependentNode>> dependents;
    ColorUtils::IOModeID ioMode = ColorUtils::IO_RGB;
    int huelockEnabled = -1;
    double rotation = 0.0;
    // No real profile, so the first setHuelockProfileID with a real one always counts as a change.
    ColorUtils::HuelockProfileID huelockProfileID = static_cast<ColorUtils::HuelockProfileID>(-1);

    IPanAndScale& ps() const { return *layer.panAndScale(); }
};

Fixture::Fixture(QObject* parent, FixtureLayer& layer, int type, const char* vectorUid, int nodeType)
    : QObject(parent), d(new Impl(layer))
{
    // Given at once so that the signals sent by the setters below can already name the fixture.
    d->uid = UidGenerator::Instance()->createUid();
    d->type = type;
    d->vectorUid = QString::fromLatin1(vectorUid);
    d->name = tr("Fixture");
    SvgLibrary* library = SvgLibrary::Instance();
    d->vectorWidth = library->defaultWidth(d->vectorUid);
    d->vectorHeight = library->defaultHeight(d->vectorUid);
    Q_ASSERT_X(0.0 != d->vectorWidth, "Fixture", "0.0 != m_vectorWidth");
    Q_ASSERT_X(0.0 != d->vectorHeight, "Fixture", "0.0 != m_vectorHeight");
    // The setters run on a fixture without nodes, so nothing is rescaled. They do call the layer
    // and read the preferences, so both must be usable while a fixture is being constructed.
    setWidth(d->vectorWidth);
    setHeight(d->vectorHeight);
    // -1 asks for the model's own default. With no nodes yet the address check in setNodeType
    // cannot refuse it.
    setNodeType(nodeType == -1 ? FixtureFactory::defaultProfileForFixtureType(type) : nodeType);
    if (type != -1)
        setHuelockProfileID(FixtureFactory::huelockProfileID(type));
}

Fixture::~Fixture()
{
    // Dependent nodes are in this list as well, so each node is deleted once; the other two
    // containers just point to them.
    qDeleteAll(d->nodes);
}

// --- File and identity ---------------------------------------------------------

XmlElement Fixture::firstElement(const XmlElement& parent)
{
    return parent.firstChildElement(FIXTURE_ROOT_ELEMENT);
}

bool Fixture::fixtureFromElement(XmlElement& e, QObject* parent, FixtureLayer& layer, QString& error,
                                 Fixture*& f)
{
    f = nullptr;
    // The end of the list is a success with a null fixture, so a caller tests f, not just the
    // result.
    if (e.isNull())
        return true;
    f = FixtureFactory::CreateFixture(parent, layer);
    // On failure e is not moved on and f still points to the partly loaded fixture.
    if (!f->loadElement(e, error, true))
        return false;
    e = e.nextSiblingElement(FIXTURE_ROOT_ELEMENT);
    return true;
}

bool Fixture::uniqueFixtureFromElement(XmlElement& e, QObject* parent, FixtureLayer& layer, QString& error,
                                       Fixture*& f)
{
    f = nullptr;
    if (e.isNull())
        return true;
    f = FixtureFactory::CreateFixture(parent, layer);
    // Loaded without its identity: the stored uid, port and active state are not taken over, so a
    // copy cannot claim those of its source.
    if (!f->loadElement(e, error, false))
        return false;
    f->setUid(UidGenerator::Instance()->createUid());
    e = e.nextSiblingElement(FIXTURE_ROOT_ELEMENT);
    return true;
}

bool Fixture::loadElement(const XmlElement& e, QString& error, bool keepIdentity)
{
    if (e.tagName() != FIXTURE_ROOT_ELEMENT)
        return false;

    // Sizes from a file must be usable before anything changes: the artwork
    // must have a natural size and the stored size must be a positive number.
    const QString vectorUid = e.attribute(FIXTURE_VECTOR_UID_ATTRIBUTE, FixtureFactory::defaultFixtureUid());
    SvgLibrary* library = SvgLibrary::Instance();
    const double vectorWidth = library->defaultWidth(vectorUid);
    const double vectorHeight = library->defaultHeight(vectorUid);
    if (vectorWidth <= 0.0 || vectorHeight <= 0.0) {
        error = tr("Fixture artwork \"%1\" is unknown").arg(vectorUid);
        return false;
    }
    const QString widthText = e.attribute(FIXTURE_WIDTH_ATTRIBUTE, QStringLiteral("10.0"));
    const QString heightText = e.attribute(FIXTURE_HEIGHT_ATTRIBUTE, QStringLiteral("10.0"));
    const double width = widthText.toDouble();
    const double height = heightText.toDouble();
    // Written as a negated comparison so that NaN is caught too: any comparison with NaN is false.
    // Infinity passes the first test and needs the second.
    if (!(width > 0.0) || !std::isfinite(width)) {
        error = tr("Fixture width \"%1\" is not a positive number").arg(widthText);
        return false;
    }
    if (!(height > 0.0) || !std::isfinite(height)) {
        error = tr("Fixture height \"%1\" is not a positive number").arg(heightText);
        return false;
    }
    double x = 0.0;
    double y = 0.0;
    // The angle turns the drawing, the nodes and the groups' coverage: one
    // that is no number of degrees is refused as a position is, and so is
    // one past what the fixture list carries (single precision).
    double rotation = 0.0;
    // The tests stop at the first bad attribute, so error describes that one.
    if (!readFiniteAttribute(e, FIXTURE_X_ATTRIBUTE, QStringLiteral("0.0"), x, error)
        || !readFiniteAttribute(e, FIXTURE_Y_ATTRIBUTE, QStringLiteral("0.0"), y, error)
        || !readFiniteAttribute(e, FIXTURE_ROTATION_ATTRIBUTE, QStringLiteral("0.0"), rotation, error,
                                double(std::numeric_limits<float>::max())))
        return false;

    // The checks on artwork, size, position and angle are done; from here the fixture changes, and
    // only the nodes can still make the load fail.
    d->vectorUid = vectorUid;
    d->vectorWidth = vectorWidth;
    d->vectorHeight = vectorHeight;
    setWidth(d->vectorWidth);
    setHeight(d->vectorHeight);

    if (keepIdentity)
        d->uid = e.attribute(FIXTURE_UID_ATTRIBUTE, QString());
    d->name = e.attribute(FIXTURE_NAME_ATTRIBUTE, EMPTY_ATTRIBUTE);
    // Numbered choices are taken only when known; see ZqCommonUtils::checkedEnum.
    const auto choice = [&e, this](const QString& attribute, const QString& missing, int first, int last,
                                   int fallback) {
        return ZqCommonUtils::checkedEnum(e.attribute(attribute, missing), first, last, fallback, [this, &attribute] {
            return QStringLiteral("Fixture \"%1\" \"%2\"").arg(d->name, attribute);
        });
    };
    // -1: no model of the catalogue.
    d->type = choice(FIXTURE_TYPE_ATTRIBUTE, QStringLiteral("0"), -1, FixtureFactory::ModelCount - 1, -1);
    emit nameChanged(d->uid, d->name);
    emit needsRepaint();
    // The values checked above go in through the setters, which also mark the geometry as changed
    // and tell listeners.
    setX(x);
    setY(y);
    setNodeType(choice(FIXTURE_NODE_TYPE_ATTRIBUTE, QStringLiteral("0"), 0, NodeProfileFactory::TypeCount - 1, 0));
    setCurveType(choice(FIXTURE_CURVE_TYPE_ATTRIBUTE, QStringLiteral("0"), 0, 2, 0));
    setColor(QColor(e.attribute(FIXTURE_COLOR_ATTRIBUTE, EMPTY_ATTRIBUTE)));
    // The final size has to be set before loadNodes runs. Setting it later would rescale nodes
    // whose positions in the file already fit this size.
    setWidth(width);
    setHeight(height);

    // The order from here on matters. The profile's default depends on the node type and model,
    // the default mode on the profile, and the default hue lock on profile and mode, so each is
    // read after the values it rests on.
    const int profileDefault = FixtureFactory::defaultHuelockProfileID(d->nodeType, d->type);
    setHuelockProfileID(static_cast<ColorUtils::HuelockProfileID>(
        choice(FIXTURE_HUELOCK_PROFILE_ID_ATTRIBUTE, QString::number(profileDefault), 0, ColorUtils::LAST_PROFILE_ID,
               profileDefault)));

    // A mode the profile does not offer gives way to the profile's default.
    const int profileMode = ColorUtils::defaultIOModeIDForHuelockProfileID(d->huelockProfileID);
    int mode = choice(FIXTURE_IO_MODE_ATTRIBUTE, QString::number(NodeProfileFactory::defaultIOModeIDForNodeType(d->nodeType)),
                      ColorUtils::IO_RGB, ColorUtils::IO_SPAN_RGBW, profileMode);
    if (!ColorUtils::ioModesForHuelockProfileID(d->huelockProfileID)
             .contains(static_cast<ColorUtils::IOModeID>(mode)))
        mode = profileMode;
    // This can also change the node type again, to the one that belongs to the mode at the same
    // number of bytes per channel.
    setIOModeID(mode);

    const bool huelockDefault = ColorUtils::defaultHueLockEnabled(d->huelockProfileID, d->ioMode);
    // Comes after the mode, because setIOModeID may replace the hue lock with the mode's default
    // and would overwrite the file's value.
    setHueLockEnabled(
        e.attribute(FIXTURE_HUELOCK_ENABLED_ATTRIBUTE, QString::number(huelockDefault ? 1 : 0)).toInt());
    setOnBoardCurveType(choice(FIXTURE_ONBOARD_CURVE_TYPE_ATTRIBUTE, QStringLiteral("1"), 0, 2, 1));
    setRotation(rotation);

    if (keepIdentity) {
        // The port is known before the nodes are read, so the batch below can be opened on it.
        setPortUid(e.attribute(FIXTURE_PORT_UID_ATTRIBUTE, QString()));
        setActive(e.attribute(FIXTURE_ACTIVE_ATTRIBUTE, QStringLiteral("0")).toInt() != 0);
    }
    // The port works out its addresses and overlaps once, after the last node.
    QPointer<PowerSupplyPort> port =
        keepIdentity ? ControllerModel::Instance()->powerSupplyPort(d->portUid) : nullptr;
    if (port)
        port->beginNodeBatch();
    // The result is held back so that the batch is closed after a failure as well. The QPointer
    // covers a port that is destroyed while the nodes load; it then reads as null.
    const bool loaded = loadNodes(e, error, keepIdentity);
    if (port)
        port->endNodeBatch();
    return loaded;
}

bool Fixture::readNode(XmlElement& e, QString& error, bool keepIdentity, Node*& node)
{
    IPanAndScale& ps = d->ps();
    const bool ok = keepIdentity ? Node::nodeFromElement(e, ps, this, error, node)
                                 : Node::uniqueNodeFromElement(e, ps, this, error, node);
    // A node refused before it joined the fixture has no owner yet.
    if (!ok && node && !d->nodes.contains(node)) {
        // A node that did join is deleted by the destructor. Deleting it here as well would free
        // it twice, hence the test on the list.
        delete node;
        node = nullptr;
    }
    return ok;
}

bool Fixture::loadNodes(const XmlElement& e, QString& error, bool keepIdentity)
{
    XmlElement child = Node::firstElement(e);
    while (!child.isNull()) {
        // Fetched before readNode, which takes child by reference; the loop relies on that call to
        // step child to the next node.
        const XmlElement dependentList = child.firstChildElement(FIXTURE_DEPENDENT_NODES_ELEMENT);
        Node* master = nullptr;
        if (!readNode(child, error, keepIdentity, master))
            return false;
        if (dependentList.isNull() || !master)
            continue;
        XmlElement dependent = Node::firstElement(dependentList);
        while (!dependent.isNull()) {
            // Read before readNode for the same reason as the list above: afterwards dependent may
            // already be the next element.
            const int offset = dependent.attribute(FIXTURE_OFFSET_ATTRIBUTE, QStringLiteral("0")).toInt();
            Node* dn = nullptr;
            if (!readNode(dependent, error, keepIdentity, dn))
                return false;
            Q_ASSERT_X(d->nodes.contains(dn), "Fixture", "m_nodes.contains(dn)");
            Q_ASSERT_X(d->editableNodes.contains(dn), "Fixture", "m_editableNodes.contains(dn)");
            // Reading filed the node as an ordinary editable one. Here it becomes a follower: it
            // leaves the editable list, stays in the full one and is entered under its master.
            dn->setOwner(this, false);
            d->editableNodes.removeAll(dn);
            d->dependents[master].append(DependentNode(dn, offset));
        }
    }
    return true;
}

QDomElement Fixture::createElement(QDomDocument& doc, bool& ok) const
{
    ok = true;
    QDomElement e = doc.createElement(FIXTURE_ROOT_ELEMENT);
    e.setAttribute(FIXTURE_UID_ATTRIBUTE, d->uid);
    e.setAttribute(FIXTURE_VECTOR_UID_ATTRIBUTE, d->vectorUid);
    e.setAttribute(FIXTURE_TYPE_ATTRIBUTE, QString::number(d->type));
    e.setAttribute(FIXTURE_NAME_ATTRIBUTE, d->name);
    // The position as shown is written, with clamping and a running drag applied, not the stored
    // one.
    e.setAttribute(FIXTURE_X_ATTRIBUTE, realText(x()));
    e.setAttribute(FIXTURE_Y_ATTRIBUTE, realText(y()));
    e.setAttribute(FIXTURE_NODE_TYPE_ATTRIBUTE, QString::number(d->nodeType));
    e.setAttribute(FIXTURE_CURVE_TYPE_ATTRIBUTE, QString::number(d->curveType));
    e.setAttribute(FIXTURE_COLOR_ATTRIBUTE, d->color.name());
    e.setAttribute(FIXTURE_WIDTH_ATTRIBUTE, realText(d->width));
    e.setAttribute(FIXTURE_HEIGHT_ATTRIBUTE, realText(d->height));
    e.setAttribute(FIXTURE_PORT_UID_ATTRIBUTE, d->portUid);
    e.setAttribute(FIXTURE_ACTIVE_ATTRIBUTE, d->active ? QStringLiteral("1") : QStringLiteral("0"));
    e.setAttribute(FIXTURE_IO_MODE_ATTRIBUTE, QString::number(int(d->ioMode)));
    e.setAttribute(FIXTURE_HUELOCK_ENABLED_ATTRIBUTE, QString::number(d->huelockEnabled));
    e.setAttribute(FIXTURE_ONBOARD_CURVE_TYPE_ATTRIBUTE, QString::number(d->onBoardCurveType));
    e.setAttribute(FIXTURE_ROTATION_ATTRIBUTE, realText(d->rotation));
    e.setAttribute(FIXTURE_HUELOCK_PROFILE_ID_ATTRIBUTE, QString::number(int(d->huelockProfileID)));

    // Going through the editable nodes is enough, as the dependent ones are written inside their
    // master's element.
    for (Node* n : d->editableNodes) {
        bool nodeOk = false;
        QDomElement ne = n->createElement(doc, nodeOk);
        if (!nodeOk) {
            // A failing node clears ok but does not stop the work: the caller gets the element as
            // far as it came and must look at ok.
            ok = false;
            qDebug() << "Failed to create node xml element:" << n->uid();
        }
        const QList<DependentNode> dependents = d->dependents.value(n);
        if (!dependents.isEmpty()) {
            QDomElement list = doc.createElement(FIXTURE_DEPENDENT_NODES_ELEMENT);
            for (const DependentNode& dn : dependents) {
                bool dependentOk = false;
                QDomElement de = dn.node->createElement(doc, dependentOk);
                if (!dependentOk) {
                    ok = false;
                    qDebug() << "Failed to create dependent node xml element:" << dn.node->uid();
                }
                // Added to the node's own element; loadNodes reads it back before it reads the
                // node.
                de.setAttribute(FIXTURE_OFFSET_ATTRIBUTE, QString::number(dn.offset));
                list.appendChild(de);
            }
            ne.appendChild(list);
        }
        e.appendChild(ne);
    }
    return e;
}

QString Fixture::uid() const
{
    return d->uid;
}

void Fixture::setUid(const QString& uid)
{
    d->uid = uid;
}

FixtureLayer& Fixture::layer() const
{
    return d->layer;
}

// --- Properties ------------------------------------------------------------------

int Fixture::type() const
{
    return d->type;
}

QString Fixture::vectorUid() const
{
    return d->vectorUid;
}

double Fixture::vectorWidth() const
{
    return d->vectorWidth;
}

double Fixture::vectorHeight() const
{
    return d->vectorHeight;
}

QString Fixture::name() const
{
    return d->name;
}

void Fixture::setName(const QString& name)
{
    d->name = ZqCommonUtils::DomText::writable(name);
    emit nameChanged(d->uid, d->name);
    emit needsRepaint();
}

int Fixture::nodeType() const
{
    return d->nodeType;
}

QString Fixture::nodeTypeName() const
{
    return NodeProfileFactory::nameForType(d->nodeType);
}

void Fixture::setNodeTypeName(const QString& name)
{
    setNodeType(NodeProfileFactory::typeForName(name));
}

bool Fixture::setNodeType(int nodeType)
{
    const int channels = NodeProfileFactory::channelsForProfile(nodeType);
    const int bytesPerChannel = NodeProfileFactory::bytesPerChannelForProfile(nodeType);
    // The nodes are taken to lie one after another from the first node's address. With first at
    // 500, four nodes of three channels end at 500 + 12 - 1 = 511 with one byte per channel and
    // fit; with two bytes they would end at 523 and do not.
    const int first = d->nodes.isEmpty() ? 0 : d->nodes.first()->address();
    const bool fits =
        d->nodes.isEmpty() || first + d->nodes.size() * channels * bytesPerChannel - 1 < kUniverse;
    // An unchanged type does no work, and a type that does not fit is refused before anything is
    // touched. The result tells whether the nodes fit, even when the type stays the same.
    if (nodeType == d->nodeType || !fits)
        return fits;

    // Sent before the change, so listeners can still read the old type from the fixture.
    emit nodeTypeAboutToChange(this, nodeType);
    d->nodeType = nodeType;
    // The new profiles must exist before the addresses are dealt out, because setAllNodeAddresses
    // steps by each profile's size.
    for (Node* n : d->nodes)
        n->createProfile(-1);
    if (!d->nodes.isEmpty())
        setAllNodeAddresses(first);
    // Told after the nodes have their new sizes and addresses, which are what it has to work with.
    if (PowerSupplyPort* port = ControllerModel::Instance()->powerSupplyPort(d->portUid))
        port->handleNodesMoved();
    emit nodeTypeChanged(this, nodeType);
    emit needsRepaint();
    return true;
}

int Fixture::curveType() const
{
    return d->curveType;
}

void Fixture::setCurveType(int curveType)
{
    // False means that nothing was stored, so no signal goes out for an unchanged or refused
    // curve.
    if (!storeCurve(d->curveType, curveType, &NodeProfile::setCurveType))
        return;
    emit curveTypeChanged(this, curveType);
    emit needsRepaint();
}

bool Fixture::storeCurve(int& stored, int curveType, void (NodeProfile::*apply)(int))
{
    // Only the upper bound is tested.
    if (curveType == stored || curveType > 2)
        return false;
    // The member pointer lets both kinds of curve share this loop; nodes without a profile are
    // passed over.
    stored = curveType;
    for (Node* n : d->nodes) {
        if (NodeProfile* profile = n->profile())
            (profile->*apply)(curveType);
    }
    return true;
}

int Fixture::onBoardCurveType() const
{
    return d->onBoardCurveType;
}

void Fixture::setOnBoardCurveType(int curveType)
{
    if (!storeCurve(d->onBoardCurveType, curveType, &NodeProfile::setOnBoardCurveType))
        return;
    emit onBoardCurveTypeChanged(this, curveType);
    emit needsRepaint();
}

int Fixture::ioMode() const
{
    return d->ioMode;
}

bool Fixture::setIOModeID(int mode)
{
    if (mode != d->ioMode) {
        const ColorUtils::IOModeID old = d->ioMode;
        // Stored before the node type changes, so that listeners to the signals of setNodeType
        // already find the new mode. If the nodes do not fit, the old one is put back.
        d->ioMode = static_cast<ColorUtils::IOModeID>(mode);
        // Keeping the byte count means that a 16-bit fixture stays a 16-bit one when its mode
        // changes.
        const int bytesPerChannel = NodeProfileFactory::bytesPerChannelForProfile(d->nodeType);
        if (!setNodeType(NodeProfileFactory::profileForIOModeIDAndByteCount(mode, bytesPerChannel))) {
            d->ioMode = old;
            return false;
        }
        emit ioModeChanged(this, mode);
        emit needsRepaint();
    }
    settleHueLockInMode();
    return true;
}

bool Fixture::setNodeTypeAndIOMode(int nodeType, int mode)
{
    // Takes the pair as given instead of deriving the type from the mode. The tests run from left
    // to right and setNodeType comes last, so a refusal leaves both type and mode as they were.
    if (NodeProfileFactory::channelsForProfile(nodeType) <= 0
        || !IOModeFactory::instance()->ioMode(static_cast<ColorUtils::IOModeID>(mode)) || !setNodeType(nodeType))
        return false;
    if (mode != d->ioMode) {
        d->ioMode = static_cast<ColorUtils::IOModeID>(mode);
        emit ioModeChanged(this, mode);
        emit needsRepaint();
    }
    settleHueLockInMode();
    return true;
}

void Fixture::settleHueLockInMode()
{
    // -1 means that the new mode does not offer the current hue lock, or that the mode itself is
    // unknown; the default for profile and mode then replaces it.
    if (currentHueLockEnabledIndex() == -1) {
        d->huelockEnabled = ColorUtils::defaultHueLockEnabled(d->huelockProfileID, d->ioMode) ? 1 : 0;
        emit needsRepaint();
    }
    // Runs whether or not the hue lock moved, because the mode may have changed.
    refreshNodeColorSettings();
}

int Fixture::currentIOModeIDIndex() const
{
    // -1 when the profile does not offer the current mode.
    return ColorUtils::ioModesForHuelockProfileID(d->huelockProfileID).indexOf(d->ioMode);
}

int Fixture::ioModeForIndex(int index) const
{
    const QList<ColorUtils::IOModeID> modes = ColorUtils::ioModesForHuelockProfileID(d->huelockProfileID);
    // Scripts may ask for any position; they get -1 rather than a stop.
    if (index < 0 || index >= modes.size()) {
        qDebug() << "Fixture::ioModeForIndex: no IO mode at position" << index;
        return -1;
    }
    return modes.at(index);
}

int Fixture::huelockEnabled() const
{
    return d->huelockEnabled;
}

void Fixture::setHueLockEnabled(int enabled)
{
    // Stored without a check against the mode; currentHueLockEnabledIndex is what shows whether
    // the mode offers it.
    d->huelockEnabled = enabled;
    refreshNodeColorSettings();
    emit huelockEnabledChanged(this, enabled);
}

int Fixture::currentHueLockEnabledIndex() const
{
    const IOMode* mode = IOModeFactory::instance()->ioMode(d->ioMode);
    if (!mode)
        return -1;
    return mode->availableHuelockEnabled().indexOf(static_cast<ColorUtils::HueLockMode>(d->huelockEnabled));
}

ColorUtils::HuelockProfileID Fixture::huelockProfileID() const
{
    return d->huelockProfileID;
}

int Fixture::huelockProfileIDInt() const
{
    return int(d->huelockProfileID);
}

void Fixture::setHuelockProfileID(ColorUtils::HuelockProfileID id)
{
    if (id == d->huelockProfileID)
        return;
    d->huelockProfileID = id;
    refreshNodeColorSettings();
    emit huelockProfileIDChanged(this, id);
}

int Fixture::bitsPerChannel() const
{
    return 8 * NodeProfileFactory::bytesPerChannelForProfile(d->nodeType);
}

int Fixture::bitsPerChannelIndex() const
{
    // A position from zero: 8 bits give 0, 16 bits give 1.
    return NodeProfileFactory::bytesPerChannelForProfile(d->nodeType) - 1;
}

QColor Fixture::color() const
{
    return d->color;
}

void Fixture::setColor(const QColor& color)
{
    d->color = color;
    emit colorChanged(this, color);
    emit needsRepaint();
}

bool Fixture::active() const
{
    return d->active;
}

void Fixture::setActive(bool active)
{
    d->active = active;
    emit activated(d->uid, active);
    emit needsRepaint();
}

bool Fixture::dragging() const
{
    return d->dragging;
}

void Fixture::setDragging(bool dragging)
{
    // The layer hears about changes alone; a repeated value must not look like the start or end of
    // another drag.
    if (dragging == d->dragging)
        return;
    d->dragging = dragging;
    d->layer.fixtureDraggingChanged(dragging);
}

QPointF Fixture::dragPos() const
{
    // In screen units, as the layer keeps it; x() and y() convert the same offset to map units.
    return d->dragging ? d->layer.deltaPos() : QPointF();
}

// --- Geometry ------------------------------------------------------------------------

double Fixture::clampedPosition(double stored, double drag, int mapSize) const
{
    // On a map 1000 wide, a stored 10 dragged by -25 gives 0, and a stored 1200 gives 995 whatever
    // the drag. A stored 990 dragged by 50 gives 1040. A layer that keeps file positions skips
    // both limits.
    if (drag + stored < 0 && !d->layer.keepsFilePositions())
        return 0.0;
    // Only the stored value is tested: a fixture can be dragged past the far edge.
    if (stored > mapSize && !d->layer.keepsFilePositions())
        return mapSize - 5;
    return drag + stored;
}

double Fixture::x() const
{
    // The layer's offset is in screen units and has to be scaled back before it is added to a map
    // position.
    const double drag = d->dragging ? d->ps().scaleInverse(d->layer.deltaPos()).x() : 0.0;
    return clampedPosition(d->x, drag, Preferences::Instance()->mapWidth());
}

double Fixture::y() const
{
    const double drag = d->dragging ? d->ps().scaleInverse(d->layer.deltaPos()).y() : 0.0;
    return clampedPosition(d->y, drag, Preferences::Instance()->mapHeight());
}

double Fixture::storedX() const
{
    return d->x;
}

double Fixture::storedY() const
{
    return d->y;
}

void Fixture::setX(double x)
{
    // Stored as given; the limits apply on reading, so storedX can differ from x(). The signal
    // carries the stored pair.
    d->x = x;
    setDirty();
    emit locationChanged(this, d->x, d->y);
    emit needsRepaint();
}

void Fixture::setY(double y)
{
    d->y = y;
    setDirty();
    emit locationChanged(this, d->x, d->y);
    emit needsRepaint();
}

void Fixture::setLocation(double x, double y)
{
    // Both values change before listeners are told, so they never see a half-moved fixture as they
    // would between setX and setY.
    d->x = x;
    d->y = y;
    setDirty();
    emit locationChanged(this, d->x, d->y);
    emit needsRepaint();
}

double Fixture::width() const
{
    return d->width;
}

double Fixture::height() const
{
    return d->height;
}

void Fixture::setWidth(double width)
{
    Q_ASSERT_X(d->width > 0.0, "Fixture", "m_width > 0.0");
    // Scripts and editors can ask for any size; only a positive one is taken.
    if (!(width > 0.0) || !std::isfinite(width)) {
        // A script that asked for it hears why; nobody else can.
        ScriptInterpreter::refuseValue(tr("A fixture's width must be a positive number, not %1.").arg(width));
        return;
    }
    // Kept because the nodes are scaled by the ratio of new to old, and d->width is overwritten
    // next.
    const double old = d->width;
    d->width = width;
    const double left = x();
    for (Node* n : d->nodes) {
        // A node's distance from the left edge grows with the width: with the edge at 100, a node
        // at 110 and a width going from 20 to 40, it moves to 100 + 10 * 40 / 20 = 120. The
        // unrotated position is used so that the fixture's turn is not worked into the stored one.
        n->setX(left + (n->unRotatedX() - left) * width / old);
        n->setWidth(n->width() * width / old);
    }
    setDirty();
    emit dimensionsChanged(this, d->width, d->height);
    emit needsRepaint();
}

void Fixture::setHeight(double height)
{
    Q_ASSERT_X(d->height > 0.0, "Fixture", "m_height > 0.0");
    // The same rule as for the width: zero, negative, NaN and infinite sizes leave the fixture as
    // it is.
    if (!(height > 0.0) || !std::isfinite(height)) {
        ScriptInterpreter::refuseValue(tr("A fixture's height must be a positive number, not %1.").arg(height));
        return;
    }
    const double old = d->height;
    d->height = height;
    const double top = y();
    for (Node* n : d->nodes) {
        // The vertical counterpart of setWidth: distances are measured from the top edge and
        // scaled by new over old.
        n->setY(top + (n->unRotatedY() - top) * height / old);
        n->setHeight(n->height() * height / old);
    }
    setDirty();
    emit dimensionsChanged(this, d->width, d->height);
    emit needsRepaint();
}

Fixture::SizeState Fixture::sizeState() const
{
    SizeState size{d->width, d->height, {}};
    // The nodes' rectangles are recorded in list order, and restoreSizeState pairs them by index.
    size.nodes.reserve(d->nodes.size());
    for (const Node* n : d->nodes)
        size.nodes.append(n->localRect());
    return size;
}

void Fixture::restoreSizeState(const SizeState& size)
{
    // The state must come from this fixture while it had the same nodes in the same order, since
    // rectangles are matched by position alone.
    Q_ASSERT_X(size.width > 0.0 && size.height > 0.0 && size.nodes.size() == d->nodes.size(), "Fixture",
               "a size of this fixture");
    // Written directly, not through setWidth: that would scale the nodes by a ratio and bring
    // rounding, where the recorded rectangles are exact.
    d->width = size.width;
    d->height = size.height;
    for (qsizetype i = 0; i < d->nodes.size(); ++i)
        d->nodes.at(i)->setLocalRect(size.nodes.at(i));
    setDirty();
    emit dimensionsChanged(this, d->width, d->height);
    emit needsRepaint();
}

double Fixture::rotation() const
{
    return d->rotation;
}

void Fixture::setRotation(double degrees)
{
    // A NaN never equals itself, so it always counts as a change.
    if (degrees == d->rotation)
        return;
    d->rotation = degrees;
    setDirty();
    emit rotationChanged(this, degrees);
    emit needsRepaint();
}

QPointF Fixture::center() const
{
    // Built on x() and y(), so it follows a running drag and the clamping.
    return QPointF(x() + d->width / 2, y() + d->height / 2);
}

double Fixture::xT() const
{
    return d->ps().toApparentX(x());
}

double Fixture::yT() const
{
    return d->ps().toApparentY(y());
}

double Fixture::widthT() const
{
    return d->ps().scale(d->width);
}

double Fixture::heightT() const
{
    // A length is scaled but not shifted by the pan, unlike the positions in xT and yT.
    return d->ps().scale(d->height);
}

QPolygonF Fixture::turnedCorners(const QPointF& c, double x, double y, double w, double h) const
{
    // Negative, so a positive rotation turns counter-clockwise on the screen, as paint does. A 20
    // by 20 square at the origin turned by 90 has its top right corner (20, 0) land on (0, 0). The
    // sizes are positive, so no corner coincides with the centre.
    const double r = -d->rotation * kDegrees;
    QPolygonF polygon;
    polygon << turn(QPointF(x, y), c, r) << turn(QPointF(x + w, y), c, r) << turn(QPointF(x + w, y + h), c, r)
            << turn(QPointF(x, y + h), c, r);
    return polygon;
}

QPolygonF Fixture::polygon() const
{
    IPanAndScale& ps = d->ps();
    // The centre is worked out on the map and then converted, so it shares the screen units of the
    // corners passed with it.
    const QPointF c(ps.toApparentX(x() + d->width / 2), ps.toApparentY(y() + d->height / 2));
    return turnedCorners(c, xT(), yT(), widthT(), heightT());
}

QPolygonF Fixture::actualPolygon() const
{
    // Entirely in map units, so pan and zoom have no influence on it.
    const QPointF c(x() + d->width / 2, y() + d->height / 2);
    return turnedCorners(c, x(), y(), d->width, d->height);
}

bool Fixture::isAtPoint(const QPoint& p)
{
    if (d->rotation != 0.0)
        return polygon().containsPoint(QPointF(p), Qt::OddEvenFill);
    // Whole pixels with both ends included: a left edge at 10 and a width of 30 accept 10 to 39.
    const int left = int(xT());
    const int top = int(yT());
    const int w = int(widthT());
    const int h = int(heightT());
    return p.x() >= left && p.x() <= left + w - 1 && p.y() >= top && p.y() <= top + h - 1;
}

bool Fixture::handleMousePress(QMouseEvent* e)
{
    // Answers whether the press hit the fixture and changes nothing; moves and releases are left
    // unhandled below.
    return isAtPoint(e->position().toPoint());
}

bool Fixture::handleMouseMove(QMouseEvent*)
{
    return false;
}

bool Fixture::handleMouseRelease(QMouseEvent*)
{
    return false;
}

QPixmap* Fixture::pixmapFor(const QString& mode) const
{
    // The stretch is the size relative to the artwork's natural one: a width of 60 on artwork 30
    // wide asks for 2.0. The last argument is the zoom, taken as the length of one map unit on the
    // screen.
    QPixmap* pixmap = SvgLibrary::Instance()->getPixmap(d->vectorUid, mode, d->width / d->vectorWidth,
                                                        d->height / d->vectorHeight, d->ps().scale(1.0));
    // paint dereferences the result without a test of its own, so a null must not get past this
    // point.
    Q_CHECK_PTR(pixmap);
    return pixmap;
}

QPixmap* Fixture::selectedPixmap() const
{
    return pixmapFor(PowerSupplyPort::drawingMode(d->portUid, true));
}

QPixmap* Fixture::unselectedPixmap() const
{
    return pixmapFor(PowerSupplyPort::drawingMode(d->portUid, false));
}

QPixmap* Fixture::inactivePixmap() const
{
    return pixmapFor(QStringLiteral("inactive"));
}

void Fixture::paint(QPainter& painter, bool activeLayer)
{
    painter.save();
    painter.translate(xT(), yT());
    const double w = widthT();
    const double h = heightT();
    if (d->rotation != 0.0) {
        // The painter turns about its origin, here the top left corner, so the origin is moved
        // first to make the result a turn about the centre. For a 20 by 20 fixture at 90, dist is
        // about 14.14 and phi is -45 degrees, which shifts the origin by (0, 20).
        const double dist = std::sqrt((h / 2) * (h / 2) + (w / 2) * (w / 2));
        const double phi = std::atan((h / 2) / (w / 2)) - d->rotation * kDegrees;
        painter.translate(w / 2 - dist * std::cos(phi), h / 2 - dist * std::sin(phi));
    }
    // Must follow the shift above: turned first, the shift would run along the turned axes.
    painter.rotate(-d->rotation);
    if (activeLayer) {
        painter.drawPixmap(-2, -2, d->active ? *selectedPixmap() : *unselectedPixmap());
        if (Preferences::Instance()->alwaysShowFixtureProfile()) {
            // Drawn just below the fixture in its own turned coordinates, so the badge turns along
            // with it. A mode and depth without an image get none.
            if (const QImage* badge = NodeProfileFactory::imageForProfile(d->ioMode, bitsPerChannel()))
                painter.drawImage(QPointF(0, h + 1), *badge);
        }
    } else {
        painter.drawPixmap(-2, -2, *inactivePixmap());
    }
    painter.restore();
}

void Fixture::setDirty()
{
    // Called by the geometry setters once the new values are stored. The nodes are marked before
    // the layer is told, so whatever the layer then asks of them meets marked nodes.
    for (Node* n : d->nodes)
        n->setDirty();
    d->layer.geometryChanged();
}

void Fixture::refreshNodeColorSettings()
{
    for (Node* n : d->nodes)
        n->refreshColorSettings();
}

// --- Nodes --------------------------------------------------------------------------

int Fixture::nodeCount() const
{
    return d->nodes.size();
}

const QList<Node*>& Fixture::nodes() const
{
    return d->nodes;
}

Node* Fixture::node(int index) const
{
    // Reachable from scripts with any index: answer null rather than stop.
    if (index < 0 || index >= d->nodes.count()) {
        qDebug() << "Fixture::node: no node at index" << index;
        return nullptr;
    }
    return d->nodes.at(index);
}

int Fixture::nodeIndex(Node* node) const
{
    return d->nodes.indexOf(node);
}

int Fixture::editableNodeCount() const
{
    return d->editableNodes.size();
}

Node* Fixture::editableNode(int index) const
{
    Q_ASSERT_X(index >= 0, "Fixture::editableNode", "index >= 0");
    // A position past the end gives null, while a negative one is a caller's mistake and trips the
    // assertion.
    return index < d->editableNodes.size() ? d->editableNodes.at(index) : nullptr;
}

int Fixture::editableNodeIndex(Node* node) const
{
    return d->editableNodes.indexOf(node);
}

void Fixture::addNode(Node& node)
{
    // The owner is set first and the layer told last, so the layer meets a node that is already
    // owned and listed.
    node.setOwner(this, true);
    d->nodes.append(&node);
    d->editableNodes.append(&node);
    d->layer.nodeAdded(this, &node);
}

void Fixture::addNode(Node& node, Node& parent, int offset)
{
    node.setOwner(this, false);
    // Left out of the editable list on purpose: the node takes its address from its master through
    // handleNodeAddrChanged.
    d->nodes.append(&node);
    d->dependents[&parent].append(DependentNode(&node, offset));
    d->layer.nodeAdded(this, &node);
}

QList<Fixture::DependentNode> Fixture::dependentNodes(const Node& node)
{
    // Looked up, not inserted: asking must not grow the table by every node.
    return d->dependents.value(const_cast<Node*>(&node));
}

// --- Addresses ------------------------------------------------------------------------

int Fixture::nodeAddress(int index) const
{
    // The result of node() is used untested, so index must lie between 0 and nodeCount() - 1. The
    // same holds for nodeBytes and setNodeAddress.
    return node(index)->address();
}

int Fixture::nodeFixtureAddress(int index) const
{
    return nodeAddress(index);
}

int Fixture::nodeBytes(int index) const
{
    return node(index)->profile()->nodeBytes();
}

void Fixture::setNodeAddress(int index, int address)
{
    node(index)->setAddress(address);
}

int Fixture::editableNodeAddress(int index) const
{
    const Node* n = index < d->editableNodes.size() ? d->editableNodes.at(index) : nullptr;
    // Counted from zero, with -1 for no such node.
    return n ? n->address() : -1;
}

int Fixture::editableNodeFixtureAddress(int index) const
{
    const Node* n = index < d->editableNodes.size() ? d->editableNodes.at(index) : nullptr;
    // Counted from one, as users see it, so 0 is free to mean no such node: an address of 0 reads
    // as 1.
    return n ? n->address() + 1 : 0;
}

int Fixture::totalNodeBytes() const
{
    int total = 0;
    for (const Node* n : d->nodes)
        total += n->profile()->nodeBytes();
    return total;
}

void Fixture::setAllNodeAddresses(int start)
{
    int address = start;
    for (Node* n : d->nodes) {
        // Nodes are packed without gaps: from 10, three nodes of three bytes get 10, 13 and 16.
        // There is no limit here; testSetAllNodeAddresses is the check to make beforehand.
        n->setAddress(address);
        address += n->profile()->nodeBytes();
    }
}

bool Fixture::testSetAllNodeAddresses(int start, int bytesPerNode) const
{
    // Compares the last byte used with the universe: from 0, 170 nodes of three bytes end at 509
    // and fit, while 171 end at 512 and do not.
    return start + bytesPerNode * nodeCount() - 1 < kUniverse;
}

void Fixture::updateAddressBitmap(QList<bool>& bitmap) const
{
    for (const Node* n : d->nodes) {
        const int bytes = n->profile()->nodeBytes();
        for (int i = 0; i < bytes; ++i) {
            const int address = n->address() + i;
            // Bytes outside the bitmap are skipped. Entries are only ever set, so several fixtures
            // can be gathered into one bitmap.
            if (address >= 0 && address < bitmap.size())
                bitmap[address] = true;
        }
    }
}

void Fixture::handleNodeAddrChanged(const Node& n, int oldAddr, int newAddr)
{
    Q_UNUSED(oldAddr);
    Node* master = const_cast<Node*>(&n);
    // A copy of the list, so the loop does not depend on the table while the setAddress calls run.
    const QList<DependentNode> dependents = d->dependents.value(master);
    for (const DependentNode& dn : dependents)
        dn.node->setAddress(newAddr + dn.offset * dn.node->profile()->nodeBytes());
    emit addressChanged(this, d->nodes.indexOf(master), newAddr);
}

// --- Port -----------------------------------------------------------------------------

QString Fixture::portUid() const
{
    return d->portUid;
}

void Fixture::setPortUid(const QString& uid)
{
    // Done even when uid names the same port, in which case the fixture is taken out and filed
    // again. The nested call has already emitted its signals, so clearing the port ends at the
    // comparison below.
    if (PowerSupplyPort* current = ControllerModel::Instance()->powerSupplyPort(d->portUid))
        current->removeFixture(this); // clears the uid through a nested call
    if (uid == d->portUid)
        return;
    // Kept even when no such port is known; portName then reports the fixture as not associated.
    d->portUid = uid;
    // Every node files itself into the port; the port works out its
    // addresses and overlaps once, after the last.
    PowerSupplyPort* port = ControllerModel::Instance()->powerSupplyPort(uid);
    if (port)
        port->beginNodeBatch();
    for (Node* n : d->nodes)
        n->setPortUid(uid);
    if (port)
        port->endNodeBatch();
    emit portChanged(this, uid);
    emit needsRepaint();
}

QString Fixture::portName() const
{
    if (PowerSupplyPort* port = ControllerModel::Instance()->powerSupplyPort(d->portUid))
        return port->portName();
    return tr("Not Associated");
}

int Fixture::portNameIndex() const
{
    // The answer counts from one in the order of projectSupplyPorts, leaving 0 for no association;
    // changing that order changes what a number means.
    const QList<PowerSupplyPort*> ports = projectSupplyPorts();
    for (int i = 0; i < ports.size(); ++i) {
        if (ports.at(i)->uid() == d->portUid)
            return i + 1;
    }
    return 0;
}

QList<PowerSupplyPort*> Fixture::projectSupplyPorts()
{
    // Gathered controller port by controller port, and within each supply by supply. Without a
    // project controller the list is empty.
    QList<PowerSupplyPort*> ports;
    const Controller* controller = ControllerModel::Instance()->fakeController();
    if (!controller)
        return ports;
    for (const ControllerPort* cp : controller->portList()) {
        for (const PowerSupply* supply : cp->supplyList())
            ports += supply->portList();
    }
    return ports;
}

// --- Edit commands --------------------------------------------------------------------

Command* Fixture::createSetFixtureActiveCommand(QObject* parent, bool active)
{
    // The methods from here on build one command each and do not change the fixture themselves.
    return new SetFixtureActiveCommand(parent, this, active);
}

Command* Fixture::createSetFixtureLocationCommand(QObject* parent, double x, double y)
{
    return new SetFixtureLocationCommand(parent, this, x, y);
}

Command* Fixture::createSetFixtureXCommand(QObject* parent, double x)
{
    return new SetFixtureXCommand(parent, this, x);
}

Command* Fixture::createSetFixtureYCommand(QObject* parent, double y)
{
    return new SetFixtureYCommand(parent, this, y);
}

Command* Fixture::createSetFixtureWidthCommand(QObject* parent, double width)
{
    return new SetFixtureWidthCommand(parent, this, width);
}

Command* Fixture::createSetFixtureHeightCommand(QObject* parent, double height)
{
    return new SetFixtureHeightCommand(parent, this, height);
}

Command* Fixture::createSetFixtureRotationCommand(QObject* parent, double degrees)
{
    return new SetFixtureRotationCommand(parent, this, degrees);
}

Command* Fixture::createSetFixtureNameCommand(QObject* parent, const QString& name)
{
    // Converted just as setName will do it, so the test for a blank name sees the text that would
    // be stored. A blank name yields null, which callers have to expect.
    const QString kept = ZqCommonUtils::DomText::writable(name);
    if (kept.trimmed().isEmpty())
        return nullptr;
    return new SetFixtureNameCommand(parent, this, kept);
}

Command* Fixture::createSetFixtureColorCommand(QObject* parent, const QColor& color)
{
    return new SetFixtureColorCommand(parent, this, color);
}

Command* Fixture::createSetFixtureNodeTypeCommand(QObject* parent, int nodeType)
{
    return new SetFixtureNodeTypeCommand(parent, this, nodeType);
}

Command* Fixture::createSetFixtureBPCCommand(QObject* parent, int index)
{
    return new SetFixtureBPCCommand(parent, this, index);
}

Command* Fixture::createSetFixtureCurveTypeCommand(QObject* parent, int curveType)
{
    return new SetFixtureCurveTypeCommand(parent, this, curveType);
}

Command* Fixture::createSetFixtureOnBoardCurveTypeCommand(QObject* parent, int curveType)
{
    return new SetFixtureOnBoardCurveTypeCommand(parent, this, curveType);
}

Command* Fixture::createSetFixtureIOModeIDCommand(QObject* parent, int index)
{
    return new SetFixtureIOModeIDCommand(parent, this, index);
}

Command* Fixture::createSetFixtureHueLockEnabledCommand(QObject* parent, int index)
{
    return new SetFixtureHueLockEnabledCommand(parent, this, index, true);
}

Command* Fixture::createSetHuelockProfileIDCommand(QObject* parent, int profile)
{
    return new SetHuelockProfileIDCommand(parent, this, profile);
}

Command* Fixture::createSetFixturePortAssociationCommand(QObject* parent, int port)
{
    return new SetFixturePortAssociationCommand(parent, this, port);
}

Command* Fixture::createSetFixturePortUidCommand(QObject* parent, const QString& portUid)
{
    return new SetFixturePortUidCommand(parent, this, portUid);
}

Command* Fixture::createSetNodeAddressCommand(QObject* parent, int index, int address)
{
    // The range is tested first because editableNode asserts on a negative index.
    Node* n = index >= 0 && index < editableNodeCount() ? editableNode(index) : nullptr;
    if (!n)
        return nullptr;
    // Users count from 1 and nodes from 0: 1 becomes 0 and 512 becomes 511.
    const int a = address - 1;
    // The address the user typed must name a place in the universe; address 0
    // would otherwise ask the port for -1.
    if (a < 0 || a >= kUniverse)
        return nullptr;
    if (PowerSupplyPort* port = ControllerModel::Instance()->powerSupplyPort(n->portUid())) {
        // The port is asked about the master and then about each follower; one refusal means no
        // command. A node without a known port skips these tests.
        if (!port->tryChangeNodeAddress(n, a))
            return nullptr;
        if (d->dependents.contains(n)) {
            const QList<DependentNode> dependents = d->dependents.value(n);
            const int nb = n->profile()->nodeBytes();
            // The whole block has to fit the port's buffer: a master at 100 with three bytes and
            // two followers needs 100 + 3 * 3 = 109.
            if (a + nb * (1 + dependents.size()) > int(port->maxBufferSize()))
                return nullptr;
            for (const DependentNode& dn : dependents) {
                // The same formula as in handleNodeAddrChanged, so the port is asked about the
                // address the follower would really take.
                if (!port->tryChangeNodeAddress(dn.node, a + dn.offset * dn.node->profile()->nodeBytes()))
                    return nullptr;
            }
        }
    }
    // Receives the address counted from zero, and for the master alone.
    return n->createSetNodeAddressCommand(parent, a);
}

QJSValue fixtureToScriptValue(QJSEngine* engine, Fixture* const& fixture)
{
    // Keeps the script engine's garbage collector from deleting a fixture when the last script
    // reference to it goes.
    QJSEngine::setObjectOwnership(fixture, QJSEngine::CppOwnership);
    return engine->newQObject(fixture);
}

void fixtureFromScriptValue(const QJSValue& value, Fixture*& fixture)
{
    // Null when the value holds no object or an object of another class.
    fixture = qobject_cast<Fixture*>(value.toQObject());
}
