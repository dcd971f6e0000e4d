/*
 * Simulates particles that rise from below an area and shows them in two ways: render paints
 * gradients, the colour queries compute the mix at points. updateParams must run before recalc,
 * since it sets the area, palette and particle count. Particles are kept upright, with y counted
 * up from the bottom edge; the angle turns only the painter or the queried point. Queries work
 * from caches built in order, samples from particles and then grid cells from samples, and any
 * step or update marks them stale. Const methods fill these caches, so queries on one object must
 * run one at a time.
 */
#include "effects/particlesystem.h"

#include "zqcolor/zqcolorlibrary.h"

#include <QPainter>
#include <QRadialGradient>

#include <climits>
#include <cmath>

namespace {
// A real cut toward zero, held within the int range (a size from a file may be
// any number).
int clampedTruncToInt(double v)
{
    // Casting NaN or a value outside the int range is undefined in C++, so these cases are settled
    // first.
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

// Whether two reals differ by more than a relative 1e-12.
bool differs(double a, double b)
{
    return std::abs(a - b) * 1000000000000.0 > qMin(std::abs(a), std::abs(b));
}

bool areaDiffers(const QRectF& a, const QRectF& b)
{
    return differs(a.x(), b.x()) || differs(a.y(), b.y()) || differs(a.width(), b.width())
           || differs(a.height(), b.height());
}

int alphaOf(quint32 argb, double factor)
{
    return qBound(0, clampedTruncToInt(double(argb >> 24) * factor), 255);
}
} // namespace

namespace {
// A particle's box in the upright frame; empty (left == right or top ==
// bottom) when it has no width or height, as a rectangle's box is.
void boxOf(double cx, double cy, double width, double height, double& l, double& r, double& t, double& b)
{
    // A negative width works too: centre 50 with width 10 or -10 gives 45 to 55 both times, so l
    // never exceeds r.
    l = r = cx - width / 2.0;
    if (width < 0.0)
        l += width;
    else
        r += width;
    t = b = cy - height / 2.0;
    if (height < 0.0)
        t += height;
    else
        b += height;
}

bool inBox(const QPointF& q, double l, double r, double t, double b)
{
    // Edges count as inside. The negated form lets a NaN coordinate through, as every comparison
    // with it is false.
    return !(l == r || q.x() < l || q.x() > r || t == b || q.y() < t || q.y() > b);
}

// The sampled alpha: it falls off quadratically from the centre, to 0 in
// the box's corners.
int sampledAlpha(const QPointF& q, double cx, double cy, double halfSquared, double alpha, quint32 color)
{
    // Callers test inBox first, which rules out an empty box and so a division by zero. Halfway to
    // the edge, an opaque colour at alpha 0.75 gets 0.75 * 0.75 * 255, cut to 143.
    const double dx = q.x() - cx, dy = q.y() - cy;
    return alphaOf(color, qMax(0.0, (1.0 - (dx * dx + dy * dy) / halfSquared) * alpha));
}
} // namespace

bool ParticleSystem::Particle::colorAtPoint(const QPointF& q, double width, double height, double areaWidth,
                                            double areaHeight, QColor& out) const
{
    const double cx = areaWidth * x;
    // Adding the particle's height puts it fully out of sight at y 0: in an area 100 high, one of
    // height 10 is centred at 110 and spans 105 to 115.
    const double cy = areaHeight - y + height;
    double l, r, t, b;
    boxOf(cx, cy, width, height, l, r, t, b);
    if (!inBox(q, l, r, t, b))
        return false;
    const int a = sampledAlpha(q, cx, cy, (width / 2.0) * (width / 2.0), alpha, color);
    out = QColor(int((color >> 16) & 0xff), int((color >> 8) & 0xff), int(color & 0xff), a);
    return true;
}

ParticleSystem::ParticleSystem(double velocity, double size, int jitter, double decay, double fade, double height)
    : m_velocity(velocity), m_size(size), m_jitter(jitter), m_decay(decay), m_fade(fade), m_height(height),
      m_random(ZqCommonUtils::RandomSource::create())
{
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::setRandomSource(std::unique_ptr<ZqCommonUtils::RandomSource> source)
{
    if (source)
        m_random = std::move(source);
}

double ParticleSystem::r1000() { return double(m_random->below(1000)) / 1000.0; }

void ParticleSystem::respawnAll(double depth)
{
    for (Particle& p : m_particles)
        spawn(p, depth);
}

// Compares the values with the last ones. Size, height and area are built into a particle at
// spawn, so a change respawns the field, as a change of velocity does too. Jitter and fade act at
// the next step, while decay waits for a particle's next spawn. The palette comes first so that
// these spawns already use the new colours.
void ParticleSystem::updateParams(double density, double angle, double velocity, double size, int jitter,
                                  double decay, double fade, double height, const QRectF& area,
                                  const QStringList& colorNames)
{
    m_samplesStale = true;
    if (colorNames != m_colorNames) {
        m_colorNames = colorNames;
        m_colors.clear();
        ZqColorLibrary* library = ZqColorLibrary::Instance();
        for (const QString& name : colorNames)
            m_colors << quint32(library->get(name).rgba());
        if (!m_colors.isEmpty()) {
            // Recolours in place without a respawn: index 5 in a palette cut to 3 colours takes
            // colour 2.
            for (Particle& p : m_particles)
                p.color = m_colors.at(p.colorIndex % m_colors.size());
        }
    }

    // The rotation depends on angle and area, so it is rebuilt once at the end, when both are set.
    // The first call marks it in any case, because m_angle is still empty.
    bool rotationMarked = false;
    if (!m_angle || *m_angle != angle) {
        m_angle = angle;
        rotationMarked = true;
    }
    if (velocity != m_velocity) {
        m_velocity = velocity;
        respawnAll(2.0);
    }
    if (size != m_size) {
        m_size = size;
        respawnAll(2.0);
    }
    m_jitter = jitter;
    m_decay = decay;
    m_fade = fade;
    if (height != m_height) {
        m_height = height;
        respawnAll(2.0);
    }
    if (areaDiffers(area, m_rect)) {
        m_rect = area;
        respawnAll(2.0);
        rotationMarked = true;
    }

    // A density of 0.5 makes 250 particles. A new count starts all of them afresh, spread over a
    // depth of 3 instead of 2.
    const int count = qMax(0, clampedTruncToInt(density * 500.0));
    if (count != int(m_particles.size())) {
        m_particles.assign(size_t(count), Particle());
        respawnAll(3.0);
    }

    if (rotationMarked)
        rebuildRotation();
}

void ParticleSystem::rebuildRotation()
{
    const double angle = *m_angle;
    // The opposite turn to the one in render, since it takes a point back to the upright field;
    // angle 90 means no turn. The offset makes it turn about the area's centre: for 200 by 100 at
    // angle 180, the centre (100, 50) plus the offset (-50, -150) is (50, -100), which the
    // rotation maps to (100, 50) again.
    m_rotation = QTransform().rotate(angle > 0.0 ? angle - 90.0 : angle + 270.0);
    m_rotatedCenter = m_rotation.mapRect(m_rect).center();
    m_rectCenter = m_rect.center();
    m_sampleOffset = m_rotation.inverted().map(m_rectCenter - m_rotatedCenter);
    m_sampleSize = m_rect.size();
}

ParticleSystem::Particle& ParticleSystem::spawn(Particle& p, double depth)
{
    m_samplesStale = true;
    p.x = r1000();
    // Random depths below the bottom edge make particles come in one after another: with area
    // height 100, height 1 and depth 2, y lies between 0 and about -200.
    p.y = -(r1000() * m_rect.height() * m_height * depth);
    p.baseSize = m_size + r1000() * m_size;
    // Bigger particles rise faster.
    p.speed = clampedTruncToInt(p.baseSize * m_rect.width());
    p.size = 0.0;
    p.alpha = 0.75;
    p.decayFactor = r1000() * m_decay;
    ++m_spawnCount;
    // Successive spawns walk through the palette.
    if (m_colors.isEmpty()) {
        p.colorIndex = 0;
        p.color = 0;
    } else {
        p.colorIndex = int(m_spawnCount % m_colors.size());
        p.color = m_colors.at(p.colorIndex);
    }
    return p;
}

void ParticleSystem::recalc()
{
    m_samplesStale = true;
    const double crossing = m_height * m_rect.height();
    for (Particle& p : m_particles) {
        // Speed 50 at velocity 1 moves it up by 5 a step. rel is the part of the crossing done: 0
        // at the start line, 1 at the end.
        p.y += p.speed * m_velocity / 10.0;
        const double rel = p.y / crossing;
        p.size = (1.0 - p.decayFactor * rel) * p.baseSize;
        // Still below the start line, or shrunk away: it waits for the next
        // respawn of the whole field.
        if (p.y < 0.0 || p.size <= 0.0 || rel < 0.0)
            continue;
        if (rel > 1.0) {
            spawn(p, 2.0);
            continue;
        }
        // With fade 1, halfway up gives 0.375; with fade 0 the alpha stays 0.75.
        p.alpha = (1.0 - rel * m_fade) * 0.75;
        // Particles that drift out of the area are clipped away, not held in.
        p.x += (m_jitter / 1000.0) * ((m_random->below(2000) - 1000) / 1000.0);
    }
}

void ParticleSystem::render(QPainter& painter) const
{
    painter.save();
    // Turn the field about the area's centre.
    const QPointF centre = m_rect.center();
    painter.translate(centre);
    painter.rotate(90.0 - m_angle.value_or(90.0));
    painter.translate(-centre);
    painter.setPen(Qt::NoPen);
    const double w = m_rect.width(), h = m_rect.height();
    for (const Particle& p : m_particles) {
        const double d = p.size * w;
        if (!(d > 0.0))
            continue;
        const QPointF c(m_rect.x() + w * p.x, m_rect.y() + h - p.y + d);
        QRadialGradient gradient(c, d / 2.0, c);
        const int r = int((p.color >> 16) & 0xff), g = int((p.color >> 8) & 0xff), b = int(p.color & 0xff);
        gradient.setColorAt(0.0, QColor(r, g, b, alphaOf(p.color, p.alpha)));
        gradient.setColorAt(1.0, QColor(r, g, b, 0));
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(c.x() - d / 2.0, c.y() - d / 2.0, d, d));
    }
    painter.restore();
}

// Uses the area's size alone, so its corner must be at the origin, as ParticleEffect::particleArea
// has it. Samples keep the particles' order, which is the mixing order; the cells hold indices
// into this list and so turn stale with it.
void ParticleSystem::rebuildSamples() const
{
    const double w = m_sampleSize.width(), h = m_sampleSize.height();
    m_samples.clear();
    m_samples.reserve(m_particles.size());
    for (const Particle& p : m_particles) {
        Sample s;
        const double d = p.size * w;
        s.cx = w * p.x;
        s.cy = h - p.y + d;
        boxOf(s.cx, s.cy, d, d, s.left, s.right, s.top, s.bottom);
        s.halfSquared = (d / 2.0) * (d / 2.0);
        s.alpha = p.alpha;
        s.color = p.color;
        m_samples.push_back(s);
    }
    m_samplesStale = false;
    m_cellsStale = true;
}

template <typename Indices>
bool ParticleSystem::mixAt(const QPointF& q, const Indices& indices, ZqColor& out) const
{
    // Each covering particle is mixed over what lies below it, in list order
    // (ZqColor::mix on RGB colours), kept in doubles until the end.
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    bool covered = false;
    for (const int i : indices) {
        const Sample& s = m_samples[std::size_t(i)];
        if (!inBox(q, s.left, s.right, s.top, s.bottom))
            continue;
        covered = true;
        const double top = sampledAlpha(q, s.cx, s.cy, s.halfSquared, s.alpha, s.color) / 255.0;
        if (top == 0.0)
            continue;
        // The colour sums already carry their alpha, hence the unpremultiply at the end. Two
        // particles of alpha 0.5 give 0.5 * 0.5 + 0.5 = 0.75.
        const double below = 1.0 - top;
        r = r * below + ((s.color >> 16) & 0xff) / 255.0 * top;
        g = g * below + ((s.color >> 8) & 0xff) / 255.0 * top;
        b = b * below + (s.color & 0xff) / 255.0 * top;
        a = a * below + top;
    }
    // out stays untouched when no box holds the point; inside a box the point counts as covered
    // even at alpha 0.
    if (!covered)
        return false;
    out = ZqColor::unpremultiply(ZqColor::fromRgbF(r, g, b, a));
    return true;
}

namespace {
// The indices 0 .. count - 1 in order, for a walk over every sample.
struct AllOf
{
    int count;
    struct Iterator
    {
        int i;
        int operator*() const { return i; }
        Iterator& operator++()
        {
            ++i;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return i != other.i; }
    };
    Iterator begin() const { return {0}; }
    Iterator end() const { return {count}; }
};

// A run of indices held in a list.
struct Span
{
    const int* first;
    const int* last;
    const int* begin() const { return first; }
    const int* end() const { return last; }
};

// The cell of a place along one side of the grid: monotone in the place, so a
// box from l to r reaches every cell a place between them falls in.
int cellOf(double v, double origin, double scale, int cells)
{
    const double at = (v - origin) * scale;
    // Limited before the cast: with 10 cells and scale 0.1 from origin 0, place 25 falls in cell 2
    // and the far edge 100 in cell 9.
    return at >= double(cells - 1) ? cells - 1 : at > 0.0 ? int(at) : 0;
}
} // namespace

bool ParticleSystem::colorAtPoint(const QPointF& point, ZqColor& out) const
{
    if (m_samplesStale)
        rebuildSamples();
    return mixAt(m_rotation.map(point + m_sampleOffset), AllOf{int(m_samples.size())}, out);
}

// Builds the grid as one flat list: the samples of cell c stand in m_cellSamples from
// m_cellFirst[c] up to, not including, m_cellFirst[c + 1]. A box is listed in every cell it
// reaches, so a lookup needs one cell.
void ParticleSystem::rebuildCells() const
{
    m_cellsStale = false;
    m_cellsUsable = false;
    m_cellFirst.clear();
    m_cellSamples.clear();
    // Boxes without width or height cover nothing and are left out.
    int boxes = 0;
    bool first = true;
    for (const Sample& s : m_samples) {
        if (s.left == s.right || s.top == s.bottom)
            continue;
        // m_cellsUsable stays false here, and colorsAtPoints then tries every sample instead of
        // the grid.
        if (!std::isfinite(s.left) || !std::isfinite(s.right) || !std::isfinite(s.top) || !std::isfinite(s.bottom))
            return;
        m_cellLeft = first ? s.left : qMin(m_cellLeft, s.left);
        m_cellRight = first ? s.right : qMax(m_cellRight, s.right);
        m_cellTop = first ? s.top : qMin(m_cellTop, s.top);
        m_cellBottom = first ? s.bottom : qMax(m_cellBottom, s.bottom);
        first = false;
        ++boxes;
    }
    m_cellsUsable = true;
    if (boxes == 0) {
        m_cellsX = m_cellsY = 0;
        return;
    }
    // About one box a cell along each side.
    const int side = qBound(1, int(std::sqrt(double(boxes))), 64);
    // 250 boxes give 15 by 15 cells; the cap of 64 limits the grid to 4096.
    m_cellsX = m_cellsY = side;
    m_cellScaleX = side / (m_cellRight - m_cellLeft);
    m_cellScaleY = side / (m_cellBottom - m_cellTop);
    if (!std::isfinite(m_cellScaleX))
        m_cellScaleX = 0.0;
    if (!std::isfinite(m_cellScaleY))
        m_cellScaleY = 0.0;
    const auto cellsOf = [this](const Sample& s, int& x0, int& x1, int& y0, int& y1) {
        x0 = cellOf(s.left, m_cellLeft, m_cellScaleX, m_cellsX);
        x1 = cellOf(s.right, m_cellLeft, m_cellScaleX, m_cellsX);
        y0 = cellOf(s.top, m_cellTop, m_cellScaleY, m_cellsY);
        y1 = cellOf(s.bottom, m_cellTop, m_cellScaleY, m_cellsY);
    };
    // Counts go one slot to the right, so the running sums turn them into starts: counts 2, 0, 3
    // become 0, 2, 2, 5.
    m_cellFirst.assign(std::size_t(side * side + 1), 0);
    for (const Sample& s : m_samples) {
        if (s.left == s.right || s.top == s.bottom)
            continue;
        int x0, x1, y0, y1;
        cellsOf(s, x0, x1, y0, y1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x)
                ++m_cellFirst[std::size_t(y * side + x + 1)];
        }
    }
    for (std::size_t c = 1; c < m_cellFirst.size(); ++c)
        m_cellFirst[c] += m_cellFirst[c - 1];
    m_cellSamples.resize(std::size_t(m_cellFirst.back()));
    std::vector<int> next(m_cellFirst.begin(), m_cellFirst.end() - 1);
    // Walking the samples in order keeps each cell's indices ascending, so mixAt mixes them as a
    // walk over the full list would. Skips and cell ranges must match the counting pass, or
    // entries would land outside their cell's run.
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        const Sample& s = m_samples[i];
        if (s.left == s.right || s.top == s.bottom)
            continue;
        int x0, x1, y0, y1;
        cellsOf(s, x0, x1, y0, y1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x)
                m_cellSamples[std::size_t(next[std::size_t(y * side + x)]++)] = int(i);
        }
    }
}

// Points under no particle leave their entry in out unwritten, so the caller fills it beforehand.
void ParticleSystem::colorsAtPoints(const QPointF* points, int count, ZqColor* out) const
{
    if (m_samplesStale)
        rebuildSamples();
    // A few points are quicker tried against every particle than bucketed.
    constexpr int kBucketedFrom = 64;
    if (count < kBucketedFrom) {
        for (int i = 0; i < count; ++i)
            colorAtPoint(points[i], out[i]);
        return;
    }
    if (m_cellsStale)
        rebuildCells();
    const AllOf all{int(m_samples.size())};
    for (int i = 0; i < count; ++i) {
        const QPointF q = m_rotation.map(points[i] + m_sampleOffset);
        // A place that is no number falls in every box: tried against all.
        if (!m_cellsUsable || std::isnan(q.x()) || std::isnan(q.y())) {
            mixAt(q, all, out[i]);
            continue;
        }
        // Outside the boxes' bounds no particle covers it.
        if (m_cellsX == 0 || q.x() < m_cellLeft || q.x() > m_cellRight || q.y() < m_cellTop || q.y() > m_cellBottom)
            continue;
        // The same cellOf as in rebuildCells, so each box that holds the point is listed in this
        // cell.
        const int cell = cellOf(q.y(), m_cellTop, m_cellScaleY, m_cellsY) * m_cellsX
                         + cellOf(q.x(), m_cellLeft, m_cellScaleX, m_cellsX);
        const int* samples = m_cellSamples.data();
        mixAt(q, Span{samples + m_cellFirst[std::size_t(cell)], samples + m_cellFirst[std::size_t(cell) + 1]}, out[i]);
    }
}
