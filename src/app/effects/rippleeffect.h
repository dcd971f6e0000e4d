#pragma once

#include "effects/colorlistwithbgeffect.h"

#include <memory>

namespace ZqCommonUtils {
class RandomSource;
}

// Rings of the palette's colours spread from random centres over the
// background colour, one ripple per palette colour. Each grows from nothing
// at a speed set by velocity, thins and fades as it grows, and starts again
// at a new place once it reaches a random maximum size. The ripples carry
// their state from frame to frame; the node colours and the map picture
// share it and advance it as frames are asked for.
class RippleEffect : public ColorListWithBGEffect
{
    Q_OBJECT
    Q_PROPERTY(bool transparentFg READ getTransparentFg WRITE setTransparentFg)
    Q_PROPERTY(qreal velocity READ getVelocity WRITE setVelocity)
    Q_PROPERTY(bool staggerRippleCreation READ getStaggerRippleCreation WRITE setStaggerRippleCreation)
public:
    struct Impl;

    RippleEffect(QObject* parent, IPanAndScale* panAndScale);
    ~RippleEffect() override;

    bool getTransparentFg() const;
    qreal getVelocity() const;
    bool getStaggerRippleCreation() const;

    // Where the ripples take their places, sizes and delays from.
    void setRandomSource(std::unique_ptr<ZqCommonUtils::RandomSource> source);

    // The ripples as they stand (rippleeffect_p.h), for inspection.
    const Impl& state() const { return *d; }

    // Restarts the ripples that reached their maximum size, or all of them
    // when forced or when the growth per frame changed since the last start.
    void checkRipplesForReset(QRectF& rect, bool force);

    bool supportsOptimizedRendering() override { return true; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

public slots:
    void setTransparentFg(bool transparent);
    void setVelocity(qreal velocity);
    void setStaggerRippleCreation(bool stagger);
    void on_this_gotNewColorList(const QStringList& colors);
    void on_this_appendedColor(const QString& color);

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    std::unique_ptr<Impl> d;
};
