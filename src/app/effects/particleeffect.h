#pragma once

#include "effects/colorlistwithbgeffect.h"

#include <memory>

class ParticleSystem;

namespace ZqCommonUtils {
class RandomSource;
}

// Soft particles in the palette colours rise across the group over the
// background colour, shrinking and fading as they climb; the angle turns
// their direction of travel. With transparentFg the particles cut holes into
// the background through which the colour under the effect shows. The
// picture is a simulation advanced step by step as frames are asked for, so
// the effect has no repeat and no static frame.
class ParticleEffect : public ColorListWithBGEffect
{
    Q_OBJECT
    Q_PROPERTY(bool transparentFg READ getTransparentFg WRITE setTransparentFg)
    Q_PROPERTY(qreal density READ getDensity WRITE setDensity)
    Q_PROPERTY(qreal angle READ getAngle WRITE setAngle)
    Q_PROPERTY(qreal velocity READ getVelocity WRITE setVelocity)
    Q_PROPERTY(qreal size READ getSize WRITE setSize)
    Q_PROPERTY(int jitter READ getJitter WRITE setJitter)
    Q_PROPERTY(qreal decay READ getDecay WRITE setDecay)
    Q_PROPERTY(qreal fade READ getFade WRITE setFade)
    Q_PROPERTY(qreal height READ getHeight WRITE setHeight)
public:
    ParticleEffect(QObject* parent, IPanAndScale* panAndScale);
    ~ParticleEffect() override;

    // Where the simulation draws its random numbers from; null keeps the
    // current source.
    void setRandomSource(std::unique_ptr<ZqCommonUtils::RandomSource> source);

    bool getTransparentFg() const;
    qreal getDensity() const;
    qreal getAngle() const;
    qreal getVelocity() const;
    qreal getSize() const;
    int getJitter() const;
    qreal getDecay() const;
    qreal getFade() const;
    qreal getHeight() const;

    // The simulation, for inspection.
    const ParticleSystem& particleSystem() const;
    // The area the particles live in for the group at the map's zoom: corner
    // at the origin, sides in whole pixels rounded up. Both the nodes and the
    // map picture use it, so switching between them never respawns the field.
    QRectF particleArea() const;

    bool supportsOptimizedRendering() override { return true; }
    void ensureImageSize(const QRectF& rect) override;
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    QVariant maxValueForProperty(const QString& name) override;

public slots:
    void setTransparentFg(bool transparent);
    // Held within 0..1: the field holds density × 500 particles.
    void setDensity(qreal density);
    void setAngle(qreal angle);
    // At most 10.
    void setVelocity(qreal velocity);
    void setSize(qreal size);
    // At most 1000.
    void setJitter(int jitter);
    void setDecay(qreal decay);
    void setFade(qreal fade);
    // At most 20.
    void setHeight(qreal height);

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void colorsAtPoints_impl(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                             int count, ZqColor* out) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;
    bool needsRotateWidget_impl() override { return true; }

private:
    // Steps the particles on to the frame and reads the background; false
    // when the frame is black throughout.
    bool prepareFrame(qint64 frame, ZqColor& background);
    // The node's colour over under, given the particles' colour at its place.
    ZqColor colourAt(const ZqColor& particles, const ZqColor& under, const ZqColor& bg) const;
    struct Impl;
    std::unique_ptr<Impl> d;
};
