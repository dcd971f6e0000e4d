#include "node.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "finiteattribute.h"
#include "fixture.h"
#include "map/fixturelayer.h"
#include "map/ipanandscale.h"
#include "map/nodeaddresseditwidget.h"
#include "map/numberpainter.h"
#include "nodeframe.h"
#include "nodeprofile.h"
#include "nodeprofilefactory.h"
#include "project/xmltree.h"
#include "svgloader.h"
#include "undo/setnodeaddresscommand.h"
#include "undo/uidgenerator.h"
#include "zqcolorpicker/zqcolorpickerutils.h"
#include "zqcommon/domtext.h"
#include "zqcommon/enumcheck.h"

#include <QDomDocument>
#include <QImage>
#include <QJSEngine>
#include <QPainter>
#include <QPointer>
#include <QPixmap>

namespace {
const QString NODE_ROOT_ELEMENT = QStringLiteral("Node");
const QString NODE_UID_ATTRIBUTE = QStringLiteral("uid");
const QString NODE_ADDRESS_ATTRIBUTE = QStringLiteral("address");
const QString NODE_ADDRESSVISIBLE_ATTRIBUTE = QStringLiteral("addressVisible");
const QString NODE_PORT_UID_ATTRIBUTE = QStringLiteral("portUid");
const QString NODE_X_ATTRIBUTE = QStringLiteral("x");
const QString NODE_Y_ATTRIBUTE = QStringLiteral("y");
const QString NODE_WIDTH_ATTRIBUTE = QStringLiteral("width");
const QString NODE_HEIGHT_ATTRIBUTE = QStringLiteral("height");
const QString NODE_TYPE_ATTRIBUTE = QStringLiteral("nodeType");
const QString NODE_SHAPE_ATTRIBUTE = QStringLiteral("shape");
// The order the file has always listed them in; a dependent node carries its
// fixture's "offset" after its own.
[[maybe_unused]] const bool kNodeAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    NODE_ROOT_ELEMENT,
    {NODE_UID_ATTRIBUTE, NODE_ADDRESS_ATTRIBUTE, NODE_ADDRESSVISIBLE_ATTRIBUTE, NODE_PORT_UID_ATTRIBUTE,
     NODE_X_ATTRIBUTE, NODE_Y_ATTRIBUTE, NODE_WIDTH_ATTRIBUTE, NODE_HEIGHT_ATTRIBUTE, NODE_TYPE_ATTRIBUTE,
     NODE_SHAPE_ATTRIBUTE, QStringLiteral("offset")});

// A DMX universe: every node address lies in it.
constexpr int kLastAddress = 511;
// Beyond this a stored address is no address at all.
constexpr int kFarAddress = 1 << 24;

using ZqColorPickerLib::ZqColorPickerUtils;
} // namespace

struct Node::Impl
{
    static constexpr double DMXADDRESS_PIXELS = 15.0;

    // Built on first use rather than before main: fonts need the application.
    static NumberPainter& numberPainter()
    {
        static NumberPainter s_numberPainter;
        return s_numberPainter;
    }
    static QPixmap& errorPixmap()
    {
        static QPixmap s_errorPixmap = SvgLoader::pixmap(QStringLiteral(":/misc/exclamationPoint.svg"), -1, 20);
        return s_errorPixmap;
    }

    Impl(IPanAndScale& ps, Fixture* f) : panAndScale(ps), fixture(f) {}

    IPanAndScale& panAndScale;
    Fixture* fixture;
    // The fixture the node was added to, told of its changes directly.
    QPointer<Fixture> owner;
    bool ownerHearsAddress = false;
    QString uid;
    bool addressVisible = true;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    // The outline in map-view pixels as of the last setDirty(); the path is
    // made from it when asked, not kept for every node.
    QRectF pathRect;
    Node::Shape pathShape = Node::Rectangle;
    QString portUid;
    Node::Shape shape = Node::Rectangle;
};

Node::Node(IPanAndScale& panAndScale, Fixture* fixture, int address, double x, double y, double width,
           double height, Node::Shape shape)
    : QObject(nullptr), d(new Impl(panAndScale, fixture)), m_frame(NodeFrame::acquire())
{
    Q_ASSERT_X(fixture, "Node", "m_fixture != NULL");
    // Nodes have no parent object; scripts that receive one must never collect it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    d->uid = UidGenerator::Instance()->createUid();
    m_frame->output().address = address;
    d->x = x;
    d->y = y;
    d->width = width;
    d->height = height;
    d->shape = shape;
    calculatePainterPath();
    Impl::errorPixmap();
    createProfile(-1);
    refreshColorSettings();
}

Node::Node(IPanAndScale& panAndScale, Fixture* fixture, bool freshUid)
    : QObject(nullptr), d(new Impl(panAndScale, fixture)), m_frame(NodeFrame::acquire())
{
    Q_ASSERT_X(fixture, "Node", "m_fixture != NULL");
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    // A node read from a file takes its uid and its profile from the
    // element: neither is made here only to be replaced.
    if (freshUid)
        d->uid = UidGenerator::Instance()->createUid();
    m_frame->output().address = 0;
    calculatePainterPath();
    Impl::errorPixmap();
    refreshColorSettings();
}

Node::~Node()
{
    // The profile, a child, goes after this body and no longer reads the record's bytes.
    NodeFrame::release(m_frame);
}

QString Node::uid() const
{
    return d->uid;
}

Fixture* Node::fixture() const
{
    return d->fixture;
}

NodeProfile* Node::profile() const
{
    return m_profile;
}

void Node::createProfile(int type)
{
    delete m_profile;
    m_profile = nullptr;
    m_profile = NodeProfileFactory::createProfile(this, type == -1 ? d->fixture->nodeType() : type);
    m_profile->attach(m_frame);
    m_profile->setCurveType(d->fixture->curveType());
    // The fixture's own curve travels with every new profile, so a change of
    // node type, IO mode or a reopened project keeps the bytes it gave.
    m_profile->setOnBoardCurveType(d->fixture->onBoardCurveType());
}

void Node::refreshColorSettings()
{
    const Fixture* f = d->fixture;
    NodeOutput& out = m_frame->output();
    out.profile = f->huelockProfileID();
    out.ioMode = NodeOutput::mode(f->ioMode());
    out.huelock = f->huelockEnabled() == 1;
}

int Node::address() const
{
    return m_frame->output().address;
}

void Node::setAddress(int address)
{
    NodeOutput& out = m_frame->output();
    const int old = out.address;
    out.address = address;
    // The owning fixture first, as if it were the first connected: a pair of
    // connections for every node would cost a large rig more memory and
    // time at opening than the rest of the node.
    if (d->owner && d->ownerHearsAddress)
        d->owner->handleNodeAddrChanged(*this, old, address);
    emit addrChanged(*this, old, address);
    if (d->owner)
        emit d->owner->needsRepaint();
    emit needsRepaint();
}

void Node::setOwner(Fixture* fixture, bool hearsAddress)
{
    d->owner = fixture;
    d->ownerHearsAddress = fixture && hearsAddress;
}

bool Node::addressVisible() const
{
    return d->addressVisible;
}

void Node::setAddressVisible(bool visible)
{
    d->addressVisible = visible;
}

QString Node::portUid() const
{
    return d->portUid;
}

void Node::setPortUid(const QString& uid)
{
    d->portUid = uid;
    // The fixture stores its own uid before its nodes', so both name one port.
    fileInto(ControllerModel::Instance()->powerSupplyPort(d->fixture->portUid()));
}

PowerSupplyPort* Node::port() const
{
    return m_frame->output().port;
}

Command* Node::createSetNodeAddressCommand(QObject* parent, int address)
{
    if (address < 0 || address > kLastAddress)
        return nullptr;
    PowerSupplyPort* port = ControllerModel::Instance()->powerSupplyPort(d->portUid);
    if (port && !port->tryChangeNodeAddress(this, address))
        return nullptr;
    return new SetNodeAddressCommand(parent, this, address);
}

QPointF Node::labelCentre(double fx, double fy)
{
    IPanAndScale& ps = d->panAndScale;
    return rotatePoint(ps.toApparentCoords(QPointF(x() + d->width * fx, y() + d->height * fy)),
                       ps.toApparentCoords(QPointF(x(), y())), -d->fixture->rotation());
}

void Node::populateAndFormatEditWidget(NodeAddressEditWidget* w)
{
    Q_ASSERT_X(w, "Node::populateAndFormatEditWidget", "w != NULL");
    w->setText(QString::number(address() + 1));
    w->selectAll();
    w->setAlignment(Qt::AlignCenter);
    const double s = d->panAndScale.scale(25.0);
    QFont font = w->font();
    font.setPixelSize(qMax(1, int(s)));
    font.setWeight(QFont::Bold);
    w->setFont(font);
    const QPointF c = labelCentre(0.5, 0.5);
    w->setGeometry(int(c.x() - s), int(c.y() - s / 2), int(2 * s), int(s));
    w->show();
    w->setFocus(Qt::OtherFocusReason);
}

double Node::x() const
{
    const Fixture* f = d->fixture;
    Q_ASSERT_X(f, "Node::x", "m_fixture != NULL");
    const QPointF p = rotatePoint(QPointF(d->x, d->y), QPointF(f->width() / 2, f->height() / 2), -f->rotation());
    return p.x() + f->x();
}

double Node::y() const
{
    const Fixture* f = d->fixture;
    Q_ASSERT_X(f, "Node::y", "m_fixture != NULL");
    const QPointF p = rotatePoint(QPointF(d->x, d->y), QPointF(f->width() / 2, f->height() / 2), -f->rotation());
    return p.y() + f->y();
}

double Node::unRotatedX() const
{
    return d->fixture->x() + d->x;
}

double Node::unRotatedY() const
{
    return d->fixture->y() + d->y;
}

void Node::setX(double x)
{
    d->x = x - d->fixture->x();
    d->fixture->layer().geometryChanged();
}

void Node::setY(double y)
{
    d->y = y - d->fixture->y();
    d->fixture->layer().geometryChanged();
}

double Node::nodeX() const
{
    return d->x;
}

double Node::nodeY() const
{
    return d->y;
}

double Node::width() const
{
    return d->width;
}

double Node::height() const
{
    return d->height;
}

void Node::setWidth(double width)
{
    d->width = width;
    d->fixture->layer().geometryChanged();
}

void Node::setHeight(double height)
{
    d->height = height;
    d->fixture->layer().geometryChanged();
}

QRectF Node::localRect() const
{
    return QRectF(d->x, d->y, d->width, d->height);
}

void Node::setLocalRect(const QRectF& rect)
{
    d->x = rect.x();
    d->y = rect.y();
    d->width = rect.width();
    d->height = rect.height();
    d->fixture->layer().geometryChanged();
}

Node::Shape Node::shape() const
{
    return d->shape;
}

void Node::setShape(Node::Shape shape)
{
    d->shape = shape;
}

void Node::setDirty()
{
    calculatePainterPath();
}

QPainterPath Node::painterPath() const
{
    QPainterPath path;
    if (d->pathShape == Node::Ellipse)
        path.addEllipse(d->pathRect);
    else if (d->pathShape == Node::Rectangle)
        path.addRect(d->pathRect);
    return path;
}

void Node::calculatePainterPath()
{
    d->pathRect = d->panAndScale.toApparentCoords(QRectF(0, 0, d->width, d->height));
    d->pathShape = d->shape;
}

QPointF Node::center() const
{
    return QPointF(d->x + d->width / 2, d->y + d->height / 2);
}

QPolygonF Node::polygon() const
{
    IPanAndScale& ps = d->panAndScale;
    const double r = -d->fixture->rotation();
    const QPointF a(ps.toApparentX(x()), ps.toApparentY(y()));
    const double w = ps.scale(d->width);
    const double h = ps.scale(d->height);
    QPolygonF polygon;
    polygon << a << rotatePoint(a + QPointF(w, 0), a, r) << rotatePoint(a + QPointF(w, h), a, r)
            << rotatePoint(a + QPointF(0, h), a, r);
    return polygon;
}

void Node::reset()
{
    m_frame->reset();
}

ZqColor Node::currentColor() const
{
    return m_frame->colour();
}

QColor Node::displayColor() const
{
    return m_frame->displaySet() ? m_displayColor : ZqColorPickerUtils::getScreenRepresentationColor(m_frame->colour());
}

QRgb Node::displayRgb() const
{
    QRgb rgb = 0;
    if (!m_frame->displaySet() && m_frame->screenRgb(&rgb))
        return rgb;
    return displayColor().rgb();
}

void Node::setCurrentColor(ZqColor& color)
{
    // The map keeps showing the colour it showed before.
    if (!m_frame->displaySet()) {
        m_displayColor = displayColor();
        m_frame->setDisplaySet();
    }
    m_frame->blend(color);
}

void Node::drawNode(QPainter& painter)
{
    painter.save();
    painter.translate(d->panAndScale.toApparentX(x()), d->panAndScale.toApparentY(y()));
    painter.rotate(-d->fixture->rotation());
    painter.drawPath(painterPath());
    painter.restore();
}

void Node::paint(QPainter* painter, const QColor& color)
{
    m_displayColor = color;
    m_frame->setDisplaySet();
    if (!painter)
        return;
    painter->save();
    painter->setPen(QColor(Qt::lightGray));
    painter->setBrush(QBrush(color));
    drawNode(*painter);
    painter->restore();
}

void Node::paint(QPainter* painter, const ZqColor& color)
{
    m_frame->paint(color);
    if (!painter)
        return;
    painter->save();
    painter->setPen(QColor(Qt::lightGray));
    painter->setBrush(QBrush(displayColor()));
    drawNode(*painter);
    painter->restore();
}

void Node::paint(QPainter* painter, const QImage& image, const QPointF& origin)
{
    const double sx = d->panAndScale.toApparentX(x() + d->width / 2) - origin.x();
    const double sy = d->panAndScale.toApparentY(y() + d->height / 2) - origin.y();
    // Beyond the image there is nothing to sample either.
    if (sx < 0 || sy < 0 || int(sx) >= image.width() || int(sy) >= image.height())
        return;
    QColor colour = image.pixelColor(int(sx), int(sy));
    colour.setAlpha(255);
    paint(painter, colour);
}

void Node::commit(QPainter* painter)
{
    m_frame->commit();
    if (painter) {
        // The brush stays set after the commit.
        painter->setBrush(QBrush(displayColor()));
        drawNode(*painter);
    }
}

void Node::paintAddress(QPainter& painter)
{
    if (!d->addressVisible)
        return;
    IPanAndScale& ps = d->panAndScale;
    double size = Impl::DMXADDRESS_PIXELS;
    if (d->fixture->nodeCount() > 1 && address() >= 99 && d->width < 3 * size)
        size *= 0.8;
    if (ps.scale(size) < 9)
        return;
    NumberPainter& numbers = Impl::numberPainter();
    numbers.setParams(painter.font(), 15, ps.scale(size), ps.scale(1.0));
    const QImage* image = numbers.renderNumber(address() + 1);
    const QPointF c = labelCentre(0.5, 0.5);
    painter.drawImage(int(c.x() - image->width() * 0.5), int(c.y() - image->height() * 0.5), *image);
}

void Node::paintConflictingAddress(QPainter& painter)
{
    const QPointF m = labelCentre(0.66, 0.5);
    const QPixmap& marker = Impl::errorPixmap();
    const QPixmap scaled =
        marker.scaledToHeight(qMax(1, int(d->panAndScale.scale(marker.height()))), Qt::SmoothTransformation);
    painter.drawPixmap(int(m.x() - scaled.width() / 2), int(m.y() - scaled.height() / 2), scaled);
}

QDomElement Node::createElement(QDomDocument& doc, bool& ok) const
{
    QDomElement e = doc.createElement(NODE_ROOT_ELEMENT);
    e.setAttribute(NODE_UID_ATTRIBUTE, d->uid);
    e.setAttribute(NODE_ADDRESS_ATTRIBUTE, address());
    e.setAttribute(NODE_ADDRESSVISIBLE_ATTRIBUTE, d->addressVisible ? 1 : 0);
    e.setAttribute(NODE_PORT_UID_ATTRIBUTE, d->portUid);
    e.setAttribute(NODE_X_ATTRIBUTE, d->x);
    e.setAttribute(NODE_Y_ATTRIBUTE, d->y);
    e.setAttribute(NODE_WIDTH_ATTRIBUTE, d->width);
    e.setAttribute(NODE_HEIGHT_ATTRIBUTE, d->height);
    e.setAttribute(NODE_TYPE_ATTRIBUTE, m_profile->type());
    e.setAttribute(NODE_SHAPE_ATTRIBUTE, int(d->shape));
    ok = true;
    return e;
}

bool Node::loadElement(const XmlElement& e, QString& error, bool keepUid)
{
    if (e.tagName() != NODE_ROOT_ELEMENT)
        return false;
    // Its place and size are drawn: a number that is not finite is refused
    // before anything changes.
    double geometry[4] = {};
    if (!readFiniteAttribute(e, NODE_X_ATTRIBUTE, QStringLiteral("0.0"), geometry[0], error)
        || !readFiniteAttribute(e, NODE_Y_ATTRIBUTE, QStringLiteral("0.0"), geometry[1], error)
        || !readFiniteAttribute(e, NODE_WIDTH_ATTRIBUTE, QStringLiteral("10.0"), geometry[2], error)
        || !readFiniteAttribute(e, NODE_HEIGHT_ATTRIBUTE, QStringLiteral("10.0"), geometry[3], error))
        return false;

    if (keepUid)
        d->uid = e.attribute(NODE_UID_ATTRIBUTE, QString());
    // Described only for a warning: a large rig reads hundreds of thousands.
    const auto where = [this](const QString& attribute) {
        return [this, &attribute] {
            return QStringLiteral("Node of fixture \"%1\" \"%2\"").arg(d->fixture->name(), attribute);
        };
    };
    d->shape = ZqCommonUtils::checkedEnum(e.attribute(NODE_SHAPE_ATTRIBUTE, QStringLiteral("0")), Rectangle, Ellipse,
                                          Rectangle, where(NODE_SHAPE_ATTRIBUTE));
    // Kept as stored, also one no port can take: the node then stays off its
    // port (below) and the file is written back as it was. Only a number no
    // universe comes near reads as "none", so address sums cannot overflow.
    const int address = e.attribute(NODE_ADDRESS_ATTRIBUTE, QStringLiteral("0")).toInt();
    if (address < -kFarAddress || address > kFarAddress) {
        qWarning().noquote() << tr("Fixture \"%1\": node address %2 is read as none")
                                    .arg(d->fixture->name())
                                    .arg(e.attribute(NODE_ADDRESS_ATTRIBUTE));
        m_frame->output().address = -1;
    } else {
        m_frame->output().address = address;
    }
    d->addressVisible = e.attribute(NODE_ADDRESSVISIBLE_ATTRIBUTE, QStringLiteral("1")).toInt() != 0;

    if (keepUid) {
        if (!e.hasAttribute(NODE_PORT_UID_ATTRIBUTE)) {
            error = QStringLiteral("Couldn't find port ");
            return false;
        }
        d->portUid = e.attribute(NODE_PORT_UID_ATTRIBUTE);
        // Nodes share their fixture's port: one text for all of them.
        if (d->portUid == d->fixture->portUid())
            d->portUid = d->fixture->portUid();
    }

    d->x = geometry[0];
    d->y = geometry[1];
    d->width = geometry[2];
    d->height = geometry[3];
    // The outline the map draws follows the size and shape just read: a node
    // whose file opened without a zoom after it (an open cancelled or refused,
    // which brings the old project back) would otherwise keep the empty one
    // it was made with, and a playing show would draw nothing of it.
    calculatePainterPath();
    d->fixture->layer().geometryChanged();

    delete m_profile;
    // An unknown layout takes the fixture's.
    m_profile = NodeProfileFactory::createProfile(
        this, ZqCommonUtils::checkedEnum(e.attribute(NODE_TYPE_ATTRIBUTE, QStringLiteral("0")), 0,
                                         NodeProfileFactory::TypeCount - 1, d->fixture->nodeType(),
                                         where(NODE_TYPE_ATTRIBUTE)));
    m_profile->attach(m_frame);

    Q_ASSERT_X(d->fixture, "Node::loadElement", "fixture()");
    d->fixture->addNode(*this);
    m_profile->setCurveType(d->fixture->curveType());
    m_profile->setOnBoardCurveType(d->fixture->onBoardCurveType());

    if (!keepUid)
        return true;
    // Filed once, now that the node's byte count is known; the fixture has
    // named its port before its nodes load.
    PowerSupplyPort* port = ControllerModel::Instance()->powerSupplyPort(d->fixture->portUid());
    if (!port && !d->portUid.isEmpty()) {
        m_frame->output().port = nullptr;
        error = QStringLiteral("Couldn't find port ") + d->portUid;
        return false;
    }
    fileInto(port);
    return true;
}

void Node::fileInto(PowerSupplyPort* port)
{
    NodeOutput& out = m_frame->output();
    out.port = nullptr;
    if (!port)
        return;
    if (port->insertAddressedNode(this)) {
        out.port = port;
        return;
    }
    // One node with an address its port cannot take must not cost the
    // user the rest of the map: it waits, off the port, for a new address.
    qWarning().noquote() << tr("Fixture \"%1\": the node at address %2 does not fit port \"%3\" (addresses 1 to "
                               "%4) and is left off it")
                                .arg(d->fixture->name())
                                .arg(qlonglong(address()) + 1)
                                .arg(port->portName())
                                .arg(port->maxBufferSize());
}

XmlElement Node::firstElement(const XmlElement& parent)
{
    return parent.firstChildElement(NODE_ROOT_ELEMENT);
}

bool Node::fromElement(XmlElement& e, IPanAndScale& panAndScale, Fixture* fixture, QString& error,
                       Node*& node, bool keepUid)
{
    node = nullptr;
    if (e.isNull())
        return true;
    node = new Node(panAndScale, fixture, !keepUid);
    if (!node->loadElement(e, error, keepUid))
        return false;
    e = e.nextSiblingElement(NODE_ROOT_ELEMENT);
    return true;
}

bool Node::nodeFromElement(XmlElement& e, IPanAndScale& panAndScale, Fixture* fixture, QString& error,
                           Node*& node)
{
    return fromElement(e, panAndScale, fixture, error, node, true);
}

bool Node::uniqueNodeFromElement(XmlElement& e, IPanAndScale& panAndScale, Fixture* fixture, QString& error,
                                 Node*& node)
{
    return fromElement(e, panAndScale, fixture, error, node, false);
}

QJSValue nodeToScriptValue(QJSEngine* engine, Node* const& node)
{
    QJSEngine::setObjectOwnership(node, QJSEngine::CppOwnership);
    return engine->newQObject(node);
}

void nodeFromScriptValue(const QJSValue& value, Node*& node)
{
    node = qobject_cast<Node*>(value.toQObject());
}
