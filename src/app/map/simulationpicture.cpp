#include "simulationpicture.h"

#include "ipanandscale.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/nodeframe.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// x / 255, rounded, for x up to 255 * 255.
inline quint32 div255(quint32 x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// The picture's pixel: the black-filled drawing plus the fill colour by its weight.
inline quint32 fillPixel(quint32 base, quint32 colour, quint32 weight)
{
    const quint32 r = std::min<quint32>(255, qRed(base) + div255(qRed(colour) * weight));
    const quint32 g = std::min<quint32>(255, qGreen(base) + div255(qGreen(colour) * weight));
    const quint32 b = std::min<quint32>(255, qBlue(base) + div255(qBlue(colour) * weight));
    return (base & 0xff000000u) | (r << 16) | (g << 8) | b;
}

// How much the fill decides of a pixel: the white-filled drawing less the black-filled one.
inline int weightOf(QRgb white, QRgb black)
{
    return std::max({qRed(white) - qRed(black), qGreen(white) - qGreen(black), qBlue(white) - qBlue(black)});
}

} // namespace

void SimulationPicture::drawNode(QPainter& painter, const Node& node) const
{
    // Where and how the node draws itself on the map, turned with its fixture.
    painter.save();
    painter.translate(m_map.toApparentX(node.x()), m_map.toApparentY(node.y()));
    painter.rotate(-node.fixture()->rotation());
    painter.drawPath(node.painterPath());
    painter.restore();
}

bool SimulationPicture::Key::operator==(const Key& other) const
{
    return visible == other.visible && pixelRatio == other.pixelRatio && scale == other.scale
        && layout == other.layout && nodeCount == other.nodeCount && firstNode == other.firstNode
        && antialiased == other.antialiased;
}

SimulationPicture::SimulationPicture(IPanAndScale& map) : m_map(map) {}

void SimulationPicture::clear()
{
    m_built = false;
    m_key = Key();
    m_changed = 0;
    // Given back rather than kept: the picture of a large map is tens of megabytes.
    std::vector<Node*>().swap(m_nodes);
    std::vector<const NodeFrame*>().swap(m_frames);
    std::vector<quint32>().swap(m_firstRun);
    std::vector<Run>().swap(m_runs);
    std::vector<quint32>().swap(m_colours);
    std::vector<quint32>().swap(m_first);
    std::vector<Pixel>().swap(m_pixels);
    m_picture = QImage();
}

quint32 SimulationPicture::colourOf(std::size_t i) const
{
    // Frame colours are opaque once laid over the black of the frame's start.
    // The node's display colour, read from the record unless the map was
    // given a colour of its own: the node itself is not touched then.
    const NodeFrame& frame = *m_frames[i];
    if (frame.displaySet())
        return m_nodes[i]->displayColor().rgb() | 0xff000000u;
    quint32 rgb = 0;
    if (frame.screenRgb(&rgb))
        return rgb | 0xff000000u;
    return ZqColorPickerLib::ZqColorPickerUtils::getScreenRepresentationColor(frame.colour()).rgb() | 0xff000000u;
}

bool SimulationPicture::paint(QPainter& painter, const QRect& visible, const std::vector<Node*>& nodes,
                              quint64 layout)
{
    if (visible.isEmpty() || !painter.device() || !painter.worldTransform().isIdentity())
        return false;
    Key key;
    key.visible = visible;
    key.pixelRatio = painter.device()->devicePixelRatio();
    key.scale = m_map.scale(1.0);
    key.layout = layout;
    key.nodeCount = nodes.size();
    key.firstNode = nodes.empty() ? nullptr : nodes.front();
    key.antialiased = painter.testRenderHint(QPainter::Antialiasing);
    if (!m_built || !(key == m_key))
        build(key, nodes);

    m_changed = 0;
    auto* picture = reinterpret_cast<quint32*>(m_picture.bits());
    const Pixel* pixels = m_pixels.data();
    const Run* runs = m_runs.data();
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const quint32 colour = colourOf(i);
        if (colour == m_colours[i])
            continue;
        m_colours[i] = colour;
        ++m_changed;
        for (quint32 k = m_firstRun[i], end = m_firstRun[i + 1]; k < end; ++k)
            std::fill_n(picture + runs[k].offset, runs[k].length, colour);
        for (quint32 k = m_first[i], end = m_first[i + 1]; k < end; ++k) {
            const Pixel& p = pixels[k];
            picture[p.offset] = fillPixel(p.base, colour, p.weight);
        }
    }
    painter.drawImage(visible.topLeft(), m_picture);
    return true;
}

void SimulationPicture::build(const Key& key, const std::vector<Node*>& nodes)
{
    clear();
    m_key = key;
    m_built = true;

    const QRect& r = key.visible;
    // A node reaches half its pen's width and an antialiased pixel beyond its outline.
    const QRectF reach = QRectF(r).adjusted(-2, -2, 2, 2);
    for (Node* node : nodes) {
        if (node->polygon().boundingRect().intersects(reach))
            m_nodes.push_back(node);
    }

    const qreal ratio = key.pixelRatio;
    const QSize size(int(std::ceil(r.width() * ratio)), int(std::ceil(r.height() * ratio)));
    QImage black(size, QImage::Format_ARGB32_Premultiplied);
    QImage white(size, QImage::Format_ARGB32_Premultiplied);
    // Which node each pixel belongs to, numbered from 1: the last drawn over it, pen included.
    QImage owner(size, QImage::Format_RGB32);
    if (black.isNull() || white.isNull() || owner.isNull()) {
        // Out of memory for the visible area: nothing to show, as with any image.
        m_nodes.clear();
        return;
    }
    for (QImage* image : {&black, &white, &owner}) {
        image->setDevicePixelRatio(ratio);
        image->fill(0);
    }
    {
        QPainter blackPainter(&black);
        QPainter whitePainter(&white);
        QPainter ownerPainter(&owner);
        for (QPainter* p : {&blackPainter, &whitePainter}) {
            p->setRenderHint(QPainter::Antialiasing, key.antialiased);
            p->setPen(QColor(Qt::lightGray));
        }
        blackPainter.setBrush(Qt::black);
        whitePainter.setBrush(Qt::white);
        ownerPainter.setRenderHint(QPainter::Antialiasing, false);
        for (QPainter* p : {&blackPainter, &whitePainter, &ownerPainter})
            p->translate(-r.topLeft());
        for (std::size_t i = 0; i < m_nodes.size(); ++i) {
            Node* node = m_nodes[i];
            drawNode(blackPainter, *node);
            drawNode(whitePainter, *node);
            const QColor id = QColor::fromRgb(QRgb(i + 1) & 0xffffffu);
            ownerPainter.setPen(id);
            ownerPainter.setBrush(id);
            drawNode(ownerPainter, *node);
        }
    }

    // Every pixel the fills show in, gathered by node.
    const int w = size.width();
    const int h = size.height();
    const auto* blackBits = reinterpret_cast<const QRgb*>(black.constBits());
    const auto* whiteBits = reinterpret_cast<const QRgb*>(white.constBits());
    const auto* ownerBits = reinterpret_cast<const QRgb*>(owner.constBits());
    // A partly covered edge pixel outside every outline belongs to a neighbour's node.
    auto ownerAt = [&](int x, int y) -> quint32 {
        const quint32 id = ownerBits[y * w + x] & 0xffffffu;
        if (id)
            return id;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                if (const quint32 near = ownerBits[ny * w + nx] & 0xffffffu)
                    return near;
            }
        }
        return 0;
    };
    const std::size_t count = m_nodes.size();
    std::vector<quint32> owners(std::size_t(w) * std::size_t(h), 0);
    m_first.assign(count + 1, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (weightOf(whiteBits[at], blackBits[at]) <= 0)
                continue;
            const quint32 id = ownerAt(x, y);
            if (id == 0 || id > count)
                continue;
            owners[at] = id;
            ++m_first[id];
        }
    }
    // Counts into starts: node i's pixels begin at m_first[i].
    quint32 start = 0;
    for (std::size_t i = 0; i <= count; ++i) {
        const quint32 n = i < count ? m_first[i + 1] : 0;
        m_first[i] = start;
        start += n;
    }
    m_pixels.resize(start);
    std::vector<quint32> next(m_first.begin(), m_first.end() - 1);
    for (std::size_t at = 0; at < owners.size(); ++at) {
        if (const quint32 id = owners[at]) {
            const int weight = std::min(255, weightOf(whiteBits[at], blackBits[at]));
            m_pixels[next[id - 1]++] = Pixel{quint32(at), quint32(weight), blackBits[at]};
        }
    }

    m_colours.assign(count, 0);
    m_frames.reserve(count);
    for (const Node* node : m_nodes)
        m_frames.push_back(node->frame());
    gatherRuns();
    m_picture = black.copy();
    m_picture.setDevicePixelRatio(ratio);
}

void SimulationPicture::gatherRuns()
{
    // A pixel all fill over the black drawing's black is the fill colour
    // itself, as fillPixel() gives it. A node's pixels lie in picture order.
    const std::size_t count = m_nodes.size();
    std::vector<quint32> first(count + 1, 0);
    std::vector<Pixel> rest;
    rest.reserve(m_pixels.size() / 4);
    m_firstRun.assign(count + 1, 0);
    m_runs.clear();
    for (std::size_t i = 0; i < count; ++i) {
        first[i] = quint32(rest.size());
        m_firstRun[i] = quint32(m_runs.size());
        for (quint32 k = m_first[i], end = m_first[i + 1]; k < end; ++k) {
            const Pixel& p = m_pixels[k];
            if (p.weight != 255 || p.base != 0xff000000u) {
                rest.push_back(p);
                continue;
            }
            if (m_runs.size() > m_firstRun[i] && m_runs.back().offset + m_runs.back().length == p.offset)
                ++m_runs.back().length;
            else
                m_runs.push_back(Run{p.offset, 1});
        }
    }
    first[count] = quint32(rest.size());
    m_firstRun[count] = quint32(m_runs.size());
    m_first.swap(first);
    m_pixels.swap(rest);
}
