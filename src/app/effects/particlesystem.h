#pragma once

#include "zqcolor/zqcolor.h"
#include "zqcommon/randomsource.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

// The particle field of the particle effect: soft discs that start below an
// area, rise at their own speed, shrink and fade as they climb, and start
// again below once across. The field is upright in its own frame; the angle
// turns it about the area's centre for painting and sampling alike. It is
// advanced one step at a time, and every random draw comes from its source,
// in a fixed order, so a seeded run repeats exactly.
class ParticleSystem
{
public:
    struct Particle
    {
        double x = 0.0;          // fraction of the area's width, 0 = left edge
        double y = 0.0;          // pixels risen above the start line; negative below it
        int speed = 0;           // pixels per step before the velocity factor
        double baseSize = 0.0;   // diameter as a fraction of the area's width
        double size = 0.0;       // current diameter, same unit
        double alpha = 0.0;      // opacity factor
        double decayFactor = 0.0;
        int colorIndex = 0;
        quint32 color = 0;       // ARGB, 8 bits each

        // The particle's colour at q, measured in the upright frame of an
        // area with its corner at the origin: false outside its box, else
        // its colour with a quadratic fall-off of alpha (0 in the box's corners).
        bool colorAtPoint(const QPointF& q, double width, double height, double areaWidth, double areaHeight,
                          QColor& out) const;
    };

    ParticleSystem(double velocity, double size, int jitter, double decay, double fade, double height);
    ~ParticleSystem();

    void setRandomSource(std::unique_ptr<ZqCommonUtils::RandomSource> source);

    // Brings the field up to date with the effect's values: new colours only
    // recolour, a new velocity, size, height or area respawns every particle,
    // a new count (density × 500) rebuilds the field.
    void updateParams(double density, double angle, double velocity, double size, int jitter, double decay,
                      double fade, double height, const QRectF& area, const QStringList& colorNames);
    // One step of every particle.
    void recalc();
    // Paints the field into the area, turned by the angle.
    void render(QPainter& painter) const;
    // The particles' combined colour at a point of the area (unpremultiplied);
    // false, out untouched, when none covers it.
    bool colorAtPoint(const QPointF& point, ZqColor& out) const;
    // colorAtPoint for each of count points into out[i], left untouched
    // where no particle covers the point. Many points at once find their
    // particles through a grid of the field rather than trying every one.
    void colorsAtPoints(const QPointF* points, int count, ZqColor* out) const;
    // Re-initialises the particle below the start line, up to depth crossing
    // heights down; four draws.
    Particle& spawn(Particle& particle, double depth);

    const std::vector<Particle>& particles() const { return m_particles; }
    QRectF area() const { return m_rect; }
    QTransform rotation() const { return m_rotation; }

private:
    // What sampling needs of a particle, worked out once per change of the
    // field rather than once per node.
    struct Sample
    {
        double left, right, top, bottom;
        double cx, cy;
        double halfSquared;
        double alpha;
        quint32 color;
    };

    // A draw in 0 ... 0.999, in thousandths.
    double r1000();
    void rebuildSamples() const;
    // The grid over the samples' boxes, made when the samples change.
    void rebuildCells() const;
    // Samples mixed at q, in list order, into out when any covers q.
    template <typename Indices>
    bool mixAt(const QPointF& q, const Indices& indices, ZqColor& out) const;
    void respawnAll(double depth);
    void rebuildRotation();

    std::vector<Particle> m_particles;
    QStringList m_colorNames;
    QList<quint32> m_colors;
    qint64 m_spawnCount = 0;
    QRectF m_rect;
    std::optional<double> m_angle;
    double m_velocity;
    double m_size;
    int m_jitter;
    double m_decay;
    double m_fade;
    double m_height;
    QTransform m_rotation;
    QPointF m_rotatedCenter;
    QPointF m_rectCenter;
    QPointF m_sampleOffset;
    QSizeF m_sampleSize;
    std::unique_ptr<ZqCommonUtils::RandomSource> m_random;
    mutable std::vector<Sample> m_samples;
    mutable bool m_samplesStale = true;
    // The samples whose box reaches each cell of a grid over all their
    // boxes, in list order: cell (x, y) holds m_cellSamples from
    // m_cellFirst[y * m_cellsX + x] on. Unusable when a box is not finite.
    mutable bool m_cellsStale = true;
    mutable bool m_cellsUsable = false;
    mutable int m_cellsX = 0;
    mutable int m_cellsY = 0;
    mutable double m_cellLeft = 0.0, m_cellRight = 0.0, m_cellTop = 0.0, m_cellBottom = 0.0;
    mutable double m_cellScaleX = 0.0, m_cellScaleY = 0.0;
    mutable std::vector<int> m_cellFirst;
    mutable std::vector<int> m_cellSamples;
};
