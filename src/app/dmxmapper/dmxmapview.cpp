/*
 * Turns mouse, key and drag input over the address grid into scene calls and signals, leaving the
 * geometry of the grid to DmxMapScene. A fixture drag is measured on entry, when its channel
 * counts are added up; each move then turns that sum and the pointer into a highlight region,
 * which paintEvent lays over the finished scene. The drop reads the payload afresh and emits one
 * signal per fixture, so nothing is created here. Scrolling during a left-button drag runs on a
 * timer and moves the bars of the surrounding scroll area, reached through the page.
 */
#include "dmxmapview.h"

#include "dmxmapscene.h"
#include "dmxmapwidget.h"

#include "map/mapwidget.h"
#include "project/fixturefactory.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

const char* const kFixtureFormat = "fixture/x-fixture";
const char* const kFixtureTypeFormat = "data/x-fixture-type";
const int kAutoScrollMs = 5;
const int kEdgeBand = 15;
const QColor kHighlight(255, 255, 50, 200);

// The (serial, channel count) pairs, read whole; false when the data ends
// inside a pair or names a negative count.
bool readPairs(const QByteArray& bytes, QList<QPair<quint64, int>>& pairs)
{
    // Each pair takes 12 bytes, 8 for the serial and 4 for the count. With 24 bytes two pairs come
    // out; with 20 the second count runs past the end and the result is false, though the first
    // pair is already in the list. Empty data is a valid list of none.
    QDataStream stream(bytes);
    stream.setByteOrder(QDataStream::BigEndian);
    while (!stream.atEnd()) {
        quint64 serial = 0;
        qint32 channels = 0;
        stream >> serial >> channels;
        if (stream.status() != QDataStream::Ok || channels < 0)
            return false;
        pairs.append({serial, int(channels)});
    }
    return true;
}

// Reads a bare run of 32-bit numbers. Negative ones are let through here and skipped one by one at
// the drop.
bool readModels(const QByteArray& bytes, QList<int>& models)
{
    QDataStream stream(bytes);
    stream.setByteOrder(QDataStream::BigEndian);
    while (!stream.atEnd()) {
        qint32 model = 0;
        stream >> model;
        if (stream.status() != QDataStream::Ok)
            return false;
        models.append(int(model));
    }
    return true;
}

} // namespace

DmxMapView::DmxMapView(QWidget* parent) : QGraphicsView(parent)
{
    setCacheMode(QGraphicsView::CacheBackground);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing, true);
    m_autoScrollTimer = new QTimer(this);
    m_autoScrollTimer->setInterval(kAutoScrollMs);
    connect(m_autoScrollTimer, &QTimer::timeout, this, &DmxMapView::autoScroll);
}

DmxMapView::~DmxMapView() = default;

// Null while no scene is set or when the scene is of another class, so callers test the result.
DmxMapScene* DmxMapView::mapScene() const { return qobject_cast<DmxMapScene*>(scene()); }

// The two formats are parallel lists: entry i of one belongs to entry i of the other, so lists of
// different length are refused. Both are read into locals first, which leaves the caller's list
// untouched on failure.
bool DmxMapView::readFixturePayloads(const QMimeData& data, QList<DroppedFixture>& fixtures)
{
    QList<QPair<quint64, int>> pairs;
    QList<int> models;
    if (!readPairs(data.data(QLatin1String(kFixtureFormat)), pairs)
        || !readModels(data.data(QLatin1String(kFixtureTypeFormat)), models) || pairs.size() != models.size())
        return false;
    for (int i = 0; i < pairs.size(); ++i)
        fixtures.append({pairs.at(i).first, pairs.at(i).second, models.at(i)});
    return true;
}

// An empty path has two causes, no URL at all or a first URL that is not a local file; hasUrls
// tells them apart. Further URLs are ignored.
QString DmxMapView::firstLocalFile(const QMimeData& data, bool& hasUrls)
{
    const QList<QUrl> urls = data.urls();
    hasUrls = !urls.isEmpty();
    return hasUrls ? urls.first().toLocalFile() : QString();
}

bool DmxMapView::isProjectFile(const QString& path)
{
    return path.endsWith(QLatin1String(".proj"), Qt::CaseInsensitive);
}

// True means the caller should pass the event to QGraphicsView and stop. False means that the
// file's ending has decided acceptance, or that there was no URL and the event is left as it was.
bool DmxMapView::judgeFileDrag(QDragMoveEvent* event)
{
    bool hasUrls = false;
    const QString path = firstLocalFile(*event->mimeData(), hasUrls);
    if (!hasUrls)
        return false;
    if (path.isEmpty()) {
        event->ignore();
        return true;
    }
    event->setAccepted(isProjectFile(path));
    return false;
}

// --- mouse ---

void DmxMapView::mousePressEvent(QMouseEvent* event)
{
    m_leftButton = event->buttons() & Qt::LeftButton;
    m_rightButton = event->buttons() & Qt::RightButton;
    DmxMapScene* s = mapScene();
    // A zoom click returns before the base class sees it, so it neither selects nor drags a cell.
    // Steps are 0.25 within 0.5 to 2.0: from 1.9 a click gives 2.0, not 2.15. The page is resized
    // after the scale is set.
    if (m_leftButton && m_page && s) {
        if (m_page->currentCusorIsZoomIn()) {
            s->setScale(std::min(s->scale() + 0.25, 2.0));
            m_page->resize();
            return;
        }
        if (m_page->currentCusorIsZoomOut()) {
            s->setScale(std::max(s->scale() - 0.25, 0.5));
            m_page->resize();
            return;
        }
    }
    if (m_rightButton)
        emit rightMouseButtonPressed();
    QGraphicsView::mousePressEvent(event);
}

void DmxMapView::mouseReleaseEvent(QMouseEvent* event)
{
    m_autoScrollTimer->stop();
    m_leftButton = false;
    m_rightButton = false;
    QGraphicsView::mouseReleaseEvent(event);
}

void DmxMapView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_leftButton)
        checkForAutoScroll(event->position().toPoint());
    QGraphicsView::mouseMoveEvent(event);
}

void DmxMapView::checkForAutoScroll(const QPoint& pos)
{
    // Only the part of the viewport that can be seen counts, since the surrounding scroll area may
    // clip the rest. If it spans x from 0 to 399, x above 384 scrolls right and x below 15 scrolls
    // left.
    const QRect r = viewport()->visibleRegion().boundingRect();
    m_hStep = 0;
    m_vStep = 0;
    if (pos.x() > r.right() - kEdgeBand)
        m_hStep = 2;
    else if (pos.x() < r.left() + kEdgeBand)
        m_hStep = -2;
    if (pos.y() > r.bottom() - kEdgeBand)
        m_vStep = 2;
    else if (pos.y() < r.top() + kEdgeBand)
        m_vStep = -2;
    if (m_hStep != 0 || m_vStep != 0) {
        m_autoScrollTimer->start(kAutoScrollMs);
    } else if (m_autoScrollTimer->isActive()) {
        // Away from the edges the count starts over, so the next scroll begins at the slow step
        // again.
        m_autoScrollCount = 0;
        m_autoScrollTimer->stop();
    }
}

void DmxMapView::autoScroll()
{
    if (m_hStep == 0 && m_vStep == 0)
        return;
    MapWidget* map = m_page ? m_page->mapWidget() : nullptr;
    QScrollArea* area = map ? map->scrollArea() : nullptr;
    if (!area)
        return;
    QScrollBar* hBar = area->horizontalScrollBar();
    QScrollBar* vBar = area->verticalScrollBar();
    ++m_autoScrollCount;
    // Speed grows with the time spent at the edge: ticks 1 to 39 move 2 pixels, ticks 40 to 79
    // move 4, and so on. Hitting either end of a bar resets the count and with it the speed.
    const int factor = m_autoScrollCount / 40 + 1;
    int h = hBar->value() + m_hStep * factor;
    int v = vBar->value() + m_vStep * factor;
    if (h > hBar->maximum()) {
        h = hBar->maximum();
        m_autoScrollCount = 0;
    } else if (h < 0) {
        h = 0;
        m_autoScrollCount = 0;
    }
    if (v > vBar->maximum()) {
        v = vBar->maximum();
        m_autoScrollCount = 0;
    } else if (v < 0) {
        v = 0;
        m_autoScrollCount = 0;
    }
    hBar->setValue(h);
    vBar->setValue(v);
}

void DmxMapView::resizeEvent(QResizeEvent* event)
{
    emit mapViewResized();
    QGraphicsView::resizeEvent(event);
}

// --- drag and drop ---

QRegion DmxMapView::calculateHighlightRegion(const QPoint& pos) const
{
    QRegion region;
    DmxMapScene* s = mapScene();
    if (!s || m_draggedChannels <= 0)
        return region;
    const int scroll = verticalScrollBar()->value();
    const int c = s->pointToChannel(QPoint(pos.x(), pos.y() + scroll));
    // Keeps the whole block on the grid: 10 channels held over index 508 start at 502 and end at
    // 511. The outer max keeps the start at 0 when the block is larger than the grid.
    const int start = std::max(0, std::min(c, DmxMapScene::DMX_BUFFER_SIZE - m_draggedChannels));
    for (int i = start; i < start + m_draggedChannels; ++i) {
        QRect r = s->channelToRect(i);
        // Leaves the top third of the cell uncovered; a cell 30 high is marked on its lower 20.
        // The shift by the scroll value then turns grid coordinates into viewport ones.
        r.setTop(r.top() + r.height() / 3);
        r.translate(0, -scroll);
        region += r;
    }
    return region;
}

void DmxMapView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(QStringLiteral("text/uri-list"))) {
        if (judgeFileDrag(event))
            QGraphicsView::dragEnterEvent(event);
        return;
    }
    QList<QPair<quint64, int>> pairs;
    if (data->hasFormat(QLatin1String(kFixtureFormat)) && readPairs(data->data(QLatin1String(kFixtureFormat)), pairs)) {
        // The sum is kept for the moves that follow, which size the highlight from it without
        // reading the payload again.
        m_draggedChannels = 0;
        for (const auto& pair : std::as_const(pairs))
            m_draggedChannels += pair.second;
        event->accept();
        return;
    }
    event->ignore();
}

void DmxMapView::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Joins the old and the new highlight, so that the cells the block has left are repainted as
    // well.
    QRegion repaint = m_highlight.united(calculateHighlightRegion(pos));
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(QStringLiteral("text/uri-list"))) {
        if (judgeFileDrag(event)) {
            QGraphicsView::dragMoveEvent(event);
            return;
        }
        if (data->urls().isEmpty())
            return;
    } else if (data->hasFormat(QLatin1String(kFixtureFormat))) {
        m_highlight = calculateHighlightRegion(pos);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        m_highlight = QRegion();
        event->ignore();
    }
    viewport()->update(repaint);
}

void DmxMapView::dragLeaveEvent(QDragLeaveEvent* event)
{
    const QRegion old = m_highlight;
    m_highlight = QRegion();
    viewport()->update(old);
    event->accept();
}

void DmxMapView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    DmxMapScene* s = mapScene();
    if (data->hasFormat(QStringLiteral("text/uri-list"))) {
        bool hasUrls = false;
        const QString path = firstLocalFile(*data, hasUrls);
        if (!hasUrls || path.isEmpty())
            return;
        if (isProjectFile(path))
            emit projectFileDropped(path);
        event->accept();
    } else if (data->hasFormat(QLatin1String(kFixtureFormat)) && data->hasFormat(QLatin1String(kFixtureTypeFormat))
               && s) {
        QList<DroppedFixture> fixtures;
        // A payload that does not read whole adds nothing.
        if (readFixturePayloads(*data, fixtures)) {
            s->deselectAll();
            int total = 0;
            for (const DroppedFixture& f : std::as_const(fixtures))
                total += f.channels;
            const QPoint pos = event->position().toPoint();
            const int c = s->pointToChannel(QPoint(pos.x(), pos.y() + verticalScrollBar()->value()));
            // The same clamp as for the highlight, so the fixtures land where it showed them.
            // Fixtures of 10 and 5 channels dropped at index 510 start at 497 and 507.
            int start = std::max(0, std::min(c, DmxMapScene::DMX_BUFFER_SIZE - total));
            for (const DroppedFixture& f : std::as_const(fixtures)) {
                // Models outside the catalogue are skipped like negative ones.
                if (f.model < 0 || f.model >= FixtureFactory::ModelCount)
                    continue;
                emit fixtureDropped(f.serial, start, f.model);
                // Reached only for fixtures that were announced; a skipped model takes up no
                // channels and the next fixture moves up into its place.
                start += f.channels;
            }
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
    } else {
        event->ignore();
    }
    m_highlight = QRegion();
    // A null rectangle asks for the whole scene, which also wipes the highlight just cleared.
    if (scene())
        scene()->update(QRectF());
}

void DmxMapView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    if (m_highlight.isEmpty())
        return;
    // Painted after the base class so that it lies on top of the cells, and on the viewport
    // because that is the surface a scroll area's paint event draws to.
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    painter.setBrush(kHighlight);
    for (const QRect& r : m_highlight)
        painter.drawRect(r);
}

void DmxMapView::keyPressEvent(QKeyEvent* event)
{
    // Calls the scene directly instead of the base class, so keys the scene does not use never
    // scroll the view.
    if (DmxMapScene* s = mapScene())
        s->keyPressEvent(event);
}
