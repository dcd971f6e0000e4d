/*
 * Holds the map's background picture and annotations: loads, saves and paints them, and turns
 * mouse input into selections, drags and undoable commands. A small state machine driven by the
 * layer's own signals switches between inactive, active, marquee and drag and drop, and enter()
 * runs the work of the new state. Selection lives in several places at once (the annotation's
 * active flag, m_selected, m_selection and the drag tracker's connections), which
 * setAnnotationSelected() changes together. The property table follows from it: selected
 * annotations come first, then the picture, then the default.
 */
#include "backgroundlayer.h"

#include "dragpos.h"
#include "mapwidget.h"
#include "marquee.h"
#include "menuitem.h"

#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "groups/background.h"
#include "project/picturereader.h"
#include "project/project.h"
#include "project/xmltree.h"
#include "selection/annotationselection.h"
#include "selection/clipboarddocument.h"
#include "selection/propertytable.h"
#include "selection/selectionmanager.h"
#include "shell/preferences.h"
#include "shell/prompts.h"
#include "shell/widgetutils.h"
#include "undo/backgroundimagecommand.h"
#include "undo/command.h"
#include "undo/macrocommand.h"
#include "zqcommon/domtext.h"
#include "zqcommon/keyboardstate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QLinearGradient>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

static const QString BACKGROUND_LAYER_ELEMENT = QStringLiteral("BackgroundLayer");
static const QString BACKGROUND_IMAGE_ATTRIBUTE = QStringLiteral("backgroundImage");
static const QString BACKGROUND_IMAGE_WIDTH_ATTRIBUTE = QStringLiteral("backgroundImageWidth");
static const QString BACKGROUND_IMAGE_HEIGHT_ATTRIBUTE = QStringLiteral("backgroundImageHeight");
static const QString BACKGROUND_IMAGE_X_ATTRIBUTE = QStringLiteral("backgroundImageX");
static const QString BACKGROUND_IMAGE_Y_ATTRIBUTE = QStringLiteral("backgroundImageY");
// Read by loadElement() but not written by createElement(), which stores a width and a height;
// hence it is missing from the declared order below.
static const QString BACKGROUND_IMAGE_SCALE_ATTRIBUTE = QStringLiteral("backgroundImageScale");
// The order the file has always listed them in.
[[maybe_unused]] static const bool kBackgroundLayerAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    BACKGROUND_LAYER_ELEMENT,
    {BACKGROUND_IMAGE_ATTRIBUTE, BACKGROUND_IMAGE_WIDTH_ATTRIBUTE, BACKGROUND_IMAGE_HEIGHT_ATTRIBUTE,
     BACKGROUND_IMAGE_X_ATTRIBUTE, BACKGROUND_IMAGE_Y_ATTRIBUTE});
static const QString ANNOTATION_TYPE_MIME = QStringLiteral("data/x-annotation-type");

namespace {

// A picture refused for its size: which, and what size would do.
QString tooLargeText(const QString& path, const PictureReader& reader)
{
    // A free function has no tr() of its own, so the class lends its translation context. Both
    // texts go in with one arg() call, so a path that happens to contain "%2" is not itself filled
    // in.
    return BackgroundLayer::tr("%1 is too large to show on the map. %2 Please scale it down and choose it again.")
        .arg(QDir::toNativeSeparators(path), reader.sizeAdvice());
}

// A number attribute read as single precision; missing, unreadable or not
// finite text gives the default.
double readFloat(const XmlElement& e, const QString& name, double def)
{
    bool ok = false;
    // The C locale reads a decimal point whatever the system language is. Single precision rounds
    // the value: "0.1" comes back as about 0.1000000015 once widened to double.
    const float v = QLocale::c().toFloat(e.attribute(name).trimmed(), &ok);
    return ok && std::isfinite(v) ? double(v) : def;
}

int readInt(const XmlElement& e, const QString& name, int def)
{
    bool ok = false;
    // Only whole numbers count: "12.5" or an empty text gives the default.
    const int v = e.attribute(name).trimmed().toInt(&ok);
    return ok ? v : def;
}

// Widget pixels from a real number, without leaving the int range.
int toPixel(double v)
{
    // Only NaN differs from itself, and clamping would not remove it.
    if (!(v == v))
        return 0;
    // Half the int range leaves room to add a further offset without overflow. floor() rounds
    // towards minus infinity, so -0.5 becomes -1 and positions do not bunch up around 0.
    return int(std::clamp(std::floor(v), double(INT_MIN / 2), double(INT_MAX / 2)));
}

bool shiftOrControlHeld()
{
    return ZqCommonUtils::KeyboardState::modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}

QAction* separator(QObject* parent)
{
    auto* action = new QAction(parent);
    action->setSeparator(true);
    return action;
}

} // namespace

// Creating the layer also acts outside it: the closing enter(InactiveState) gives the map widget
// the focus, shows the default property table and clears the selection manager's selection. The
// helper objects are made first because the connections below need them.
BackgroundLayer::BackgroundLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale)
    : Layer(parent, map, panAndScale), m_annotationModel(AnnotationModel::Instance())
{
    setObjectName(QStringLiteral("BackgroundLayer"));
    m_dragPos = new DragPos(this, 0, 0);
    m_marquee = new Marquee(this, 0, 0);
    m_background = new Background(this, this);
    m_selection = new AnnotationSelection(*this);

    SelectionManager* sm = SelectionManager::Instance();
    for (QAction* a : {sm->createCutAction(nullptr), sm->createCopyAction(nullptr), sm->createPasteAction(nullptr),
                       sm->createDeleteAction(nullptr), sm->createSelectAllAction(nullptr)})
        m_menuItems.append(new MenuItem(a));
    m_menuItems.append(new MenuItem(separator(this)));
    auto* choose = new QAction(tr("Choose Image..."), this);
    choose->setObjectName(QStringLiteral("chooseBackgroundImage"));
    m_menuItems.append(new MenuItem(choose));
    connect(choose, &QAction::triggered, this, &BackgroundLayer::on_chooseBackgroundImage_triggered);
    m_clearImageAction = new QAction(tr("Clear Image"), this);
    m_clearImageAction->setObjectName(QStringLiteral("clearBackgroundImage"));
    m_menuItems.append(new MenuItem(m_clearImageAction));
    connect(m_clearImageAction, &QAction::triggered, this, &BackgroundLayer::on_clearBackgroundImage_triggered);

    connect(m_annotationModel, &AnnotationModel::annotationAdded, this, &BackgroundLayer::handleAnnotationAdded);
    connect(m_annotationModel, &AnnotationModel::annotationRemoved, this, &BackgroundLayer::needsUpdate);
    connect(m_annotationModel, &AnnotationModel::dataChanged, this, &BackgroundLayer::needsUpdate);
    connect(m_annotationModel, &AnnotationModel::cleared, this, &BackgroundLayer::forgetSelection);
    connect(m_background, &Background::imageSizeChanged, this, &BackgroundLayer::needsUpdate);
    connect(m_background, &Background::imagePositionChanged, this, &BackgroundLayer::needsUpdate);
    // Before the state changes below: activation work runs ahead of the entry work.
    connect(this, &BackgroundLayer::activated, this, &BackgroundLayer::handleLayerActivated);

    // The activation states move during the emission of the layer's own signals.
    auto transition = [this](auto signal, State from, State to) {
        // Each signal is tied to one starting state and does nothing in the others. For example,
        // startMarqueeing() begins a marquee from ActiveOnlyState, but is ignored while the layer
        // is inactive.
        connect(this, signal, this, [this, from, to] {
            if (m_state == from)
                enter(to);
        });
    };
    transition(&BackgroundLayer::activated, InactiveState, ActiveOnlyState);
    transition(&BackgroundLayer::deactivated, ActiveOnlyState, InactiveState);
    transition(&BackgroundLayer::startDraggingNewObject, ActiveOnlyState, DragNDropState);
    transition(&BackgroundLayer::stopDraggingNewObject, DragNDropState, ActiveOnlyState);
    transition(&BackgroundLayer::startMarqueeing, ActiveOnlyState, MarqueeState);
    // handleMouseRelease() emits this signal for every release; the state check makes it matter
    // only while a marquee is running.
    transition(&BackgroundLayer::mousePressReleaseCaught, MarqueeState, ActiveOnlyState);
    // The activation states start at once, so no early activation is missed.
    enter(InactiveState);
}

BackgroundLayer::~BackgroundLayer()
{
    // The menu items were created without a parent, so the layer deletes them itself.
    qDeleteAll(m_menuItems);
}

// ---------------------------------------------------------------- document

void BackgroundLayer::clear()
{
    setImage(QString(), 0, 0);
    // The next project must not inherit this one's picture size: a file
    // without a picture keeps its sizes "natural" (-1).
    m_background->reset();
    // The selection goes while the model still holds its annotations, because deselecting walks
    // that list and changes each one in it.
    clearAnnotationSelection();
    m_annotationModel->clear();
}

QDomElement BackgroundLayer::createElement(QDomDocument& doc, bool& ok)
{
    ok = true;
    QDomElement e = doc.createElement(BACKGROUND_LAYER_ELEMENT);
    e.setAttribute(BACKGROUND_IMAGE_ATTRIBUTE, m_imagePath);
    e.setAttribute(BACKGROUND_IMAGE_WIDTH_ATTRIBUTE, m_background->getImageWidth());
    e.setAttribute(BACKGROUND_IMAGE_HEIGHT_ATTRIBUTE, m_background->getImageHeight());
    // The shortest text that still reads back as the same double, so 0.1 is not written as
    // 0.10000000000000001.
    e.setAttribute(BACKGROUND_IMAGE_X_ATTRIBUTE,
                   QString::number(m_background->getImageXOffset(), 'g', QLocale::FloatingPointShortest));
    e.setAttribute(BACKGROUND_IMAGE_Y_ATTRIBUTE,
                   QString::number(m_background->getImageYOffset(), 'g', QLocale::FloatingPointShortest));
    bool annotationsOk = true;
    e.appendChild(m_annotationModel->createElement(doc, annotationsOk));
    // The element is returned even so, without a complete annotation part; ok is what tells the
    // caller.
    if (!annotationsOk) {
        ok = false;
        qDebug() << "AnnotationModel failed to create xml element";
    }
    return e;
}

bool BackgroundLayer::loadElement(const XmlElement& mapElement, QString& error)
{
    XmlElement e = mapElement.firstChildElement(BACKGROUND_LAYER_ELEMENT);
    // Without the element the picture is cleared, but the annotations are left as they are.
    if (e.isNull()) {
        setImage(QString(), 0, 0);
        return true;
    }
    const double x = readFloat(e, BACKGROUND_IMAGE_X_ATTRIBUTE, 0.0);
    const double y = readFloat(e, BACKGROUND_IMAGE_Y_ATTRIBUTE, 0.0);
    // Comes before the size or scale is applied, because setImage() gives the background the
    // default size of the new picture.
    setImage(e.attribute(BACKGROUND_IMAGE_ATTRIBUTE), x, y);

    // A stored scale of 0 or more wins, and width and height are then not read. The default of -1
    // stands for a missing scale and so leads to the other branch.
    const double scale = readFloat(e, BACKGROUND_IMAGE_SCALE_ATTRIBUTE, -1.0);
    if (scale >= 0.0) {
        m_background->setImageXScale(scale);
        m_background->setImageYScale(scale);
    } else {
        m_background->setImageWidth(readInt(e, BACKGROUND_IMAGE_WIDTH_ATTRIBUTE, -1));
        m_background->setImageHeight(readInt(e, BACKGROUND_IMAGE_HEIGHT_ATTRIBUTE, -1));
    }

    // A failure here leaves the rest of the map loaded; its text stays in error.
    m_annotationModel->loadElement(e, error, *mapWidget());
    // The active flag is all the annotations bring along. Passing it through
    // setAnnotationSelected() adds the selection entries and the drag tracker that go with it.
    for (Annotation* a : m_annotationModel->annotationList())
        setAnnotationSelected(a, a->active());
    // Selected annotations show as selected only while this page is active.
    if (m_state == InactiveState) {
        for (Annotation* a : selectedAnnotations())
            a->setActive(false);
    }
    return true;
}

// Counts only the annotations, not the picture. Without annotations the result is an empty
// rectangle at the origin.
QRectF BackgroundLayer::boundaryRect() const
{
    const QList<Annotation*> list = m_annotationModel->annotationList();
    if (list.isEmpty())
        return QRectF(0, 0, 0, 0);
    QRectF r = list.first()->rect();
    for (Annotation* a : list)
        r = r.united(a->rect());
    return r;
}

// ---------------------------------------------------------------- the image

void BackgroundLayer::setImage(const QString& path, double x, double y)
{
    // Every trace of the old picture goes first, its scaled copy and key included, so a path that
    // cannot be loaded leaves no picture behind.
    m_imageScale = 1.0;
    m_imagePath = path;
    m_image = QImage();
    m_scaledImage = QImage();
    m_scaledKey = ScaledKey();

    if (path.isEmpty()) {
        if (m_selection->count() == 0)
            PropertyTable::Instance()->showDefaultModel();
    } else {
        // The reader refuses truncated, non-image and oversized files alike.
        PictureReader reader(path);
        // The file is read anew on each call. The project's image cache is only the fallback when
        // that fails, so a picture whose file has since gone can still be shown; a successful read
        // is put into the cache for that purpose.
        QImage image = reader.read();
        bool tooLarge = false;
        if (image.isNull()) {
            if (const QImage* cached = Project::Instance()->image(path)) {
                image = *cached;
            } else if (QFileInfo::exists(path)) {
                tooLarge = reader.tooLarge();
                qDebug().noquote() << "Background image is not an image:" << ('"' + path + '"')
                                   << reader.errorString();
            } else {
                qDebug().noquote() << "Failed to find background image: " << ('"' + path + '"');
            }
        } else {
            Project::Instance()->addImageToCache(path, image);
        }
        if (image.isNull()) {
            if (tooLarge)
                WidgetUtils::errorMsg(tooLargeText(path, reader));
            else
                WidgetUtils::errorMsg(tr("Invalid background image file! (%1)").arg(path));
            // The path is forgotten along with the picture, so createElement() does not save one
            // that was refused.
            m_imagePath.clear();
        } else {
            // Both formats use 32 bits per pixel. paintImage() depends on this, since it copies
            // pixels as quint32 values; another format here would make it read wrong pixels.
            const QImage::Format format =
                image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
            m_image = image.format() == format ? image : image.convertToFormat(format);
            m_background->setDefaultImageHeight(m_image.height());
            m_background->setDefaultImageWidth(m_image.width());
            if (m_selection->count() == 0)
                PropertyTable::Instance()->setModel(m_background, m_background->itemDelegate());
        }
    }
    // The offset is stored even when there is no picture, so clearing with (0, 0) also removes the
    // old position.
    m_background->setImageXOffset(x);
    m_background->setImageYOffset(y);
}

// Moves the picture back to the origin as well. setImage() does not emit needsUpdate() itself, so
// it is done here.
void BackgroundLayer::setBackgroundImage(const QString& path)
{
    setImage(path, 0, 0);
    emit needsUpdate();
}

void BackgroundLayer::setBackgroundImageScale(double scale)
{
    m_imageScale = scale;
    emit needsUpdate();
}

// These accessors forward to the background object, which holds the size, scale and offset. The
// setters emit no needsUpdate() of their own; the constructor connects the background's size and
// position signals to it instead.
int BackgroundLayer::getBackgroundImageWidth() const { return m_background->getImageWidth(); }
int BackgroundLayer::getBackgroundImageHeight() const { return m_background->getImageHeight(); }
void BackgroundLayer::setBackgroundImageWidth(int width) { m_background->setImageWidth(width); }
void BackgroundLayer::setBackgroundImageHeight(int height) { m_background->setImageHeight(height); }
double BackgroundLayer::getBackgroundImageX() const { return m_background->getImageXOffset(); }
double BackgroundLayer::getBackgroundImageY() const { return m_background->getImageYOffset(); }
void BackgroundLayer::setBackgroundImageX(double x) { m_background->setImageXOffset(x); }
void BackgroundLayer::setBackgroundImageY(double y) { m_background->setImageYOffset(y); }
double BackgroundLayer::getBackgroundImageXScale() const { return m_background->getImageXScale(); }
double BackgroundLayer::getBackgroundImageYScale() const { return m_background->getImageYScale(); }
void BackgroundLayer::setBackgroundImageXScale(double scale) { m_background->setImageXScale(scale); }
void BackgroundLayer::setBackgroundImageYScale(double scale) { m_background->setImageYScale(scale); }
int BackgroundLayer::getBackgroundImageDefaultWidth() const { return m_background->getDefaultImageWidth(); }
int BackgroundLayer::getBackgroundImageDefaultHeight() const { return m_background->getDefaultImageHeight(); }
void BackgroundLayer::setBackgroundImageDefaultWidth(int width) { m_background->setDefaultImageWidth(width); }
void BackgroundLayer::setBackgroundImageDefaultHeight(int height) { m_background->setDefaultImageHeight(height); }

// ---------------------------------------------------------------- painting

void BackgroundLayer::setDrawGrid(bool draw)
{
    m_drawGrid = draw;
}

// Prepares a strip one pixel wide that paintLayer() repeats across the window as a brush, so the
// gradient is worked out once per colour and not at each paint. A factor below 100 makes darker()
// lighten the colour slightly.
void BackgroundLayer::setColor(const QColor& color)
{
    m_bandColor = color;
    QPixmap strip(1, 450);
    QPainter p(&strip);
    QLinearGradient gradient(0, 0, 1, 450);
    gradient.setColorAt(0, color.darker(93));
    gradient.setColorAt(1, Qt::white);
    p.fillRect(strip.rect(), gradient);
    p.end();
    m_bandStrip = strip;
}

void BackgroundLayer::paintLayer(QPainter& painter, int left, int top, int width, int height, bool paintAnnotations)
{
    // Both values are kept after this call, so a later call of the short overload still uses this
    // area and this annotation setting.
    m_visibleArea = QRect(left, top, width, height);
    m_paintAnnotations = paintAnnotations;
    paintLayer(painter);
}

void BackgroundLayer::paintLayer(QPainter& painter)
{
    // The painting order is back to front: colour band, picture, grid, annotations, marquee.
    // Saving the painter state keeps changes made on the way from reaching the caller.
    painter.save();
    if (!m_bandStrip.isNull()) {
        const QRect viewport = painter.viewport();
        painter.fillRect(QRect(viewport.left(), viewport.top(), viewport.width(), m_bandStrip.height()),
                         QBrush(m_bandStrip));
    }
    if (!m_image.isNull())
        paintImage(painter);
    if (m_drawGrid)
        paintGrid(painter);
    // Annotations get their editing look, and the marquee is drawn, only while this layer is the
    // active one and nothing is being printed.
    const bool editable = mapWidget()->activeLayer() == BackgroundLayerType && !mapWidget()->printing();
    if (m_paintAnnotations) {
        for (Annotation* a : m_annotationModel->annotationList())
            a->paint(painter, editable);
    }
    if (editable)
        m_marquee->paint(painter);
    painter.restore();
}

void BackgroundLayer::paintImage(QPainter& painter)
{
    // The displayed size in map units times the zoom; whole pixels, kept
    // within the int range.
    const IPanAndScale* map = panAndScale();
    const qint64 w = Background::toSize(map->scale(double(m_background->getImageWidth())));
    const qint64 h = Background::toSize(map->scale(double(m_background->getImageHeight())));
    if (w <= 0 || h <= 0)
        return;
    const QPointF topLeft =
        map->toApparentCoords(QPointF(m_background->getImageXOffset(), m_background->getImageYOffset()));
    const qint64 tx = toPixel(topLeft.x());
    const qint64 ty = toPixel(topLeft.y());

    // Only the visible part is ever scaled: a huge displayed size costs no memory.
    const QRect visible = m_visibleArea.isValid() ? m_visibleArea : painter.viewport();
    // Finds the visible part in the picture's own displayed pixels. A picture shown 1000 wide with
    // its left edge at -300, in a view from 0 to 400, gives x0 = 300 and x1 = 700, so 400 columns
    // are scaled. The sums are done in 64 bits, as the sizes can come near the int limits.
    const qint64 x0 = std::max<qint64>(0, qint64(visible.left()) - tx);
    const qint64 y0 = std::max<qint64>(0, qint64(visible.top()) - ty);
    const qint64 x1 = std::min<qint64>(w, qint64(visible.left()) + visible.width() - tx);
    const qint64 y1 = std::min<qint64>(h, qint64(visible.top()) + visible.height() - ty);
    if (x1 <= x0 || y1 <= y0)
        return;
    const QRect crop(int(x0), int(y0), int(x1 - x0), int(y1 - y0));

    // The key holds everything the scaled copy depends on. Zooming changes the size, and panning
    // usually changes the crop, so both rebuild it; repainting the same view does not.
    ScaledKey key;
    key.image = m_image.cacheKey();
    key.width = int(w);
    key.height = int(h);
    key.crop = crop;
    if (m_scaledImage.isNull() || !(key == m_scaledKey)) {
        // Nearest pixel, no smoothing: each target pixel takes the source
        // pixel it falls on.
        QImage scaled(crop.size(), m_image.format());
        if (scaled.isNull())
            return; // out of memory for the visible area: skip the image
        const qint64 sw = m_image.width();
        const qint64 sh = m_image.height();
        // The source column is the same in every row, so it is looked up rather than divided out
        // per pixel. With a source 100 wide shown 400 wide, target column 250 takes column 250 *
        // 100 / 400 = 62. Target columns stay below w, so the result stays below the source width.
        std::vector<int> column(size_t(crop.width()));
        for (int i = 0; i < crop.width(); ++i)
            column[size_t(i)] = int((qint64(crop.x()) + i) * sw / w);
        for (int j = 0; j < crop.height(); ++j) {
            const int sy = int((qint64(crop.y()) + j) * sh / h);
            const auto* src = reinterpret_cast<const quint32*>(m_image.constScanLine(sy));
            auto* dst = reinterpret_cast<quint32*>(scaled.scanLine(j));
            for (int i = 0; i < crop.width(); ++i)
                dst[i] = src[column[size_t(i)]];
        }
        m_scaledImage = scaled;
        m_scaledKey = key;
    }
    painter.drawImage(QPoint(int(tx + crop.x()), int(ty + crop.y())), m_scaledImage);
}

void BackgroundLayer::paintGrid(QPainter& painter)
{
    const IPanAndScale* map = panAndScale();
    const double d = map->scale(3.5);
    // Written as a negated comparison so that NaN also ends the painting here.
    if (!(d > 0.3))
        return;
    // The grid size of the map: never below one map unit.
    const double s = map->scale(double(map->gridSize()));
    // A spacing below one pixel leaves no room for a dot.
    if (!(s >= 1.0) || !std::isfinite(s))
        return;
    const int dot = int(d);
    // The dot sits in the tile's top-left corner; the rest of the tile is
    // transparent, so a tile just large enough for the dot draws the same.
    const int tile = int(std::min<double>(std::floor(s), dot + 2));
    const QRect visible = m_visibleArea.isValid() ? m_visibleArea : painter.viewport();
    if (visible.width() <= 0 || visible.height() <= 0)
        return;

    // The strip is one row of dots and is the same at every height, so the top edge is not part of
    // the key: vertical panning alone reuses it.
    GridKey key;
    key.spacing = s;
    key.dot = dot;
    key.left = visible.left();
    key.width = visible.width();
    if (m_gridStrip.isNull() || !(key == m_gridKey)) {
        QImage strip(visible.width(), tile, QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::transparent);
        QImage dotTile(tile, tile, QImage::Format_ARGB32_Premultiplied);
        dotTile.fill(Qt::transparent);
        {
            // The inner block ends this painter before the finished tile is drawn into the strip.
            QPainter tp(&dotTile);
            tp.setRenderHint(QPainter::Antialiasing, true);
            tp.setPen(Qt::NoPen);
            tp.setBrush(Qt::gray);
            tp.drawEllipse(QRectF(0, 0, dot, dot));
        }
        QPainter sp(&strip);
        // The dots are placed from the widget's own origin.
        const double end = double(visible.left()) + visible.width();
        // Taking the tile size off first keeps a dot that the left edge cuts. With left = 45, tile
        // = 9 and s = 20 the loop starts at index 1, and index 2 lands at 40 - 45 = -5, partly
        // visible. Multiplying instead of adding up whole steps stops drift: a spacing of 10.4
        // gives 0, 10, 20, 31, 41.
        for (double i = std::max(0.0, std::floor((visible.left() - tile) / s)); i * s < end; i += 1.0)
            sp.drawImage(QPointF(std::trunc(i * s) - visible.left(), 0), dotTile);
        sp.end();
        m_gridStrip = strip;
        m_gridKey = key;
    }
    const double end = double(visible.top()) + visible.height();
    // Rows follow the same rule as the dots within the strip: they start one tile early and there
    // are none above the widget's origin.
    for (double j = std::max(0.0, std::floor((visible.top() - tile) / s)); j * s < end; j += 1.0)
        painter.drawImage(QPointF(visible.left(), std::trunc(j * s)), m_gridStrip);
}

// ---------------------------------------------------------------- menu

QList<QAction*> BackgroundLayer::contextMenuActions() const
{
    QList<QAction*> actions;
    for (MenuItem* item : m_menuItems)
        actions.append(item->action());
    return actions;
}

void BackgroundLayer::contextMenuEvent(QContextMenuEvent* event)
{
    SelectionManager* sm = SelectionManager::Instance();
    const bool anySelected = m_selection->count() > 0;
    // The enabled states are brought up to date just before the menu opens, from the selection and
    // picture of that moment.
    sm->createCutAction(nullptr)->setEnabled(anySelected);
    sm->createCopyAction(nullptr)->setEnabled(anySelected);
    m_clearImageAction->setEnabled(hasImage());
    // The menu lives only for this call. It does not own the actions added to it, so they outlast
    // it and can be used again next time.
    QMenu menu;
    for (MenuItem* item : std::as_const(m_menuItems))
        menu.addAction(item->action());
    Prompts::instance()->execMenu(&menu, event->globalPos());
}

void BackgroundLayer::on_chooseBackgroundImage_triggered()
{
    Preferences* prefs = Preferences::Instance();
    const QString file =
        Prompts::instance()->getOpenFileName(QApplication::activeWindow(), tr("Choose Background Image"),
                                             prefs->lastAccessedDirectoryPath(), WidgetUtils::supportedImageFileTypes());
    if (file.isEmpty())
        return;
    prefs->setLastAccessedDirectoryPath(file);
    // A file that gives no picture changes nothing: no step, the old image stays.
    PictureReader reader(file);
    // The picture read here only serves as a test; the command is given the path, not the image.
    if (reader.read().isNull()) {
        qDebug().noquote() << "Background image refused:" << ('"' + file + '"') << reader.errorString();
        if (reader.tooLarge())
            WidgetUtils::errorMsg(tooLargeText(file, reader));
        else
            WidgetUtils::errorMsg(tr("%1 is not an image that can be shown on the map (%2).")
                                      .arg(QDir::toNativeSeparators(file), reader.errorString()));
        return;
    }
    Command* command = new BackgroundImageCommand(this, file);
    command->setDescription(tr("Change Background Image"));
    // If execute() returns false, the command is still ours and is deleted. After true it must not
    // be touched here. The other commands in this layer are handled in the same way.
    if (!command->execute())
        delete command;
}

void BackgroundLayer::on_clearBackgroundImage_triggered()
{
    // An empty path stands for no picture, so clearing is the same undoable command as choosing.
    Command* command = new BackgroundImageCommand(this, QString());
    command->setDescription(tr("Clear Background Image"));
    if (!command->execute())
        delete command;
}

// ---------------------------------------------------------------- activation

void BackgroundLayer::setActive(bool active)
{
    // Only emits. The state change and the work that goes with it hang on the connections made in
    // the constructor.
    if (active)
        emit activated();
    else
        emit deactivated();
}

void BackgroundLayer::enter(State state)
{
    // Set before the handler runs, so that anything the handler sets off already sees the new
    // state. The starting state is not checked here; that is the job of the connections in the
    // constructor.
    m_state = state;
    switch (state) {
    case InactiveState:
        handleInactiveStateEntered();
        break;
    case ActiveOnlyState:
        handleActiveOnlyStateEntered();
        break;
    case DragNDropState:
        handledragNDropStateEntered();
        break;
    case MarqueeState:
        handleMarqueeStateEntered();
        break;
    }
}

void BackgroundLayer::routePropertyTable()
{
    PropertyTable* table = PropertyTable::Instance();
    if (m_selection->count() > 0)
        table->setModel(m_selection, m_selection->itemDelegate());
    else if (hasImage())
        table->setModel(m_background, m_background->itemDelegate());
    else
        table->showDefaultModel();
}

void BackgroundLayer::handleLayerActivated()
{
    // Takes back what leaving the page did: the selected annotations show as active again, and the
    // property table and selection manager return to this layer's selection.
    for (Annotation* a : selectedAnnotations())
        a->setActive(true);
    routePropertyTable();
    SelectionManager* sm = SelectionManager::Instance();
    sm->setSelection(m_selection);
    sm->updateLayerSelection(sm->getClipboardData());
}

void BackgroundLayer::handleActiveOnlyStateEntered()
{
    // This is how a marquee ends: a mouse release moves MarqueeState to ActiveOnlyState, and
    // entering that state closes the band and records the step.
    if (m_marquee->dragging())
        stopMarquee(nullptr);
    if (m_selection->count() == 0 && hasImage())
        PropertyTable::Instance()->setModel(m_background, m_background->itemDelegate());
}

void BackgroundLayer::handleInactiveStateEntered()
{
    // Still selected, but not shown as such while another page is active.
    for (Annotation* a : selectedAnnotations())
        a->setActive(false);
    mapWidget()->setFocus(Qt::OtherFocusReason);
    PropertyTable::Instance()->showDefaultModel();
    SelectionManager::Instance()->setSelection(nullptr);
    mapWidget()->resetCursor();
}

void BackgroundLayer::handledragNDropStateEntered() {}

void BackgroundLayer::handleMarqueeStateEntered()
{
    // handleMousePress() stores its event before it emits startMarqueeing(), so the start position
    // and modifier keys are at hand here.
    startMarquee(m_lastPressEvent.get());
}

void BackgroundLayer::handleAnnotationAdded(const QString&)
{
    emit needsUpdate();
}

// ---------------------------------------------------------------- selection

QList<Annotation*> BackgroundLayer::annotations() const
{
    return m_annotationModel->annotationList();
}

void BackgroundLayer::setAnnotationSelected(Annotation* annotation, bool selected)
{
    if (!annotation)
        return;
    if (selected) {
        annotation->setActive(true);
        m_selected.insert(annotation->uid(), annotation);
        // The check keeps the list free of duplicates, as this method may be called for an
        // annotation that is already selected.
        if (!m_selection->contains(annotation))
            m_selection->addAnnotation(annotation);
        // One tracker per annotation, kept as long as the layer.
        DragPos* tracker = annotation->getDragPos();
        // A tracker that belongs to another parent is replaced, so the annotation follows one that
        // lives as long as this layer.
        if (!tracker || tracker->parent() != this) {
            tracker = new DragPos(this, 0, 0);
            annotation->setDragPos(tracker);
        }
        // Selecting twice must not connect twice, or every mouse move would reach the annotation's
        // drag handler two times.
        connect(tracker, &DragPos::startDrag, annotation, &Annotation::handleStartDrag, Qt::UniqueConnection);
        connect(tracker, &DragPos::currentDeltaPosChanged, annotation, &Annotation::handleDrag,
                Qt::UniqueConnection);
        connect(tracker, &DragPos::stopDrag, annotation, &Annotation::handleStopDrag, Qt::UniqueConnection);
        // The annotation selected last becomes the current one.
        m_currentAnnotation = annotation;
    } else {
        // Cuts the tracker off from the annotation but keeps it, so the next selection can connect
        // it again.
        if (DragPos* tracker = annotation->getDragPos())
            disconnect(tracker, nullptr, annotation, nullptr);
        annotation->setActive(false);
        m_selected.remove(annotation->uid());
        if (m_selection->contains(annotation))
            m_selection->removeAnnotation(annotation);
    }
    routePropertyTable();
    SelectionManager::Instance()->setSelection(m_selection);
}

bool BackgroundLayer::clearAnnotationSelection()
{
    m_currentAnnotation = nullptr;
    m_selected.clear();
    m_selection->clear();
    // Emptying the lists is not enough: the annotations still have their active flags and tracker
    // connections, which this loop removes one by one.
    for (Annotation* a : m_annotationModel->annotationList())
        setAnnotationSelected(a, false);
    return true;
}

void BackgroundLayer::forgetSelection()
{
    // The model is about to destroy every annotation.
    m_currentAnnotation = nullptr;
    m_selected.clear();
    m_selection->clear();
    // The marquee's lists go too, so that a band still open has nothing left to record about the
    // old annotations.
    m_marqueeSelected.clear();
    m_replacedPicks.clear();
}

// Adds to the selection rather than replacing it; prepare_SetCurrentAnnotation() is the one that
// may clear it first. An unknown uid leaves the selection alone, but there is then no current
// annotation and null is returned.
Annotation* BackgroundLayer::setCurrentAnnotation(const QString& uid)
{
    PropertyTable* table = PropertyTable::Instance();
    table->showDefaultModel();
    Annotation* annotation = m_annotationModel->getAnnotation(uid);
    m_currentAnnotation = annotation;
    if (!annotation) {
        emit needsUpdate();
        return nullptr;
    }
    setAnnotationSelected(annotation, true);
    emit annotationActivated(annotation->uid());
    if (m_selection->count() > 0)
        table->setModel(m_selection, m_selection->itemDelegate());
    emit needsUpdate();
    return annotation;
}

Annotation* BackgroundLayer::prepare_SetCurrentAnnotation(const QString& uid)
{
    // Holding Shift or Control extends the selection, unless m_forceClearSelection overrules the
    // keys.
    if (!shiftOrControlHeld() || m_forceClearSelection)
        clearAnnotationSelection();
    return setCurrentAnnotation(uid);
}

Annotation* BackgroundLayer::currentAnnotation() const
{
    return m_currentAnnotation;
}

QString BackgroundLayer::currentAnnotationUid() const
{
    return m_currentAnnotation ? m_currentAnnotation->uid() : QString();
}

void BackgroundLayer::addAnnotation(Annotation* annotation)
{
    // Selected before it joins the model, so receivers of the model's annotationAdded signal
    // already find it selected.
    setAnnotationSelected(annotation, true);
    m_annotationModel->addAnnotation(annotation);
    SelectionManager::Instance()->updateSelectionState();
}

void BackgroundLayer::removeAnnotation(Annotation* annotation)
{
    // Deselected first, so that no selection entry or tracker connection still refers to an
    // annotation that has left the model.
    setAnnotationSelected(annotation, false);
    m_annotationModel->removeAnnotation(annotation);
}

QList<Annotation*> BackgroundLayer::pasteAnnotations(const XmlElement& first)
{
    QList<Annotation*> pasted;
    // A working copy, since a successful read moves it on to the next annotation.
    XmlElement element = first;
    while (!element.isNull()) {
        Annotation* annotation = nullptr;
        QString error;
        // The model owns them once added; until then it is their parent too.
        if (!Annotation::uniqueAnnotationFromElement(element, m_annotationModel, error, *mapWidget(), annotation)) {
            // The reader does not move on after a failure: skip the element.
            delete annotation;
            element = element.nextSiblingElement(QStringLiteral("Annotation"));
            continue;
        }
        // Success without an annotation marks the end of the list.
        if (!annotation)
            break;
        pasted.append(annotation);
    }
    // Each paste lands one grid step further, so copies do not cover each other: with a grid of
    // 10, a paste count of 0 shifts by 10 and a count of 2 by 30. The annotations are returned
    // without being added to the model here.
    const double step = mapWidget()->gridSize() * (m_selection->pasteCount() + 1);
    for (Annotation* a : std::as_const(pasted)) {
        a->setX(a->x() + step);
        a->setY(a->y() + step);
    }
    return pasted;
}

Command* BackgroundLayer::createAddAnnotationCommand(QObject* parent, int, double x, double y)
{
    return m_annotationModel->createAddNewAnnotationCommand(parent, *mapWidget(), x, y);
}

bool BackgroundLayer::acceptDragNDropMimeType(const QMimeData& data)
{
    return data.hasFormat(ANNOTATION_TYPE_MIME);
}

// ---------------------------------------------------------------- select all, delete, duplicate

void BackgroundLayer::handleSelectAllAnnotations()
{
    auto* macro = new MacroCommand(this, true);
    // setCurrentAnnotation() in the loop makes each newly selected annotation the current one, so
    // the present one is remembered and selected again at the end.
    Annotation* kept = m_currentAnnotation && m_currentAnnotation->active() ? m_currentAnnotation.data() : nullptr;
    for (Annotation* a : m_annotationModel->annotationList()) {
        if (a->active())
            continue;
        macro->addCommand(a->createSetAnnotationActiveCommand(this, true, false));
        setCurrentAnnotation(a->uid());
    }
    if (kept) {
        // Selected again (it stays so on undo) to end as the current one.
        macro->addCommand(kept->createSetAnnotationActiveCommand(this, true, true));
        setCurrentAnnotation(kept->uid());
    }
    macro->setDescription(tr("Select All"));
    if (macro->commandCount() == 0 || !macro->execute())
        delete macro;
}

void BackgroundLayer::handleDeleteSelectedAnnotations()
{
    const QStringList uids = m_selection->listAnnotationUids();
    // An empty first uid is treated like an empty selection.
    if (uids.isEmpty() || uids.first().isEmpty())
        return;
    auto* macro = new MacroCommand(this, true);
    for (const QString& uid : uids)
        macro->addCommand(m_annotationModel->createDeleteAnnotationCommand(this, *mapWidget(), uid));
    macro->setDescription(macro->commandCount() > 1 ? tr("Delete Annotations") : tr("Delete Annotation"));
    if (!macro->execute())
        delete macro;
    SelectionManager::Instance()->updateSelectionState();
}

void BackgroundLayer::on_duplicateAction_triggered()
{
    const QStringList uids = m_selection->listAnnotationUids();
    if (uids.isEmpty() || uids.first().isEmpty())
        return;
    ClipboardDocument::duplicateKeepingClipboard(QStringLiteral("data/x-copied-annotations-type"), [this] {
        m_selection->handleCopy();
        // A duplicate is a copy followed by a paste. The flag is on only around the paste, so that
        // a later ordinary paste is not taken for a duplicate.
        m_selection->setDuplicateAnnotation(true);
        m_selection->handlePaste();
        m_selection->setDuplicateAnnotation(false);
    });
}

// ---------------------------------------------------------------- mouse, marquee and drops

void BackgroundLayer::handleMousePress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    const QList<Annotation*> all = annotations();
    // With overlapping annotations the first one in the model's order is hit.
    const auto hit = std::find_if(all.begin(), all.end(),
                                  [&p](const Annotation* a) { return a->apparentRect().contains(p); });
    if (hit != all.end()) {
        Annotation* clicked = *hit;
        // A press on an annotation that is already active keeps the whole selection, so several
        // can be dragged together.
        if (clicked->active())
            return;
        Command* select = clicked->createSetAnnotationActiveCommand(this, true, false);
        if (!select->execute())
            delete select;
        // The clicked annotation is selected before the others are dropped, as two separate
        // commands. In this order the selection is not empty in between, so the property table
        // does not switch away from the annotations.
        auto* deselect = new MacroCommand(this, true);
        for (Annotation* a : all) {
            if (a != clicked && a->active())
                deselect->addCommand(a->createSetAnnotationActiveCommand(this, false, true));
        }
        if (deselect->commandCount() == 0 || !deselect->execute())
            delete deselect;
        return;
    }
    // Qt's event does not outlive this handler, so a clone is kept. It has to be stored before the
    // signal, whose handling starts the marquee from it.
    m_lastPressEvent.reset(event->clone());
    mapWidget()->startDrag();
    emit startMarqueeing();
}

void BackgroundLayer::handleMouseMove(QMouseEvent* event)
{
    const QPointF p = event->position();
    if (m_marquee->dragging()) {
        mapWidget()->updateDragPos(p.toPoint());
        m_marquee->setPos(p.x(), p.y());
        const QRectF band = m_marquee->rect();
        for (Annotation* a : annotations()) {
            const QRectF r = a->apparentRect();
            // The centre decides, not the overlap. A band from (0, 0) to (100, 100) takes a 30 by
            // 30 annotation at (80, 80), whose centre is (95, 95), but not one at (90, 90), whose
            // centre is (105, 105).
            const QPointF centre(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5);
            const bool covered = band.contains(centre);
            if (covered && !a->active()) {
                // Remembered so that the band can let go of it again and stopMarquee() can record
                // it.
                m_marqueeSelected.append(a);
                setAnnotationSelected(a, true);
            } else if (!covered && a->active() && m_marqueeSelected.removeOne(a)) {
                // Only what this marquee took: earlier picks stay selected.
                setAnnotationSelected(a, false);
            }
        }
        return;
    }
    // The left button must be the only one held; with a second button down nothing is dragged.
    if (event->buttons() != Qt::LeftButton)
        return;
    const QList<Annotation*> moving = selectedAnnotations();
    if (m_dragPos->dragging()) {
        m_dragPos->setPos(p.x(), p.y());
        for (Annotation* a : moving) {
            if (a->active() && a->getDragPos())
                a->getDragPos()->setPos(p.x(), p.y());
        }
    } else {
        // The drag starts with the first move and not with the press, so a plain click moves
        // nothing. Each selected annotation's own tracker is started at the same point, and later
        // moves reach the annotation through that tracker's signals.
        m_dragPos->start(p.x(), p.y());
        mapWidget()->startDrag();
        for (Annotation* a : moving) {
            if (a->active() && a->getDragPos())
                a->getDragPos()->start(p.x(), p.y());
        }
    }
    mapWidget()->updateDragPos(p.toPoint());
}

void BackgroundLayer::handleMouseRelease(QMouseEvent* event)
{
    m_lastPressEvent.reset(event->clone());
    // Sent before the button is checked, so the release of any button ends a running marquee. What
    // follows concerns only annotation drags.
    emit mousePressReleaseCaught();
    if (!m_dragPos->dragging() || event->button() != Qt::LeftButton)
        return;
    m_dragPos->stop();
    mapWidget()->stopDrag();
    for (Annotation* a : selectedAnnotations()) {
        DragPos* tracker = a->getDragPos();
        // Only trackers that were started are stopped, so an annotation that took no part in the
        // drag gets no stop signal.
        if (a->active() && tracker && tracker->dragging())
            tracker->stop();
    }
}

void BackgroundLayer::handleKeyPress(QKeyEvent*) {}

void BackgroundLayer::handleKeyRelease(QKeyEvent*) {}

void BackgroundLayer::startMarquee(QMouseEvent* event)
{
    // Without an event the band starts at the origin and counts as drawn without modifier keys.
    const QPointF p = event ? event->position() : QPointF();
    m_replacedPicks.clear();
    m_marqueeSelected.clear();
    const Qt::KeyboardModifiers modifiers = event ? event->modifiers() : Qt::NoModifier;
    if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
        // Replaced picks go at once, as seen; the marquee's end records their
        // deselection in its own step.
        for (Annotation* a : selectedAnnotations())
            m_replacedPicks.append(a);
        clearAnnotationSelection();
    }
    m_marquee->start(p.x(), p.y());
    // Gives the band a small extent from the start: a press at (100, 50) opens it to (103, 53).
    m_marquee->setPos(p.x() + 3, p.y() + 3);
    mapWidget()->startDrag();
    mapWidget()->updateDragPos(p.toPoint());
}

void BackgroundLayer::stopMarquee(QMouseEvent*)
{
    mapWidget()->stopDrag();
    m_marquee->stop();
    // One step from the selection before the marquee to the one after it.
    auto* macro = new MacroCommand(this, true);
    const QList<Annotation*> all = annotations();
    // Takes the list and empties the member in one go, so the next marquee does not meet these
    // entries again.
    const QList<QPointer<Annotation>> replaced = std::exchange(m_replacedPicks, {});
    // Newest first, so that undoing the step picks them again in their order.
    // One caught again is deselected and selected again: an undo gives back
    // its place in the order.
    for (auto it = replaced.crbegin(); it != replaced.crend(); ++it) {
        Annotation* a = *it;
        // An annotation may have been destroyed or have left the model since the marquee began;
        // there is then nothing to deselect.
        if (!a || !all.contains(a))
            continue;
        macro->addCommand(a->createSetAnnotationActiveCommand(this, false, true));
    }
    // Tells deselections from selections for the description. Two replaced and three caught
    // annotations give 5 > 2, "Marquee Selection"; two replaced and none caught give 2 > 2, which
    // is false, so the step is called "Deselect annotations".
    const int deselected = macro->commandCount();
    for (Annotation* a : std::as_const(m_marqueeSelected)) {
        if (all.contains(a) && a->active())
            macro->addCommand(a->createSetAnnotationActiveCommand(this, true, false));
    }
    m_marqueeSelected.clear();
    macro->setDescription(macro->commandCount() > deselected ? tr("Marquee Selection")
                                                             : tr("Deselect annotations"));
    // A band that neither replaced nor caught anything leaves no undo step.
    if (macro->commandCount() == 0 || !macro->execute())
        delete macro;
}

void BackgroundLayer::dragEnterEvent(QDragEnterEvent* event)
{
    // Only a drag that carries the annotation type is accepted; without that, Qt does not go on to
    // deliver the drop to the widget.
    if (event->mimeData() && acceptDragNDropMimeType(*event->mimeData()))
        event->acceptProposedAction();
}

void BackgroundLayer::dragMoveEvent(QDragMoveEvent*)
{
    qDebug() << "drag move ";
}

void BackgroundLayer::dragLeaveEvent(QDragLeaveEvent*)
{
    qDebug() << "drag leave ";
}

void BackgroundLayer::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !acceptDragNDropMimeType(*data)) {
        event->ignore();
        return;
    }
    // The picker's item type; there is one kind of annotation, so it is not used.
    QDataStream stream(data->data(ANNOTATION_TYPE_MIME));
    qint32 type = 0;
    stream >> type;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The event gives a position in the widget, while annotations are placed in map units, so pan
    // and zoom are taken out first.
    const QPointF at = panAndScale()->toActualCoords(event->position());
    Command* add = m_annotationModel->createAddNewAnnotationCommand(this, *mapWidget(), at.x(), at.y());
    if (!add->execute())
        delete add;
}
